#include "path.h"

#include "coordinates.h"
#include "rounding.h"
#include "trigonometry.h"

namespace gestures {
namespace {

constexpr int kShortestDistance = 2;

bool OnDesktop(Point64 p, const RECT& desktop) {
  return p.x >= desktop.left && p.x < desktop.right && p.y >= desktop.top && p.y < desktop.bottom;
}

// round(d * num / den), ties away from zero; 0 <= num < den. Exact while
// 2 |d| num + den stays below 2^62 (every desktop's spans), in double beyond.
// No 64-bit division: the 32-bit build has no runtime to do it.
long long ScaledRound(long long d, long long num, long long den) {
  if (num == 0 || d == 0) return 0;
  const long long magnitude = d < 0 ? -d : d;
  if (static_cast<double>(magnitude) * static_cast<double>(num) >= 0x1p60)
    return RoundHalfAway(static_cast<double>(d) * static_cast<double>(num) / static_cast<double>(den));
  // floor((2 |d| num + den) / (2 den)): estimated in double, then made exact.
  const long long top = 2 * magnitude * num + den, bottom = 2 * den;
  long long q = static_cast<long long>(static_cast<double>(top) / static_cast<double>(bottom));
  while (q > 0 && q * bottom > top) --q;
  while ((q + 1) * bottom <= top) ++q;
  return d < 0 ? -q : q;
}

// The path's point(s) at T * k / n: on the segment from the last waypoint
// due by then to the next (a later waypoint of the same time wins).
Contacts WaypointsAt(const Path& path, int k) {
  const int stride = WaypointStride(path.shape);
  const int points = stride == 5 ? 2 : 1;
  const long long n = path.moves, T = WaypointsDurationMs(path);
  const long long scaledTime = T * k;  // the time in 1/n ms
  // The last waypoint i with atMs * n <= T * k: waypoint 0 is always one.
  int low = 0, high = path.waypointCount - 1;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    if (path.waypoints[middle * stride + stride - 1] * n <= scaledTime)
      low = middle;
    else
      high = middle - 1;
  }
  const INT32* from = path.waypoints + low * stride;
  Contacts at{};
  if (low == path.waypointCount - 1 || k >= path.moves) {
    const INT32* last = path.waypoints + (path.waypointCount - 1) * stride;
    for (int c = 0; c < points; ++c) at.at[c] = {last[2 * c], last[2 * c + 1]};
    return at;
  }
  const INT32* to = from + stride;
  const long long num = scaledTime - from[stride - 1] * n, den = (to[stride - 1] - from[stride - 1]) * n;
  for (int c = 0; c < points; ++c)
    at.at[c] = {from[2 * c] + ScaledRound(static_cast<long long>(to[2 * c]) - from[2 * c], num, den),
                from[2 * c + 1] + ScaledRound(static_cast<long long>(to[2 * c + 1]) - from[2 * c + 1], num, den)};
  return at;
}

}  // namespace

long long Interpolate(long long p0, long long p1, int k, int n) {
  // Exact in double for every span a desktop has: (p1 - p0) * k stays below 2^53.
  return p0 + RoundHalfAway(static_cast<double>(p1 - p0) * k / n);
}

Contacts PairAt(Point64 centre, long long distance, double angleDegrees) {
  const CosSin direction = CosSinDegrees(angleDegrees);
  const double half = static_cast<double>(distance) / 2;
  const long long dx = RoundHalfAway(half * direction.cos), dy = RoundHalfAway(half * direction.sin);
  return {{{centre.x - dx, centre.y - dy}, {centre.x + dx, centre.y + dy}}};
}

