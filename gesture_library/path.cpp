#include "path.h"

#include "coordinates.h"
#include "rounding.h"
#include "trigonometry.h"

namespace gestures {
namespace {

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

bool WaypointsInOrder(const INT32* waypoints, int count, Shape shape) {
  if (!waypoints || count < 2 || count > kMostWaypoints) return false;
  const int stride = WaypointStride(shape);
  if (waypoints[stride - 1] != 0) return false;
  for (int i = 1; i < count; ++i)
    if (waypoints[i * stride + stride - 1] < waypoints[(i - 1) * stride + stride - 1]) return false;
  return waypoints[count * stride - 1] <= kLongestPathMs;
}

int WaypointsDurationMs(const Path& path) {
  return path.waypoints[path.waypointCount * WaypointStride(path.shape) - 1];
}

bool Playable(const Path& path, const Screen& screen) {
  const int count = ContactCount(path);
  // Every frame: checking costs far less than the gesture takes to play.
  for (int k = 0;; ++k) {
    const Contacts frame = FrameAt(path, k);
    for (int c = 0; c < count; ++c)
      if (!OnDesktop(frame.at[c], screen.desktop)) return false;
    if (k == path.moves) break;  // moves may be INT32_MAX
  }
  if (count == 2) {
    const Contacts down = FrameAt(path, 0);
    const long long rightLimit = static_cast<long long>(screen.width) - screen.width / 20;
    for (const Point64& p : down.at)
      if (p.x < 0 || p.x > rightLimit) return false;
  }
  return true;
}

}  // namespace gestures
