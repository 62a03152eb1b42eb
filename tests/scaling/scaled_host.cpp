// A host on a scaled display: plays a table of gestures through
// MorvanaGestures.dll on the dry-run Morvana.dll from a thread in a chosen
// DPI awareness context, each gesture's points meaning the same physical
// pixels. check_scaling.py compares the dry run's listings of the modes
// frame by frame.
//
// usage: scaled_host DRY_RUN_MODULE GESTURE_LIBRARY DPI MODE
//   aware     the thread per-monitor aware, the table's physical points
//   unaware   the thread DPI-unaware, each point and distance in its own
//             coordinates (physical x 96 / DPI)
//   physical  the thread DPI-unaware, MORVANA_COORDINATES_PHYSICAL, the physical points
//   contexts  the thread's context after a completed, a refused and a
//             cancelled gesture, from an unaware and from an aware thread
//   exports   a tap through the exports from an unaware thread, then MorvanaTap at the same point
//   measure   the rows of docs/gestures.md's table, from an unaware thread
// Prints each gesture's answer; exits 1 after any FAIL line, 2 on bad usage.
//
// The window-centred export (TwoFingerInjectionTovi) is left out: under Wine
// a window's rectangle read from a thread of another context is not scaled
// as on Windows, so its frames would differ for a reason of Wine's.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "morvana.h"
#include "morvana_gestures.h"
#include "redirect.h"

namespace {

// The awareness contexts: Wine refuses Per-Monitor V2, so per-monitor here is V1.
const HANDLE kUnaware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));

using SetContextFn = HANDLE(WINAPI*)(HANDLE);
using GetContextFn = HANDLE(WINAPI*)();
using EqualContextsFn = BOOL(WINAPI*)(HANDLE, HANDLE);
SetContextFn setContext;
GetContextFn getContext;
EqualContextsFn equalContexts;

HMODULE module, library;

// The gesture library's clock for the frame comparisons: its waits advance a
// timeline instead of taking real time, so that a loaded machine cannot make
// one run skip a late move that another run sends.
double timelineMs = 0;
void WINAPI TimelineSleep(DWORD ms) { timelineMs += ms; }
BOOL WINAPI TimelineCounter(LARGE_INTEGER* count) {
  count->QuadPart = static_cast<LONGLONG>(timelineMs * 10000);
  return TRUE;
}
BOOL WINAPI TimelineFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 10000000;
  return TRUE;
}

void PlayOnTheTimeline() {
  RedirectImport(library, "KERNEL32.dll", "Sleep", reinterpret_cast<void*>(&TimelineSleep));
  RedirectImport(library, "KERNEL32.dll", "QueryPerformanceCounter", reinterpret_cast<void*>(&TimelineCounter));
  RedirectImport(library, "KERNEL32.dll", "QueryPerformanceFrequency", reinterpret_cast<void*>(&TimelineFrequency));
}
int dpi = 96;
int failures = 0;

void Fail(const std::string& message) {
  std::printf("FAIL: %s\n", message.c_str());
  ++failures;
}

FARPROC Find(HMODULE module, const char* name) {
  FARPROC fn = GetProcAddress(module, name);
  if (!fn) {
    std::fprintf(stderr, "scaled_host: %s missing\n", name);
    std::exit(2);
  }
  return fn;
}

template <typename Fn>
Fn As(FARPROC fn) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(fn));
}

// One gesture of the table, in physical pixels; `scaled` marks (bit i) the
// arguments that are points or distances, which an unaware caller gives in
// its own coordinates.
struct Row {
  const char* what;
  const char* name;
  int count;
  INT32 arguments[6];
  unsigned scaled;
};

