// The five exports keep separate state: gestures played in turns submit the
// same frames as each gesture played alone.
#include "fixture.h"

#include <cstring>
#include <string>

namespace {

struct Args {
  INT32 a, b, c, d, phase, mode;
};

struct Gesture {
  const char* name;
  BOOL (*call)(const Args&);
  std::vector<Args> steps;
};

// Each gesture's moves depend on what its down call stored, and its up on
// what its last move stored, so a record written by another export shows.
const Gesture kGestures[] = {
    {"TwoFingerInjection",
     [](const Args& s) { return TwoFingerInjection(s.a, s.b, s.c, s.d, s.phase, s.mode); },
     {{200, 40, 0, 0, PhaseDown, 0},
      {0, 0, 0, 0, PhaseMove, ModeStepRight},
      {0, 520, 0, 0, PhaseMove, ModeVertical},
      {0, 0, 0, 0, PhaseUp, 0}}},
    {"OneFingerInjection",
     [](const Args& s) { return OneFingerInjection(s.a, s.b, s.phase, s.mode); },
     {{10, -20, 0, 0, PhaseDown, 0},
      {30, 5, 0, 0, PhaseMove, ModeFree},
      {999, 50, 0, 0, PhaseMove, ModeVertical},
      {0, 0, 0, 0, PhaseUp, 0}}},
    {"OneFingerInjectionRelative",
     [](const Args& s) { return OneFingerInjectionRelative(s.a, s.b, s.phase, s.mode); },
     {{400, 300, 0, 0, PhaseDown, 0},
      {10, -20, 0, 0, PhaseMove, ModeFree},
      {-25, 999, 0, 0, PhaseMove, ModeHorizontal},
      {0, 0, 0, 0, PhaseUp, 0}}},
    {"TwoFingerInjectionAbsolute",
     [](const Args& s) { return TwoFingerInjectionAbsolute(s.a, s.b, s.c, s.d, s.phase, s.mode); },
     {{100, 500, 300, 520, PhaseDown, 0},
      {120, 480, 260, 560, PhaseMove, ModeFree},
      {150, 0, 0, 0, PhaseMove, ModeHorizontal},
      {0, 0, 0, 0, PhaseUp, 0}}},
    {"TwoFingerInjectionTovi",
     [](const Args& s) { return TwoFingerInjectionTovi(s.a, s.b, s.c, s.d, s.phase, 0); },
     {{0, 0, 100, 40, PhaseDown, 0},
      {10, 0, 90, 60, PhaseMove, 0},
      {0, 0, 60, 20, PhaseMove, 0},
      {0, 0, 60, 20, PhaseUp, 0}}},
};
constexpr size_t kGestureCount = sizeof kGestures / sizeof kGestures[0];

using Frames = std::vector<std::vector<POINTER_TOUCH_INFO>>;

class IndependenceTest : public ModuleTest {
 protected:
  // A fresh module and the same desktop for every run.
  void Restart() {
    ModuleTest::SetUp();
    SetCursor(640, 360);
    desktop().windows = {{1, 0, L"HostWindow", {200, 100, 1000, 700}}};
  }

  // Runs one step and returns the frame it submitted, if any.
  std::vector<POINTER_TOUCH_INFO> Play(const Gesture& gesture, const Args& step) {
    const size_t before = frames().size();
    gesture.call(step);
    return frames().size() > before ? frames().back() : std::vector<POINTER_TOUCH_INFO>{};
  }

  static bool SameFrame(const std::vector<POINTER_TOUCH_INFO>& a, const std::vector<POINTER_TOUCH_INFO>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(POINTER_TOUCH_INFO)) == 0;
  }
};

TEST_F(IndependenceTest, InterleavedGesturesSubmitTheFramesEachSubmitsAlone) {
  Frames alone[kGestureCount];
  for (size_t g = 0; g < kGestureCount; ++g) {
    Restart();
    for (const Args& step : kGestures[g].steps) alone[g].push_back(Play(kGestures[g], step));
    // A gesture that moved nothing would prove nothing.
    ASSERT_FALSE(SameFrame(alone[g][0], alone[g][2])) << kGestures[g].name;
    ASSERT_EQ(alone[g][3].size() > 0 ? alone[g][3][0].pointerInfo.pointerFlags : 0, kUpFlags) << kGestures[g].name;
  }

  // Every down first, then every first move, and so on: each export's calls
  // sit between calls of all the others.
  Restart();
  Frames together[kGestureCount];
  for (size_t step = 0; step < 4; ++step) {
    for (size_t g = 0; g < kGestureCount; ++g) together[g].push_back(Play(kGestures[g], kGestures[g].steps[step]));
  }
  for (size_t g = 0; g < kGestureCount; ++g) {
    for (size_t step = 0; step < 4; ++step) {
      EXPECT_TRUE(SameFrame(together[g][step], alone[g][step])) << kGestures[g].name << " step " << step;
    }
  }
}

}  // namespace
