// Two contacts at absolute points; the pans keep the shape of the down call.
#include "clamp.h"
#include "contact.h"
#include "morvana.h"
#include "state.h"
#include "wrap.h"

TwoFingerInjectionAbsoluteState twoFingerInjectionAbsoluteState;

namespace {

constexpr DWORD kSettleDelayMs = 20;

// Pans start from the start and span fields, never from the last positions,
// so a pan after free moves restores the shape of the down call.
PairPositions MovePosition(const TwoFingerInjectionAbsoluteState& state, INT32 x0, INT32 y0, INT32 x1, INT32 y1,
                           INT32 mode) {
  switch (mode) {
    case ModeFree: return {x0, y0, x1, y1};
    case ModeVertical: return {state.startX0, y0, state.startX1, WrapAdd(y0, state.spanY)};
    case ModeHorizontal: return {x0, state.startY0, WrapAdd(x0, state.spanX), state.startY1};
    default: return {0, 0, 0, 0};
  }
}

// The down frame is always kept on screen; later frames only while panning.
// The mode is read in every phase for this, the up phase included.
bool ClampApplies(INT32 phase, INT32 mode) {
  return phase == PhaseDown || mode == ModeVertical || mode == ModeHorizontal;
}

}  // namespace

extern "C" [[gnu::flatten]] BOOL WINAPI TwoFingerInjectionAbsolute(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase,
                                                                  INT32 mode) {
  TwoFingerInjectionAbsoluteState& state = twoFingerInjectionAbsoluteState;
  if (phase == PhaseDown) BeginTouchInjection(2, kSettleDelayMs);

  PairPositions at{0, 0, 0, 0};
  switch (phase) {
    case PhaseDown:
      at = {x0, y0, x1, y1};
      RecordStartPositions(state, at);
      RecordLastPositions(state, at);
      break;
    case PhaseMove:
      at = MovePosition(state, x0, y0, x1, y1, mode);
      RecordLastPositions(state, at);
      break;
    case PhaseUp:
      at = LastPositions(state);
      break;
    default:
      break;
  }
  // The state above keeps the positions from before this shift.
  if (ClampApplies(phase, mode)) ClampPairHorizontally(at);
  return SubmitFrame(phase, at, ContactForm::Full);
}
