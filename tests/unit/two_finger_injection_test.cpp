// TwoFingerInjection: a pair around the cursor, pinched, panned or stepped.
#include <cstring>
#include <sstream>

#include "fixture.h"

using standin::Api;
using standin::Call;

namespace {

// The two handles differ so that the trace and the window lookup can tell the root from its child.
constexpr uintptr_t kRoot = 7;
constexpr uintptr_t kChild = 8;
// The class name that switches on the alignment of the pair. The comparison is exact, including
// case.
constexpr const wchar_t* kDirect3D = L"Direct3DWindowClass";

::testing::AssertionResult StateIs(const TwoFingerInjectionState& want) {
  const TwoFingerInjectionState& got = twoFingerInjectionState;
  // The raw bytes are compared, so a field added to the struct is covered here at once but has to
  // be added to the message below by hand.
  if (std::memcmp(&got, &want, sizeof got) == 0) return ::testing::AssertionSuccess();
  std::ostringstream out;
  out << "state is direct3DTarget " << got.direct3DTarget << " start (" << got.startX0 << ", " << got.startY0
      << ") (" << got.startX1 << ", " << got.startY1 << ") span " << got.spanX << ", " << got.spanY << " last ("
      << got.lastX0 << ", " << got.lastY0 << ") (" << got.lastX1 << ", " << got.lastY1 << ") stepCount "
      << got.stepCount;
  return ::testing::AssertionFailure() << out.str();
}

// Tests start with the cursor at (500, 400) and no Direct3D window under it. The coordinates in
// the expectations and side notes follow from that: half of each separation to either side of the
// cursor, without alignment.
class TwoFingerInjectionTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    SetCursor(500, 400);
    SetClasses(L"child", L"ordinary");
  }

  // A child window under the cursor inside a root window covering the
  // screen, so that a class read from the child rather than the root shows.
  void SetClasses(const wchar_t* childClass, const wchar_t* rootClass) {
    desktop().windows = {{kChild, kRoot, childClass, {0, 0, 4000, 4000}}, {kRoot, 0, rootClass, {0, 0, 4000, 4000}}};
  }

  // For a down, x0 and y0 are the signed distances between the contacts, not a position. Down(200,
  // 0) with the cursor at (500, 400) gives (400, 400) and (600, 400).
  BOOL Down(INT32 x0, INT32 y0, INT32 mode = 0) { return TwoFingerInjection(x0, y0, 0, 0, PhaseDown, mode); }
  BOOL Move(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 mode) {
    return TwoFingerInjection(x0, y0, x1, y1, PhaseMove, mode);
  }
  // The points are zeros because an up lifts the contacts at the stored last positions. Only the
  // mode matters, as a pan mode clamps them.
  BOOL Up(INT32 mode = 0) { return TwoFingerInjection(0, 0, 0, 0, PhaseUp, mode); }

  ::testing::AssertionResult PairIs(UINT32 flags, POINT p0, POINT p1) {
    return LastFrameIs({{flags, p0.x, p0.y}, {flags, p1.x, p1.y}});
  }

  // The whole trace is searched, and a down asks for the width itself. Clear the trace after the
  // down before using this to judge a later call.
  bool AskedForTheScreenWidth() {
    for (const Call& call : calls())
      if (call.api == Api::GetSystemMetrics) return true;
    return false;
  }
};