Contacts FrameAt(const Path& path, int k) {
  if (path.toPhysical) {
    Path caller = path;
    caller.toPhysical = nullptr;
    Contacts frame = FrameAt(caller, k);
    for (int c = 0; c < ContactCount(path); ++c) frame.at[c] = path.toPhysical->Map(frame.at[c]);
    return frame;
  }
  const int n = path.moves;
  switch (path.shape) {
    case Shape::Drag:
      return {{{Interpolate(path.from.x, path.to.x, k, n), Interpolate(path.from.y, path.to.y, k, n)}, {}}};
    case Shape::Pinch:
      return PairAt(path.from, Interpolate(path.fromDistance, path.toDistance, k, n), path.fromAngle);
    case Shape::Rotate:
      return PairAt(path.from, path.fromDistance, path.fromAngle + (path.toAngle - path.fromAngle) * k / n);
    case Shape::Waypoints:
    case Shape::PairWaypoints: return WaypointsAt(path, k);
    case Shape::Pan: {
      const Point64 centre{path.from.x + Interpolate(0, path.to.x, k, n), path.from.y + Interpolate(0, path.to.y, k, n)};
      return PairAt(centre, path.fromDistance, 0);
    }
  }
  return {};
}

int MoveCount(int durationMs, int intervalMs) {
  const int whole = durationMs / intervalMs;
  const int n = whole + (whole * intervalMs < durationMs ? 1 : 0);
  return n < 1 ? 1 : n;
}

int RestMoveCount(int restMs, int intervalMs) {
  return restMs <= 0 ? 0 : (restMs + intervalMs - 1) / intervalMs;
}

Problem CheckWaypoints(const INT32* waypoints, int count, Shape shape) {
  Problem problem;
  const int stride = WaypointStride(shape);
  if (!waypoints || count < 2 || count > kMostWaypoints) {
    problem.rule = gesture_rules::GestureRule::Waypoints;
    if (!waypoints)
      problem.Add("points is null");
    else
      problem.Add("count ").Add(count).Add(" is outside 2 to ").Add(kMostWaypoints);
    problem.Add("; a path has 2 to ").Add(kMostWaypoints).Add(" waypoints");
    return problem;
  }
  auto atMs = [&](int i) { return waypoints[i * stride + stride - 1]; };
  if (atMs(0) != 0) {
    problem.rule = gesture_rules::GestureRule::Waypoints;
    problem.Add("points[0].atMs is ").Add(atMs(0)).Add("; a path starts at 0 ms, with its down");
    return problem;
  }
  for (int i = 1; i < count; ++i)
    if (atMs(i) < atMs(i - 1)) {
      problem.rule = gesture_rules::GestureRule::Waypoints;
      problem.Add("points[").Add(i).Add("].atMs ").Add(atMs(i)).Add(" comes before points[").Add(i - 1)
          .Add("].atMs ").Add(atMs(i - 1)).Add("; a path's times never go back");
      return problem;
    }
  if (atMs(count - 1) > kLongestPathMs) {
    problem.rule = gesture_rules::GestureRule::Waypoints;
    problem.Add("the last waypoint's atMs ").Add(atMs(count - 1)).Add(" is past ").Add(kLongestPathMs)
        .Add(" ms, the longest path");
  }
  return problem;
}

int WaypointsDurationMs(const Path& path) {
  return path.waypoints[path.waypointCount * WaypointStride(path.shape) - 1];
}

Problem CheckDistance(const char* argument, long long distance) {
  Problem problem;
  if (distance < kShortestDistance) {
    problem.rule = gesture_rules::GestureRule::Distance;
    problem.Add(argument).Add(" ").Add(distance).Add(" is below ").Add(kShortestDistance)
        .Add(" pixels, the shortest distance between a pair's contacts");
  }
  return problem;
}

Problem CheckDuration(int durationMs) {
  Problem problem;
  if (durationMs < 0) {
    problem.rule = gesture_rules::GestureRule::Duration;
    problem.Add("durationMs ").Add(durationMs).Add(" is negative; a gesture takes 0 ms or more");
  }
  return problem;
}

