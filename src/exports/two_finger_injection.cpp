// Two contacts around the mouse cursor: a pinch, two pans and four stepping
// pans, lined up on one axis over a Direct3D root window.
#include "clamp.h"
#include "contact.h"
#include "morvana.h"
#include "state.h"
#include "wrap.h"

TwoFingerInjectionState twoFingerInjectionState;

namespace {

constexpr DWORD kSettleDelayMs = 20;
constexpr INT32 kStepPixels = 4;
// A pinch move in which both contacts go further than this the same way is
// a drag, not a pinch, and is dropped.
constexpr INT32 kSameDirectionLimit = 5;
constexpr int kClassNameCapacity = 260;

// The spans are stored with the start, so they give its shape without
// recomputing it.
bool StartedWider(const TwoFingerInjectionState& state) { return WrapAbs(state.spanX) > WrapAbs(state.spanY); }

bool RootUnderCursorIsDirect3D() {
  POINT cursor{0, 0};  // stays at the origin if the query fails
  GetCursorPos(&cursor);
  const HWND window = WindowFromPoint(cursor);
  const HWND root = GetAncestor(window, GA_ROOT);
  // A query that delivers nothing leaves an empty name.
  WCHAR className[kClassNameCapacity];
  className[0] = 0;
  GetClassNameW(root, className, kClassNameCapacity);
  return lstrcmpW(className, L"Direct3DWindowClass") == 0;
}

// Where the down call puts the pair, clamped. Out of line: its platform
// calls and the class-name buffer need registers and stack that the moves
// do not.
[[gnu::noinline, gnu::flatten]] PairPositions DownPositions(TwoFingerInjectionState& state, INT32 x0, INT32 y0) {
  BeginTouchInjection(2, kSettleDelayMs);
  POINT cursor{0, 0};  // stays at the origin if the query fails
  GetCursorPos(&cursor);
  const INT32 hx = Halve(x0);
  const INT32 hy = Halve(y0);
  PairPositions at{WrapSub(cursor.x, hx), WrapSub(cursor.y, hy), WrapAdd(cursor.x, hx), WrapAdd(cursor.y, hy)};
  if (RootUnderCursorIsDirect3D()) {
    // Contact 0 joins contact 1 on the axis along which the pair lies
    // farther apart; a square pair lines up vertically.
    if (WrapAbs(WrapSub(at.x1, at.x0)) > WrapAbs(WrapSub(at.y1, at.y0))) {
      at.y0 = at.y1;
    } else {
      at.x0 = at.x1;
    }
    state.direct3DTarget = 1;  // only an up call clears it
  }
  RecordStartPositions(state, at);
  RecordLastPositions(state, at);
  // The clamp shifts only what is submitted: the state keeps the unclamped pair.
  ClampPairHorizontally(at);
  return at;
}

bool SameDirection(INT32 d0, INT32 d1) {
  return (d0 > kSameDirectionLimit && d1 > kSameDirectionLimit) ||
         (d0 < -kSameDirectionLimit && d1 < -kSameDirectionLimit);
}

PairPositions Pinch(const TwoFingerInjectionState& state, INT32 x0, INT32 y0, INT32 x1, INT32 y1) {
  // Over a Direct3D window contact 0 stays on contact 1's line.
  const bool aligned = state.direct3DTarget != 0;
  const PairPositions at = StartedWider(state)
                      ? PairPositions{x0, aligned ? state.startY1 : state.startY0, x1, state.startY1}
                      : PairPositions{aligned ? state.startX1 : state.startX0, y0, state.startX1, y1};
  const PairPositions last = LastPositions(state);
  if (SameDirection(WrapSub(at.x0, last.x0), WrapSub(at.x1, last.x1)) ||
      SameDirection(WrapSub(at.y0, last.y0), WrapSub(at.y1, last.y1))) {
    return last;
  }
  return at;
}

// The whole pair 4 pixels further from its start per stepping call since the
// last up call, whichever directions the earlier steps took.
PairPositions Step(TwoFingerInjectionState& state, INT32 directionX, INT32 directionY) {
  state.stepCount = WrapAdd(state.stepCount, 1);
  const INT32 distance = WrapMul(kStepPixels, state.stepCount);
  const INT32 dx = WrapMul(directionX, distance);
  const INT32 dy = WrapMul(directionY, distance);
  return {WrapAdd(state.startX0, dx), WrapAdd(state.startY0, dy), WrapAdd(state.startX1, dx),
          WrapAdd(state.startY1, dy)};
}

// The moves other than the pinch: the pans first, then the stepping pans.
PairPositions MovePositions(TwoFingerInjectionState& state, INT32 x0, INT32 y0, INT32 mode) {
  if (mode == ModeVertical) return {state.startX0, y0, state.startX1, WrapAdd(y0, state.spanY)};
  if (mode == ModeHorizontal) return {x0, state.startY0, WrapAdd(x0, state.spanX), state.startY1};
  switch (mode) {
    case ModeStepUp: return Step(state, 0, -1);
    case ModeStepDown: return Step(state, 0, 1);
    case ModeStepLeft: return Step(state, -1, 0);
    case ModeStepRight: return Step(state, 1, 0);
    default: return {0, 0, 0, 0};
  }
}

}  // namespace

extern "C" [[gnu::flatten]] BOOL WINAPI TwoFingerInjection(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase,
                                                        INT32 mode) {
  TwoFingerInjectionState& state = twoFingerInjectionState;
  PairPositions at{0, 0, 0, 0};
  PointerFlags flags = PointerFlags::None;
  // The pinch, the most frequent call, is tested first; it is never clamped.
  if (phase == PhaseMove && mode == ModeFree) {
    at = Pinch(state, x0, y0, x1, y1);
    RecordLastPositions(state, at);
    flags = PointerFlags::Move;
  } else if (phase == PhaseDown) {
    at = DownPositions(state, x0, y0);
    flags = PointerFlags::Down;
  } else {
    if (phase == PhaseMove) {
      at = MovePositions(state, x0, y0, mode);
      RecordLastPositions(state, at);
      flags = PointerFlags::Move;
    } else if (phase == PhaseUp) {
      at = LastPositions(state);
      state.stepCount = 0;
      state.direct3DTarget = 0;
      flags = PointerFlags::Up;
    }
    // The clamp shifts only what is submitted: the state keeps the unclamped pair.
    if (mode == ModeVertical || mode == ModeHorizontal) ClampPairHorizontally(at);
  }
  return SubmitFrame(flags, at, ContactForm::Full);
}
