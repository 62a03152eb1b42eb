/* A C host of the public header, built as C99, C11 and C17 with every
 * warning an error: each export, gesture and named value is used as a host would. */
#include <morvana.h>
#include <morvana_gestures.h>

int main(void) {
  BOOL (WINAPI *two)(INT32, INT32, INT32, INT32, INT32, INT32) = TwoFingerInjection;
  BOOL (WINAPI *one)(INT32, INT32, INT32, INT32) = OneFingerInjection;
  enum MorvanaPhase phase = PhaseDown;
  enum MorvanaMode mode = ModeStepRight;
  BOOL ok = two(200, 0, 0, 0, phase, ModeFree) && one(1, 2, PhaseMove, ModeVertical) &&
            OneFingerInjectionRelative(3, 4, PhaseUp, ModeHorizontal) &&
            TwoFingerInjectionAbsolute(1, 2, 3, 4, PhaseMove, mode) &&
            TwoFingerInjectionTovi(1, 2, 3, 4, PhaseMove, ModeStepUp + ModeStepDown + ModeStepLeft);
  BOOL (WINAPI *pinch)(INT32, INT32, INT32, INT32, INT32, INT32) = MorvanaPinch;
  BOOL gestures = MorvanaTap(1, 2) && MorvanaDoubleTap(1, 2) && MorvanaHold(1, 2, 3) &&
                  MorvanaDrag(1, 2, 3, 4, 5) && MorvanaTwoFingerTap(1, 2, 3) && pinch(1, 2, 3, 4, 5, 6) &&
                  MorvanaRotate(1, 2, 3, 4, 5, 6) && MorvanaPan(1, 2, 3, 4, 5, 6) &&
                  MorvanaSetGestureInterval(10) != 0 && MorvanaCancelGesture() &&
                  MorvanaGetGestureProblem(0, 0) >= 0 &&
                  MorvanaSetCoordinates(MORVANA_COORDINATES_PHYSICAL) == MORVANA_COORDINATES_CALLER;
  return ok && gestures ? 0 : 1;
}
