// Two contacts replayed on the centre of the root window under the cursor:
// only the pair's shape comes from the host, the down call picks the centre.
#include "contact.h"
#include "morvana.h"
#include "state.h"
#include "wrap.h"

TwoFingerInjectionToviState twoFingerInjectionToviState;

namespace {

constexpr DWORD kSettleDelayMs = 20;

// Centre of the root window under the cursor. A query that delivers nothing
// leaves its value at zero, so the centre falls back to the screen origin.
POINT RootWindowCentre() {
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  const HWND root = GetAncestor(WindowFromPoint(cursor), GA_ROOT);
  RECT rect{0, 0, 0, 0};
  GetWindowRect(root, &rect);
  return {Halve(WrapAdd(rect.left, rect.right)), Halve(WrapAdd(rect.top, rect.bottom))};
}

// The pair moved so that its midpoint lies on the stored centre.
PairPositions OnCentre(const TwoFingerInjectionToviState& state, INT32 x0, INT32 y0, INT32 x1, INT32 y1) {
  const INT32 offsetX = WrapSub(state.centreX, Halve(WrapAdd(x0, x1)));
  const INT32 offsetY = WrapSub(state.centreY, Halve(WrapAdd(y0, y1)));
  return {WrapAdd(x0, offsetX), WrapAdd(y0, offsetY), WrapAdd(x1, offsetX), WrapAdd(y1, offsetY)};
}

// The down call: injection started, the centre taken, the pair placed on it.
PairPositions DownPositions(TwoFingerInjectionToviState& state, INT32 x0, INT32 y0, INT32 x1, INT32 y1) {
  BeginTouchInjection(2, kSettleDelayMs);
  const POINT centre = RootWindowCentre();
  state.centreX = centre.x;
  state.centreY = centre.y;
  const PairPositions at = OnCentre(state, x0, y0, x1, y1);
  RecordLastPositions(state, at);
  return at;
}

// Whether both coordinates lie on [0, size).
bool OnAxis(INT32 a, INT32 b, INT32 size) { return a >= 0 && b >= 0 && a < size && b < size; }

// Shift along one axis that brings both coordinates onto [0, size). When the
// pair is wider than that, the low edge wins.
INT32 AxisShift(INT32 a, INT32 b, INT32 size) {
  const INT32 lo = a < b ? a : b;
  const INT32 hi = a < b ? b : a;
  INT32 shift = 0;
  if (hi >= size) shift = WrapSub(WrapSub(size, 1), hi);
  if (lo < 0) shift = WrapNeg(lo);
  return shift;
}

// The shifts that bring the pair onto the screen, each axis by itself.
POINT ClampPairToScreen(const PairPositions& at, INT32 screenWidth, INT32 screenHeight) {
  return {AxisShift(at.x0, at.x1, screenWidth), AxisShift(at.y0, at.y1, screenHeight)};
}

}  // namespace

extern "C" [[gnu::flatten]] BOOL WINAPI TwoFingerInjectionTovi(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase,
                                                              INT32 /*ignored*/) {
  TwoFingerInjectionToviState& state = twoFingerInjectionToviState;
  // Asked on every call: the display may have changed since the last one.
  // Asked first, before anything is worked out from the arguments, so that
  // nothing but the arguments waits in a register across the two calls.
  const INT32 screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const INT32 screenHeight = GetSystemMetrics(SM_CYSCREEN);

  // The phases in the order of their frequency: a gesture is one down, many
  // moves and one up.
  PairPositions at{0, 0, 0, 0};
  PointerFlags flags = PointerFlags::None;
  if (phase == PhaseMove) {
    at = OnCentre(state, x0, y0, x1, y1);
    RecordLastPositions(state, at);
    flags = PointerFlags::Move;
  } else if (phase == PhaseDown) {
    at = DownPositions(state, x0, y0, x1, y1);
    flags = PointerFlags::Down;
  } else if (phase == PhaseUp) {
    at = LastPositions(state);
    flags = PointerFlags::Up;
  }

  // A pair that cannot fit on the screen is not injected at all.
  const INT32 pairWidth = WrapAdd(WrapAbs(WrapSub(x0, x1)), 1);
  const INT32 pairHeight = WrapAdd(WrapAbs(WrapSub(y0, y1)), 1);
  if (pairWidth >= screenWidth || pairHeight >= screenHeight) return FALSE;

  // Usually the pair lies on the screen already, and nothing shifts.
  if (!OnAxis(at.x0, at.x1, screenWidth) || !OnAxis(at.y0, at.y1, screenHeight)) {
    const POINT shift = ClampPairToScreen(at, screenWidth, screenHeight);
    at = {WrapAdd(at.x0, shift.x), WrapAdd(at.y0, shift.y), WrapAdd(at.x1, shift.x), WrapAdd(at.y1, shift.y)};
    // The shift stays in force: later moves land on the shifted centre.
    state.centreX = WrapAdd(state.centreX, shift.x);
    state.centreY = WrapAdd(state.centreY, shift.y);
  }
  RecordLastPositions(state, at);
  return SubmitFrame(flags, at, ContactForm::Bare);
}
