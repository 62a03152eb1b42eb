// The five exports of the dry-run module: each plays the module's own
// gesture of that name (compiled as Module<Name>) and lists the call.
#include <windows.h>

#include "dry_run.h"
#include "morvana.h"

extern "C" {
BOOL WINAPI ModuleTwoFingerInjection(INT32, INT32, INT32, INT32, INT32, INT32);
BOOL WINAPI ModuleOneFingerInjection(INT32, INT32, INT32, INT32);
BOOL WINAPI ModuleOneFingerInjectionRelative(INT32, INT32, INT32, INT32);
BOOL WINAPI ModuleTwoFingerInjectionAbsolute(INT32, INT32, INT32, INT32, INT32, INT32);
BOOL WINAPI ModuleTwoFingerInjectionTovi(INT32, INT32, INT32, INT32, INT32, INT32);
}

namespace {

// Indexes of listing::Export, in ordinal order.
enum ExportIndex {
  kTwoFingerInjection,
  kOneFingerInjection,
  kOneFingerInjectionRelative,
  kTwoFingerInjectionAbsolute,
  kTwoFingerInjectionTovi,
};

}  // namespace

extern "C" BOOL WINAPI TwoFingerInjection(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase, INT32 mode) {
  const INT32 arguments[] = {x0, y0, x1, y1, phase, mode};
  return dry_run::Play(kTwoFingerInjection, arguments, [](const INT32* a) {
    return ModuleTwoFingerInjection(a[0], a[1], a[2], a[3], a[4], a[5]);
  });
}

extern "C" BOOL WINAPI OneFingerInjection(INT32 dx, INT32 dy, INT32 phase, INT32 mode) {
  const INT32 arguments[] = {dx, dy, phase, mode};
  return dry_run::Play(kOneFingerInjection, arguments,
                       [](const INT32* a) { return ModuleOneFingerInjection(a[0], a[1], a[2], a[3]); });
}

extern "C" BOOL WINAPI OneFingerInjectionRelative(INT32 x, INT32 y, INT32 phase, INT32 mode) {
  const INT32 arguments[] = {x, y, phase, mode};
  return dry_run::Play(kOneFingerInjectionRelative, arguments,
                       [](const INT32* a) { return ModuleOneFingerInjectionRelative(a[0], a[1], a[2], a[3]); });
}

extern "C" BOOL WINAPI TwoFingerInjectionAbsolute(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase, INT32 mode) {
  const INT32 arguments[] = {x0, y0, x1, y1, phase, mode};
  return dry_run::Play(kTwoFingerInjectionAbsolute, arguments, [](const INT32* a) {
    return ModuleTwoFingerInjectionAbsolute(a[0], a[1], a[2], a[3], a[4], a[5]);
  });
}

extern "C" BOOL WINAPI TwoFingerInjectionTovi(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase, INT32 ignored) {
  const INT32 arguments[] = {x0, y0, x1, y1, phase, ignored};
  return dry_run::Play(kTwoFingerInjectionTovi, arguments, [](const INT32* a) {
    return ModuleTwoFingerInjectionTovi(a[0], a[1], a[2], a[3], a[4], a[5]);
  });
}

// Only the dry-run module has it (ordinal 6): MorvanaGestures.dll finds it
// with GetProcAddress and tells it where each gesture call begins and ends,
// so that the listing shows the export calls beneath their gesture.
extern "C" void WINAPI MorvanaDryRunGestureCall(INT32 stage, INT32 gesture, const INT32* arguments, INT32 intervalMs,
                                                BOOL result, DWORD lastError) {
  dry_run::ListGestureCall(stage, gesture, arguments, intervalMs, result, lastError);
}

// The MinGW runtime's entry point calls this one. Nothing is opened here:
// the listing starts at the first export call.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH) dry_run::EndOfProcess(reserved != nullptr);
  return TRUE;
}