TEST_F(TwoFingerInjectionTest, DownPlacesAroundTheFirstCursorReadAndLooksUpTheRootAtTheSecond) {
  desktop().cursorReads = {{500, 400}, {3000, 3000}};
  // Neither window contains (500, 400), so a lookup at the first cursor position would find
  // nothing and leave the pair unaligned. The aligned frame below therefore depends on the second
  // read.
  desktop().windows = {{kChild, kRoot, L"child", {2900, 2900, 3100, 3100}}, {kRoot, 0, kDirect3D, {2800, 2800, 3200, 3200}}};

  EXPECT_EQ(Down(200, 100), TRUE);

  // The class is read before the width is asked, so the alignment comes first and the clamp works
  // on the aligned pair.
  EXPECT_EQ(calls(), (std::vector<Call>{{Api::InitializeTouchInjection, 2, TOUCH_FEEDBACK_NONE},
                                        {Api::Sleep, 20},
                                        {Api::GetCursorPos},
                                        {Api::GetCursorPos},
                                        {Api::WindowFromPoint, 3000, 3000},
                                        {Api::GetAncestor, kChild, GA_ROOT},
                                        {Api::GetClassNameW, kRoot, 260},
                                        {Api::lstrcmpW},
                                        {Api::GetSystemMetrics, SM_CXSCREEN},
                                        {Api::InjectTouchInput, 2}}));
  // Placed at (400, 350) and (600, 450), then lined up on contact 1's y.
  EXPECT_TRUE(PairIs(kDownFlags, {400, 450}, {600, 450}));
}

TEST_F(TwoFingerInjectionTest, DownPlacementAndDirect3DAlignment) {
  // Each separation is halved first, then taken off the cursor for contact 0 and added for contact
  // 1. For 201 and -3 the halves are 100 and -1, giving (400, 401) and (600, 399). In a Direct3D
  // window, contact 0 then takes contact 1's y if the pair is wider than tall, otherwise contact
  // 1's x.
  struct Case {
    const char* what;
    INT32 x0, y0;
    const wchar_t* childClass;
    const wchar_t* rootClass;
    POINT p0, p1;
    INT32 direct3D;
  } cases[] = {
      {"horizontal pair", 200, 0, L"child", L"ordinary", {400, 400}, {600, 400}, 0},
      {"odd separations halve toward zero", 201, -3, L"child", L"ordinary", {400, 401}, {600, 399}, 0},
      {"negative separation swaps the sides", -200, 0, L"child", L"ordinary", {600, 400}, {400, 400}, 0},
      {"wider pair takes contact 1's y", 200, 100, L"child", kDirect3D, {400, 450}, {600, 450}, 1},
      {"square pair takes contact 1's x", 100, 100, L"child", kDirect3D, {550, 350}, {550, 450}, 1},
      {"taller pair takes contact 1's x", 100, -300, L"child", kDirect3D, {550, 550}, {550, 250}, 1},
      // 201 by 200 halves to 100 by 100: the axis is chosen on the halved pair, a tie.
      {"odd separation ties once halved", 201, 200, L"child", kDirect3D, {600, 300}, {600, 500}, 1},
      {"case counts", 200, 100, L"child", L"direct3dwindowclass", {400, 350}, {600, 450}, 0},
      {"the child's class does not count", 200, 100, kDirect3D, L"ordinary", {400, 350}, {600, 450}, 0},
  };
  for (const Case& c : cases) {
    // A down over an ordinary window does not clear direct3DTarget, so without this reset the
    // cases after a Direct3D one would still find 1 in it.
    twoFingerInjectionState = {};
    SetClasses(c.childClass, c.rootClass);
    Down(c.x0, c.y0);
    EXPECT_TRUE(PairIs(kDownFlags, c.p0, c.p1)) << c.what;
    // The start, the span and the last positions are all taken from the aligned pair. The wider
    // Direct3D case stores (400, 450) and (600, 450) with a span of 200 by 0, not 200 by 100.
    // Every pair here is inside the clamp limits, so the frame and the state can share the same
    // expected points.
    EXPECT_TRUE(StateIs({c.direct3D, c.p0.x, c.p1.x, c.p0.y, c.p1.y, c.p1.x - c.p0.x, c.p1.y - c.p0.y, c.p0.x,
                         c.p0.y, c.p1.x, c.p1.y, 0}))
        << c.what;
  }
}

