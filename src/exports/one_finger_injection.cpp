// One contact placed relative to the mouse cursor.
#include "contact.h"
#include "morvana.h"
#include "move_mode.h"
#include "state.h"
#include "wrap.h"

OneFingerInjectionState oneFingerInjectionState;

namespace {

constexpr DWORD kSettleDelayMs = 40;

POINT CursorPosition() {
  POINT cursor{0, 0};  // stays at the origin if the query fails
  GetCursorPos(&cursor);
  return cursor;
}

// The offsets wait in the anchor while injection starts and the cursor is
// read, so that no register has to keep them across the platform calls.
POINT DownPosition(OneFingerInjectionState& state, INT32 dx, INT32 dy) {
  state.anchorX = dx;
  state.anchorY = dy;
  BeginTouchInjection(1, kSettleDelayMs);
  const POINT cursor = CursorPosition();
  state.anchorX = WrapAdd(cursor.x, state.anchorX);
  state.anchorY = WrapAdd(cursor.y, state.anchorY);
  return {state.anchorX, state.anchorY};
}

}  // namespace

extern "C" [[gnu::flatten]] BOOL WINAPI OneFingerInjection(INT32 dx, INT32 dy, INT32 phase, INT32 mode) {
  OneFingerInjectionState& state = oneFingerInjectionState;
  // The phases in the order of their frequency: a gesture is one down, many
  // moves and one up. Every phase reads the cursor.
  POINT at{0, 0};
  PointerFlags flags = PointerFlags::None;
  if (phase == PhaseMove) {
    // The free axis follows the cursor; a held axis stays at the down
    // position. The offsets wait in the last position while the cursor is
    // read, so that no register has to keep them across the platform call.
    state.lastX = dx;
    state.lastY = dy;
    const POINT cursor = CursorPosition();
    at = MoveByMode(cursor, {state.anchorX, state.anchorY}, state.lastX, state.lastY, mode);
    state.lastX = at.x;
    state.lastY = at.y;
    flags = PointerFlags::Move;
  } else if (phase == PhaseDown) {
    at = DownPosition(state, dx, dy);
    flags = PointerFlags::Down;
  } else if (phase == PhaseUp) {
    CursorPosition();
    at = {state.lastX, state.lastY};
    flags = PointerFlags::Up;
  } else {
    CursorPosition();
  }
  return SubmitFrame(flags, at.x, at.y);
}
