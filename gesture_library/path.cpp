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