namespace {

// The point as the host gave it and, where the path's map moves it, the physical point:
// "(960, 540) [physical (1440, 810)]".
void AddPoint(Problem& problem, const Path& path, int k, int c, Point64 physical) {
  if (!path.toPhysical) {
    problem.Add(physical);
    return;
  }
  Path caller = path;
  caller.toPhysical = nullptr;
  const Point64 given = FrameAt(caller, k).at[c];
  problem.Add(given);
  if (physical.x == given.x && physical.y == given.y) return;
  // The map puts a point that lies on no monitor far off any desktop: then there is none to show.
  const bool mapped = physical.x > -kOffDesktop && physical.x < kOffDesktop && physical.y > -kOffDesktop &&
                      physical.y < kOffDesktop;
  if (mapped) problem.Add(" [physical ").Add(physical).Add("]");
}

// "move 3 of 10 would put contact 0 at (2500, 540), right of the virtual desktop's last column x = 1919 (...)"
void DescribeOffDesktop(Problem& problem, const Path& path, int k, int c, Point64 p, const RECT& d) {
  problem.rule = gesture_rules::GestureRule::OffDesktop;
  if (k == 0)
    problem.Add("the down");
  else
    problem.Add("move ").Add(k).Add(" of ").Add(path.moves);
  problem.Add(" would put contact ").Add(c).Add(" at ");
  AddPoint(problem, path, k, c, p);
  problem.Add(", ");
  // The map's mark of a point that no monitor holds, as the caller reads the monitors: a caller whose
  // coordinates are physical hears where its point left the desktop, unless it lies between monitors.
  if (path.toPhysical && (p.x <= -kOffDesktop || p.x >= kOffDesktop)) {
    Path caller = path;
    caller.toPhysical = nullptr;
    const Point64 given = FrameAt(caller, k).at[c];
    if (!path.toPhysical->identity() || OnDesktop(given, d)) {
      problem.Add("on none of the monitors as the calling thread reads them");
      return;
    }
    p = given;
  }
  if (p.x < d.left)
    problem.Add("left of the virtual desktop's first column x = ").Add(d.left);
  else if (p.x >= d.right)
    problem.Add("right of the virtual desktop's last column x = ").Add(d.right - 1LL);
  else if (p.y < d.top)
    problem.Add("above the virtual desktop's first row y = ").Add(d.top);
  else
    problem.Add("below the virtual desktop's last row y = ").Add(d.bottom - 1LL);
  problem.Add(" (desktop (").Add(d.left).Add(", ").Add(d.top).Add(")-(").Add(d.right).Add(", ").Add(d.bottom)
      .Add("))");
}

}  // namespace

Problem CheckFrames(const Path& path, const Screen& screen) {
  Problem problem;
  const int count = ContactCount(path);
  // Every frame: checking costs far less than the gesture takes to play.
  for (int k = 0;; ++k) {
    const Contacts frame = FrameAt(path, k);
    for (int c = 0; c < count; ++c) {
      if (OnDesktop(frame.at[c], screen.desktop)) continue;
      DescribeOffDesktop(problem, path, k, c, frame.at[c], screen.desktop);
      return problem;
    }
    if (k == path.moves) break;  // moves may be INT32_MAX
  }
  if (count == 2) {
    const Contacts down = FrameAt(path, 0);
    const long long rightLimit = static_cast<long long>(screen.width) - screen.width / 20;
    for (int c = 0; c < 2; ++c) {
      const Point64 p = down.at[c];
      if (p.x >= 0 && p.x <= rightLimit) continue;
      const bool left = p.x < 0;
      problem.rule = gesture_rules::GestureRule::ClampRange;
      problem.Add("contact ").Add(c).Add(" would start at ");
      AddPoint(problem, path, 0, c, p);
      problem.Add(left ? ", left of" : ", right of")
          .Add(" the two-finger down's exact range 0 to ").Add(rightLimit).Add(" on a ")
          .Add(static_cast<long long>(screen.width)).Add("-pixel screen; move the centre ").Add(left ? "right" : "left")
          .Add(" or start the pair upright");
      return problem;
    }
  }
  return problem;
}

}  // namespace gestures
