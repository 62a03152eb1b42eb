// One contact placed relative to the mouse cursor.
#include "contact.h"
#include "morvana.h"
#include "move_mode.h"
#include "state.h"
#include "wrap.h"

OneFingerInjectionState oneFingerInjectionState;

namespace {

constexpr DWORD kSettleDelayMs = 40;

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
      // The free axis follows the cursor; a held axis stays at the down position.
      const POINT at = MoveByMode(cursor, {state.anchorX, state.anchorY}, dx, dy, mode);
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
