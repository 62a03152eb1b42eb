// One contact placed relative to the mouse cursor.
#include "contact.h"
#include "morvana.h"
#include "state.h"
#include "wrap.h"

OneFingerInjectionState oneFingerInjectionState;

namespace {

constexpr DWORD kSettleDelayMs = 40;

POINT MovePosition(const OneFingerInjectionState& state, POINT cursor, INT32 dx, INT32 dy, INT32 mode) {
  switch (mode) {
    case ModeFree: return {WrapAdd(cursor.x, dx), WrapAdd(cursor.y, dy)};
    case ModeVertical: return {state.anchorX, WrapAdd(cursor.y, dy)};
    case ModeHorizontal: return {WrapAdd(cursor.x, dx), state.anchorY};
    default: return {0, 0};
  }
}

}  // namespace

extern "C" BOOL WINAPI OneFingerInjection(INT32 dx, INT32 dy, INT32 phase, INT32 mode) {
  OneFingerInjectionState& state = oneFingerInjectionState;
  if (phase == PhaseDown) BeginTouchInjection(1, kSettleDelayMs);

  POINT cursor{0, 0};  // stays at the origin if the query fails
  GetCursorPos(&cursor);

  ContactFrame<1> frame;
  PrepareFrame(frame, ContactForm::Full);
  POINTER_TOUCH_INFO& contact = frame.contacts[0];

  switch (phase) {
    case PhaseDown: {
      const INT32 x = WrapAdd(cursor.x, dx);
      const INT32 y = WrapAdd(cursor.y, dy);
      PlaceContact(contact, x, y);
      state.anchorX = x;
      state.anchorY = y;
      break;
    }
    case PhaseMove: {
      const POINT at = MovePosition(state, cursor, dx, dy, mode);
      PlaceContact(contact, at.x, at.y);
      state.lastX = at.x;
      state.lastY = at.y;
      break;
    }
    case PhaseUp:
      PlaceContact(contact, state.lastX, state.lastY);
      break;
    default:
      break;
  }
  SetPhaseFlags(frame, phase);
  return SubmitFrame(frame);
}
