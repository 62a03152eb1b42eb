// TwoFingerInjectionAbsolute: a pair of contacts at absolute points.
#include "fixture.h"

#include <algorithm>
#include <cstring>

using standin::Api;
using standin::Call;

namespace {

// An 800-pixel screen: the clamp lets the rightmost contact reach x = 760.
class TwoFingerInjectionAbsoluteTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // The width is set after the base set-up, so nothing done there can overwrite it. Every
    // clamped value in these tests follows from the limit of 760.
    desktop().screenWidth = 800;
  }

  static BOOL Absolute(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase, INT32 mode) {
    return TwoFingerInjectionAbsolute(x0, y0, x1, y1, phase, mode);
  }

  bool Clamped() {
    // Exactly one width query counts as clamped, so the trace must hold a single call's work:
    // clear it before the call under test, or earlier queries add up and the answer turns false.
    return std::count(calls().begin(), calls().end(), Call{Api::GetSystemMetrics, SM_CXSCREEN}) == 1;
  }

  // This is a reference to the live global, not a snapshot. A test that compares before and after
  // has to copy it first.
  const TwoFingerInjectionAbsoluteState& state() { return twoFingerInjectionAbsoluteState; }
};

TEST_F(TwoFingerInjectionAbsoluteTest, DownStartsInjectionWaitsClampsThenSubmits) {
  // The cursor is parked far from both points. The contacts land at the given coordinates and the
  // trace has no cursor read, so its position plays no part.
  SetCursor(900, 900);
  EXPECT_EQ(Absolute(100, 500, 300, 520, PhaseDown, 0), TRUE);
  EXPECT_EQ(calls(), (std::vector<Call>{{Api::InitializeTouchInjection, 2, TOUCH_FEEDBACK_NONE},
                                        {Api::Sleep, 20},
                                        {Api::GetSystemMetrics, SM_CXSCREEN},
                                        {Api::InjectTouchInput, 2}}));
  EXPECT_TRUE(LastFrameIs({{kDownFlags, 100, 500}, {kDownFlags, 300, 520}}));
  // Both start x values come before both start y values, while the last positions go contact by
  // contact. The spans between them are contact 1 minus contact 0: 300 - 100 = 200 and 520 - 500 =
  // 20.
  const TwoFingerInjectionAbsoluteState want{100, 300, 500, 520, 200, 20, 100, 500, 300, 520};
  EXPECT_EQ(std::memcmp(&state(), &want, sizeof want), 0);
}

TEST_F(TwoFingerInjectionAbsoluteTest, ClampRunsOnEveryDownAndOtherwiseOnlyForPans) {
  struct Case {
    INT32 phase, mode;
    bool clamped;
  } cases[] = {
      {PhaseDown, ModeFree, true},     {PhaseDown, 5, true},
      {PhaseMove, ModeFree, false},    {PhaseMove, ModeVertical, true},
      {PhaseMove, ModeHorizontal, true}, {PhaseMove, 3, false},
      {PhaseUp, ModeFree, false},      {PhaseUp, ModeVertical, true},
      {PhaseUp, ModeHorizontal, true}, {PhaseUp, -1, false},
      {3, ModeFree, false},            {3, ModeHorizontal, true},
      {-1, ModeVertical, true},        {-1, 6, false},
  };
  for (const Case& c : cases) {
    ClearTrace();
    // The state carries over from case to case, which does no harm here because the width query
    // depends on phase and mode alone. Even the undefined phases 3 and -1 ask for the width when
    // the mode is a pan.
    Absolute(100, 500, 300, 520, c.phase, c.mode);
    EXPECT_EQ(Clamped(), c.clamped) << "phase " << c.phase << " mode " << c.mode;
    EXPECT_EQ(calls().back(), (Call{Api::InjectTouchInput, 2})) << "submission comes last";
  }
}

