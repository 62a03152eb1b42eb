/*
 * Builds touch records and injects them as one frame. PrepareContact wipes a record and fills in
 * its fixed fields, so the pointer flags and pixel location have to be written after it and before
 * SubmitFrame, which derives the contact rectangle from that location. BeginTouchInjection must
 * come before the first frame.
 */
#include "contact.h"

#include "wrap.h"

namespace {

constexpr UINT32 kFullTouchMask = TOUCH_MASK_CONTACTAREA | TOUCH_MASK_ORIENTATION | TOUCH_MASK_PRESSURE;
constexpr UINT32 kOrientation = 90;
// Deliberately not scaled into the 0 to 1024 range that the platform
// documents for touch pressure: every full-form contact carries 32000.
constexpr UINT32 kPressure = 32000;
// Distance from the location to each edge: a contact at x = 100 gets a rectangle from 98 to 102.
constexpr INT32 kContactHalfSize = 2;

}  // namespace

void PrepareContact(POINTER_TOUCH_INFO& record, UINT32 pointerId, ContactForm form) {
  // Every byte, padding included: nothing uninitialised may reach the platform.
  __builtin_memset(&record, 0, sizeof record);
  record.pointerInfo.pointerType = PT_TOUCH;
  record.pointerInfo.pointerId = pointerId;
  record.touchFlags = TOUCH_FLAG_NONE;
  if (form == ContactForm::Full) {
    record.touchMask = kFullTouchMask;
    record.orientation = kOrientation;
    record.pressure = kPressure;
  } else {
    record.touchMask = TOUCH_MASK_NONE;
  }
}

UINT32 PointerFlagsForPhase(INT32 phase) {
  switch (phase) {
    case PhaseDown: return POINTER_FLAG_DOWN | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT;
    case PhaseMove: return POINTER_FLAG_UPDATE | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT;
    // Up carries neither the in-range nor the in-contact flag, so the contact lifts and leaves
    // range in one frame.
    case PhaseUp: return POINTER_FLAG_UP;
    default: return POINTER_FLAG_NONE;
  }
}

void BeginTouchInjection(UINT32 contactCount, DWORD settleDelayMs) {
  InitializeTouchInjection(contactCount, TOUCH_FEEDBACK_NONE);
  Sleep(settleDelayMs);
}

BOOL SubmitFrame(POINTER_TOUCH_INFO* records, UINT32 contactCount) {
  for (UINT32 i = 0; i < contactCount; ++i) {
    POINTER_TOUCH_INFO& record = records[i];
    // The mask set by PrepareContact decides here; a bare record keeps its zeroed rectangle.
    if (record.touchMask & TOUCH_MASK_CONTACTAREA) {
      const POINT at = record.pointerInfo.ptPixelLocation;
      record.rcContact.left = WrapSub(at.x, kContactHalfSize);
      record.rcContact.top = WrapSub(at.y, kContactHalfSize);
      record.rcContact.right = WrapAdd(at.x, kContactHalfSize);
      record.rcContact.bottom = WrapAdd(at.y, kContactHalfSize);
    }
  }
  return InjectTouchInput(contactCount, records);
}
