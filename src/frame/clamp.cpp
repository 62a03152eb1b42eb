#include "clamp.h"

#include "wrap.h"

void ClampPairHorizontally(ContactFrame<2>& frame) {
  // Only the low 16 bits of the reported width count.
  const UINT32 width = static_cast<WORD>(GetSystemMetrics(SM_CXSCREEN));
  const INT32 margin = static_cast<INT32>(width / 20);

  LONG& x0 = frame.contacts[0].pointerInfo.ptPixelLocation.x;
  LONG& x1 = frame.contacts[1].pointerInfo.ptPixelLocation.x;
  // Both extremes are taken before any shift; the left test below uses the
  // minimum as it was, not as the right shift left it.
  const INT32 lo = x0 < x1 ? x0 : x1;
  const INT32 hi = x0 < x1 ? x1 : x0;

  const INT32 overshoot = WrapSub(WrapAdd(hi, margin), static_cast<INT32>(width));
  if (overshoot > 0) {
    x0 = WrapSub(x0, overshoot);
    x1 = WrapSub(x1, overshoot);
  }
  if (lo < 0) {
    x0 = WrapSub(x0, lo);
    x1 = WrapSub(x1, lo);
  }
}
