#pragma once

#include "contact.h"
#include "wrap.h"

// Shifts both contacts sideways by one amount so that the rightmost ends at
// least a twentieth of the screen width from the right edge, and brings the
// leftmost back to x = 0 when it started left of the screen. Only x changes.
inline void ClampPairHorizontally(PairPositions& at) {
  // Only the low 16 bits of the reported width count.
  const UINT32 width = static_cast<WORD>(GetSystemMetrics(SM_CXSCREEN));
  const INT32 margin = static_cast<INT32>(width / 20);

  // Both extremes are taken before any shift; the left test below uses the
  // minimum as it was, not as the right shift left it.
  const INT32 lo = at.x0 < at.x1 ? at.x0 : at.x1;
  const INT32 hi = at.x0 < at.x1 ? at.x1 : at.x0;

  const INT32 overshoot = WrapSub(WrapAdd(hi, margin), static_cast<INT32>(width));
  if (overshoot > 0) {
    at.x0 = WrapSub(at.x0, overshoot);
    at.x1 = WrapSub(at.x1, overshoot);
  }
  if (lo < 0) {
    at.x0 = WrapSub(at.x0, lo);
    at.x1 = WrapSub(at.x1, lo);
  }
}
