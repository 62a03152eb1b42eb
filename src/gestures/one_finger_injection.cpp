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

extern "C" [[gnu::flatten]] BOOL WINAPI OneFingerInjection(INT32 dx, INT32 dy, INT32 phase, INT32 mode) {
  OneFingerInjectionState& state = oneFingerInjectionState;
  if (phase == PhaseDown) BeginTouchInjection(1, kSettleDelayMs);

  POINT cursor{0, 0};  // stays at the origin if the query fails
  GetCursorPos(&cursor);

  POINT at{0, 0};
  switch (phase) {
    case PhaseDown:
      at = {WrapAdd(cursor.x, dx), WrapAdd(cursor.y, dy)};
      state.anchorX = at.x;
      state.anchorY = at.y;
      break;
    case PhaseMove:
      // The free axis follows the cursor; a held axis stays at the down position.
      at = MoveByMode(cursor, {state.anchorX, state.anchorY}, dx, dy, mode);
      state.lastX = at.x;
      state.lastY = at.y;
      break;
    case PhaseUp:
      at = {state.lastX, state.lastY};
      break;
    default:
      break;
  }
  return SubmitFrame(phase, at.x, at.y);
}