TEST_F(TwoFingerInjectionTest, NoClassNameDeliveredIsNotDirect3D) {
  // A Direct3D gesture first, so that its class name is what a reused,
  // unzeroed buffer would still hold.
  SetClasses(L"child", kDirect3D);
  Down(200, 100);
  // The up is what clears the flag. Without it the 1 set by this gesture would outlast the downs
  // below and hide what they found.
  Up();
  struct Case {
    const char* what;
    std::vector<standin::Window> windows;
  } cases[] = {
      {"no window at the cursor", {}},
      {"root window that answers no query", {{kChild, 99, kDirect3D, {0, 0, 4000, 4000}}}},
  };
  for (const Case& c : cases) {
    // In the second case the child names root 99, which is not in the list, while the child itself
    // has the Direct3D class. The result must still be 0, so there is no falling back to the
    // child.
    desktop().windows = c.windows;
    Down(200, 100);
    EXPECT_TRUE(PairIs(kDownFlags, {400, 350}, {600, 450})) << c.what;
    EXPECT_EQ(twoFingerInjectionState.direct3DTarget, 0) << c.what;
  }
}

TEST_F(TwoFingerInjectionTest, DownFrameIsClampedButTheStateKeepsThePairAsPlaced) {
  // Half of 200 to either side of 1880 gives 1780 and 1980. The right limit is 1824, so the frame
  // moves 156 left to 1624 and 1824.
  SetCursor(1880, 500);
  for (INT32 upMode : {ModeFree, ModeHorizontal}) {
    EXPECT_EQ(Down(200, 0, ModeStepUp), TRUE) << "the down call ignores its mode";
    EXPECT_TRUE(PairIs(kDownFlags, {1624, 500}, {1824, 500}));
    // The stored pair is the unshifted one, and the step count is still 0 although the down was
    // given a stepping mode.
    EXPECT_TRUE(StateIs({0, 1780, 1980, 500, 500, 200, 0, 1780, 500, 1980, 500, 0}));
    // The down has asked for the width, so its query must go before the up can be judged.
    ClearTrace();
    Up(upMode);
    if (upMode == ModeFree) {
      EXPECT_TRUE(PairIs(kUpFlags, {1780, 500}, {1980, 500}));
      EXPECT_FALSE(AskedForTheScreenWidth());
    } else {
      // A pan mode on the up repeats the clamp on the stored 1780 and 1980 and so lifts exactly
      // where the down frame was. The free mode lifts them 156 further right.
      EXPECT_TRUE(PairIs(kUpFlags, {1624, 500}, {1824, 500}));
    }
  }
}

TEST_F(TwoFingerInjectionTest, HorizontalPinchDropsSameDirectionMoves) {
  Down(200, 0);  // (400, 400) and (600, 400)
  ClearTrace();
  // Each move is measured from the last accepted pair, and one is dropped when both contacts go
  // more than 5 the same way. From 390 and 610, a move to 396 and 616 is 6 and 6 and is dropped,
  // while 395 and 640 is 5 and 30 and passes. Dropped positions are not stored, so the next step
  // still starts from the older pair.
  struct Step {
    const char* what;
    INT32 x0, x1;
    POINT p0, p1;
  } steps[] = {
      {"apart", 390, 610, {390, 400}, {610, 400}},
      {"both 6 to the right", 396, 616, {390, 400}, {610, 400}},
      {"5 and 30 to the right", 395, 640, {395, 400}, {640, 400}},
      {"both left, 15 and 40", 380, 600, {395, 400}, {640, 400}},
      {"together by 40", 420, 600, {420, 400}, {600, 400}},
      {"-5 and -100", 415, 500, {415, 400}, {500, 400}},
  };
  for (const Step& step : steps) {
    // The y values are far off on purpose: a horizontal pinch reads only x and takes y from the
    // start.
    Move(step.x0, 999, step.x1, -999, ModeFree);
    EXPECT_TRUE(PairIs(kMoveFlags, step.p0, step.p1)) << step.what;
  }
  EXPECT_FALSE(AskedForTheScreenWidth()) << "a pinch is not clamped";
  // Only the last positions have followed the pinch. The start and the span still describe the
  // down, which later pans and steps build on.
  EXPECT_TRUE(StateIs({0, 400, 600, 400, 400, 200, 0, 415, 400, 500, 400, 0}));
}

