// TwoFingerInjectionTovi: a pair replayed on the centre of the root window
// under the cursor, kept on the primary screen on both axes.
#include "fixture.h"

#include <sstream>

using standin::Api;
using standin::Call;

namespace {

// Different handles let the call trace show that the rectangle is asked of the root and not of the
// child.
constexpr uintptr_t kRoot = 7;
constexpr uintptr_t kChild = 8;

::testing::AssertionResult StateIs(const TwoFingerInjectionToviState& want) {
  const TwoFingerInjectionToviState& got = twoFingerInjectionToviState;
  // The centre is compared along with the last positions because the clamp moves both together,
  // and the next move is placed on whatever centre is left here.
  if (got.centreX == want.centreX && got.centreY == want.centreY && got.lastX0 == want.lastX0 &&
      got.lastY0 == want.lastY0 && got.lastX1 == want.lastX1 && got.lastY1 == want.lastY1)
    return ::testing::AssertionSuccess();
  std::ostringstream out;
  out << "state is centre (" << got.centreX << ", " << got.centreY << ") last (" << got.lastX0 << ", "
      << got.lastY0 << ") (" << got.lastX1 << ", " << got.lastY1 << ")";
  return ::testing::AssertionFailure() << out.str();
}

// The functions under test keep the centre between calls: a down reads it from the root window,
// and moves only reuse it. SetRootWindow therefore matters for downs alone, and several tests
// write the state directly to place a centre without a window.
class TwoFingerInjectionToviTest : public ModuleTest {
 protected:
  // A root window with a smaller child under the cursor, so that a centre
  // taken from the child rather than the root shows.
  void SetRootWindow(RECT root) {
    // The child is 2 by 2 pixels in the root's top left corner, far from the centre of the windows
    // used here. Its rectangle is listed ahead of the root's.
    desktop().windows = {{kChild, kRoot, L"child", {root.left + 1, root.top + 1, root.left + 3, root.top + 3}},
                         {kRoot, 0, L"root", root}};
    // Two pixels in from the corner is inside the child, so the lookup has to climb from the child
    // to the root.
    SetCursor(root.left + 2, root.top + 2);
  }

  BOOL Call4(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase) {
    // The last argument is fixed at 0. The gesture test below passes other values in its place and
    // gets the same kind of placement.
    return TwoFingerInjectionTovi(x0, y0, x1, y1, phase, 0);
  }

  // What a down call over the scripted root window asks of the platform, in order.
  static std::vector<Call> DownCallsBeforeTheSubmission(POINT cursor) {
    // The submission is left out so that a down skipped for its size can be compared with this
    // list as it stands.
    return {{Api::GetSystemMetrics, SM_CXSCREEN},
            {Api::GetSystemMetrics, SM_CYSCREEN},
            {Api::InitializeTouchInjection, 2, TOUCH_FEEDBACK_NONE},
            {Api::Sleep, 20},
            {Api::GetCursorPos},
            {Api::WindowFromPoint, cursor.x, cursor.y},
            {Api::GetAncestor, kChild, GA_ROOT},
            {Api::GetWindowRect, kRoot}};
  }