constexpr unsigned kXY = 0x3;
// Every point and distance is a multiple of 15 pixels, and so is every step
// of every move, so that each maps exactly at 120 and at 144 dpi (x 4/5, x 2/3).
const Row kTable[] = {
    {"tap at the centre", "MorvanaTap", 2, {960, 540}, kXY},
    {"tap by the top left corner", "MorvanaTap", 2, {15, 15}, kXY},
    {"tap by the bottom right corner", "MorvanaTap", 2, {1905, 1065}, kXY},
    {"hold", "MorvanaHold", 3, {480, 270, 30}, kXY},
    {"drag from corner to corner", "MorvanaDrag", 5, {1905, 15, 15, 1035, 20}, 0xF},
    {"pinch by the right edge", "MorvanaPinch", 6, {1710, 540, 120, 180, 0, 20}, 0xF},
    {"rotate by the top edge", "MorvanaRotate", 6, {960, 45, 60, 0, 180, 20}, 0x7},
    {"pan by the bottom left corner", "MorvanaPan", 6, {90, 1035, 120, 60, -60, 20}, 0x1F},
    {"pan out past the right edge's limit", "MorvanaPan", 6, {1755, 900, 120, 90, 0, 20}, 0x1F},
    {"two-finger tap", "MorvanaTwoFingerTap", 3, {600, 300, 90}, 0x7},
};

// A path (MorvanaPath, where the library has it): a press held, then a drag
// of three moves 45 and 30 px apart, again exact at 120 and 144 dpi.
struct Waypoint {
  INT32 x, y, atMs;  // MORVANA_WAYPOINT
};
const Waypoint kPath[] = {{300, 300, 0}, {300, 300, 30}, {435, 390, 60}};

INT32 Logical(INT32 physical, const char* what);

void PlayPath(bool logical) {
  const FARPROC path = GetProcAddress(library, "MorvanaPath");
  if (!path) return;  // a library without paths
  Waypoint points[3];
  for (int i = 0; i < 3; ++i)
    points[i] = logical ? Waypoint{Logical(kPath[i].x, "path"), Logical(kPath[i].y, "path"), kPath[i].atMs} : kPath[i];
  SetLastError(0);
  const BOOL result = As<BOOL(WINAPI*)(const Waypoint*, INT32)>(path)(points, 3);
  std::printf("path: MorvanaPath -> %s, last error %lu\n", result ? "TRUE" : "FALSE", GetLastError());
  if (!result) Fail("the path refused");
}

BOOL Play(const char* name, int count, const INT32* a) {
  const FARPROC fn = Find(library, name);
  switch (count) {
    case 2: return As<BOOL(WINAPI*)(INT32, INT32)>(fn)(a[0], a[1]);
    case 3: return As<BOOL(WINAPI*)(INT32, INT32, INT32)>(fn)(a[0], a[1], a[2]);
    case 5: return As<BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32)>(fn)(a[0], a[1], a[2], a[3], a[4]);
    default:
      return As<BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32)>(fn)(a[0], a[1], a[2], a[3], a[4], a[5]);
  }
}

// The thread's own coordinates of a physical value on the (only) monitor at `dpi`.
INT32 Logical(INT32 physical, const char* what) {
  if (physical * 96 % dpi != 0) Fail(std::string(what) + ": " + std::to_string(physical) + " is not exact at this scale");
  return physical * 96 / dpi;
}

BOOL PlayRow(const Row& row, bool logical) {
  INT32 a[6] = {};
  for (int i = 0; i < row.count; ++i)
    a[i] = logical && (row.scaled >> i & 1) ? Logical(row.arguments[i], row.what) : row.arguments[i];
  SetLastError(0);
  const BOOL result = Play(row.name, row.count, a);
  std::printf("%s: %s -> %s, last error %lu\n", row.what, row.name, result ? "TRUE" : "FALSE", GetLastError());
  return result;
}

void SetContext(HANDLE context) {
  if (!setContext(context)) Fail("SetThreadDpiAwarenessContext refused " + std::to_string(INT_PTR(context)));
}

bool ContextIs(HANDLE context) { return equalContexts(getContext(), context); }