TEST_F(TwoFingerInjectionTest, PinchDeltaOfIntMinIsNotADrag) {
  // Placing the cursor at x = 100 puts contact 0 at exactly 0, so a move to kIntMin is a
  // difference of exactly kIntMin.
  SetCursor(100, 400);
  Down(200, 0);  // (0, 400) and (200, 400)
  // Contact 0 moves by INT32_MIN, which has no positive counterpart, contact 1
  // by +100: opposite directions, so the frame is a pinch and is sent.
  Move(kIntMin, 0, 300, 0, ModeFree);
  EXPECT_TRUE(PairIs(kMoveFlags, {kIntMin, 400}, {300, 400}));
}

TEST_F(TwoFingerInjectionTest, VerticalPinchAlsoOnATie) {
  Down(0, 200);  // (500, 300) and (500, 500)
  Move(999, 290, -999, 510, ModeFree);
  EXPECT_TRUE(PairIs(kMoveFlags, {500, 290}, {500, 510}));
  // From 290 and 510 both contacts go up by 10, past the tolerance of 5, so the pair stays where
  // it was.
  Move(999, 280, -999, 500, ModeFree);  // both 10 up
  EXPECT_TRUE(PairIs(kMoveFlags, {500, 290}, {500, 510}));

  // A new down without an up replaces the start and the span. With 100 by 100 the pair is not
  // wider than tall, so y is read and x stays at the start.
  Down(100, 100);  // (450, 350) and (550, 450): a tie pinches vertically
  Move(999, 340, -999, 460, ModeFree);
  EXPECT_TRUE(PairIs(kMoveFlags, {450, 340}, {550, 460}));
}

TEST_F(TwoFingerInjectionTest, PinchAxisIsTheDownPairsForTheWholeGesture) {
  Down(200, 0);  // (400, 400) and (600, 400): wider than tall, a horizontal pinch
  // The contacts move +100 and -100, opposite ways, so they may meet on one point.
  Move(500, 0, 500, 0, ModeFree);
  EXPECT_TRUE(PairIs(kMoveFlags, {500, 400}, {500, 400}));
  // The pair now has no span on either axis; read from it, the axis would
  // turn vertical (a tie) and this move, y 0 for both, would be dropped.
  Move(480, 0, 520, 0, ModeFree);
  EXPECT_TRUE(PairIs(kMoveFlags, {480, 400}, {520, 400}));
}

TEST_F(TwoFingerInjectionTest, PinchAfterAPanIsMeasuredFromThePan) {
  Down(200, 0);
  Move(0, 450, 0, 0, ModeVertical);
  EXPECT_TRUE(PairIs(kMoveFlags, {400, 450}, {600, 450}));
  // Both axes are checked for a shared direction. In x the contacts part by 10 each, but a
  // horizontal pinch puts y back to the start, 50 above the pan, and that alone drops the move.
  Move(390, 0, 610, 0, ModeFree);  // y goes back to 400: both 50 up
  EXPECT_TRUE(PairIs(kMoveFlags, {400, 450}, {600, 450}));
  // The same pinch passes once the pan is only 3 below the start line, because 3 is within the
  // tolerance of 5.
  Move(0, 403, 0, 0, ModeVertical);
  Move(390, 0, 610, 0, ModeFree);  // 3 up
  EXPECT_TRUE(PairIs(kMoveFlags, {390, 400}, {610, 400}));
}

