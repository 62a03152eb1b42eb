// A pinch from C++: the same gesture as the C example, its steps laid out
// first and played in one pass.
#include <morvana.h>

#include <array>

#include "pinch.h"

namespace {

constexpr INT32 kStartSeparation = 200;
constexpr INT32 kSpreadPerStep = 20;
constexpr int kSteps = 5;

struct Pair {
  INT32 x0, x1;
};

std::array<Pair, kSteps> SpreadAround(const POINT& cursor) {
  std::array<Pair, kSteps> steps{};
  for (int step = 1; step <= kSteps; ++step) {
    const INT32 half = kStartSeparation / 2 + (kSpreadPerStep / 2) * step;
    steps[step - 1] = {cursor.x - half, cursor.x + half};
  }
  return steps;
}

}  // namespace

extern "C" int PinchAroundCursor() {
  POINT cursor{};
  if (!GetCursorPos(&cursor)) return 0;
  bool accepted = TwoFingerInjection(kStartSeparation, 0, 0, 0, PhaseDown, 0);
  for (const Pair& pair : SpreadAround(cursor))
    accepted = TwoFingerInjection(pair.x0, 0, pair.x1, 0, PhaseMove, ModeFree) && accepted;
  accepted = TwoFingerInjection(0, 0, 0, 0, PhaseUp, ModeFree) && accepted;
  return accepted;
}
