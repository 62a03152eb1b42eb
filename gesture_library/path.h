// Where each frame of a gesture puts its contacts, worked out from the
// gesture's arguments alone: frame 0 is the down, frame k (1 .. moves) the
// k-th move; the up lifts where the last move was.
#pragma once

#include <windows.h>

#include "problem.h"

namespace gestures {

// Coordinates wide enough that no argument overflows them; a frame whose
// contacts lie outside 32 bits lies off any desktop.
struct Point64 {
  long long x;
  long long y;
};

struct Contacts {
  Point64 at[2];  // contact 0, contact 1 (two-finger gestures only)
};

class PhysicalMap;  // coordinates.h

enum class Shape {
  Drag,    // one finger from `from` to `to` (a hold and a tap stay in place)
  Waypoints,      // one finger through `waypoints`, each {x, y, atMs}
  PairWaypoints,  // a pair through `waypoints`, each {x0, y0, x1, y1, atMs}
  Pinch,   // a pair around `centre` at `fromAngle`, its distance from `fromDistance` to `toDistance`
  Rotate,  // a pair `fromDistance` apart, turned from `fromAngle` to `toAngle`
  Pan,     // a pair `fromDistance` apart at angle 0, moved by `to` (an offset)
};

struct Path {
  Shape shape = Shape::Drag;
  Point64 from{}, to{};
  long long fromDistance = 0, toDistance = 0;
  double fromAngle = 0, toAngle = 0;
  // Waypoints and PairWaypoints: `waypointCount` waypoints of WaypointStride INT32s,
  // checked by CheckWaypoints.
  const INT32* waypoints = nullptr;
  int waypointCount = 0;
  int moves = 1;      // n
  int restMoves = 0;  // m: moves at the end point after move n, one interval apart
  // Null: the contacts are played where the frames put them; else each
  // contact of every frame is mapped to physical pixels.
  const PhysicalMap* toPhysical = nullptr;
};

constexpr bool TwoFingers(Shape shape) { return shape != Shape::Drag && shape != Shape::Waypoints; }
// INT32s per waypoint: the point(s), then atMs.
constexpr int WaypointStride(Shape shape) { return shape == Shape::PairWaypoints ? 5 : 3; }
inline int ContactCount(const Path& path) { return TwoFingers(path.shape) ? 2 : 1; }

// p0 + round((p1 - p0) * k / n).
long long Interpolate(long long p0, long long p1, int k, int n);

// Contact 1 at centre + round(d/2 * (cos, sin) of the angle), contact 0 its mirror image through the centre.
Contacts PairAt(Point64 centre, long long distance, double angleDegrees);

// The contacts of frame k (0: the down, 1 .. moves; a rest move is at frame `moves`),
// each mapped by the path's map.
Contacts FrameAt(const Path& path, int k);

// n = max(1, ceil(durationMs / intervalMs)).
int MoveCount(int durationMs, int intervalMs);

// m = ceil(restMs / intervalMs), 0 for no rest.
int RestMoveCount(int restMs, int intervalMs);

// The waypoints' bounds: a count of 2 to kMostWaypoints, the first at 0 ms,
// times never going back, the last at most kLongestPathMs.
constexpr int kMostWaypoints = 10000;
constexpr int kLongestPathMs = 600000;
// gesture-waypoints: a count of 2 to kMostWaypoints, the first at 0 ms, times
// never going back, the last at most kLongestPathMs; an empty Problem when they are.
Problem CheckWaypoints(const INT32* waypoints, int count, Shape shape);
// The last waypoint's atMs: the path's duration.
int WaypointsDurationMs(const Path& path);

// The virtual desktop (right and bottom exclusive) and the primary screen's
// width as the edge clamp reads it.
struct Screen {
  RECT desktop;
  unsigned width;
};

// The checks before any call, each naming what failed; an empty Problem
// when the check passes. `argument` names the distance checked ("distance").
Problem CheckDistance(const char* argument, long long distance);
Problem CheckDuration(int durationMs);
// Every frame on the desktop, in frame order (gesture-off-desktop), then,
// for a pair, the down where the edge clamp leaves it: both contacts at x
// from 0 to W - W/20 (gesture-clamp-range).
Problem CheckFrames(const Path& path, const Screen& screen);

}  // namespace gestures