TEST_F(TwoFingerInjectionAbsoluteTest, MovesPlaceThePairByMode) {
  struct Case {
    const char* what;
    INT32 x0, y0, x1, y1, mode;
    ExpectedContact contact0, contact1;
  } cases[] = {
      {"free: both points as given", 110, 510, 250, 600, ModeFree, {kMoveFlags, 110, 510}, {kMoveFlags, 250, 600}},
      {"vertical: only y0 is read", 999, 450, 999, 999, ModeVertical, {kMoveFlags, 100, 450}, {kMoveFlags, 300, 470}},
      {"horizontal: only x0 is read", 150, 999, 999, 999, ModeHorizontal,
       {kMoveFlags, 150, 500}, {kMoveFlags, 350, 520}},
      {"undefined mode: the origin", 150, 450, 250, 550, 3, {kMoveFlags, 0, 0}, {kMoveFlags, 0, 0}},
      {"negative undefined mode", 150, 450, 250, 550, -1, {kMoveFlags, 0, 0}, {kMoveFlags, 0, 0}},
  };
  for (const Case& c : cases) {
    // A fresh down per case restores start (100, 500) and span (200, 20), from which the pans are
    // worked out: vertical to 450 gives 450 and 450 + 20 = 470, horizontal to 150 gives 150 and
    // 150 + 200 = 350.
    Absolute(100, 500, 300, 520, PhaseDown, 0);
    Absolute(c.x0, c.y0, c.x1, c.y1, PhaseMove, c.mode);
    EXPECT_TRUE(LastFrameIs({c.contact0, c.contact1})) << c.what;
    // The up is handed (1, 1) twice, values that match no expected contact, so a lift that read
    // its arguments instead of the stored positions would fail.
    Absolute(1, 1, 1, 1, PhaseUp, 0);
    EXPECT_TRUE(LastFrameIs({{kUpFlags, c.contact0.x, c.contact0.y}, {kUpFlags, c.contact1.x, c.contact1.y}}))
        << c.what << ": up lifts at the move";
  }
}

TEST_F(TwoFingerInjectionAbsoluteTest, PansAfterFreeMovesRestoreTheStartShape) {
  Absolute(100, 500, 300, 520, PhaseDown, 0);
  Absolute(50, 400, 600, 700, PhaseMove, ModeFree);
  Absolute(20, 300, 700, 310, PhaseMove, ModeFree);
  // Free moves overwrite only the last positions. The pan goes back to the start x values 100 and
  // 300 and adds the start span of 20 to y0, although the last free move left the pair 680 apart.
  Absolute(0, 200, 0, 0, PhaseMove, ModeVertical);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 100, 200}, {kMoveFlags, 300, 220}}));
  // Here y comes from the start again, 500 and 520, not from the 200 and 220 of the vertical pan
  // just before.
  Absolute(400, 0, 0, 0, PhaseMove, ModeHorizontal);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 400, 500}, {kMoveFlags, 600, 520}}));
}

TEST_F(TwoFingerInjectionAbsoluteTest, PanKeepsASignedSpan) {
  // Contact 0 lies to the right of contact 1, so the span is 100 - 300 = -200. Storing its
  // absolute value would put contact 1 at 600 in the pan below instead of 400 - 200 = 200.
  Absolute(300, 500, 100, 520, PhaseDown, 0);
  EXPECT_EQ(state().spanX, -200);
  EXPECT_EQ(state().spanY, 20);
  Absolute(400, 0, 0, 0, PhaseMove, ModeHorizontal);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 400, 500}, {kMoveFlags, 200, 520}}));
  Absolute(0, 480, 0, 0, PhaseMove, ModeVertical);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 300, 480}, {kMoveFlags, 100, 500}}));
}

TEST_F(TwoFingerInjectionAbsoluteTest, ClampShiftsTheFrameButNotTheStoredPositions) {
  // 790 is 30 past the limit of 760, so both contacts move 30 left and keep their distance of 90.
  Absolute(700, 500, 790, 520, PhaseDown, 0);
  EXPECT_TRUE(LastFrameIs({{kDownFlags, 670, 500}, {kDownFlags, 760, 520}}));
  EXPECT_EQ(frames().back()[1].rcContact.right, 762) << "the rectangle follows the shifted location";
  EXPECT_EQ(state().startX0, 700);
  EXPECT_EQ(state().startX1, 790);
  EXPECT_EQ(state().lastX0, 700);
  EXPECT_EQ(state().lastX1, 790);

  // The pan computes 700 and 700 + 90 = 790 from the unshifted start and span, then shifts by the
  // same 30. Had the down stored its shifted pair, the span would be the same but the lasts
  // checked here would not.
  Absolute(700, 0, 0, 0, PhaseMove, ModeHorizontal);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 670, 500}, {kMoveFlags, 760, 520}}));
  EXPECT_EQ(state().lastX1, 790);

  // The up's own mode decides: a pan mode clamps the stored positions again,
  // any other lifts them unshifted, where the platform may refuse them.
  Absolute(0, 0, 0, 0, PhaseUp, ModeVertical);
  // A second up can follow at once because an up leaves the stored positions in place.
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 670, 500}, {kUpFlags, 760, 520}}));
  Absolute(0, 0, 0, 0, PhaseUp, ModeFree);
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 700, 500}, {kUpFlags, 790, 520}}));

  Absolute(700, 500, 790, 520, PhaseMove, ModeFree);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 700, 500}, {kMoveFlags, 790, 520}})) << "free moves are not clamped";
}

