#include "baseline.h"

namespace {

void Fill(POINTER_TOUCH_INFO& record, UINT32 id, INT32 x, INT32 y, UINT32 pointerFlags) {
  record.pointerInfo.pointerType = PT_TOUCH;
  record.pointerInfo.pointerId = id;
  record.pointerInfo.ptPixelLocation.x = x;
  record.pointerInfo.ptPixelLocation.y = y;
  record.pointerInfo.pointerFlags = pointerFlags;
}

}  // namespace

BOOL BaselineOneContact(INT32 x, INT32 y, UINT32 pointerFlags) {
  POINTER_TOUCH_INFO records[1];
  __builtin_memset(records, 0, sizeof records);
  Fill(records[0], 0, x, y, pointerFlags);
  return InjectTouchInput(1, records);
}

BOOL BaselineTwoContacts(INT32 x0, INT32 y0, INT32 x1, INT32 y1, UINT32 pointerFlags) {
  POINTER_TOUCH_INFO records[2];
  __builtin_memset(records, 0, sizeof records);
  Fill(records[0], 0, x0, y0, pointerFlags);
  Fill(records[1], 1, x1, y1, pointerFlags);
  return InjectTouchInput(2, records);
}
