// The five exports of the dry-run module: each plays the module's own
// gesture of that name (compiled as Module<Name>) and lists the call.
#include <windows.h>

#include "dry_run.h"
#include "listing.h"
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

// Only the dry-run module has these two: MorvanaGestures.dll finds them
// with GetProcAddress and tells it where each gesture call begins and ends,
// so that the listing shows the export calls beneath their gesture.
// Ordinal 6, as older libraries call it: the gesture by its index in the
// library's first eight (listing::Gesture).
extern "C" void WINAPI MorvanaDryRunGestureCall(INT32 stage, INT32 gesture, const INT32* arguments, INT32 intervalMs,
                                                BOOL result, DWORD lastError) {
  if (gesture < 0 || gesture >= dry_run::kFirstLibraryGestures || !arguments || (stage != 0 && stage != 1)) return;
  MorvanaDryRunGesture call{};
  call.size = sizeof call;
  call.stage = stage;
  call.name = listing::Gesture(gesture).name;
  call.arguments = arguments;
  call.argumentCount = listing::Gesture(gesture).argumentCount;
  call.intervalMs = intervalMs;
  call.result = result;
  call.lastError = lastError;
  dry_run::ListGesture(call);
}

// Ordinal 7: any gesture or setting call, named, with its rest time and waypoints.
extern "C" void WINAPI MorvanaDryRunGesture(const struct MorvanaDryRunGesture* call) {
  if (!call || call->size < sizeof(UINT32)) return;
  // A library of another build may know fewer fields, or more: the ones both know.
  struct MorvanaDryRunGesture known{};
  const UINT32 size = call->size < sizeof known ? call->size : UINT32(sizeof known);
  const unsigned char* from = reinterpret_cast<const unsigned char*>(call);
  unsigned char* to = reinterpret_cast<unsigned char*>(&known);
  for (UINT32 i = 0; i < size; ++i) to[i] = from[i];
  dry_run::ListGesture(known);
}

// The MinGW runtime's entry point calls this one. Nothing is opened here:
// the listing starts at the first export call.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH) dry_run::EndOfProcess(reserved != nullptr);
  return TRUE;
}
