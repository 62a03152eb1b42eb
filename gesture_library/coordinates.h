// The coordinates a gesture's points are in, and the display scaling between
// them and the physical pixels that touch injection takes.
//
// A thread that is not per-monitor aware reads the desktop in its own scaled
// (logical) pixels. A gesture works out its frames in the caller's
// coordinates, then maps each contact on its own to physical pixels through
// the monitor that holds it: its rectangle as the caller reads it, and the
// same monitor's rectangle read with the thread per-monitor aware. The whole
// gesture, its checks included, runs per-monitor aware, and the caller's
// context comes back on every way out.
#pragma once

#include <windows.h>

#include "morvana_gestures.h"
#include "path.h"

namespace gestures {

// The values of MorvanaSetCoordinates.
enum CoordinateSpace : INT32 {
  kCallerCoordinates = MORVANA_COORDINATES_CALLER,
  kPhysicalCoordinates = MORVANA_COORDINATES_PHYSICAL,
};

// The space the next gesture's points are in (per process).
CoordinateSpace CurrentCoordinateSpace();
// Sets it; returns the previous one.
CoordinateSpace ExchangeCoordinateSpace(CoordinateSpace space);

// One monitor as the caller reads it and as a per-monitor-aware thread does.
struct MonitorPlace {
  RECT caller;
  RECT physical;
};

// The monitors of one gesture. Maps a point of the caller's to physical pixels:
//   physical.left + round((x - caller.left) * physical width / caller width), alike for y,
// rounded half away from zero. A point on no monitor maps off any desktop.
class PhysicalMap {
 public:
  static constexpr int kMostMonitors = 32;

  // False (and the map unchanged) when the map is full.
  bool Add(const RECT& caller, const RECT& physical);
  Point64 Map(Point64 p) const;
  int count() const { return count_; }
  // True when every monitor reads the same to the caller as physically (a per-monitor-aware caller).
  bool identity() const;

 private:
  MonitorPlace monitors_[kMostMonitors]{};
  int count_ = 0;
};

// For the life of one gesture: the thread per-monitor aware (V2, else V1)
// and, for points in the caller's coordinates, the map to physical pixels.
// Where the platform lacks the context functions (before Windows 10 1607),
// or refuses both contexts, it changes nothing and maps nothing.
class CoordinateScope {
 public:
  CoordinateScope() = default;
  CoordinateScope(const CoordinateScope&) = delete;
  CoordinateScope& operator=(const CoordinateScope&) = delete;
  ~CoordinateScope() { Leave(); }

  // Reads the caller's monitors, then switches the thread's context.
  void Enter(CoordinateSpace space);
  // Gives the thread its own context back; again is harmless. Keeps the last error.
  void Leave();

  // The map the gesture's contacts take; null: the points are played as given.
  const PhysicalMap* map() const { return mapped_ ? &map_ : nullptr; }
  bool perMonitorAware() const { return previous_ != nullptr; }

 private:
  HANDLE previous_ = nullptr;  // the caller's context while switched
  PhysicalMap map_;
  bool mapped_ = false;
};

}  // namespace gestures
