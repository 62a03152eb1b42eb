// The frame every gesture builds: the pointer flags of the phase, the start
// of injection, and the records of one submission written from the final
// positions. Defined here, in the header, so that each export, marked
// [[gnu::flatten]], compiles to one function whose only calls are the
// platform's (TwoFingerInjection keeps its down call in a function of its own).
#pragma once

#include <windows.h>

#include <stddef.h>

#include "morvana.h"
#include "wrap.h"

enum class ContactForm {
  Full,  // contact area, orientation and pressure
  Bare,  // type, id, location and flags only
};

// Where the two contacts of a pair go: contact 0 at (x0, y0), contact 1 at (x1, y1).
struct PairPositions {
  INT32 x0, y0, x1, y1;
};

// The records of one submission, contact 0 first; local to one call.
template <UINT32 Count>
struct ContactFrame {
  POINTER_TOUCH_INFO contacts[Count];
};

// The pointer flags of each phase, the same for every record of a frame.
enum class PointerFlags : UINT32 {
  None = POINTER_FLAG_NONE,  // an undefined phase
  Down = POINTER_FLAG_DOWN | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT,
  Move = POINTER_FLAG_UPDATE | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT,
  Up = POINTER_FLAG_UP,
};

// The pointer flags of a phase; an undefined phase has none.
constexpr UINT32 PointerFlagsForPhase(INT32 phase) {
  switch (phase) {
    case PhaseDown: return static_cast<UINT32>(PointerFlags::Down);
    case PhaseMove: return static_cast<UINT32>(PointerFlags::Move);
    case PhaseUp: return static_cast<UINT32>(PointerFlags::Up);
    default: return static_cast<UINT32>(PointerFlags::None);
  }
}

// Starts injection for the export's contact count and waits for the
// platform to settle. Whether the start succeeded is not looked at.
inline void BeginTouchInjection(UINT32 contactCount, DWORD settleDelayMs) {
  InitializeTouchInjection(contactCount, TOUCH_FEEDBACK_NONE);
  Sleep(settleDelayMs);
}

namespace contact_template {

constexpr UINT32 kFullTouchMask = TOUCH_MASK_CONTACTAREA | TOUCH_MASK_ORIENTATION | TOUCH_MASK_PRESSURE;
constexpr UINT32 kOrientation = 90;
// 32000 and 90, with the contact area, are the values of a widely copied
// community touch-injection sample (not one the platform's maker publishes);
// no refusal of them is reported, although the structure's reference
// describes pressure as 0 to 1024. Not scaled.
constexpr UINT32 kPressure = 32000;
constexpr INT32 kContactHalfSize = 2;

// The bytes from `from` up to `to`, zeroed.
inline void Zero(void* from, void* to) {
  __builtin_memset(from, 0, static_cast<size_t>(static_cast<char*>(to) - static_cast<char*>(from)));
}

}  // namespace contact_template

// Writes every byte of the record once, padding included, so that nothing
// uninitialised reaches the platform: type, id, flags and location; in the
// full form also the touch mask, the contact rectangle around the location,
// the orientation and the pressure; zeros everywhere else.
inline void PrepareContact(POINTER_TOUCH_INFO& record, UINT32 pointerId, UINT32 pointerFlags, INT32 x, INT32 y,
                         ContactForm form) {
  using namespace contact_template;
  POINTER_INFO& info = record.pointerInfo;
  info.pointerType = PT_TOUCH;
  info.pointerId = pointerId;
  info.frameId = 0;
  info.pointerFlags = pointerFlags;
  Zero(&info.sourceDevice, &info.ptPixelLocation);
  info.ptPixelLocation.x = x;
  info.ptPixelLocation.y = y;
  Zero(&info.ptHimetricLocation, &record.touchMask);  // touchFlags is TOUCH_FLAG_NONE
  if (form == ContactForm::Bare) {
    // Two blocks rather than one: a block of over 64 bytes is zeroed by a
    // loop, which under Wine made a bare pair cost twice a full one.
    Zero(&record.touchMask, &record + 1);
    return;
  }
  record.touchMask = kFullTouchMask;
  record.rcContact.left = WrapSub(x, kContactHalfSize);
  record.rcContact.top = WrapSub(y, kContactHalfSize);
  record.rcContact.right = WrapAdd(x, kContactHalfSize);
  record.rcContact.bottom = WrapAdd(y, kContactHalfSize);
  Zero(&record.rcContactRaw, &record.orientation);
  record.orientation = kOrientation;
  record.pressure = kPressure;
}

// One full-form contact at (x, y) with the given flags, injected as one
// frame; returns the platform's answer. An export whose every path knows its
// phase passes that phase's flags as the constant they are.
inline BOOL SubmitFrame(PointerFlags flags, INT32 x, INT32 y) {
  ContactFrame<1> frame;
  PrepareContact(frame.contacts[0], 0, static_cast<UINT32>(flags), x, y, ContactForm::Full);
  return InjectTouchInput(1, frame.contacts);
}

// The same with the flags of the phase.
inline BOOL SubmitFrame(INT32 phase, INT32 x, INT32 y) {
  return SubmitFrame(static_cast<PointerFlags>(PointerFlagsForPhase(phase)), x, y);
}

// The pair in the given form with the given flags, injected as one frame;
// returns the platform's answer.
inline BOOL SubmitFrame(PointerFlags flags, const PairPositions& at, ContactForm form) {
  ContactFrame<2> frame;
  PrepareContact(frame.contacts[0], 0, static_cast<UINT32>(flags), at.x0, at.y0, form);
  PrepareContact(frame.contacts[1], 1, static_cast<UINT32>(flags), at.x1, at.y1, form);
  return InjectTouchInput(2, frame.contacts);
}

// The same with the flags of the phase.
inline BOOL SubmitFrame(INT32 phase, const PairPositions& at, ContactForm form) {
  return SubmitFrame(static_cast<PointerFlags>(PointerFlagsForPhase(phase)), at, form);
}
