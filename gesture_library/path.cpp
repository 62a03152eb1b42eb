#include "path.h"

#include "coordinates.h"
#include "rounding.h"
#include "trigonometry.h"

namespace gestures {
namespace {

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
