// OneFingerInjection: one contact relative to the cursor.
#include "fixture.h"

using standin::Api;
using standin::Call;

namespace {

// Places the cursor at (500, 400) after the base setup, so that this position is in force when
// each test body starts. Expected contacts are sums with it unless a test moves the cursor.
class OneFingerInjectionTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    SetCursor(500, 400);
  }
};

TEST_F(OneFingerInjectionTest, DownStartsInjectionWaitsThenReadsTheCursor) {
  EXPECT_EQ(OneFingerInjection(10, -20, PhaseDown, 0), TRUE);
  // The cursor is read after the 40 ms wait, so the contact goes where the pointer is at the end
  // of the wait, not where it was when the call began.
  EXPECT_EQ(calls(), (std::vector<Call>{{Api::InitializeTouchInjection, 1, TOUCH_FEEDBACK_NONE},
                                        {Api::Sleep, 40},
                                        {Api::GetCursorPos},
                                        {Api::InjectTouchInput, 1}}));
  EXPECT_TRUE(LastFrameIs({{kDownFlags, 510, 380}}));
  // The contact rectangle reaches 2 pixels from the point: left is 510 - 2 = 508 and bottom is 380
  // + 2 = 382.
  EXPECT_EQ(frames().back()[0].rcContact.left, 508);
  EXPECT_EQ(frames().back()[0].rcContact.bottom, 382);
}

TEST_F(OneFingerInjectionTest, OtherPhasesReadTheCursorAndSubmitOnly) {
  // The up reads the cursor as well, although it lifts at the stored position, so the trace is the
  // same for all four phases.
  for (INT32 phase : {1, 2, 3, -1}) {
    ClearTrace();
    OneFingerInjection(0, 0, phase, 0);
    EXPECT_EQ(calls(), (std::vector<Call>{{Api::GetCursorPos}, {Api::InjectTouchInput, 1}})) << phase;
  }
}

TEST_F(OneFingerInjectionTest, DragThroughEveryMode) {
  struct Step {
    const char* what;
    POINT cursor;
    INT32 dx, dy, phase, mode;
    ExpectedContact contact;
  } steps[] = {
      {"down", {500, 400}, 10, -20, PhaseDown, 0, {kDownFlags, 510, 380}},
      {"free", {520, 400}, 30, 0, PhaseMove, ModeFree, {kMoveFlags, 550, 400}},
      {"vertical keeps the anchor's x", {600, 410}, 999, 50, PhaseMove, ModeVertical, {kMoveFlags, 510, 460}},
      {"horizontal keeps the anchor's y", {600, 410}, -5, 999, PhaseMove, ModeHorizontal, {kMoveFlags, 595, 380}},
      {"up at the last move", {1, 1}, 77, 77, PhaseUp, 5, {kUpFlags, 595, 380}},
      {"second up lifts there again", {1, 1}, 0, 0, PhaseUp, 0, {kUpFlags, 595, 380}},
  };
  // The rows build on each other, and the cursor moves between them because each move reads it
  // afresh. The anchor is the down's contact (510, 380), offset included, not the bare cursor.
  // Vertical therefore gives x 510 and y 410 + 50 = 460, and horizontal gives x 600 - 5 = 595 and
  // y 380. The ups ignore both the cursor at (1, 1) and their offsets.
  for (const Step& step : steps) {
    SetCursor(step.cursor.x, step.cursor.y);
    OneFingerInjection(step.dx, step.dy, step.phase, step.mode);
    EXPECT_TRUE(LastFrameIs({step.contact})) << step.what;
  }
}

TEST_F(OneFingerInjectionTest, UpAfterDownWithoutMoveLiftsAtTheLastMovePosition) {
  OneFingerInjection(0, 0, PhaseDown, 0);
  OneFingerInjection(0, 0, PhaseUp, 0);
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 0, 0}})) << "no move since load";

  OneFingerInjection(7, 8, PhaseMove, ModeFree);  // (507, 408)
  OneFingerInjection(0, 0, PhaseUp, 0);
  SetCursor(100, 100);
  // This down sets its anchor at (100, 100) but leaves the last move position alone, so the up
  // lifts at (507, 408).
  OneFingerInjection(0, 0, PhaseDown, 0);  // a new gesture keeps the old last position
  OneFingerInjection(0, 0, PhaseUp, 0);
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 507, 408}}));
}