TEST_F(TwoFingerInjectionTest, PansKeepTheStartShapeAndAreClamped) {
  Down(200, 100);  // (400, 350) and (600, 450)
  // Contact 1 keeps its start offset of 100 below contact 0, so y0 = 100 gives 100 and 200. The
  // three values of 999 are not read.
  Move(999, 100, 999, 999, ModeVertical);
  EXPECT_TRUE(PairIs(kMoveFlags, {400, 100}, {600, 200}));

  // The pan puts the contacts at -50 and 150 and the frame moves 50 right. Their y values are
  // those of the down again, not of the vertical pan before.
  Move(-50, 999, 999, 999, ModeHorizontal);
  EXPECT_TRUE(PairIs(kMoveFlags, {0, 350}, {200, 450}));
  EXPECT_TRUE(StateIs({0, 400, 600, 350, 450, 200, 100, -50, 350, 150, 450, 0}));

  // 1800 + 200 = 2000 is 176 past the limit of 1824, so the pair goes out at 1624 and 1824.
  Move(1800, 999, 999, 999, ModeHorizontal);
  EXPECT_TRUE(PairIs(kMoveFlags, {1624, 350}, {1824, 450}));

  desktop().screenWidth = 1280;  // right limit 1216; the width is asked anew
  Move(-999, 300, 999, 999, ModeVertical);
  EXPECT_TRUE(PairIs(kMoveFlags, {400, 300}, {600, 400}));
  // With the limit now at 1216, 2000 is 784 too far and the frame lands at 1016 and 1216. A width
  // remembered from the down would still give 1624 and 1824.
  Move(1800, 999, 999, 999, ModeHorizontal);
  EXPECT_TRUE(PairIs(kMoveFlags, {1016, 350}, {1216, 450}));

  Up();  // mode 0: the pair as computed, not as submitted
  EXPECT_TRUE(PairIs(kUpFlags, {1800, 350}, {2000, 450}));
}

TEST_F(TwoFingerInjectionTest, SteppingModesShareOneCounterUntilUp) {
  Down(200, 0);  // (400, 400) and (600, 400)
  // Each step adds one to the count and places the pair at the start plus or minus 4 times the
  // count: 400 - 4, 400 - 8, 400 - 12. It does not build on the last position.
  for (INT32 y : {396, 392, 388}) {
    Move(999, 999, 999, 999, ModeStepUp);
    EXPECT_TRUE(PairIs(kMoveFlags, {400, y}, {600, y}));
  }
  // The count goes on from 3 although the direction changes, so the first step left is 4 x 4 = 16.
  // The 12 pixels gained upwards are lost, because y comes from the start.
  Move(999, 999, 999, 999, ModeStepLeft);  // count 4, y back at the start
  EXPECT_TRUE(PairIs(kMoveFlags, {384, 400}, {584, 400}));
  EXPECT_EQ(twoFingerInjectionState.stepCount, 4);

  Up();
  EXPECT_TRUE(PairIs(kUpFlags, {384, 400}, {584, 400}));
  EXPECT_EQ(twoFingerInjectionState.stepCount, 0);

  // After an up, the start and span are still there and only the count is back at 0, so a step
  // without a new down moves 4 right from the old start.
  Move(999, 999, 999, 999, ModeStepRight);  // the old start, count 1
  EXPECT_TRUE(PairIs(kMoveFlags, {404, 400}, {604, 400}));
}

