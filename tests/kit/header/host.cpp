// A C++ host of the public header, built as C++11 and C++20 with every
// warning an error: each export and named value is used as a host would.
#include <morvana.h>

int main() {
  BOOL(WINAPI * two)(INT32, INT32, INT32, INT32, INT32, INT32) = TwoFingerInjection;
  BOOL(WINAPI * one)(INT32, INT32, INT32, INT32) = OneFingerInjection;
  const MorvanaPhase phase = PhaseDown;
  const MorvanaMode mode = ModeStepRight;
  const bool ok = two(200, 0, 0, 0, phase, ModeFree) && one(1, 2, PhaseMove, ModeVertical) &&
                  OneFingerInjectionRelative(3, 4, PhaseUp, ModeHorizontal) &&
                  TwoFingerInjectionAbsolute(1, 2, 3, 4, PhaseMove, mode) &&
                  TwoFingerInjectionTovi(1, 2, 3, 4, PhaseMove, ModeStepUp + ModeStepDown + ModeStepLeft);
  return ok ? 0 : 1;
}
