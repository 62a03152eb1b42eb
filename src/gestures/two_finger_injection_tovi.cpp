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
PairPositions OnCentre(const TwoFingerInjectionToviState& state, INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 midX,
                       INT32 midY) {
  const INT32 offsetX = WrapSub(state.centreX, midX);
  const INT32 offsetY = WrapSub(state.centreY, midY);
  return {WrapAdd(x0, offsetX), WrapAdd(y0, offsetY), WrapAdd(x1, offsetX), WrapAdd(y1, offsetY)};
}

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
  const INT32 pairWidth = WrapAdd(WrapAbs(WrapSub(x0, x1)), 1);
  const INT32 pairHeight = WrapAdd(WrapAbs(WrapSub(y0, y1)), 1);
  // Asked on every call: the display may have changed since the last one.
  const INT32 screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const INT32 screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const INT32 midX = Halve(WrapAdd(x0, x1));
  const INT32 midY = Halve(WrapAdd(y0, y1));

  PairPositions at{0, 0, 0, 0};
  switch (phase) {
    case PhaseDown: {
      BeginTouchInjection(2, kSettleDelayMs);
      const POINT centre = RootWindowCentre();
      state.centreX = centre.x;
      state.centreY = centre.y;
      at = OnCentre(state, x0, y0, x1, y1, midX, midY);
      RecordLastPositions(state, at);
      break;
    }
    case PhaseMove:
      at = OnCentre(state, x0, y0, x1, y1, midX, midY);
      RecordLastPositions(state, at);
      break;
    case PhaseUp:
      at = LastPositions(state);
      break;
    default:
      break;
  }

  // A pair that cannot fit on the screen is not injected at all.
  if (pairWidth >= screenWidth || pairHeight >= screenHeight) return FALSE;

  const POINT shift = ClampPairToScreen(at, screenWidth, screenHeight);
  at = {WrapAdd(at.x0, shift.x), WrapAdd(at.y0, shift.y), WrapAdd(at.x1, shift.x), WrapAdd(at.y1, shift.y)};
  // The shift stays in force: later moves land on the shifted centre.
  RecordLastPositions(state, at);
  state.centreX = WrapAdd(state.centreX, shift.x);
  state.centreY = WrapAdd(state.centreY, shift.y);
  return SubmitFrame(phase, at, ContactForm::Bare);
}
