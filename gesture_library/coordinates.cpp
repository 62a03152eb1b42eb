/*
 * Makes a gesture's thread per-monitor aware and builds the table that turns the caller's points
 * into physical pixels. Enter reads the monitors before and after the switch and pairs the two
 * readings by monitor handle; Map then searches those pairs, and Leave undoes the switch. The
 * chosen coordinate space is a single process-wide value, accessed atomically.
 */
#include "coordinates.h"

#include "physical_point.h"

namespace gestures {
namespace {

// The platform's awareness contexts (USER32, Windows 10 1607; V2 from 1703).
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
using SetThreadContextFn = HANDLE(WINAPI*)(HANDLE context);

// Looked up at run time, so that the library still loads on Windows 8.
SetThreadContextFn ThreadContextSetter() {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return nullptr;
  return reinterpret_cast<SetThreadContextFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
}

LONG coordinateSpace = kCallerCoordinates;

// The caller's monitors, as EnumDisplayMonitors hands them over.
struct CallerMonitors {
  // Parallel to rects by index; the handle lets Enter ask about the same monitor again after the
  // switch.
  HMONITOR handles[PhysicalMap::kMostMonitors];
  RECT rects[PhysicalMap::kMostMonitors];
  int count = 0;
  bool overflow = false;
};

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
  auto* monitors = reinterpret_cast<CallerMonitors*>(data);
  if (monitors->count == PhysicalMap::kMostMonitors) {
    // A 33rd monitor drops the mapping altogether, so no gesture runs on a partial map.
    monitors->overflow = true;
    return FALSE;
  }
  monitors->handles[monitors->count] = monitor;
  monitors->rects[monitors->count] = *rect;
  ++monitors->count;
  return TRUE;
}

}  // namespace

CoordinateSpace CurrentCoordinateSpace() {
  return static_cast<CoordinateSpace>(__atomic_load_n(&coordinateSpace, __ATOMIC_ACQUIRE));
}

CoordinateSpace ExchangeCoordinateSpace(CoordinateSpace space) {
  return static_cast<CoordinateSpace>(__atomic_exchange_n(&coordinateSpace, space, __ATOMIC_ACQ_REL));
}

bool PhysicalMap::Add(const RECT& caller, const RECT& physical) {
  if (count_ == kMostMonitors) return false;
  monitors_[count_++] = {caller, physical};
  return true;
}

bool PhysicalMap::identity() const {
  for (int m = 0; m < count_; ++m) {
    const RECT &a = monitors_[m].caller, &b = monitors_[m].physical;
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}

// Monitors are tried in the order added, and the first that takes the point decides.
Point64 PhysicalMap::Map(Point64 p) const {
  Point64 physical;
  for (int m = 0; m < count_; ++m)
    if (CallerPointToPhysical(p.x, p.y, monitors_[m].caller, monitors_[m].physical, &physical.x, &physical.y))
      return physical;
  return {kOffDesktop, kOffDesktop};
}

void CoordinateScope::Enter(CoordinateSpace space) {
  const SetThreadContextFn setContext = ThreadContextSetter();
  if (!setContext) return;  // before Windows 10 1607: the points as given, as ever
  // The calls below may change the last error, so it is put back at the end.
  const DWORD error = GetLastError();
  // Read in the caller's own context, before the switch.
  CallerMonitors monitors;
  const bool mapping = space == kCallerCoordinates &&
                       EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors)) &&
                       !monitors.overflow && monitors.count > 0;
  // The setter returns the old context, or null when it refuses, so previous_ also records whether
  // a switch took place. A second Enter without Leave would overwrite the caller's context.
  previous_ = setContext(kPerMonitorAwareV2);
  if (!previous_) previous_ = setContext(kPerMonitorAware);  // Windows 10 1607, and Wine, refuse V2
  if (previous_ && mapping) {
    mapped_ = true;
    for (int m = 0; m < monitors.count && mapped_; ++m) {
      MONITORINFO info{};
      info.cbSize = sizeof info;
      // Now read per-monitor aware: a 1920x1080 monitor at 150% that an unaware caller saw as
      // 1280x720 gives 1920x1080 here. One failure ends the loop with mapped_ false, and map()
      // then returns null.
      mapped_ = GetMonitorInfoW(monitors.handles[m], &info) && map_.Add(monitors.rects[m], info.rcMonitor);
    }
  }
  SetLastError(error);
}

void CoordinateScope::Leave() {
  // Nothing was switched, or it has already been undone.
  if (!previous_) return;
  const DWORD error = GetLastError();
  if (const SetThreadContextFn setContext = ThreadContextSetter()) setContext(previous_);
  previous_ = nullptr;
  SetLastError(error);
}

}  // namespace gestures
