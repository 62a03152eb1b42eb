// One contact that starts at an absolute point and moves by offsets from it.
#include "contact.h"
#include "morvana.h"
#include "move_mode.h"
#include "state.h"

OneFingerInjectionRelativeState oneFingerInjectionRelativeState;

namespace {

constexpr DWORD kSettleDelayMs = 20;

}  // namespace

extern "C" [[gnu::flatten]] BOOL WINAPI OneFingerInjectionRelative(INT32 x, INT32 y, INT32 phase, INT32 mode) {
  OneFingerInjectionRelativeState& state = oneFingerInjectionRelativeState;
  if (phase == PhaseDown) BeginTouchInjection(1, kSettleDelayMs);

  POINT at{0, 0};
  switch (phase) {
    case PhaseDown:
      // The last position is left alone: an up straight after this down
      // lifts where the previous gesture's last move was.
      at = {x, y};
      state.startX = x;
      state.startY = y;
      break;
    case PhaseMove: {
      // Offsets are always taken from the start, so repeated moves never accumulate.
      const POINT start{state.startX, state.startY};
      at = MoveByMode(start, start, x, y, mode);
      state.lastX = at.x;
      state.lastY = at.y;
      break;
    }
    case PhaseUp:
      at = {state.lastX, state.lastY};
      break;
    default:
      break;
  }
  return SubmitFrame(phase, at.x, at.y);
}
