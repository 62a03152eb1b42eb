// A C++ host of the public header, built as C++11 and C++20 with every
// warning an error: each export, gesture and named value is used as a host would.
#include <morvana.h>
#include <morvana_gestures.h>

int main() {
  // The assignment compiles only if the header declares the same parameters, result and calling
  // convention, so the pointer checks the signature as well as the call.
  BOOL(WINAPI * two)(INT32, INT32, INT32, INT32, INT32, INT32) = TwoFingerInjection;
  BOOL(WINAPI * one)(INT32, INT32, INT32, INT32) = OneFingerInjection;
  const MorvanaPhase phase = PhaseDown;
  const MorvanaMode mode = ModeStepRight;
  // A call that returns 0 skips the rest at run time, yet each one must still compile and link.
  // The phases and modes convert to INT32 without a cast, and so does the sum of three modes.
  const bool ok = two(200, 0, 0, 0, phase, ModeFree) && one(1, 2, PhaseMove, ModeVertical) &&
                  OneFingerInjectionRelative(3, 4, PhaseUp, ModeHorizontal) &&
                  TwoFingerInjectionAbsolute(1, 2, 3, 4, PhaseMove, mode) &&
                  TwoFingerInjectionTovi(1, 2, 3, 4, PhaseMove, ModeStepUp + ModeStepDown + ModeStepLeft);
  // Each array has two elements, matching the count of 2 passed with it below.
  const MORVANA_WAYPOINT path[] = {{1, 2, 0}, {3, 4, 5}};
  const MORVANA_PAIR_WAYPOINT pair[] = {{1, 2, 3, 4, 0}, {5, 6, 7, 8, 9}};
  BOOL(WINAPI * pinch)(INT32, INT32, INT32, INT32, INT32, INT32) = MorvanaPinch;
  const bool gestures = MorvanaTap(1, 2) && MorvanaDoubleTap(1, 2) && MorvanaHold(1, 2, 3) &&
                        MorvanaDrag(1, 2, 3, 4, 5) && MorvanaTwoFingerTap(1, 2, 3) && pinch(1, 2, 3, 4, 5, 6) &&
                        MorvanaRotate(1, 2, 3, 4, 5, 6) && MorvanaPan(1, 2, 3, 4, 5, 6) &&
                        MorvanaSetGestureInterval(10) != 0 && MorvanaCancelGesture() &&
                  MorvanaSetRestTime(100) >= 0 && MorvanaFlick(1, 2, 3, 4, 5) && MorvanaPath(path, 2) &&
                  MorvanaPairPath(pair, 2) &&
                        MorvanaGetGestureProblem(nullptr, 0) >= 0 &&
                        MorvanaSetCoordinates(MORVANA_COORDINATES_PHYSICAL) == MORVANA_COORDINATES_CALLER;
  return ok && gestures ? 0 : 1;
}
