/*
 * Loads the gesture library and points its imports at functions in this file, so that what a
 * gesture does comes back to the tool. A call goes out through CallGesture into the library, and
 * the library's own calls to the module, the clock, Sleep and the screen metrics land in the
 * redirected functions, which ask the one current host. The clock and screen functions fall back
 * to the platform without a host, but the export functions use it unchecked, so SetGestureHost
 * must come before any gesture is played.
 */
#include "gesture_library.h"

#include <cstdint>
#include <cstring>

#include "morvana_gestures.h"
#include "redirect.h"

#include <utility>

namespace trace {
namespace {

// Global because the redirected functions must keep the signatures of the imports they replace,
// which leave no room for a context argument. It is borrowed, never deleted here.
GestureHost* host = nullptr;

// The library's clock in a dry run: the timeline at 10 MHz, as Windows' usual counter.
constexpr LONGLONG kTicksPerSecond = 10000000;

// The export's index is a template argument, so each import gets a function of its own and the
// host can tell which export was called though the signatures are the same.
template <int Export>
BOOL WINAPI SixArguments(INT32 a, INT32 b, INT32 c, INT32 d, INT32 e, INT32 f) {
  const INT32 arguments[] = {a, b, c, d, e, f};
  return host->CallExport(Export, arguments);
}

template <int Export>
BOOL WINAPI FourArguments(INT32 a, INT32 b, INT32 c, INT32 d) {
  // Padded with two zeros so the host can read six values whatever the export. The array lives on
  // the stack and is good only during the call.
  const INT32 arguments[] = {a, b, c, d, 0, 0};
  return host->CallExport(Export, arguments);
}

// Indexed by export number, so the order must match listing::Export: 0, 3 and 4 take six
// arguments, 1 and 2 take four. A wrong count would misread the arguments, and on x86 unbalance
// the stack, since a WINAPI function pops its own.
void* const kExportRedirects[listing::kExportCount] = {
    reinterpret_cast<void*>(&SixArguments<0>),  reinterpret_cast<void*>(&FourArguments<1>),
    reinterpret_cast<void*>(&FourArguments<2>), reinterpret_cast<void*>(&SixArguments<3>),
    reinterpret_cast<void*>(&SixArguments<4>),
};

// In a dry run no time passes: the wait is added to the timeline, and the next counter reading
// shows it as elapsed.
void WINAPI TimelineSleep(DWORD ms) {
  if (double* timeline = host ? host->Timeline() : nullptr)
    *timeline += ms;
  else
    Sleep(ms);
}

BOOL WINAPI TimelineCounter(LARGE_INTEGER* count) {
  if (double* timeline = host ? host->Timeline() : nullptr) {
    // One millisecond is 10,000 ticks. Adding 0.5 rounds to the nearest tick, so 16.7 ms gives
    // 167000 even if the floating-point product falls just below it.
    count->QuadPart = static_cast<LONGLONG>(*timeline * (kTicksPerSecond / 1000) + 0.5);
    return TRUE;
  }
  return QueryPerformanceCounter(count);
}

BOOL WINAPI TimelineFrequency(LARGE_INTEGER* frequency) {
  // Must switch on the same condition as TimelineCounter; ticks of one clock divided by the
  // frequency of the other would give wrong times.
  if (host && host->Timeline()) {
    frequency->QuadPart = kTicksPerSecond;
    return TRUE;
  }
  return QueryPerformanceFrequency(frequency);
}

int WINAPI ScriptedMetrics(int index) {
  int value = 0;
  if (host && host->ScreenMetric(index, &value)) return value;
  return GetSystemMetrics(index);
}

void WINAPI ToldGesture(const MorvanaDryRunGesture* call) {
  if (host && call) host->Told(*call);
}

// The library looks up the dry run's gesture listing in the Morvana.dll
// beside it: it gets the tool's (ordinal 6's older form: none).
FARPROC WINAPI ListingGetProcAddress(HMODULE module, LPCSTR name) {
  // GetProcAddress also accepts an ordinal in place of a name, passed as a number below 65536.
  // Ordinal 7 shifted right by 16 gives 0, so it skips the string comparisons, which would
  // otherwise read memory at address 7.
  if (reinterpret_cast<uintptr_t>(name) >> 16) {
    if (std::strcmp(name, MORVANA_DRY_RUN_GESTURE_EXPORT) == 0)
      return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&ToldGesture));
    if (std::strcmp(name, "MorvanaDryRunGestureCall") == 0) return nullptr;
  }
  return GetProcAddress(module, name);
}