// The prefix's scale as an unaware thread sees it: 1920 physical pixels at 96 / DPI.
void CheckScale() {
  const HANDLE previous = setContext(kUnaware);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  setContext(previous);
  const int physical = GetSystemMetrics(SM_CXSCREEN);
  if (width != physical * 96 / dpi)
    Fail("an unaware thread reads a screen " + std::to_string(width) + " wide, not " +
         std::to_string(physical * 96 / dpi) + ": is LogPixels " + std::to_string(dpi) + "?");
}

DWORD WINAPI CancelSoon(void*) {
  Sleep(100);
  const FARPROC cancel = Find(library, "MorvanaCancelGesture");
  for (int tries = 0; tries < 400; ++tries) {
    if (As<BOOL(WINAPI*)()>(cancel)()) return 0;
    Sleep(5);
  }
  return 1;
}

// Each way out of a gesture gives the thread its own context back.
void CheckContexts(HANDLE context, const char* who) {
  SetContext(context);
  const INT32 completed[] = {Logical(960, who), Logical(540, who)};
  const INT32 refused[] = {1920, 540};  // off the desktop in either context
  const INT32 held[] = {Logical(960, who), Logical(540, who), 5000};
  struct Way {
    const char* what;
    const char* name;
    int count;
    const INT32* arguments;
    DWORD error;
  } ways[] = {{"completed", "MorvanaTap", 2, completed, 0},
              {"refused", "MorvanaTap", 2, refused, ERROR_INVALID_PARAMETER},
              {"cancelled", "MorvanaHold", 3, held, ERROR_CANCELLED}};
  for (const Way& way : ways) {
    HANDLE canceller = way.error == ERROR_CANCELLED ? CreateThread(nullptr, 0, CancelSoon, nullptr, 0, nullptr) : nullptr;
    SetLastError(0);
    const BOOL result = Play(way.name, way.count, way.arguments);
    const DWORD error = GetLastError();
    if (canceller) {
      WaitForSingleObject(canceller, INFINITE);
      CloseHandle(canceller);
    }
    std::printf("%s thread, %s: %s -> %s, last error %lu\n", who, way.what, way.name, result ? "TRUE" : "FALSE", error);
    // After an accepted gesture the last error is whatever the platform left.
    if (result != (way.error == 0) || (way.error && error != way.error))
      Fail(std::string(who) + " thread, " + way.what + ": not the expected answer");
    if (!ContextIs(context)) Fail(std::string(who) + " thread, " + way.what + ": the thread's context changed");
  }
}

// The dry-run module's exports, found in it: a host importing Morvana.dll
// would load the real module beside it before main.
BOOL OneFinger(INT32 x, INT32 y, INT32 phase) {
  return As<BOOL(WINAPI*)(INT32, INT32, INT32, INT32)>(Find(module, "OneFingerInjectionRelative"))(x, y, phase, ModeFree);
}
BOOL TwoFingers(INT32 x0, INT32 phase) {
  return As<BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32)>(Find(module, "TwoFingerInjection"))(
      x0, 0, 0, 0, phase, ModeFree);
}

// A tap through the exports at the unaware thread's centre, then MorvanaTap there.
void ExportsThenGesture() {
  SetContext(kUnaware);
  const INT32 x = Logical(960, "exports"), y = Logical(540, "exports");
  const BOOL down = OneFinger(x, y, PhaseDown), move = OneFinger(0, 0, PhaseMove), up = OneFinger(0, 0, PhaseUp);
  std::printf("exports: %d %d %d\n", down, move, up);
  const INT32 at[] = {x, y};
  std::printf("gesture: %d\n", Play("MorvanaTap", 2, at));
}