TEST_F(OneFingerInjectionTest, UndefinedModePutsTheContactAtTheOrigin) {
  for (INT32 mode : {3, 7, -1, kIntMin}) {
    OneFingerInjection(0, 0, PhaseDown, 0);
    OneFingerInjection(5, 5, PhaseMove, mode);
    EXPECT_TRUE(LastFrameIs({{kMoveFlags, 0, 0}})) << mode;
    // The origin from the undefined mode was stored as the last position, so the up lifts there
    // and ignores its own (5, 5).
    OneFingerInjection(5, 5, PhaseUp, 0);
    EXPECT_TRUE(LastFrameIs({{kUpFlags, 0, 0}})) << mode;
  }
}

TEST_F(OneFingerInjectionTest, UndefinedPhaseSubmitsAnEmptyContactAndKeepsTheState) {
  OneFingerInjection(10, 10, PhaseDown, 0);
  OneFingerInjection(20, 20, PhaseMove, ModeFree);
  for (INT32 phase : {3, -1, kIntMax}) {
    desktop().injectResult = FALSE;
    EXPECT_EQ(OneFingerInjection(1, 1, phase, 0), FALSE);
    EXPECT_TRUE(LastFrameIs({{0, 0, 0}})) << phase;
    // The rectangle is still built around the empty contact's point, so its left edge is 0 - 2 =
    // -2 rather than zero.
    EXPECT_EQ(frames().back()[0].rcContact.left, -2);
  }
  desktop().injectResult = TRUE;
  // A vertical move takes x from the anchor, 500 + 10 = 510, and y from the cursor, 400 + 0. An
  // anchor overwritten by the undefined phases would show here as x 501.
  OneFingerInjection(0, 0, PhaseMove, ModeVertical);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 510, 400}})) << "anchor kept";
  OneFingerInjection(0, 0, PhaseUp, 0);
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 510, 400}}));
}

// With no down, the held coordinate is 0 while the free one still follows the cursor: 400 + 5 =
// 405 vertically, 500 + 5 = 505 horizontally.
TEST_F(OneFingerInjectionTest, MoveBeforeAnyDownUsesTheZeroAnchor) {
  OneFingerInjection(0, 5, PhaseMove, ModeVertical);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 0, 405}}));
  OneFingerInjection(5, 0, PhaseMove, ModeHorizontal);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 505, 0}}));
}

TEST_F(OneFingerInjectionTest, SecondDownRestartsInjectionAndReplacesTheAnchor) {
  OneFingerInjection(0, 0, PhaseDown, 0);
  OneFingerInjection(3, 3, PhaseMove, ModeFree);
  SetCursor(50, 60);
  // Clearing the trace makes front() the first call of the second down, not of the first.
  ClearTrace();
  OneFingerInjection(0, 0, PhaseDown, 0);
  EXPECT_EQ(calls().front(), (Call{Api::InitializeTouchInjection, 1, TOUCH_FEEDBACK_NONE}));
  // The x of 50 comes from the new anchor; the old one would give 500. The y is 60 + 9 = 69.
  OneFingerInjection(0, 9, PhaseMove, ModeVertical);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 50, 69}}));
}

TEST_F(OneFingerInjectionTest, SumsWrapAround) {
  SetCursor(kIntMax, kIntMin);
  OneFingerInjection(1, -1, PhaseDown, 0);
  EXPECT_TRUE(LastFrameIs({{kDownFlags, kIntMin, kIntMax}}));
}

TEST_F(OneFingerInjectionTest, FailedCursorReadCountsAsTheOrigin) {
  // The cursor was set to (500, 400) in the setup, so a result of (10, 20) shows that nothing of
  // that position is used after a failed read.
  desktop().cursorResult = FALSE;
  OneFingerInjection(10, 20, PhaseDown, 0);
  EXPECT_TRUE(LastFrameIs({{kDownFlags, 10, 20}}));
}

TEST_F(OneFingerInjectionTest, RefusedFramesStillWriteTheState) {
  desktop().injectResult = FALSE;
  EXPECT_EQ(OneFingerInjection(1, 2, PhaseDown, 0), FALSE);
  EXPECT_EQ(OneFingerInjection(3, 4, PhaseMove, ModeFree), FALSE);
  desktop().initializeResult = FALSE;
  desktop().injectResult = TRUE;
  // The up makes no initialisation call, so the failing one cannot affect its result. It lifts at
  // (503, 404), the position the refused move stored.
  EXPECT_EQ(OneFingerInjection(0, 0, PhaseUp, 0), TRUE);
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 503, 404}}));
}

}  // namespace
