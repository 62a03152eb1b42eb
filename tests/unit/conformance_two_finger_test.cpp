// Independent conformance walk of the three two-finger exports and the
// horizontal edge clamp: each gesture below is played call by call through
// the export, and every frame it submits (or does not submit) is compared
// with the frame the gesture must produce, together with the state the
// later calls rely on. Written apart from the exports' own tests, from the
// documented behaviour alone.
#include <algorithm>
#include <cstring>
#include <vector>

#include "clamp.h"
#include "fixture.h"

using standin::Api;
using standin::Call;

namespace {

// The cursor sits over kChild, whose root is kRoot. An export that skipped the step up to the root
// would read the child's class name or rectangle, and the frames would come out wrong.
constexpr uintptr_t kRoot = 21;
constexpr uintptr_t kChild = 22;
// No export treats these as a down, move or up. The tests expect each of the three to answer them
// with a frame of two zeroed contacts.
constexpr INT32 kUndefinedPhases[] = {3, -1};

using TwoFingerExport = BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32);

// Brace-initialised in the step tables. Steps that submit nothing pass {} for both points, which
// are then never compared.
struct Point {
  INT32 x, y;
};

// One call of a gesture and the frame it must submit; a step with
// `submits` false must submit nothing at all.
struct Step {
  // The arguments in the order the exports take them, so a table row reads like the call itself.
  INT32 x0, y0, x1, y1, phase, mode;
  Point p0, p1;
  // Last, with a default, so that only the rows expecting no frame have to spell it out.
  bool submits = true;
};

// Both contacts of a frame carry the same flags, so one lookup per step is enough for the pair.
UINT32 FlagsOf(INT32 phase) {
  switch (phase) {
    case PhaseDown: return kDownFlags;
    case PhaseMove: return kMoveFlags;
    case PhaseUp: return kUpFlags;
    default: return 0;
  }
}

class TwoFingerConformanceTest : public ModuleTest {
 protected:
  // A child window under the cursor inside the given root window, so that
  // anything read from the child instead of the root shows.
  void SetRootUnderCursor(RECT root, const wchar_t* rootClass, POINT cursor) {
    // The child covers just the one pixel under the cursor, so its rectangle and class differ from
    // the root's as visibly as possible.
    desktop().windows = {{kChild, kRoot, L"child", {cursor.x, cursor.y, cursor.x + 1, cursor.y + 1}},
                         {kRoot, 0, rootClass, root}};
    SetCursor(cursor.x, cursor.y);
  }

  // Plays the steps in order and checks each one's frame as soon as it is made.
  void Play(TwoFingerExport gesture, ContactForm form, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      // The count is taken before the call so that a step must add exactly one frame, or none.
      // Looking only at the last frame would let a silent step pass on its predecessor's frame.
      const size_t framesBefore = frames().size();
      gesture(s.x0, s.y0, s.x1, s.y1, s.phase, s.mode);
      SCOPED_TRACE(::testing::Message() << "step " << i << ": (" << s.x0 << ", " << s.y0 << ", " << s.x1 << ", "
                                        << s.y1 << ") phase " << s.phase << " mode " << s.mode);
      if (!s.submits) {
        EXPECT_EQ(frames().size(), framesBefore) << "a frame was submitted";
        continue;
      }
      // A fatal assertion returns from Play alone: the remaining steps of this list are not
      // played, but the test body goes on after the call. Without it the check below could read a
      // stale or absent frame.
      ASSERT_EQ(frames().size(), framesBefore + 1);
      const UINT32 flags = FlagsOf(s.phase);
      EXPECT_TRUE(LastFrameIs({{flags, s.p0.x, s.p0.y}, {flags, s.p1.x, s.p1.y}}, form));
    }
  }

  size_t CountOf(Api api) {
    size_t n = 0;
    // The comparison yields a bool, which adds 1 for each matching call.
    for (const Call& call : calls()) n += call.api == api;
    return n;
  }
};

// --- Horizontal edge clamp --------------------------------------------------

class ClampConformanceTest : public TwoFingerConformanceTest {
 protected:
  // The y defaults serve tests that look at x only. Both y values are checked on every call, so
  // each x case also covers them.
  std::pair<LONG, LONG> Clamp(INT32 x0, INT32 x1, INT32 y0 = 400, INT32 y1 = 400) {
    PairPositions at{x0, y0, x1, y1};
    ClampPairHorizontally(at);
    EXPECT_EQ(at.y0, y0);
    EXPECT_EQ(at.y1, y1);
    return {at.x0, at.x1};
  }
};

