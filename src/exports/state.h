// The state record of each export: module storage, zero at load, touched by
// its own export alone. The records have external linkage so that the
// module's tests can put them back to their load-time state.
#pragma once

#include <windows.h>

#include "contact.h"
#include "wrap.h"

struct OneFingerInjectionState {
  INT32 anchorX;  // contact as placed by the latest down call
  INT32 anchorY;
  INT32 lastX;    // contact as placed by the latest move call
  INT32 lastY;
};

struct OneFingerInjectionRelativeState {
  INT32 startX;  // contact at the latest down call
  INT32 startY;
  INT32 lastX;   // contact as placed by the latest move call
  INT32 lastY;
};

struct TwoFingerInjectionState {
  INT32 direct3DTarget;  // 1 once a down call found a Direct3D root window; cleared by up
  INT32 startX0;         // down positions, after the Direct3D alignment, before the clamp
  INT32 startX1;
  INT32 startY0;
  INT32 startY1;
  INT32 spanX;  // startX1 - startX0
  INT32 spanY;  // startY1 - startY0
  INT32 lastX0;  // positions of the previous frame, before the clamp
  INT32 lastY0;
  INT32 lastX1;
  INT32 lastY1;
  INT32 stepCount;  // stepping frames since the last up call
};

struct TwoFingerInjectionAbsoluteState {
  INT32 startX0;  // points of the latest down call
  INT32 startX1;
  INT32 startY0;
  INT32 startY1;
  INT32 spanX;  // startX1 - startX0
  INT32 spanY;  // startY1 - startY0
  INT32 lastX0;  // positions of the latest down or move call, before the clamp
  INT32 lastY0;
  INT32 lastX1;
  INT32 lastY1;
};

struct TwoFingerInjectionToviState {
  INT32 centreX;  // point the pair's midpoint is moved onto; follows the clamp's shifts
  INT32 centreY;
  INT32 lastX0;  // positions of the last call, after the clamp when it submitted
  INT32 lastY0;
  INT32 lastX1;
  INT32 lastY1;
};

// The two-finger records share the names of their start, span and last
// fields; these write and read them alike.
template <typename PairState>
PairPositions LastPositions(const PairState& state) {
  return {state.lastX0, state.lastY0, state.lastX1, state.lastY1};
}

template <typename PairState>
void RecordLastPositions(PairState& state, const PairPositions& at) {
  state.lastX0 = at.x0;
  state.lastY0 = at.y0;
  state.lastX1 = at.x1;
  state.lastY1 = at.y1;
}

// The spans are written with the start, so each always matches it.
template <typename PairState>
void RecordStartPositions(PairState& state, const PairPositions& at) {
  state.startX0 = at.x0;
  state.startX1 = at.x1;
  state.startY0 = at.y0;
  state.startY1 = at.y1;
  state.spanX = WrapSub(at.x1, at.x0);
  state.spanY = WrapSub(at.y1, at.y0);
}

extern OneFingerInjectionState oneFingerInjectionState;
extern OneFingerInjectionRelativeState oneFingerInjectionRelativeState;
extern TwoFingerInjectionState twoFingerInjectionState;
extern TwoFingerInjectionAbsoluteState twoFingerInjectionAbsoluteState;
extern TwoFingerInjectionToviState twoFingerInjectionToviState;
