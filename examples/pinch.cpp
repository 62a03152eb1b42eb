// A pinch from C++: the same gesture as the C example, its steps laid out
// first and played in one pass.
#include <morvana.h>

#include <algorithm>
#include <array>

#include "pinch.h"

namespace {

constexpr INT32 kStartHalf = 100;
constexpr INT32 kSpreadPerStep = 20;
constexpr int kSteps = 5;
// A host loop's pace: the platform wants frames more than 0.1 ms and less
// than 100 ms apart while contacts touch.
constexpr DWORD kStepMs = 10;

struct Pair {
  INT32 x0, x1;
};

// On the primary screen: near its edge the pair starts narrower and the contact on that side
// stays on the edge, so every frame stays on the screen.
std::array<Pair, kSteps> SpreadAround(const POINT& cursor, INT32 startHalf, INT32 lastColumn) {
  std::array<Pair, kSteps> steps{};
  for (int step = 1; step <= kSteps; ++step) {
    const INT32 half = startHalf + (kSpreadPerStep / 2) * step;
    steps[step - 1] = {std::max<INT32>(cursor.x - half, 0), std::min<INT32>(cursor.x + half, lastColumn)};
  }
  return steps;
}

}  // namespace

extern "C" int PinchAroundCursor() {
  POINT cursor{};
  if (!GetCursorPos(&cursor)) return 0;
  const INT32 lastColumn = GetSystemMetrics(SM_CXSCREEN) - 1;
  // At least 1: a pair as tall as it is wide (0 by 0) would pinch vertically.
  const INT32 startHalf = std::max<INT32>(1, std::min({kStartHalf, INT32(cursor.x), lastColumn - INT32(cursor.x)}));
  bool accepted = TwoFingerInjection(2 * startHalf, 0, 0, 0, PhaseDown, 0);
  for (const Pair& pair : SpreadAround(cursor, startHalf, lastColumn)) {
    Sleep(kStepMs);
    accepted = TwoFingerInjection(pair.x0, 0, pair.x1, 0, PhaseMove, ModeFree) && accepted;
  }
  Sleep(kStepMs);
  accepted = TwoFingerInjection(0, 0, 0, 0, PhaseUp, ModeFree) && accepted;
  return accepted;
}
