// A point of a caller that is not per-monitor aware, in physical pixels: the
// one mapping that the gesture library plays by and that the rule model's
// dpi-unaware warning names the meant point with. Plain arithmetic, no
// runtime, as the gesture library needs.
#pragma once

#include <windows.h>

#include "rounding.h"

namespace gestures {

// Left and top inside, right and bottom outside, as the platform's rectangles are.
inline bool RectHolds(const RECT& r, long long x, long long y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// One axis: from [callerOrigin, callerEnd) to [physicalOrigin, physicalEnd), rounded half away from zero.
inline long long AxisToPhysical(long long p, LONG callerOrigin, LONG callerEnd, LONG physicalOrigin,
                                LONG physicalEnd) {
  // Exact for every desktop: the product stays far below 2^53.
  return physicalOrigin + RoundHalfAway(static_cast<double>(p - callerOrigin) * (physicalEnd - physicalOrigin) /
                                        (callerEnd - callerOrigin));
}

// The point (x, y) the caller reads on a monitor at `caller`, at the same fraction of the
// monitor's `physical` rectangle. False, and *px, *py untouched, for a point `caller` does not hold.
inline bool CallerPointToPhysical(long long x, long long y, const RECT& caller, const RECT& physical, long long* px,
                                  long long* py) {
  if (!RectHolds(caller, x, y)) return false;
  *px = AxisToPhysical(x, caller.left, caller.right, physical.left, physical.right);
  *py = AxisToPhysical(y, caller.top, caller.bottom, physical.top, physical.bottom);
  return true;
}

}  // namespace gestures
