// One contact that starts at an absolute point and moves by offsets from it.
#include "contact.h"
#include "morvana.h"
#include "state.h"
#include "wrap.h"

OneFingerInjectionRelativeState oneFingerInjectionRelativeState;

namespace {

constexpr DWORD kSettleDelayMs = 20;

// Offsets are always taken from the start, so repeated moves never accumulate.
POINT MovePosition(const OneFingerInjectionRelativeState& state, INT32 x, INT32 y, INT32 mode) {
  switch (mode) {
    case ModeFree: return {WrapAdd(state.startX, x), WrapAdd(state.startY, y)};
    case ModeVertical: return {state.startX, WrapAdd(state.startY, y)};
    case ModeHorizontal: return {WrapAdd(state.startX, x), state.startY};
    default: return {0, 0};
  }
}

}  // namespace

extern "C" BOOL WINAPI OneFingerInjectionRelative(INT32 x, INT32 y, INT32 phase, INT32 mode) {
  OneFingerInjectionRelativeState& state = oneFingerInjectionRelativeState;
  if (phase == PhaseDown) BeginTouchInjection(1, kSettleDelayMs);

  ContactFrame<1> frame;
  PrepareFrame(frame, ContactForm::Full);
  POINTER_TOUCH_INFO& contact = frame.contacts[0];

  switch (phase) {
    case PhaseDown:
      // The last position is left alone: an up straight after this down
      // lifts where the previous gesture's last move was.
      PlaceContact(contact, x, y);
      state.startX = x;
      state.startY = y;
      break;
    case PhaseMove: {
      const POINT at = MovePosition(state, x, y, mode);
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