TEST_F(TwoFingerInjectionAbsoluteTest, DownIgnoresItsModeAndIsStillClamped) {
  // The left edge works the same way: contact 0 at -30 pulls both contacts 30 to the right, giving
  // 0 and 200. The stored position stays at -30 and the span is 170 - (-30) = 200.
  Absolute(-30, 10, 170, 20, PhaseDown, 5);
  EXPECT_TRUE(LastFrameIs({{kDownFlags, 0, 10}, {kDownFlags, 200, 20}}));
  EXPECT_EQ(state().lastX0, -30);
  EXPECT_EQ(state().spanX, 200);
}

TEST_F(TwoFingerInjectionAbsoluteTest, UndefinedPhaseSubmitsEmptyContactsAndKeepsTheState) {
  Absolute(100, 500, 300, 520, PhaseDown, 0);
  Absolute(110, 510, 320, 530, PhaseMove, ModeFree);
  // A copy is needed, since state() would go on showing the live values and the comparison below
  // could never fail.
  const TwoFingerInjectionAbsoluteState before = state();
  // The refusal makes the FALSE below the submission's own result, passed through to the caller.
  desktop().injectResult = FALSE;
  for (INT32 phase : {3, -1}) {
    for (INT32 mode : {ModeFree, ModeHorizontal}) {
      ClearTrace();
      EXPECT_EQ(Absolute(700, 700, 900, 900, phase, mode), FALSE);
      EXPECT_TRUE(LastFrameIs({{0, 0, 0}, {0, 0, 0}})) << phase << " " << mode;
      // The pan mode puts the width query first even though the contacts are empty. In the free
      // mode the submission is the only call, so neither InitializeTouchInjection nor Sleep runs
      // outside a down.
      EXPECT_EQ(calls().front().api, mode == ModeFree ? Api::InjectTouchInput : Api::GetSystemMetrics)
          << "no injection start";
      EXPECT_EQ(std::memcmp(&state(), &before, sizeof before), 0) << phase << " " << mode;
    }
  }
}

TEST_F(TwoFingerInjectionAbsoluteTest, BeforeAnyDownEveryFieldIsZero) {
  Absolute(9, 9, 9, 9, PhaseUp, 0);
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 0, 0}, {kUpFlags, 0, 0}}));
  // With a start and span of zero, the pan gives both contacts x = 0 and y = 40 + 0.
  Absolute(9, 40, 9, 9, PhaseMove, ModeVertical);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 0, 40}, {kMoveFlags, 0, 40}}));
}

TEST_F(TwoFingerInjectionAbsoluteTest, SpansAndPansWrapAround) {
  Absolute(0, kIntMin, 10, kIntMax, PhaseDown, 0);
  // kIntMax - kIntMin is 2^32 - 1, which wraps to -1 in 32 bits.
  EXPECT_EQ(state().spanY, -1);
  // The wrap undoes itself: kIntMin + (-1) comes back to kIntMax, the y that contact 1 was given
  // at the down.
  Absolute(0, kIntMin, 0, 0, PhaseMove, ModeVertical);
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 0, kIntMin}, {kMoveFlags, 10, kIntMax}}));
}

TEST_F(TwoFingerInjectionAbsoluteTest, RefusedFramesStillWriteTheState) {
  desktop().injectResult = FALSE;
  // A failed start of injection does not stop the down either. It still stores its pair and
  // submits a frame.
  desktop().initializeResult = FALSE;
  EXPECT_EQ(Absolute(100, 500, 300, 520, PhaseDown, 0), FALSE);
  EXPECT_EQ(Absolute(10, 20, 30, 40, PhaseMove, ModeFree), FALSE);
  desktop().injectResult = TRUE;
  EXPECT_EQ(Absolute(0, 0, 0, 0, PhaseUp, 0), TRUE);
  // The lift at (10, 20) and (30, 40) can only come from the refused move, because the up itself
  // passes zeros.
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 10, 20}, {kUpFlags, 30, 40}}));
}

}  // namespace