// The right limit for 1920 is 1920 - 96 = 1824. The pair -100 and 1900 overshoots it by 76, and
// its minimum, taken before that shift, is -100, so both shifts apply: -100 - 76 + 100 = -76 and
// 1900 - 76 + 100 = 1924.
TEST_F(ClampConformanceTest, WorkedExamplesAndTheFailedWidthQuery) {
  struct Case {
    int reportedWidth;
    INT32 x0, x1;
    LONG want0, want1;
  };
  const Case cases[] = {
      {1920, 800, 1000, 800, 1000},   {1920, 1700, 1900, 1624, 1824}, {1920, 1900, 1700, 1824, 1624},
      {1920, 1724, 1824, 1724, 1824}, {1920, 1725, 1825, 1724, 1824}, {1920, 2000, 2100, 1724, 1824},
      {1920, -30, 170, 0, 200},       {1920, -500, -300, 0, 200},     {1920, 0, 1900, -76, 1824},
      {1920, -100, 1900, -76, 1924},  {1920, -1, 100, 0, 101},
      // The right limit of other widths: W - W / 20, rounded down.
      {1366, 1399, 1000, 1298, 899},  {1280, 1300, 1300, 1216, 1216}, {1024, 974, 973, 973, 972},
      {3840, 3700, 3600, 3648, 3548},
      // Only the low 16 bits of the width count.
      {65536 + 1920, 1900, 1700, 1824, 1624},
      // A failed query reports 0: the rightmost contact goes to x = 0.
      {0, 100, 300, -200, 0},         {0, -50, 300, -300, 50},
  };
  for (const Case& c : cases) {
    desktop().screenWidth = c.reportedWidth;
    EXPECT_EQ(Clamp(c.x0, c.x1), std::make_pair(c.want0, c.want1))
        << "width " << c.reportedWidth << ", x " << c.x0 << " and " << c.x1;
  }
}

// The x pair overshoots 1824 by 276, so a shift really happens while y stays put. The y values,
// far off any screen, are compared inside Clamp.
TEST_F(ClampConformanceTest, NeverTouchesY) {
  EXPECT_EQ(Clamp(2000, 2100, -7000, 99999), std::make_pair(LONG{1724}, LONG{1824}));
}

// --- TwoFingerInjection: a pair around the cursor ----------------------------

class TwoFingerInjectionConformanceTest : public TwoFingerConformanceTest {
 protected:
  void SetUp() override {
    TwoFingerConformanceTest::SetUp();
    OverWindowOfClass(L"ordinary");
  }
  // The root spans 4000 pixels from the origin, so a test can move the cursor towards the right
  // edge of the 1920 screen and stay inside the window.
  void OverWindowOfClass(const wchar_t* rootClass, POINT cursor = {500, 400}) {
    SetRootUnderCursor({0, 0, 4000, 4000}, rootClass, cursor);
  }
  // Hides the base overload, so the qualified call is needed to reach it. This export and the
  // absolute one are compared in the Full form, the Tovi one in the Bare form.
  void Play(const std::vector<Step>& steps) {
    TwoFingerConformanceTest::Play(TwoFingerInjection, ContactForm::Full, steps);
  }
  const TwoFingerInjectionState& state() { return twoFingerInjectionState; }
};

