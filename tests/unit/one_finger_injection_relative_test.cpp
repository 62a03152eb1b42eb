// OneFingerInjectionRelative: one contact from an absolute start point.
#include "fixture.h"

using standin::Api;
using standin::Call;

namespace {

using OneFingerInjectionRelativeTest = ModuleTest;

// The cursor is parked at (900, 900), far from the arguments, so a contact at exactly (400, 300)
// shows that the down takes its point as absolute. The call list is compared whole, so a cursor
// read, a second wait or a changed order fails the test.
TEST_F(OneFingerInjectionRelativeTest, DownStartsInjectionWaitsAndReadsNoCursor) {
  SetCursor(900, 900);
  EXPECT_EQ(OneFingerInjectionRelative(400, 300, PhaseDown, 0), TRUE);
  EXPECT_EQ(calls(), (std::vector<Call>{{Api::InitializeTouchInjection, 1, TOUCH_FEEDBACK_NONE},
                                        {Api::Sleep, 20},
                                        {Api::InjectTouchInput, 1}}));
  EXPECT_TRUE(LastFrameIs({{kDownFlags, 400, 300}}));
}

TEST_F(OneFingerInjectionRelativeTest, OtherPhasesOnlySubmit) {
  // No down comes first, so these phases must not start injection themselves, even in a fresh
  // state. 3 and -1 are no defined phase and still submit one contact.
  for (INT32 phase : {1, 2, 3, -1}) {
    ClearTrace();
    OneFingerInjectionRelative(5, 5, phase, 0);
    EXPECT_EQ(calls(), (std::vector<Call>{{Api::InjectTouchInput, 1}})) << phase;
  }
}

TEST_F(OneFingerInjectionRelativeTest, MovesAreOffsetsFromTheStart) {
  struct Step {
    const char* what;
    INT32 x, y, phase, mode;
    ExpectedContact contact;
  } steps[] = {
      {"down ignores its mode", 400, 300, PhaseDown, 7, {kDownFlags, 400, 300}},
      {"free", 10, -20, PhaseMove, ModeFree, {kMoveFlags, 410, 280}},
      {"the same offsets again do not accumulate", 10, -20, PhaseMove, ModeFree, {kMoveFlags, 410, 280}},
      {"vertical holds the start's x", 999, 15, PhaseMove, ModeVertical, {kMoveFlags, 400, 315}},
      {"horizontal holds the start's y", -25, 999, PhaseMove, ModeHorizontal, {kMoveFlags, 375, 300}},
      {"up at the last move, mode ignored", 1, 1, PhaseUp, 3, {kUpFlags, 375, 300}},
      {"second up lifts there again", 0, 0, PhaseUp, 0, {kUpFlags, 375, 300}},
      {"a move after up still starts from the lifted gesture", 1, 2, PhaseMove, ModeFree, {kMoveFlags, 401, 302}},
  };
  // The rows share one state and must run in this order. A free move adds its offset to the start,
  // not to the previous contact, so (10, -20) gives (410, 280) both times. The horizontal row
  // stores (400 - 25, 300) = (375, 300), which both ups then reuse.
  for (const Step& step : steps) {
    OneFingerInjectionRelative(step.x, step.y, step.phase, step.mode);
    EXPECT_TRUE(LastFrameIs({step.contact})) << step.what;
  }
}

TEST_F(OneFingerInjectionRelativeTest, UpAfterDownWithoutMoveLiftsAtTheLastMovePosition) {
  OneFingerInjectionRelative(400, 300, PhaseDown, 0);
  OneFingerInjectionRelative(0, 0, PhaseUp, 0);
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 0, 0}})) << "no move since load";

  OneFingerInjectionRelative(7, 8, PhaseMove, ModeFree);  // (407, 308)
  OneFingerInjectionRelative(0, 0, PhaseUp, 0);
  // The down replaces only the start. The last move position stays (407, 308), so the up lifts
  // there and not at (50, 60).
  OneFingerInjectionRelative(50, 60, PhaseDown, 0);  // a new start, the old last position
  OneFingerInjectionRelative(0, 0, PhaseUp, 0);
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 407, 308}}));
}

TEST_F(OneFingerInjectionRelativeTest, UndefinedModePutsTheContactAtTheOrigin) {
  for (INT32 mode : {3, -1, kIntMax}) {
    // A start away from zero on each round shows that the (0, 0) below comes from the undefined
    // mode. That origin is also stored as the last position, so the up lifts there too.
    OneFingerInjectionRelative(400, 300, PhaseDown, 0);
    OneFingerInjectionRelative(5, 5, PhaseMove, mode);
    EXPECT_TRUE(LastFrameIs({{kMoveFlags, 0, 0}})) << mode;
    OneFingerInjectionRelative(5, 5, PhaseUp, 0);
    EXPECT_TRUE(LastFrameIs({{kUpFlags, 0, 0}})) << mode;
  }
}

TEST_F(OneFingerInjectionRelativeTest, UndefinedPhaseSubmitsAnEmptyContactAndKeepsTheState) {
  OneFingerInjectionRelative(400, 300, PhaseDown, 0);
  OneFingerInjectionRelative(20, 20, PhaseMove, ModeFree);
  desktop().injectResult = FALSE;
  for (INT32 phase : {3, -1}) {
    EXPECT_EQ(OneFingerInjectionRelative(1, 1, phase, ModeFree), FALSE);
    EXPECT_TRUE(LastFrameIs({{0, 0, 0}})) << phase;
  }
  desktop().injectResult = TRUE;
  // The up reads the stored last position, 400 + 20 and 300 + 20. Had an undefined phase stored
  // its own (1, 1) offset, this would be (401, 301).
  OneFingerInjectionRelative(0, 0, PhaseUp, 0);
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 420, 320}})) << "last position kept";
  OneFingerInjectionRelative(0, 0, PhaseMove, ModeVertical);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 400, 300}})) << "start kept";
}

// Relies on a zero start, so state left by an earlier test would break it.
TEST_F(OneFingerInjectionRelativeTest, MoveBeforeAnyDownStartsFromTheOrigin) {
  OneFingerInjectionRelative(120, 80, PhaseMove, ModeFree);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 120, 80}}));
}

TEST_F(OneFingerInjectionRelativeTest, PositionsAreNeitherBoundedNorClamped) {
  OneFingerInjectionRelative(1900, 1070, PhaseDown, 0);
  OneFingerInjectionRelative(500, 100, PhaseMove, ModeFree);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 2400, 1170}}));
  // The largest value plus 1 becomes the smallest, and the smallest minus 1 the largest. Signed
  // overflow is undefined in C++, so the sums need arithmetic that is defined to wrap.
  OneFingerInjectionRelative(kIntMax, kIntMin, PhaseDown, 0);
  OneFingerInjectionRelative(1, -1, PhaseMove, ModeFree);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, kIntMin, kIntMax}})) << "sums wrap";
}

TEST_F(OneFingerInjectionRelativeTest, RefusedFramesStillWriteTheState) {
  desktop().injectResult = FALSE;
  desktop().initializeResult = FALSE;
  EXPECT_EQ(OneFingerInjectionRelative(100, 200, PhaseDown, 0), FALSE);
  EXPECT_EQ(OneFingerInjectionRelative(3, 4, PhaseMove, ModeFree), FALSE);
  desktop().injectResult = TRUE;
  // The up can reach (103, 204) only if both refused calls stored their part: the down its start
  // (100, 200), the move its result 3 and 4 further on.
  EXPECT_EQ(OneFingerInjectionRelative(0, 0, PhaseUp, 0), TRUE);
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 103, 204}}));
}

}  // namespace