// Nothing checks that the type given matches the function at the address, so each caller must name
// the exact signature and calling convention.
template <typename Fn>
Fn Function(FARPROC address) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

}  // namespace

bool LoadGestureLibrary(const std::string& path, GestureLibrary& library, std::string* error) {
  // Its own folder first for the Morvana.dll it imports; the calls go to the traced module anyway.
  library.handle = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library.handle) {
    *error = "cannot load the gesture library " + path + " (error " + std::to_string(GetLastError()) +
             "; it needs a Morvana.dll beside it)";
    return false;
  }
  for (int g = 0; g < listing::kGestureCount; ++g) {
    library.gestures[g] = GetProcAddress(library.handle, listing::Gesture(g).name);
    if (!library.gestures[g]) {
      *error = path + " does not export " + listing::Gesture(g).name;
      return false;
    }
  }
  for (auto [setting, name] : {std::pair{&library.setInterval, "MorvanaSetGestureInterval"},
                               std::pair{&library.setRest, "MorvanaSetRestTime"}}) {
    *setting = GetProcAddress(library.handle, name);
    if (!*setting) {
      *error = path + " does not export " + name;
      return false;
    }
  }
  bool anyExport = false;
  // `|=` does not short-circuit, so every export is redirected even after the first success. One
  // import found is enough; an export the library does not import is no error.
  for (int e = 0; e < listing::kExportCount; ++e)
    anyExport |= RedirectImport(library.handle, "Morvana.dll", listing::Export(e).name, kExportRedirects[e]);
  if (!anyExport) {
    *error = path + " imports nothing from Morvana.dll: not the gesture library";
    return false;
  }
  // The results of these platform redirects are ignored: a library that does not import one of
  // them still loads.
  RedirectImport(library.handle, "KERNEL32.dll", "Sleep", reinterpret_cast<void*>(&TimelineSleep));
  RedirectImport(library.handle, "KERNEL32.dll", "QueryPerformanceCounter", reinterpret_cast<void*>(&TimelineCounter));
  RedirectImport(library.handle, "KERNEL32.dll", "QueryPerformanceFrequency",
                 reinterpret_cast<void*>(&TimelineFrequency));
  RedirectImport(library.handle, "USER32.dll", "GetSystemMetrics", reinterpret_cast<void*>(&ScriptedMetrics));
  RedirectImport(library.handle, "KERNEL32.dll", "GetProcAddress", reinterpret_cast<void*>(&ListingGetProcAddress));
  // A script's points are physical pixels, for export and gesture commands
  // alike: the library plays them as given (a library older than the setting
  // does so anyway).
  if (FARPROC setCoordinates = GetProcAddress(library.handle, "MorvanaSetCoordinates"))
    Function<INT32(WINAPI*)(INT32)>(setCoordinates)(MORVANA_COORDINATES_PHYSICAL);
  return true;
}

void SetGestureHost(GestureHost* gestureHost) { host = gestureHost; }

BOOL CallGesture(const GestureLibrary& library, int gestureIndex, const INT32* a, const std::vector<INT32>& points) {
  const FARPROC fn = library.gestures[gestureIndex];
  // A non-zero stride marks a gesture that takes waypoints, and `a` is then unused. The library is
  // told the number of waypoints, not of values: six INT32s at a stride of 2 are passed as 3.
  if (const int stride = listing::Gesture(gestureIndex).pointStride)
    return Function<BOOL(WINAPI*)(const INT32*, INT32)>(fn)(points.empty() ? nullptr : points.data(),
                                                            INT32(points.size() / size_t(stride)));
  // The argument count picks the signature for the call, so it has to agree with what the
  // library's function really takes.
  switch (listing::Gesture(gestureIndex).argumentCount) {
    case 2: return Function<BOOL(WINAPI*)(INT32, INT32)>(fn)(a[0], a[1]);
    case 3: return Function<BOOL(WINAPI*)(INT32, INT32, INT32)>(fn)(a[0], a[1], a[2]);
    case 5: return Function<BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32)>(fn)(a[0], a[1], a[2], a[3], a[4]);
    default:
      return Function<BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32)>(fn)(a[0], a[1], a[2], a[3], a[4], a[5]);
  }
}

INT32 SetGestureInterval(const GestureLibrary& library, INT32 intervalMs) {
  return Function<INT32(WINAPI*)(INT32)>(library.setInterval)(intervalMs);
}

INT32 SetRestTime(const GestureLibrary& library, INT32 ms) { return Function<INT32(WINAPI*)(INT32)>(library.setRest)(ms); }

}  // namespace trace