TEST_F(TwoFingerInjectionTest, SteppingOffsetWrapsAroundAtLargeCounts) {
  // Four times the count passes INT32_MAX after 2^29 steps, and the count
  // itself wraps after INT32_MAX: both wrap around, as the hardware does.
  constexpr INT32 kOffsetWraps = (1 << 29) - 1;  // the next step is 4 x 2^29 = 2^31
  // Worked for the down case: the count becomes 2^29 + 1 and the offset 2^31 + 4, which wraps to
  // -2147483644. Added to 400, that gives -2147483244.
  struct Case {
    const char* what;
    INT32 storedCount;
    INT32 mode;
    POINT p0, p1;
    INT32 count;
  } cases[] = {
      {"up by 2^31", kOffsetWraps, ModeStepUp, {400, -2147483248}, {600, -2147483248}, 1 << 29},
      {"right by 2^31", kOffsetWraps, ModeStepRight, {-2147483248, 400}, {-2147483048, 400}, 1 << 29},
      {"down by 2^31 + 4", 1 << 29, ModeStepDown, {400, -2147483244}, {600, -2147483244}, (1 << 29) + 1},
      {"left by 2^31 + 4", 1 << 29, ModeStepLeft, {-2147483252, 400}, {-2147483052, 400}, (1 << 29) + 1},
      {"the count wraps: 4 x INT32_MIN is 0", kIntMax, ModeStepUp, {400, 400}, {600, 400}, kIntMin},
      {"and goes on from there", kIntMin, ModeStepUp, {400, 396}, {600, 396}, kIntMin + 1},
  };
  for (const Case& c : cases) {
    Down(200, 0);  // (400, 400) and (600, 400)
    // The count is planted, as reaching it step by step would take over 500 million calls. The
    // down leaves the count alone, so each case has to set its own.
    twoFingerInjectionState.stepCount = c.storedCount;
    EXPECT_EQ(Move(0, 0, 0, 0, c.mode), TRUE) << c.what;
    EXPECT_TRUE(PairIs(kMoveFlags, c.p0, c.p1)) << c.what;
    EXPECT_EQ(twoFingerInjectionState.stepCount, c.count) << c.what;
  }
}

TEST_F(TwoFingerInjectionTest, SteppingFramesAreNotClamped) {
  // A separation of 0 puts both contacts at 1820. The first step reaches the clamp limit of 1824
  // and the second goes 4 past it, where a clamped mode would pull the pair back.
  SetCursor(1820, 400);
  Down(0, 0);
  Move(0, 0, 0, 0, ModeStepRight);
  ClearTrace();
  Move(0, 0, 0, 0, ModeStepRight);
  EXPECT_TRUE(PairIs(kMoveFlags, {1828, 400}, {1828, 400}));
  EXPECT_FALSE(AskedForTheScreenWidth());
}

TEST_F(TwoFingerInjectionTest, OnlyUpClearsTheDirect3DFlagAndTheStepCount) {
  SetClasses(L"child", kDirect3D);
  Down(200, 100);  // (400, 450) and (600, 450)
  Move(0, 0, 0, 0, ModeStepDown);
  Move(0, 0, 0, 0, ModeStepDown);
  EXPECT_TRUE(PairIs(kMoveFlags, {400, 458}, {600, 458}));

  SetClasses(L"child", L"ordinary");
  // No up came before this down, so the flag is still 1. The placement goes by the class just
  // looked up and stays unaligned, whereas the pinch below goes by the stored flag.
  Down(200, 100);
  EXPECT_TRUE(PairIs(kDownFlags, {400, 350}, {600, 450}));
  EXPECT_EQ(twoFingerInjectionState.direct3DTarget, 1);
  Move(390, 0, 610, 0, ModeFree);  // contact 0 on contact 1's line
  EXPECT_TRUE(PairIs(kMoveFlags, {390, 450}, {610, 450}));
  // The count also outlived the second down: 3 steps are 12 pixels, added to that down's unaligned
  // start of 350 and 450.
  Move(0, 0, 0, 0, ModeStepDown);  // count 3
  EXPECT_TRUE(PairIs(kMoveFlags, {400, 362}, {600, 462}));

  Down(100, 200);  // (450, 300) and (550, 500): a vertical pinch
  // For a vertical pinch the flag puts contact 0 on contact 1's x, so both contacts are at 550.
  Move(0, 290, 0, 510, ModeFree);
  EXPECT_TRUE(PairIs(kMoveFlags, {550, 290}, {550, 510}));

  Up();
  EXPECT_EQ(twoFingerInjectionState.direct3DTarget, 0);
  // The same down and pinch as above, now with the flag cleared: contact 0 keeps its own x of 450.
  Down(100, 200);
  Move(0, 290, 0, 510, ModeFree);
  EXPECT_TRUE(PairIs(kMoveFlags, {450, 290}, {550, 510}));
  Move(0, 0, 0, 0, ModeStepDown);  // count 1
  EXPECT_TRUE(PairIs(kMoveFlags, {450, 304}, {550, 504}));
}

