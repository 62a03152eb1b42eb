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
  // The phases in the order of their frequency: a gesture is one down, many
  // moves and one up.
  POINT at{0, 0};
  PointerFlags flags = PointerFlags::None;
  if (phase == PhaseMove) {
    // Offsets are always taken from the start, so repeated moves never accumulate.
    const POINT start{state.startX, state.startY};
    at = MoveByMode(start, start, x, y, mode);
    state.lastX = at.x;
    state.lastY = at.y;
    flags = PointerFlags::Move;
  } else if (phase == PhaseDown) {
    // The start is stored before injection starts and read back after it,
    // so that no register has to keep it across the platform calls. The
    // last position is left alone: an up straight after this down lifts
    // where the previous gesture's last move was.
    state.startX = x;
    state.startY = y;
    BeginTouchInjection(1, kSettleDelayMs);
    at = {state.startX, state.startY};
    flags = PointerFlags::Down;
  } else if (phase == PhaseUp) {
    at = {state.lastX, state.lastY};
    flags = PointerFlags::Up;
  }
  return SubmitFrame(flags, at.x, at.y);
}