  ::testing::AssertionResult PairIs(UINT32 flags, POINT p0, POINT p1) {
    return LastFrameIs({{flags, p0.x, p0.y}, {flags, p1.x, p1.y}}, ContactForm::Bare);
  }
};

TEST_F(TwoFingerInjectionToviTest, DownQueriesTheScreenThenStartsInjectionThenReadsTheRootWindow) {
  SetRootWindow({1400, 100, 1920, 700});
  EXPECT_EQ(Call4(100, 500, 500, 500, PhaseDown), TRUE);
  // The scripted cursor is at the root's corner plus 2, so (1400, 100) becomes (1402, 102).
  std::vector<Call> expected = DownCallsBeforeTheSubmission({1402, 102});
  expected.push_back({Api::InjectTouchInput, 2});
  EXPECT_EQ(calls(), expected) << standin::Describe(calls());
}

TEST_F(TwoFingerInjectionToviTest, OtherPhasesQueryTheScreenAndSubmitOnly) {
  SetRootWindow({0, 0, 1920, 1080});
  // A usable window is in place, yet none of these phases reads the cursor or the window. They
  // work from the stored centre, so a window that moves during a gesture is not followed.
  for (INT32 phase : std::initializer_list<INT32>{PhaseMove, PhaseUp, 3, -1}) {
    ClearTrace();
    Call4(0, 0, 10, 10, phase);
    EXPECT_EQ(calls(), (std::vector<Call>{{Api::GetSystemMetrics, SM_CXSCREEN},
                                          {Api::GetSystemMetrics, SM_CYSCREEN},
                                          {Api::InjectTouchInput, 2}}))
        << phase << "\n"
        << standin::Describe(calls());
  }
}

TEST_F(TwoFingerInjectionToviTest, GestureOnAWindowAtTheRightEdge) {
  SetRootWindow({1400, 100, 1920, 700});
  // The pair's midpoint is laid on the centre. On the down, the midpoint 300 goes to 1660 and
  // gives 1460 and 1860. The 600-wide move would reach 1960, 41 past the last pixel 1919, so the
  // pair and the centre both shift 41 left. The next move is then placed around 1619, not 1660.
  struct Step {
    const char* what;
    INT32 x0, y0, x1, y1, phase, ignored;
    UINT32 flags;
    POINT p0, p1;
    POINT centreAfter;
  } steps[] = {
      {"down on the window centre", 100, 500, 500, 500, PhaseDown, 0, kDownFlags, {1460, 400}, {1860, 400}, {1660, 400}},
      {"move past the right edge shifts 41 left", 0, 500, 600, 500, PhaseMove, -1, kMoveFlags, {1319, 400}, {1919, 400}, {1619, 400}},
      {"move lands on the shifted centre", 50, 500, 550, 500, PhaseMove, kIntMin, kMoveFlags, {1369, 400}, {1869, 400}, {1619, 400}},
      {"up where the last move was", 0, 0, 0, 0, PhaseUp, 77, kUpFlags, {1369, 400}, {1869, 400}, {1619, 400}},
      {"second up lifts there again", 0, 0, 0, 0, PhaseUp, 0, kUpFlags, {1369, 400}, {1869, 400}, {1619, 400}},
  };
  for (const Step& step : steps) {
    // The steps form one gesture and must run in order, since each starts from the centre and
    // positions left by the one before.
    EXPECT_EQ(TwoFingerInjectionTovi(step.x0, step.y0, step.x1, step.y1, step.phase, step.ignored), TRUE);
    EXPECT_TRUE(PairIs(step.flags, step.p0, step.p1)) << step.what;
    EXPECT_TRUE(StateIs({step.centreAfter.x, step.centreAfter.y, step.p0.x, step.p0.y, step.p1.x, step.p1.y}))
        << step.what;
  }
}

TEST_F(TwoFingerInjectionToviTest, TruncatedMidpointLandsThePairHalfAPixelOff) {
  SetRootWindow({900, 500, 1020, 580});  // centre (960, 540)
  // Each coordinate becomes centre + coordinate - midpoint, and the midpoint is rounded toward
  // zero. For -3 and 0 it is -1, so the pair lands at 958 and 961. Rounding down to -2 would give
  // 959 and 962.
  struct Row {
    INT32 x0, y0, x1, y1;
    POINT p0, p1;
  } rows[] = {
      {0, 0, 3, 0, {959, 540}, {962, 540}},   // midX 1
      {-3, 0, 0, 0, {958, 540}, {961, 540}},  // midX -1, not -2
      {0, 0, 0, 3, {960, 539}, {960, 542}},
      {0, -3, 0, 0, {960, 538}, {960, 541}},
      {1000, 2000, 1004, 2010, {958, 535}, {962, 545}},  // any coordinate frame serves
  };
  for (const Row& row : rows) {
    Call4(row.x0, row.y0, row.x1, row.y1, PhaseDown);
    EXPECT_TRUE(PairIs(kDownFlags, row.p0, row.p1)) << row.x0 << ", " << row.y0 << ", " << row.x1 << ", " << row.y1;
  }
}

TEST_F(TwoFingerInjectionToviTest, WindowCentreTruncatesTowardZero) {
  // The pair is too tall, so the down call stores the centre unshifted.
  SetRootWindow({-1921, -1, 0, 0});
  // The pair's height of 2000 fails the size check, which comes after the centre is stored and
  // before the clamp. That leaves the raw centre visible: -1921 / 2 becomes -960 and -1 / 2
  // becomes 0.
  EXPECT_EQ(Call4(0, 0, 0, 2000, PhaseDown), FALSE);
  EXPECT_EQ(twoFingerInjectionToviState.centreX, -960);
  EXPECT_EQ(twoFingerInjectionToviState.centreY, 0);
}

TEST_F(TwoFingerInjectionToviTest, ClampShiftsThePairOntoTheScreenOnBothAxes) {
  struct Row {
    const char* what;
    POINT centre;
    INT32 x0, y0, x1, y1;
    POINT p0, p1;
    POINT centreAfter;
  } rows[] = {
      {"inside", {960, 540}, 0, 0, 100, 50, {910, 515}, {1010, 565}, {960, 540}},
      {"right edge on the last pixel", {1869, 540}, 0, 0, 100, 0, {1819, 540}, {1919, 540}, {1869, 540}},
      {"one past the right edge", {1870, 540}, 0, 0, 100, 0, {1819, 540}, {1919, 540}, {1869, 540}},
      {"beyond the right edge", {1900, 540}, 0, 0, 100, 0, {1819, 540}, {1919, 540}, {1869, 540}},
      {"on the left edge", {50, 540}, 0, 0, 100, 0, {0, 540}, {100, 540}, {50, 540}},
      {"beyond the left edge, contact 1 leftmost", {10, 540}, 100, 0, 0, 0, {100, 540}, {0, 540}, {50, 540}},
      {"beyond the bottom edge", {960, 1070}, 0, 0, 0, 40, {960, 1039}, {960, 1079}, {960, 1059}},
      {"beyond the top edge, contact 1 topmost", {960, 5}, 0, 10, 0, -10, {960, 20}, {960, 0}, {960, 10}},
      {"beyond the bottom right corner", {2000, 2000}, 0, 0, 10, 10, {1909, 1069}, {1919, 1079}, {1914, 1074}},
      {"origin centre, top left", {0, 0}, -50, -20, 50, 20, {0, 0}, {100, 40}, {50, 20}},
  };
  for (const Row& row : rows) {
    // The centre is written straight into the state, which works because a move does not look at
    // any window. It also keeps the rows independent, as each clamp changes the centre.
    twoFingerInjectionToviState = {row.centre.x, row.centre.y, 0, 0, 0, 0};
    EXPECT_EQ(Call4(row.x0, row.y0, row.x1, row.y1, PhaseMove), TRUE) << row.what;
    // The shift is taken from the outermost contact and applied to both. For a centre of 1870 the
    // right contact would be at 1920, one past 1919, so both go 1 left. It does not matter which
    // of the two contacts is the outer one.
    EXPECT_TRUE(PairIs(kMoveFlags, row.p0, row.p1)) << row.what;
    // The stored values are the shifted ones, centre included, so the next move continues from
    // what was submitted.
    EXPECT_TRUE(StateIs({row.centreAfter.x, row.centreAfter.y, row.p0.x, row.p0.y, row.p1.x, row.p1.y})) << row.what;
  }
}

TEST_F(TwoFingerInjectionToviTest, StoredPairFromZeroToTheScreenSizeIsShiftedBackByOne) {
  // A low coordinate of exactly 0 is on the screen: the high edge's shift applies.
  twoFingerInjectionToviState = {960, 540, 0, 0, 1920, 1080};
  // The size check looks at the arguments, here all zero, and not at the stored pair, so a pair
  // too large for the screen still gets to the clamp.
  EXPECT_EQ(Call4(0, 0, 0, 0, PhaseUp), TRUE);
  // 1920 is one past 1919 and 1080 one past 1079, so everything moves back by 1. The low contact
  // is not checked again after that shift and ends at -1.
  EXPECT_TRUE(PairIs(kUpFlags, {-1, -1}, {1919, 1079}));
  EXPECT_TRUE(StateIs({959, 539, -1, -1, 1919, 1079}));
}

TEST_F(TwoFingerInjectionToviTest, RootWindowLeftOfThePrimaryScreenIsShiftedOntoIt) {
  // The centre is at x = -960, so the pair would be at -1060 and -860. A shift of 1060 brings the
  // left contact to 0 and the centre to 100.
  SetRootWindow({-1920, 0, 0, 1080});
  Call4(0, 0, 200, 0, PhaseDown);
  EXPECT_TRUE(PairIs(kDownFlags, {0, 540}, {200, 540}));
  EXPECT_TRUE(StateIs({100, 540, 0, 540, 200, 540}));
}

TEST_F(TwoFingerInjectionToviTest, SizeCheckSkipsPairsAsWideOrAsTallAsTheScreen) {
  // The distance between the contacts has to be less than the screen size minus one: 1918 passes
  // and 1919 does not, 1078 passes and 1079 does not. The order of the contacts is irrelevant
  // because the absolute difference is used.
  struct Row {
    INT32 x0, y0, x1, y1;
    bool submitted;
  } rows[] = {
      {0, 0, 1918, 0, true},  {0, 0, 1919, 0, false}, {1918, 0, 0, 0, true}, {1919, 0, 0, 0, false},
      {0, 0, 0, 1078, true},  {0, 0, 0, 1079, false}, {0, 1078, 0, 0, true}, {0, 1079, 0, 0, false},
      {-959, 0, 959, 0, true}, {-960, 0, 959, 0, false},
  };
  // The check applies to every phase, including an up, whose coordinates are otherwise not used.
  for (INT32 phase : std::initializer_list<INT32>{PhaseDown, PhaseMove, PhaseUp, 3}) {
    for (const Row& row : rows) {
      ClearTrace();
      std::ostringstream what;
      what << "phase " << phase << ": " << row.x0 << ", " << row.y0 << ", " << row.x1 << ", " << row.y1;
      EXPECT_EQ(Call4(row.x0, row.y0, row.x1, row.y1, phase), row.submitted ? TRUE : FALSE) << what.str();
      // Return value and frame count are checked together, since FALSE alone could also mean a
      // frame that was submitted and refused.
      EXPECT_EQ(frames().size(), row.submitted ? 1u : 0u) << what.str();
    }
  }
}

TEST_F(TwoFingerInjectionToviTest, FailedScreenQuerySkipsEveryCall) {
  desktop().screenWidth = 0;
  desktop().screenHeight = 0;
  for (INT32 phase : std::initializer_list<INT32>{PhaseDown, PhaseMove, PhaseUp, 3}) {
    // All four coordinates are equal, the smallest possible pair. With a size of 0 the limit
    // becomes -1, and even a distance of 0 is not below it.
    EXPECT_EQ(Call4(0, 0, 0, 0, phase), FALSE) << phase;
  }
  EXPECT_TRUE(frames().empty());
}

TEST_F(TwoFingerInjectionToviTest, SkippedDownStoresTheUnclampedPairAndUpLiftsItReclamped) {
  SetRootWindow({0, 0, 1920, 1080});
  EXPECT_EQ(Call4(0, 0, 3000, 0, PhaseDown), FALSE);
  // The skipped down has still started injection and read the window. Only the submission is
  // missing.
  EXPECT_EQ(calls(), DownCallsBeforeTheSubmission({2, 2})) << standin::Describe(calls());
  // The midpoint 1500 is laid on 960, giving -540 and 2460. These are stored before the size check
  // turns the call away, so no clamp has touched them.
  EXPECT_TRUE(StateIs({960, 540, -540, 540, 2460, 540}));

  // Both edges are crossed: the left edge wins.
  EXPECT_EQ(Call4(0, 0, 0, 0, PhaseUp), TRUE);
  // The up's own zeros pass the size check, so the stored pair is clamped and sent. Shifting by
  // the 540 missing on the left puts contact 1 at 3000, beyond the right edge.
  EXPECT_TRUE(PairIs(kUpFlags, {0, 540}, {3000, 540}));
  EXPECT_TRUE(StateIs({1500, 540, 0, 540, 3000, 540}));
}

TEST_F(TwoFingerInjectionToviTest, SkippedMoveStoresItsPairAndUpLiftsItClamped) {
  SetRootWindow({0, 0, 1920, 1080});
  Call4(0, 0, 100, 0, PhaseDown);  // (910, 540), (1010, 540)
  EXPECT_EQ(Call4(0, 0, 0, 1500, PhaseMove), FALSE);
  // The midpoint of 0 and 1500 is 750, so y becomes 540 - 750 = -210 and 540 + 750 = 1290. The
  // last submitted pair, at 910 and 1010, is no longer in the state.
  EXPECT_TRUE(StateIs({960, 540, 960, -210, 960, 1290}));
  EXPECT_EQ(Call4(0, 0, 0, 0, PhaseUp), TRUE);
  // Again both edges are crossed and the low one decides: 210 down gives 0 and 1500, and the
  // centre moves from 540 to 750.
  EXPECT_TRUE(PairIs(kUpFlags, {960, 0}, {960, 1500}));
  EXPECT_TRUE(StateIs({960, 750, 960, 0, 960, 1500}));
}

TEST_F(TwoFingerInjectionToviTest, SkippedUpAndUndefinedPhasesChangeNothing) {
  SetRootWindow({0, 0, 1920, 1080});
  Call4(0, 0, 100, 0, PhaseDown);
  ClearTrace();
  for (INT32 phase : std::initializer_list<INT32>{PhaseUp, 3, -1}) {
    // A distance of 1919 fails the size check, so even an up is turned away. A caller has to give
    // the up coordinates that fit, or the contacts stay down.
    EXPECT_EQ(Call4(0, 0, 1919, 0, phase), FALSE) << phase;
    EXPECT_TRUE(StateIs({960, 540, 910, 540, 1010, 540})) << phase;
  }
  EXPECT_TRUE(frames().empty()) << "the contacts were not lifted";
}

TEST_F(TwoFingerInjectionToviTest, UndefinedPhaseSubmitsEmptyContactsAndClearsTheLastPositions) {
  for (INT32 phase : {3, -1, kIntMax}) {
    // The last positions are distinct and not zero, so clearing them shows, and the centre differs
    // from them so that its survival shows too.
    twoFingerInjectionToviState = {1000, 600, 11, 12, 13, 14};
    desktop().injectResult = FALSE;
    EXPECT_EQ(Call4(5, 5, 50, 50, phase), FALSE) << phase;
    EXPECT_TRUE(PairIs(0, {0, 0}, {0, 0})) << phase;
    EXPECT_TRUE(StateIs({1000, 600, 0, 0, 0, 0})) << phase;
  }
  desktop().injectResult = TRUE;
  // After the stray phase, the up has lost the real positions and lifts at the origin instead.
  Call4(0, 0, 0, 0, PhaseUp);
  EXPECT_TRUE(PairIs(kUpFlags, {0, 0}, {0, 0}));
}

TEST_F(TwoFingerInjectionToviTest, BeforeAnyDownTheCentreIsTheOrigin) {
  EXPECT_EQ(Call4(0, 0, 0, 0, PhaseUp), TRUE);
  EXPECT_TRUE(PairIs(kUpFlags, {0, 0}, {0, 0}));
  // Around the zero centre the pair would start at (-50, -20). The clamp shifts it by 50 and 20,
  // and the centre follows from the origin to (50, 20).
  Call4(-50, -20, 50, 20, PhaseMove);
  EXPECT_TRUE(PairIs(kMoveFlags, {0, 0}, {100, 40}));
  EXPECT_TRUE(StateIs({50, 20, 0, 0, 100, 40}));
}

TEST_F(TwoFingerInjectionToviTest, MissingWindowOrCursorCountsAsTheOrigin) {
  // No window at the cursor: no root and no rectangle.
  SetCursor(500, 500);
  // With the centre at 0 the contacts would be at -50 and 50, so the clamp moves them to 0 and 100
  // and leaves the centre at 50.
  Call4(0, 0, 100, 0, PhaseDown);
  EXPECT_TRUE(PairIs(kDownFlags, {0, 0}, {100, 0}));
  EXPECT_TRUE(StateIs({50, 0, 0, 0, 100, 0}));

  // A failed cursor read looks up the window at the origin.
  SetRootWindow({0, 0, 200, 100});
  desktop().cursorResult = FALSE;
  ClearTrace();
  Call4(0, 0, 10, 0, PhaseDown);
  // Index 5 is the sixth call: two screen queries, the start of injection, the sleep and the
  // cursor read come before it. The point is (0, 0), although the scripted cursor is at (2, 2).
  EXPECT_EQ(calls()[5], (Call{Api::WindowFromPoint, 0, 0}));
  // The origin is inside the root, whose centre is (100, 50), so a failed read still gives a real
  // centre when a window covers that point.
  EXPECT_TRUE(PairIs(kDownFlags, {95, 50}, {105, 50}));
}

TEST_F(TwoFingerInjectionToviTest, NewDownReplacesTheCentreAndMovesAfterUpKeepTheOldOne) {
  SetRootWindow({0, 0, 1000, 1000});
  Call4(0, 0, 10, 0, PhaseDown);  // centre (500, 500)
  Call4(0, 0, 0, 0, PhaseUp);
  // An up does not clear the centre, so a move without a new down is still placed on (500, 500).
  Call4(0, 0, 20, 0, PhaseMove);
  EXPECT_TRUE(PairIs(kMoveFlags, {490, 500}, {510, 500})) << "still the lifted gesture's centre";

  SetRootWindow({1000, 0, 1200, 200});
  ClearTrace();
  Call4(0, 0, 20, 0, PhaseDown);
  // Injection is started again on each down, not just on the first. Index 2 is the place right
  // after the two screen queries.
  EXPECT_EQ(calls()[2], (Call{Api::InitializeTouchInjection, 2, TOUCH_FEEDBACK_NONE}));
  EXPECT_TRUE(PairIs(kDownFlags, {1090, 100}, {1110, 100}));
  EXPECT_TRUE(StateIs({1100, 100, 1090, 100, 1110, 100}));
}

TEST_F(TwoFingerInjectionToviTest, RefusedFrameIsReturnedAndTheStateStaysWritten) {
  SetRootWindow({1400, 100, 1920, 700});
  desktop().injectResult = FALSE;
  EXPECT_EQ(Call4(0, 500, 600, 500, PhaseDown), FALSE);
  // One recorded frame tells this FALSE from that of the size check, which submits nothing.
  EXPECT_EQ(frames().size(), 1u);
  // The clamp's result is stored whether or not the platform takes the frame: 1960 is 41 too far,
  // so the pair is at 1319 and 1919 and the centre at 1619.
  EXPECT_TRUE(StateIs({1619, 400, 1319, 400, 1919, 400}));
}

TEST_F(TwoFingerInjectionToviTest, ArithmeticWraps) {
  // x0 - x1 is INT32_MIN, whose absolute value stays negative: the pair
  // passes the size check. midX is -2^30, so the pair lands at -2^30 and
  // 2^30; the left edge wins and 2^30 + 2^30 wraps to INT32_MIN.
  EXPECT_EQ(Call4(kIntMin, 0, 0, 0, PhaseMove), TRUE);
  EXPECT_TRUE(PairIs(kMoveFlags, {0, 0}, {kIntMin, 0}));
  // The centre moves by the same 2^30 as the contacts, from 0 to 1073741824, which still fits and
  // does not wrap.
  EXPECT_TRUE(StateIs({1073741824, 0, 0, 0, kIntMin, 0}));
}

}  // namespace