TEST_F(TwoFingerInjectionTest, UndefinedModePutsThePairAtTheOrigin) {
  for (INT32 mode : {7, -1, kIntMin}) {
    Down(200, 0);
    ClearTrace();
    // The undefined mode stores the origin as the last position of both contacts, so it affects
    // later calls as well as its own frame.
    Move(390, 400, 610, 400, mode);
    EXPECT_TRUE(PairIs(kMoveFlags, {0, 0}, {0, 0})) << mode;
    EXPECT_FALSE(AskedForTheScreenWidth()) << mode;
    // From 0, the contacts would go 390 and 610 to the right, the same way and far more than 5, so
    // the pinch is dropped and the pair stays at the origin.
    Move(390, 0, 610, 0, ModeFree);  // measured against (0, 0): both far right
    EXPECT_TRUE(PairIs(kMoveFlags, {0, 0}, {0, 0})) << mode;
    Up();
    EXPECT_TRUE(PairIs(kUpFlags, {0, 0}, {0, 0})) << mode;
  }
}

TEST_F(TwoFingerInjectionTest, UndefinedPhaseSubmitsAnEmptyFrameAndKeepsTheState) {
  Down(200, 0);
  Move(0, 450, 0, 0, ModeVertical);
  // The vertical pan makes the last positions differ from the start, so a stray call that restored
  // the start would show in the comparison.
  const TwoFingerInjectionState before = twoFingerInjectionState;
  desktop().injectResult = FALSE;
  for (INT32 phase : {3, -1}) {
    for (INT32 mode : {ModeFree, ModeHorizontal}) {
      ClearTrace();
      EXPECT_EQ(TwoFingerInjection(1, 2, 3, 4, phase, mode), FALSE);
      EXPECT_TRUE(PairIs(0, {0, 0}, {0, 0})) << phase << " " << mode;
      // The mode alone decides the width query when the phase is undefined, just as it does for an
      // up.
      EXPECT_EQ(AskedForTheScreenWidth(), mode == ModeHorizontal) << phase << " " << mode;
      EXPECT_EQ(calls().back(), (Call{Api::InjectTouchInput, 2}));
      EXPECT_TRUE(StateIs(before)) << phase << " " << mode;
    }
  }
  desktop().injectResult = TRUE;
  // The gesture can still be ended properly: the lift is at the panned pair, untouched by the four
  // stray calls.
  Up();
  EXPECT_TRUE(PairIs(kUpFlags, {400, 450}, {600, 450}));
}

TEST_F(TwoFingerInjectionTest, MoveBeforeAnyDownWorksFromTheZeroState) {
  Move(0, 300, 0, 0, ModeVertical);
  EXPECT_TRUE(PairIs(kMoveFlags, {0, 300}, {0, 300}));
  // The first step counts 1 and lands at 0 - 4, measured from the zero start and not from the 300
  // of the pan. It may go negative because steps are not clamped.
  Move(0, 0, 0, 0, ModeStepUp);
  EXPECT_TRUE(PairIs(kMoveFlags, {0, -4}, {0, -4}));
}

TEST_F(TwoFingerInjectionTest, RefusedFramesAndAFailedCursorReadGoOn) {
  desktop().cursorResult = FALSE;  // both reads: the origin
  desktop().injectResult = FALSE;
  EXPECT_EQ(Down(200, 0), FALSE);
  EXPECT_TRUE(PairIs(kDownFlags, {0, 0}, {200, 0}));  // (-100, 0) and (100, 0), clamped
  desktop().injectResult = TRUE;
  // The refused down had stored its pair as placed, and an up with mode 0 does not clamp, so the
  // lift is 100 to the left of the frame above.
  EXPECT_EQ(Up(), TRUE);
  EXPECT_TRUE(PairIs(kUpFlags, {-100, 0}, {100, 0}));
}

}  // namespace