// The arguments of a down are the pair's extent around the cursor at (500, 400). For 201 and -3
// the halves are 100 and -1, giving x 400 and 600, y 401 and 399, and a stored span of 200 and -2
// rather than the raw arguments. Over Direct3D the shorter axis is flattened onto contact 1's
// coordinate; equal extents line up vertically.
TEST_F(TwoFingerInjectionConformanceTest, DownPlacementHalvesTowardZeroAndLinesUpOverDirect3D) {
  struct Case {
    const wchar_t* rootClass;
    INT32 x0, y0;
    Point p0, p1;
    INT32 spanX, spanY, direct3D;
  };
  const Case cases[] = {
      {L"ordinary", 200, 0, {400, 400}, {600, 400}, 200, 0, 0},
      {L"ordinary", 201, -3, {400, 401}, {600, 399}, 200, -2, 0},
      {L"ordinary", -200, 0, {600, 400}, {400, 400}, -200, 0, 0},
      {L"Direct3DWindowClass", 200, 100, {400, 450}, {600, 450}, 200, 0, 1},
      {L"Direct3DWindowClass", 100, 100, {550, 350}, {550, 450}, 0, 100, 1},
      // The class name is compared case for case.
      {L"direct3dwindowclass", 200, 100, {400, 350}, {600, 450}, 200, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x0 " << c.x0 << " y0 " << c.y0);
    // A down does not clear the Direct3D flag, so without this reset the last case would inherit
    // it from the Direct3D cases before it.
    twoFingerInjectionState = {};
    OverWindowOfClass(c.rootClass);
    Play({{c.x0, c.y0, 0, 0, PhaseDown, 0, c.p0, c.p1}});
    // The start positions are listed as both x then both y, while the last positions go contact by
    // contact. The closing 0 is the step count.
    const TwoFingerInjectionState want{c.direct3D, c.p0.x, c.p1.x, c.p0.y, c.p1.y, c.spanX, c.spanY,
                                       c.p0.x,     c.p0.y, c.p1.x, c.p1.y, 0};
    EXPECT_EQ(std::memcmp(&state(), &want, sizeof want), 0);
  }
}

// Cursor 1880 with half span 100 places 1780 and 1980. The overshoot past 1824 is 156, so the
// frame shows 1624 and 1824 while the state keeps the placed values.
TEST_F(TwoFingerInjectionConformanceTest, DownAtTheRightEdgeIsClampedWhileTheStateKeepsThePlacedPair) {
  OverWindowOfClass(L"ordinary", {1880, 500});
  for (INT32 downMode : {0, 5}) {  // the down call never reads its mode
    SCOPED_TRACE(downMode);
    Play({{200, 0, 0, 0, PhaseDown, downMode, {1624, 500}, {1824, 500}}});
    EXPECT_EQ(state().startX0, 1780);
    EXPECT_EQ(state().startX1, 1980);
    EXPECT_EQ(state().lastX0, 1780);
    EXPECT_EQ(state().lastX1, 1980);
  }
  // The up call's own mode decides the clamp.
  Play({{0, 0, 0, 0, PhaseUp, 0, {1780, 500}, {1980, 500}},
        {0, 0, 0, 0, PhaseUp, 2, {1624, 500}, {1824, 500}},
        {0, 0, 0, 0, PhaseUp, 1, {1624, 500}, {1824, 500}}});
}

// A refused move still submits a frame, repeating the last accepted pair, from which the next move
// is measured. From 390 and 610, moving by +6 and +6 is refused, but +5 and +30 passes: one
// contact within 5 pixels is enough. From 395 and 640, -15 and -10 is refused again.
TEST_F(TwoFingerInjectionConformanceTest, PinchGuardRefusesSameDirectionMovesOnEitherAxis) {
  // Horizontal pinch from (400, 400) and (600, 400); the ignored y
  // arguments carry junk.
  Play({{200, 0, 0, 0, PhaseDown, 0, {400, 400}, {600, 400}},
        {390, 9999, 610, 9999, PhaseMove, ModeFree, {390, 400}, {610, 400}},
        {396, 0, 616, 0, PhaseMove, ModeFree, {390, 400}, {610, 400}},
        {395, 0, 640, 0, PhaseMove, ModeFree, {395, 400}, {640, 400}},
        {380, 0, 630, 0, PhaseMove, ModeFree, {395, 400}, {640, 400}},
        {200, 0, 900, 0, PhaseMove, ModeFree, {200, 400}, {900, 400}}});
  EXPECT_EQ(state().lastX0, 200);
  EXPECT_EQ(state().lastX1, 900);

  // Vertical pinch from (500, 300) and (500, 500).
  Play({{0, 200, 0, 0, PhaseDown, 0, {500, 300}, {500, 500}},
        {9999, 290, 9999, 510, PhaseMove, ModeFree, {500, 290}, {500, 510}},
        {0, 280, 0, 500, PhaseMove, ModeFree, {500, 290}, {500, 510}},
        {0, 296, 0, 516, PhaseMove, ModeFree, {500, 290}, {500, 510}},
        {0, 295, 0, 560, PhaseMove, ModeFree, {500, 295}, {500, 560}}});
}

// A horizontal pinch puts y back to its start value of 400. After the pan to 450 that means -50
// for both contacts, so the guard refuses it although x spreads apart. After the pan to 403 it is
// only -3, within the tolerance, and the pinch goes through.
TEST_F(TwoFingerInjectionConformanceTest, PinchAfterAPanIsMeasuredFromThePan) {
  Play({{200, 0, 0, 0, PhaseDown, 0, {400, 400}, {600, 400}},
        {0, 450, 0, 0, PhaseMove, ModeVertical, {400, 450}, {600, 450}},
        {390, 0, 610, 0, PhaseMove, ModeFree, {400, 450}, {600, 450}},
        {0, 403, 0, 0, PhaseMove, ModeVertical, {400, 403}, {600, 403}},
        {390, 0, 610, 0, PhaseMove, ModeFree, {390, 400}, {610, 400}}});
}

// A pan reads one coordinate for contact 0, adds the stored span for contact 1 and takes the other
// axis from the start. For 1800 the pair is 1800 and 2000, 176 beyond the limit, hence 1624 and
// 1824.
TEST_F(TwoFingerInjectionConformanceTest, PansKeepTheStartShapeAndAreClamped) {
  // Down with a sloping pair: (400, 350) and (600, 450), span (200, 100).
  Play({{200, 100, 0, 0, PhaseDown, 0, {400, 350}, {600, 450}},
        {7777, 600, 7777, 7777, PhaseMove, ModeVertical, {400, 600}, {600, 700}},
        {700, 7777, 7777, 7777, PhaseMove, ModeHorizontal, {700, 350}, {900, 450}},
        {1800, 0, 0, 0, PhaseMove, ModeHorizontal, {1624, 350}, {1824, 450}},
        {-50, 0, 0, 0, PhaseMove, ModeHorizontal, {0, 350}, {200, 450}}});
  // The last pan's frame was shifted right by 50, yet the state holds the unshifted pair, -50 and
  // -50 + 200.
  EXPECT_EQ(state().lastX0, -50);
  EXPECT_EQ(state().lastX1, 150);
}

// Each step raises the counter and places the pair 4 pixels per count from its start, whichever
// direction is asked. The fourth step is the first to the left, so x drops by 16 to 384 and y
// returns to 400.
TEST_F(TwoFingerInjectionConformanceTest, SteppingModesShareOneCounterAndAreNotClamped) {
  Play({{200, 0, 0, 0, PhaseDown, 0, {400, 400}, {600, 400}},
        {1, 2, 3, 4, PhaseMove, ModeStepUp, {400, 396}, {600, 396}},
        {0, 0, 0, 0, PhaseMove, ModeStepUp, {400, 392}, {600, 392}},
        {0, 0, 0, 0, PhaseMove, ModeStepUp, {400, 388}, {600, 388}},
        {0, 0, 0, 0, PhaseMove, ModeStepLeft, {384, 400}, {584, 400}},
        {0, 0, 0, 0, PhaseUp, 0, {384, 400}, {584, 400}}});
  EXPECT_EQ(state().stepCount, 0);

  // The placed pair is 1700 and 1900, shown clamped by the down only. Steps count from the placed
  // pair and skip the clamp, so one step right jumps to 1704 and 1904.
  OverWindowOfClass(L"ordinary", {1800, 400});
  Play({{200, 0, 0, 0, PhaseDown, 0, {1624, 400}, {1824, 400}},
        {0, 0, 0, 0, PhaseMove, ModeStepRight, {1704, 400}, {1904, 400}},
        {0, 0, 0, 0, PhaseMove, ModeStepDown, {1700, 408}, {1900, 408}}});
  EXPECT_EQ(state().stepCount, 2);
}

// The placement follows the window under the current down, but the pinch follows the flag, which
// an earlier down may have set. So the second down keeps its slope, 350 and 450, and the pinch
// after it still lines both contacts up on 450.
TEST_F(TwoFingerInjectionConformanceTest, OnlyUpClearsTheDirect3DFlagAndTheStepCount) {
  OverWindowOfClass(L"Direct3DWindowClass");
  Play({{200, 100, 0, 0, PhaseDown, 0, {400, 450}, {600, 450}},
        {0, 0, 0, 0, PhaseMove, ModeStepDown, {400, 454}, {600, 454}},
        {0, 0, 0, 0, PhaseMove, ModeStepDown, {400, 458}, {600, 458}}});
  OverWindowOfClass(L"ordinary");
  Play({{200, 100, 0, 0, PhaseDown, 0, {400, 350}, {600, 450}},
        {390, 0, 610, 0, PhaseMove, ModeFree, {390, 450}, {610, 450}},
        {0, 0, 0, 0, PhaseMove, ModeStepDown, {400, 362}, {600, 462}}});
  // The counter also survived the second down: the step after it was the third, 12 pixels below
  // the start at 362 and 462.
  EXPECT_EQ(state().direct3DTarget, 1);
  EXPECT_EQ(state().stepCount, 3);

  // The vertical pinch of a still-flagged gesture keeps contact 0 on
  // contact 1's x.
  Play({{0, 200, 0, 0, PhaseDown, 0, {500, 300}, {500, 500}},
        {0, 290, 0, 510, PhaseMove, ModeFree, {500, 290}, {500, 510}}});
  // The span of -20 puts contact 0 at x 510 and contact 1 at 490, so the shared x of 490 shows
  // which contact is kept.
  Play({{-20, 200, 0, 0, PhaseDown, 0, {510, 300}, {490, 500}},
        {0, 290, 0, 510, PhaseMove, ModeFree, {490, 290}, {490, 510}}});

  Play({{0, 0, 0, 0, PhaseUp, 0, {490, 290}, {490, 510}}});
  EXPECT_EQ(state().direct3DTarget, 0);
  EXPECT_EQ(state().stepCount, 0);
  // The same down and pinch as before the up, now with the flag cleared: each contact keeps its
  // own x, and the step is the first again, 4 pixels up from the start.
  Play({{-20, 200, 0, 0, PhaseDown, 0, {510, 300}, {490, 500}},
        {0, 290, 0, 510, PhaseMove, ModeFree, {510, 290}, {490, 510}},
        {0, 0, 0, 0, PhaseMove, ModeStepUp, {510, 296}, {490, 496}}});
}

// The undefined move stores the origin as the last pair. The pinch that follows would move both
// contacts right by 390 and 610, so the guard refuses it and the origin is sent again, as it is by
// the up.
TEST_F(TwoFingerInjectionConformanceTest, UndefinedModesPutThePairAtTheOriginUnclamped) {
  for (INT32 mode : {7, -1}) {
    SCOPED_TRACE(mode);
    twoFingerInjectionState = {};
    Play({{200, 0, 0, 0, PhaseDown, 0, {400, 400}, {600, 400}}});
    // The down clamps and so asks for the screen width. Clearing the trace here leaves only the
    // later calls in the count below.
    ClearTrace();
    Play({{390, 400, 610, 400, PhaseMove, mode, {0, 0}, {0, 0}},
          {390, 0, 610, 0, PhaseMove, ModeFree, {0, 0}, {0, 0}},
          {0, 0, 0, 0, PhaseUp, 0, {0, 0}, {0, 0}}});
    EXPECT_EQ(CountOf(Api::GetSystemMetrics), 0u);
  }
}

TEST_F(TwoFingerInjectionConformanceTest, UndefinedPhasesSubmitAnEmptyFrameAndReturnItsResult) {
  // The step leaves a non-zero counter and last pair, so a phase that wrongly reset or advanced
  // the state would show in the comparison.
  Play({{200, 0, 0, 0, PhaseDown, 0, {400, 400}, {600, 400}},
        {0, 0, 0, 0, PhaseMove, ModeStepUp, {400, 396}, {600, 396}}});
  const TwoFingerInjectionState before = state();
  // A skipped call could return FALSE as well; the frame check after each call proves that this
  // FALSE came from the injection.
  desktop().injectResult = FALSE;
  for (INT32 phase : kUndefinedPhases) {
    for (INT32 mode : {0, 1, 2, 3}) {
      ClearTrace();
      EXPECT_EQ(TwoFingerInjection(390, 400, 610, 400, phase, mode), FALSE);
      EXPECT_TRUE(LastFrameIs({{0, 0, 0}, {0, 0, 0}}));
      EXPECT_EQ(CountOf(Api::InitializeTouchInjection), 0u);
      EXPECT_EQ(CountOf(Api::GetCursorPos), 0u);
      EXPECT_EQ(std::memcmp(&state(), &before, sizeof before), 0) << "phase " << phase << " mode " << mode;
    }
  }
}

// With start and span all zero, a pan to y 300 puts both contacts there. The step then counts from
// the start, not from the last pair, which gives 0 - 4 = -4.
TEST_F(TwoFingerInjectionConformanceTest, MovesBeforeAnyDownWorkFromTheZeroState) {
  Play({{0, 300, 0, 0, PhaseMove, ModeVertical, {0, 300}, {0, 300}},
        {0, 0, 0, 0, PhaseMove, ModeStepUp, {0, -4}, {0, -4}}});
}

TEST_F(TwoFingerInjectionConformanceTest, EveryDownStartsInjectionAndWaits) {
  Play({{200, 0, 0, 0, PhaseDown, 0, {400, 400}, {600, 400}},
        {200, 0, 0, 0, PhaseDown, 0, {400, 400}, {600, 400}}});
  EXPECT_EQ(CountOf(Api::InitializeTouchInjection), 2u);
  EXPECT_EQ(std::count(calls().begin(), calls().end(), Call{Api::Sleep, 20}), 2);
}

// --- TwoFingerInjectionAbsolute: a pair at absolute points -------------------

class TwoFingerInjectionAbsoluteConformanceTest : public TwoFingerConformanceTest {
 protected:
  void SetUp() override {
    TwoFingerConformanceTest::SetUp();
    desktop().screenWidth = 800;  // the rightmost contact reaches x 760 at most
  }
  void Play(const std::vector<Step>& steps) {
    TwoFingerConformanceTest::Play(TwoFingerInjectionAbsolute, ContactForm::Full, steps);
  }
  const TwoFingerInjectionAbsoluteState& state() { return twoFingerInjectionAbsoluteState; }
  bool StateIs(const TwoFingerInjectionAbsoluteState& want) {
    return std::memcmp(&state(), &want, sizeof want) == 0;
  }
};

// The state lists the start as both x then both y, then the span of 200 and 20, then the last pair
// contact by contact. Injection must be started before the wait, and both come first in the log.
TEST_F(TwoFingerInjectionAbsoluteConformanceTest, DownStoresStartSpanAndLast) {
  Play({{100, 500, 300, 520, PhaseDown, 0, {100, 500}, {300, 520}}});
  EXPECT_TRUE(StateIs({100, 300, 500, 520, 200, 20, 100, 500, 300, 520}));
  EXPECT_EQ(calls().front(), (Call{Api::InitializeTouchInjection, 2, TOUCH_FEEDBACK_NONE}));
  EXPECT_EQ(calls()[1], (Call{Api::Sleep, 20}));
}

// The -1 arguments would surface in a frame if a pan read them. Spans are signed: with contact 0
// on the right, 300 and 100 give -200, so a pan to 400 puts contact 1 at 200.
TEST_F(TwoFingerInjectionAbsoluteConformanceTest, PansReadOneCoordinateAndKeepTheStartShape) {
  Play({{100, 500, 300, 520, PhaseDown, 0, {100, 500}, {300, 520}},
        {-1, 450, -1, -1, PhaseMove, ModeVertical, {100, 450}, {300, 470}},
        {150, -1, -1, -1, PhaseMove, ModeHorizontal, {150, 500}, {350, 520}},
        // Free moves that change the distance, then a pan restores the shape.
        {10, 10, 400, 90, PhaseMove, ModeFree, {10, 10}, {400, 90}},
        {0, 300, 0, 0, PhaseMove, ModeVertical, {100, 300}, {300, 320}}});
  Play({{300, 500, 100, 520, PhaseDown, 0, {300, 500}, {100, 520}},
        {400, 0, 0, 0, PhaseMove, ModeHorizontal, {400, 500}, {200, 520}}});
  EXPECT_EQ(state().spanX, -200);
}

// The pair 700 and 790 passes the limit of 760 by 30, so clamped frames show 670 and 760. Ending
// on the same unshifted state proves that no shift accumulates from one call to the next.
TEST_F(TwoFingerInjectionAbsoluteConformanceTest, ClampShiftsFramesOfDownsAndPansButNeverTheState) {
  for (INT32 downMode : {0, 5}) {
    SCOPED_TRACE(downMode);
    Play({{700, 10, 790, 20, PhaseDown, downMode, {670, 10}, {760, 20}}});
    EXPECT_TRUE(StateIs({700, 790, 10, 20, 90, 10, 700, 10, 790, 20}));
  }
  Play({{700, 0, 0, 0, PhaseMove, ModeHorizontal, {670, 10}, {760, 20}},
        {0, 0, 0, 0, PhaseUp, ModeHorizontal, {670, 10}, {760, 20}},
        {0, 0, 0, 0, PhaseUp, ModeVertical, {670, 10}, {760, 20}},
        {0, 0, 0, 0, PhaseUp, ModeFree, {700, 10}, {790, 20}},
        {700, 10, 790, 20, PhaseMove, ModeFree, {700, 10}, {790, 20}},
        {0, 10, 0, 0, PhaseMove, ModeVertical, {670, 10}, {760, 20}}});
  EXPECT_TRUE(StateIs({700, 790, 10, 20, 90, 10, 700, 10, 790, 20}));
}

TEST_F(TwoFingerInjectionAbsoluteConformanceTest, UndefinedModesAndPhases) {
  Play({{100, 500, 300, 520, PhaseDown, 0, {100, 500}, {300, 520}}});
  ClearTrace();
  Play({{900, 900, 900, 900, PhaseMove, 3, {0, 0}, {0, 0}}});
  EXPECT_EQ(CountOf(Api::GetSystemMetrics), 0u);
  Play({{0, 0, 0, 0, PhaseUp, 0, {0, 0}, {0, 0}}});
  // The undefined move zeroes the last pair only; start and span survive, so a later pan could
  // still restore the shape.
  const TwoFingerInjectionAbsoluteState afterUndefinedMode{100, 300, 500, 520, 200, 20, 0, 0, 0, 0};
  EXPECT_TRUE(StateIs(afterUndefinedMode));

  desktop().injectResult = FALSE;
  for (INT32 phase : kUndefinedPhases) {
    for (INT32 mode : {0, 1, 2}) {
      ClearTrace();
      EXPECT_EQ(TwoFingerInjectionAbsolute(900, 900, 900, 900, phase, mode), FALSE);
      EXPECT_TRUE(LastFrameIs({{0, 0, 0}, {0, 0, 0}}));
      EXPECT_EQ(CountOf(Api::InitializeTouchInjection), 0u);
      EXPECT_TRUE(StateIs(afterUndefinedMode));
    }
  }
}

// The pan reads only the 40. The x values come from the zero start and the span adds nothing, so
// both contacts meet at (0, 40).
TEST_F(TwoFingerInjectionAbsoluteConformanceTest, BeforeAnyDownEveryFieldIsZero) {
  Play({{0, 0, 0, 0, PhaseUp, 0, {0, 0}, {0, 0}},
        {99, 40, 99, 99, PhaseMove, ModeVertical, {0, 40}, {0, 40}}});
}

// --- TwoFingerInjectionTovi: a pair on the root window's centre --------------

class TwoFingerInjectionToviConformanceTest : public TwoFingerConformanceTest {
 protected:
  // The cursor goes just inside the root's top left corner, well away from its centre, so a pair
  // placed around the cursor instead would be noticed.
  void OverRoot(RECT root) { SetRootUnderCursor(root, L"root", {root.left + 1, root.top + 1}); }
  void Play(const std::vector<Step>& steps) {
    TwoFingerConformanceTest::Play(TwoFingerInjectionTovi, ContactForm::Bare, steps);
  }
  const TwoFingerInjectionToviState& state() { return twoFingerInjectionToviState; }
  bool StateIs(const TwoFingerInjectionToviState& want) { return std::memcmp(&state(), &want, sizeof want) == 0; }
};

// The centre is (1660, 400) and the arguments count only relative to their midpoint. A distance of
// 600 gives 1360 and 1960, 41 beyond the last pixel 1919, so pair and centre shift to 1319, 1919
// and 1619. The next move builds on the shifted centre: 1619 - 250 = 1369. Every down reads the
// centre from the window afresh, so the loop can repeat.
TEST_F(TwoFingerInjectionToviConformanceTest, WorkedGestureOnAWindowAtTheRightEdge) {
  OverRoot({1400, 100, 1920, 700});
  for (INT32 ignored : {0, 12345, -1}) {  // the sixth argument is never read
    SCOPED_TRACE(ignored);
    Play({{100, 500, 500, 500, PhaseDown, ignored, {1460, 400}, {1860, 400}}});
    EXPECT_TRUE(StateIs({1660, 400, 1460, 400, 1860, 400}));
    Play({{0, 500, 600, 500, PhaseMove, ignored, {1319, 400}, {1919, 400}}});
    EXPECT_TRUE(StateIs({1619, 400, 1319, 400, 1919, 400}));
    Play({{50, 500, 550, 500, PhaseMove, ignored, {1369, 400}, {1869, 400}},
          {0, 0, 0, 0, PhaseUp, ignored, {1369, 400}, {1869, 400}}});
    EXPECT_TRUE(StateIs({1619, 400, 1369, 400, 1869, 400}));
  }
}

TEST_F(TwoFingerInjectionToviConformanceTest, DownAsksForTheScreenBeforeStartingInjection) {
  OverRoot({0, 0, 1920, 1080});
  Play({{0, 0, 10, 10, PhaseDown, 0, {955, 535}, {965, 545}}});
  // The whole log is compared, so an extra, missing or reordered call fails. The hit window is the
  // child, and the rectangle is asked of the root that GetAncestor returns.
  EXPECT_EQ(calls(), (std::vector<Call>{{Api::GetSystemMetrics, SM_CXSCREEN},
                                        {Api::GetSystemMetrics, SM_CYSCREEN},
                                        {Api::InitializeTouchInjection, 2, TOUCH_FEEDBACK_NONE},
                                        {Api::Sleep, 20},
                                        {Api::GetCursorPos},
                                        {Api::WindowFromPoint, 1, 1},
                                        {Api::GetAncestor, kChild, GA_ROOT},
                                        {Api::GetWindowRect, kRoot},
                                        {Api::InjectTouchInput, 2}}))
      << standin::Describe(calls());
}

// The distance on each axis must stay below the screen size minus one, so 1918 is the largest
// accepted on 1920 pixels. It is taken without sign and checked in every phase, even an up, which
// uses its coordinates for nothing else.
TEST_F(TwoFingerInjectionToviConformanceTest, SizeCheckAtTheScreenBounds) {
  OverRoot({0, 0, 1920, 1080});
  Play({{0, 0, 0, 0, PhaseDown, 0, {960, 540}, {960, 540}}});
  struct Case {
    INT32 x0, y0, x1, y1;
    bool submits;
  };
  const Case cases[] = {
      {0, 0, 1918, 0, true}, {0, 0, 1919, 0, false}, {1919, 0, 0, 0, false},
      {0, 0, 0, 1078, true}, {0, 0, 0, 1079, false}, {0, 1079, 0, 0, false},
  };
  for (const Case& c : cases) {
    for (INT32 phase : {0, 1, 2, 3, -1}) {
      SCOPED_TRACE(::testing::Message() << "x1 " << c.x1 << " y1 " << c.y1 << " phase " << phase);
      const TwoFingerInjectionToviState before = state();
      const size_t framesBefore = frames().size();
      const BOOL result = TwoFingerInjectionTovi(c.x0, c.y0, c.x1, c.y1, phase, 0);
      EXPECT_EQ(frames().size(), framesBefore + (c.submits ? 1 : 0));
      if (!c.submits) {
        EXPECT_EQ(result, FALSE);
        // A skipped up or undefined phase changes nothing.
        if (phase != PhaseDown && phase != PhaseMove) {
          EXPECT_TRUE(StateIs(before));
        }
      }
    }
  }
}

// Half of 3000 on either side of 960 gives -540 and 2460. Starting injection and waiting happen
// even though no frame follows. The up passes four zeros, which fit the size check, and shifts the
// stored pair by 540; the right contact then stays beyond the edge.
TEST_F(TwoFingerInjectionToviConformanceTest, SkippedDownStoresTheUnclampedPairAndUpReclampsItLeftEdgeFirst) {
  OverRoot({0, 0, 1920, 1080});
  Play({{0, 0, 3000, 0, PhaseDown, 0, {}, {}, false}});
  EXPECT_EQ(CountOf(Api::InitializeTouchInjection), 1u);
  EXPECT_EQ(CountOf(Api::Sleep), 1u);
  EXPECT_TRUE(StateIs({960, 540, -540, 540, 2460, 540}));
  Play({{0, 0, 0, 0, PhaseUp, 0, {0, 540}, {3000, 540}}});
  EXPECT_TRUE(StateIs({1500, 540, 0, 540, 3000, 540}));
}

// The midpoint of 0 and 1919 is 959, so around 960 the contacts land on 1 and 1920. The up moves
// them one pixel left onto the screen and takes the centre along to 959.
TEST_F(TwoFingerInjectionToviConformanceTest, UpAfterASkippedMoveLiftsThatMoveClamped) {
  OverRoot({0, 0, 1920, 1080});
  Play({{0, 0, 10, 0, PhaseDown, 0, {955, 540}, {965, 540}},
        {0, 0, 1919, 0, PhaseMove, 0, {}, {}, false}});
  EXPECT_TRUE(StateIs({960, 540, 1, 540, 1920, 540}));
  Play({{0, 0, 0, 0, PhaseUp, 0, {0, 540}, {1919, 540}}});
  EXPECT_TRUE(StateIs({959, 540, 0, 540, 1919, 540}));
}

// For 0 and 3 the midpoint is 1, giving offsets of -1 and +2. For -3 and 0 it is -1, not -2,
// giving -2 and +1.
TEST_F(TwoFingerInjectionToviConformanceTest, MidpointAndCentreTruncateTowardZero) {
  OverRoot({0, 0, 1920, 1080});
  Play({{0, 0, 0, 0, PhaseDown, 0, {960, 540}, {960, 540}},
        {0, 0, 3, 0, PhaseMove, 0, {959, 540}, {962, 540}},
        {-3, 0, 0, 0, PhaseMove, 0, {958, 540}, {961, 540}},
        {0, 0, 0, 3, PhaseMove, 0, {960, 539}, {960, 542}}});
  OverRoot({-1921, 0, 0, 1080});
  TwoFingerInjectionTovi(0, 0, 0, 0, PhaseDown, 0);
  EXPECT_EQ(state().centreX, 0);  // -960 shifted onto the screen
  EXPECT_EQ(state().centreY, 540);
  EXPECT_EQ(state().lastX0, 0);
}

// The centre starts at -960 and the pair at -1060 and -860. Bringing the left contact to 0 shifts
// everything by 1060, which leaves the centre at 100.
TEST_F(TwoFingerInjectionToviConformanceTest, RootWindowLeftOfThePrimaryScreen) {
  OverRoot({-1920, 0, 0, 1080});
  Play({{0, 0, 200, 0, PhaseDown, 0, {0, 540}, {200, 540}}});
  EXPECT_TRUE(StateIs({100, 540, 0, 540, 200, 540}));
}

// Unlike the other two exports, this one overwrites its last positions here and keeps only the
// centre. The distance of 10 passes the size check, so a frame is submitted.
TEST_F(TwoFingerInjectionToviConformanceTest, UndefinedPhasesSubmitEmptyRecordsAndClearTheLastPositions) {
  OverRoot({0, 0, 1920, 1080});
  Play({{0, 0, 10, 0, PhaseDown, 0, {955, 540}, {965, 540}}});
  desktop().injectResult = FALSE;
  for (INT32 phase : kUndefinedPhases) {
    ClearTrace();
    EXPECT_EQ(TwoFingerInjectionTovi(0, 0, 10, 0, phase, 0), FALSE);
    EXPECT_TRUE(LastFrameIs({{0, 0, 0}, {0, 0, 0}}, ContactForm::Bare));
    EXPECT_EQ(CountOf(Api::InitializeTouchInjection), 0u);
    EXPECT_TRUE(StateIs({960, 540, 0, 0, 0, 0}));
  }
}

// Around the origin the move gives (-50, -20) and (50, 20). The clamp works on both axes, shifting
// by 50 and 20, and the centre moves with the pair.
TEST_F(TwoFingerInjectionToviConformanceTest, BeforeAnyDownTheCentreIsTheOrigin) {
  Play({{0, 0, 0, 0, PhaseUp, 0, {0, 0}, {0, 0}},
        {-50, -20, 50, 20, PhaseMove, 0, {0, 0}, {100, 40}}});
  EXPECT_TRUE(StateIs({50, 20, 0, 0, 100, 40}));
}

// On a 2 by 2 screen the distance 0 is still below 2 - 1. With a width of 1 the bound itself is 0,
// so even a pair without any distance is skipped.
TEST_F(TwoFingerInjectionToviConformanceTest, UpOnATinyScreenWithFourZerosStillLifts) {
  desktop().screenWidth = 2;
  desktop().screenHeight = 2;
  Play({{0, 0, 0, 0, PhaseUp, 0, {0, 0}, {0, 0}}});
  desktop().screenWidth = 1;
  Play({{0, 0, 0, 0, PhaseUp, 0, {}, {}, false}});
}

}  // namespace