// docs/gestures.md's table: what an unaware host meant at 144 dpi, played now.
void Measure() {
  SetContext(kUnaware);
  POINT cursor;
  GetCursorPos(&cursor);  // where the unaware thread reads the cursor
  const INT32 tap[] = {Logical(960, "tap"), Logical(540, "tap")};
  const INT32 pinch[] = {Logical(1728, "pinch"), Logical(540, "pinch"), Logical(96, "pinch"), Logical(192, "pinch"), 0, 40};
  const INT32 pair[] = {cursor.x, cursor.y, Logical(192, "pair")};
  std::printf("measure: tap -> %d\n", Play("MorvanaTap", 2, tap));
  std::printf("measure: pinch -> %d\n", Play("MorvanaPinch", 6, pinch));
  std::printf("measure: two-finger tap at the cursor (%ld, %ld) -> %d\n", cursor.x, cursor.y,
              Play("MorvanaTwoFingerTap", 3, pair));
  // The same points as given, as gestures played before they were mapped.
  const FARPROC setCoordinates = Find(library, "MorvanaSetCoordinates");
  As<INT32(WINAPI*)(INT32)>(setCoordinates)(MORVANA_COORDINATES_PHYSICAL);
  std::printf("measure: tap as given -> %d\n", Play("MorvanaTap", 2, tap));
  std::printf("measure: pinch as given -> %d\n", Play("MorvanaPinch", 6, pinch));
  As<INT32(WINAPI*)(INT32)>(setCoordinates)(MORVANA_COORDINATES_CALLER);
  // The export's pair around the cursor, 128 px apart as the unaware thread reads them, then 192 as an aware one does.
  for (const INT32 spread : {Logical(192, "pair"), 192}) {
    if (spread == 192) SetContext(kPerMonitorAware);
    const BOOL down = TwoFingers(spread, PhaseDown), move = TwoFingers(0, PhaseMove), up = TwoFingers(0, PhaseUp);
    std::printf("measure: TwoFingerInjection down around the cursor -> %d %d %d\n", down, move, up);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return std::fprintf(stderr, "usage: scaled_host DRY_RUN_MODULE GESTURE_LIBRARY DPI MODE\n"), 2;
  if (!(module = LoadLibraryA(argv[1]))) return std::fprintf(stderr, "scaled_host: cannot load %s\n", argv[1]), 2;
  if (!(library = LoadLibraryA(argv[2]))) return std::fprintf(stderr, "scaled_host: cannot load %s\n", argv[2]), 2;
  dpi = std::atoi(argv[3]);
  const std::string mode = argv[4];
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  setContext = As<SetContextFn>(Find(user32, "SetThreadDpiAwarenessContext"));
  getContext = As<GetContextFn>(Find(user32, "GetThreadDpiAwarenessContext"));
  equalContexts = As<EqualContextsFn>(Find(user32, "AreDpiAwarenessContextsEqual"));
  CheckScale();
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  if (mode == "aware" || mode == "unaware" || mode == "physical") {
    PlayOnTheTimeline();
    SetContext(mode == "aware" ? kPerMonitorAware : kUnaware);
    if (mode == "physical" &&
        As<INT32(WINAPI*)(INT32)>(Find(library, "MorvanaSetCoordinates"))(MORVANA_COORDINATES_PHYSICAL) !=
            MORVANA_COORDINATES_CALLER)
      Fail("MorvanaSetCoordinates did not return the default");
    for (const Row& row : kTable)
      if (!PlayRow(row, mode == "unaware")) Fail(std::string(row.what) + " refused");
    PlayPath(mode == "unaware");
  } else if (mode == "contexts") {
    CheckContexts(kUnaware, "unaware");
    CheckContexts(kPerMonitorAware, "per-monitor-aware");
  } else if (mode == "exports") {
    ExportsThenGesture();
  } else if (mode == "measure") {
    Measure();
  } else {
    return std::fprintf(stderr, "scaled_host: unknown mode %s\n", mode.c_str()), 2;
  }
  return failures ? 1 : 0;
}
