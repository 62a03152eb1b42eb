// The platform rule model on crafted sequences: each rule of the table
// beside its correct twin, the rules the module's own frames never reach
// (hover, CANCELED, timestamps, odd records), expiry and how a gesture is
// closed, the one code of a refused frame, and input of any kind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "listing.h"
#include "touch_injection_model.h"

namespace {

using touch_model::Rule;

constexpr UINT32 kHover = POINTER_FLAG_INRANGE | POINTER_FLAG_UPDATE;
constexpr UINT32 kDown = POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_DOWN;
constexpr UINT32 kMove = POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_UPDATE;
constexpr UINT32 kUpToHover = POINTER_FLAG_INRANGE | POINTER_FLAG_UP;
constexpr UINT32 kHoverEnd = POINTER_FLAG_UPDATE;
constexpr UINT32 kUp = POINTER_FLAG_UP;
constexpr UINT32 kCanceled = POINTER_FLAG_CANCELED;

constexpr DWORD k5 = touch_model::kErrorAccessDenied;
constexpr DWORD k21 = touch_model::kErrorNotReady;
constexpr DWORD k87 = touch_model::kErrorInvalidParameter;
constexpr DWORD k1460 = touch_model::kErrorTimeout;

struct Contact {
  UINT32 id;
  UINT32 flags;
  LONG x = 100;
  LONG y = 100;
  DWORD dwTime = 0;
  UINT64 performanceCount = 0;
  UINT32 pointerType = PT_TOUCH;
  UINT32 orientation = 90;
  UINT32 pressure = 32000;
  UINT32 touchMask = TOUCH_MASK_CONTACTAREA | TOUCH_MASK_ORIENTATION | TOUCH_MASK_PRESSURE;
};

// One call on the model. A frame by default; `init` an InitializeTouchInjection.
enum class Kind { Frame, Init, Display, SameDisplay, End, Expiry };
struct Step {
  double timeMs;
  std::vector<Contact> contacts;
  Kind kind = Kind::Frame;
  UINT32 maxCount = 2;  // Init: maxCount; Expiry: the limit in ms
  DWORD mode = TOUCH_FEEDBACK_NONE;
};

Step Init(double timeMs, UINT32 maxCount = 2, DWORD mode = TOUCH_FEEDBACK_NONE) {
  return {timeMs, {}, Kind::Init, maxCount, mode};
}
Step Display(double timeMs) { return {timeMs, {}, Kind::Display}; }
// A display "change" that leaves the desktop as it was.
Step SameDisplay(double timeMs) { return {timeMs, {}, Kind::SameDisplay}; }
Step End(double timeMs) { return {timeMs, {}, Kind::End}; }
Step Expiry(UINT32 ms) { return {0, {}, Kind::Expiry, ms}; }

struct Row {
  const char* name;
  std::vector<Step> steps;
  // The answer to the last step:
  BOOL result;
  DWORD error;
  std::vector<Rule> warnings;
  std::vector<Rule> notes = {};
};

// gtest names a row by this instead of dumping its bytes, padding included.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::vector<POINTER_TOUCH_INFO> Records(const std::vector<Contact>& contacts) {
  std::vector<POINTER_TOUCH_INFO> records(contacts.size());
  for (size_t i = 0; i < contacts.size(); ++i) {
    POINTER_TOUCH_INFO& r = records[i];
    r = {};
    r.pointerInfo.pointerType = contacts[i].pointerType;
    r.pointerInfo.pointerId = contacts[i].id;
    r.pointerInfo.pointerFlags = contacts[i].flags;
    r.pointerInfo.ptPixelLocation = {contacts[i].x, contacts[i].y};
    r.pointerInfo.dwTime = contacts[i].dwTime;
    r.pointerInfo.PerformanceCount = contacts[i].performanceCount;
    r.touchMask = contacts[i].touchMask;
    r.orientation = contacts[i].orientation;
    r.pressure = contacts[i].pressure;
  }
  return records;
}

touch_model::Answer Play(touch_model::Model& model, const Step& step) {
  touch_model::Answer answer;
  switch (step.kind) {
    case Kind::Frame: {
      const std::vector<POINTER_TOUCH_INFO> records = Records(step.contacts);
      return model.Inject(records.data(), UINT32(records.size()), step.timeMs);
    }
    case Kind::Init: return model.Initialize(step.maxCount, step.mode, step.timeMs);
    case Kind::Display: answer.warnings = model.ChangeDisplay({0, 0, 1280, 720}, step.timeMs); break;
    case Kind::SameDisplay: answer.warnings = model.ChangeDisplay({0, 0, 1920, 1080}, step.timeMs); break;
    case Kind::End: answer.warnings = model.Finish(step.timeMs); break;
    case Kind::Expiry: model.SetExpiryMs(int(step.maxCount)); break;
  }
  return answer;
}

std::vector<Rule> RulesOf(const std::vector<touch_model::Finding>& findings) {
  std::vector<Rule> rules;
  for (const touch_model::Finding& f : findings) rules.push_back(f.rule);
  return rules;
}

std::string Texts(const touch_model::Answer& answer) {
  std::string text;
  for (const auto& f : answer.warnings) text += touch_model::Describe(f) + "\n";
  for (const auto& f : answer.notes) text += touch_model::Describe(f) + "\n";
  return text;
}

const Step kInit = Init(0);
// A correct press of contact 0 at (100, 100), 10 ms a frame from t = 10.
const Step kPressDown{10, {{0, kDown}}};
const Step kPressMove{20, {{0, kMove}}};

const Row kRows[] = {
    // Row 1.
    {"FrameBeforeInitialisation", {{10, {{0, kDown}}}}, FALSE, k5, {Rule::InitializedFirst}},
    {"FrameAfterInitialisation", {kInit, {10, {{0, kDown}}}}, TRUE, 0, {}},
    // Row 2: the arguments of InitializeTouchInjection.
    {"MaxCountZero", {Init(0, 0)}, FALSE, k87, {Rule::InitializeArguments}},
    {"MaxCountAboveMaximum", {Init(0, 257)}, FALSE, k87, {Rule::InitializeArguments}},
    {"MaxCountAtBothEnds", {Init(0, 1), Init(0, 256)}, TRUE, 0, {}},
    {"FeedbackModeZero", {Init(0, 2, 0)}, FALSE, k87, {Rule::InitializeArguments}},
    {"FeedbackModeSeven", {Init(0, 2, 7)}, FALSE, k87, {Rule::InitializeArguments}},
    {"FeedbackModesOneToThree", {Init(0, 2, 1), Init(0, 2, 2), Init(0, 2, 3)}, TRUE, 0, {}},
    {"ARefusedInitialisationInitialisesNothing", {Init(0, 0), {10, {{0, kDown}}}}, FALSE, k5,
     {Rule::InitializedFirst}},
    // Row 3.
    {"ThreeContactsForTwo", {kInit, {10, {{0, kDown}, {1, kDown}, {2, kDown}}}}, FALSE, k87,
     {Rule::CountWithinMaximum}},
    // Row 4: one finding for every record off the desktop.
    {"BothContactsOffTheDesktop", {kInit, {10, {{0, kDown, 1920, 5}, {1, kDown, 5, 1080}}}}, FALSE, k87,
     {Rule::LocationOnDesktop}},
    {"TheDesktopsLastPixel", {kInit, {10, {{0, kDown, 1919, 1079}}}}, TRUE, 0, {}},
    // Row 5.
    {"NewBitIsUndocumented", {kInit, {10, {{0, kDown | POINTER_FLAG_NEW}}}}, FALSE, k87, {Rule::DocumentedFlags}},
    {"NoFlagsAreUndocumented", {kInit, {10, {{0, 0}}}}, FALSE, k87, {Rule::DocumentedFlags}},
    // Row 6.
    {"HoverThenTouchThenHoverThenGone",
     {kInit, {10, {{0, kHover}}}, {20, {{0, kDown}}}, {30, {{0, kUpToHover}}}, {40, {{0, kHoverEnd}}}}, TRUE, 0, {}},
    {"HoverThenHover", {kInit, {10, {{0, kHover}}}, {20, {{0, kHover}}}}, TRUE, 0, {}},
    {"HoverThenDown", {kInit, {10, {{0, kHover}}}, {20, {{0, kDown}}}}, TRUE, 0, {}},
    {"HoverThenUp", {kInit, {10, {{0, kHover}}}, {20, {{0, kUp}}}}, FALSE, k87, {Rule::StateTransition}},
    {"HoverCannotMoveAsTouching", {kInit, {10, {{0, kHover}}}, {20, {{0, kMove}}}}, FALSE, k87,
     {Rule::StateTransition}},
    {"TouchingCannotEndHoverWithoutLifting", {kInit, kPressDown, {20, {{0, kHoverEnd}}}}, FALSE, k87,
     {Rule::StateTransition}},
    {"ASecondUp", {kInit, kPressDown, {20, {{0, kUp}}}, {30, {{0, kUp}}}}, FALSE, k87, {Rule::StateTransition}},
    {"TheRunEndsWithAContactDown", {kInit, kPressDown, End(30)}, TRUE, 0, {Rule::StateTransition}},
    {"TheRunEndsAfterTheUp", {kInit, kPressDown, {20, {{0, kUp}}}, End(30)}, TRUE, 0, {}},
    // Contacts are found by id whatever order their frames list them in.
    {"ContactsInAnyOrderOfIds",
     {Init(0, 3), {10, {{9, kDown}, {4, kDown}, {6, kDown}}}, {20, {{4, kMove}, {6, kMove}, {9, kMove}}},
      {30, {{6, kUp}, {9, kMove}, {4, kMove}}}, {40, {{9, kUp}, {4, kUp}}}, End(50)},
     TRUE, 0, {}},
    // Row 7: CANCELED with UP or UPDATE ends that contact, and nothing is refused.
    {"CanceledUpEndsATouch", {kInit, kPressDown, {20, {{0, kUp | kCanceled}}}, End(30)}, TRUE, 0, {}},
    {"CanceledMoveIsAcceptedAndEndsTheContact", {kInit, kPressDown, {20, {{0, kMove | kCanceled}}}, End(30)}, TRUE,
     0, {}},
    {"AfterACanceledMoveTheContactIsGone", {kInit, kPressDown, {20, {{0, kMove | kCanceled}}}, {30, {{0, kMove}}}},
     FALSE, k87, {Rule::StateTransition}},
    {"CanceledHoverUpdate", {kInit, {10, {{0, kHover | kCanceled}}}}, TRUE, 0, {}},
    // Row 8: CANCELED without UP or UPDATE invalidates the injection until the next initialisation.
    {"CanceledAlone", {kInit, {10, {{0, kCanceled}}}}, FALSE, k87, {Rule::CanceledInvalidates}},
    {"CanceledTouching", {kInit, {10, {{0, kCanceled | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT}}}}, FALSE, k87,
     {Rule::CanceledInvalidates}},
    {"AfterACanceledDownNothingIsAccepted", {kInit, {10, {{0, kDown | kCanceled}}}, {20, {{0, kDown}}}}, FALSE, k87,
     {}, {Rule::CanceledInvalidates}},
    {"AnInitialisationAfterTheInvalidation",
     {kInit, {10, {{0, kCanceled}}}, Init(20), {30, {{0, kDown}}}}, TRUE, 0, {}},
    // Row 9: a misplaced up cancels both contacts; their next frame draws one note.
    {"UpAwayFromTheLastLocation", {kInit, kPressDown, {20, {{0, kUp, 101}}}}, FALSE, k87,
     {Rule::UpAtPreviousLocation}},
    {"FramesOfCancelledContactsDrawANote",
     {kInit, {10, {{0, kDown}, {1, kDown, 200}}}, {20, {{0, kUp, 101}, {1, kUp, 200}}},
      {30, {{0, kMove}, {1, kMove, 200}}}},
     FALSE, k87, {}, {Rule::StateTransition}},
    {"ACancelledContactStartsAgainWithADown",
     {kInit, kPressDown, {20, {{0, kUp, 101}}}, {30, {{0, kMove}}}, {40, {{0, kDown}}}}, TRUE, 0, {}},
    // Row 10: the gap to the last accepted frame, at the default 100 ms.
    {"HundredMillisecondsIsStillInTime", {kInit, kPressDown, {110, {{0, kMove}}}}, TRUE, 0, {}},
    {"MoreThanHundredMillisecondsExpires", {kInit, kPressDown, {110.5, {{0, kMove}}}}, FALSE, k1460,
     {Rule::Expiry}},
    // Every later frame of the expired gesture: 1460 again, with a note.
    {"TheLaterFramesOfAnExpiredGesture", {kInit, kPressDown, {160, {{0, kMove}}}, {170, {{0, kMove}}}}, FALSE,
     k1460, {}, {Rule::Expiry}},
    {"TheUpOfAnExpiredGesture", {kInit, kPressDown, {160, {{0, kMove}}}, {170, {{0, kUp}}}}, FALSE, k1460, {},
     {Rule::Expiry}},
    // Refused frames keep nothing alive: a frame too close does not, nor one off the desktop.
    {"ARefusedFrameKeepsNothingAlive",
     {kInit, kPressDown, {60, {{0, kMove, -5}}}, {115, {{0, kMove}}}}, FALSE, k1460, {Rule::Expiry}},
    // An earlier row decides the code; the expiry still warns, without one.
    {"ExpiredAndOffTheDesktop", {kInit, kPressDown, {200, {{0, kMove, -5}}}}, FALSE, k87,
     {Rule::LocationOnDesktop, Rule::Expiry}},
    {"AFrameThatOnlyStartsContactsIsJudgedOnItsOwn", {kInit, kPressDown, {300, {{1, kDown, 200}}}}, TRUE, 0, {}},
    {"AFreshDownOfTheExpiredContact", {kInit, kPressDown, {300, {{0, kDown}}}}, TRUE, 0, {}},
    {"AFreshDownAfterTheExpiryThenAMove", {kInit, kPressDown, {300, {{0, kDown}}}, {310, {{0, kMove}}}}, TRUE, 0, {}},
    {"NoContactsActiveNoExpiry", {kInit, kPressDown, {20, {{0, kUp}}}, {900, {{0, kDown}}}}, TRUE, 0, {}},
    // A longer limit: a gap above 100 ms is accepted with a note citing the older reference.
    {"ALongerLimitAllowsTheGapWithANote", {Expiry(1000), kInit, kPressDown, {160, {{0, kMove}}}}, TRUE, 0, {},
     {Rule::Expiry}},
    {"ALongerLimitStillExpires", {Expiry(1000), kInit, kPressDown, {1011, {{0, kMove}}}}, FALSE, k1460,
     {Rule::Expiry}},
    {"AShorterLimit", {Expiry(30), kInit, kPressDown, {50, {{0, kMove}}}}, FALSE, k1460,
     {Rule::Expiry}},
    // The limit applies to gaps measured after it is set.
    {"TheLimitSetDuringAGap", {kInit, kPressDown, Expiry(1000), {500, {{0, kMove}}}}, TRUE, 0, {},
     {Rule::Expiry}},
    // Row 11: a gesture that expired unlifted is closed by the next initialisation or the end.
    {"AnAbandonedGestureThenAnInitialisation", {kInit, kPressDown, Init(600)}, TRUE, 0,
     {Rule::ExpiredContactsEnd}},
    {"AnAbandonedGestureThenTheEnd", {kInit, kPressDown, End(600)}, TRUE, 0, {Rule::ExpiredContactsEnd}},
    {"AnAbandonedGestureThenATapDoneRight",
     {kInit, kPressDown, Init(600, 1), {640, {{0, kDown}}}, {650, {{0, kMove}}}, {660, {{0, kUp}}}}, TRUE, 0, {}},
    // A frame drew its expiry warning already: the close draws no second one.
    {"AnExpiryWarnedOnceIsNotWarnedAgain", {kInit, kPressDown, {200, {{0, kMove}}}, Init(600)}, TRUE, 0, {}},
    // Row 12: warned and accepted.
    {"AnActiveContactLeftOut", {kInit, {10, {{0, kDown}, {1, kDown, 200}}}, {20, {{0, kMove}}}}, TRUE, 0,
     {Rule::EveryActiveContactPresent}},
    // Row 13: a new initialisation ends what is active; the frames after it are judged alone.
    {"AnInitialisationWhileTouching", {kInit, kPressDown, Init(20)}, TRUE, 0, {Rule::InitializeWhileActive}},
    {"OneFingerThenTwoFingers",
     {Init(0, 1), kPressDown, Init(20), {40, {{0, kDown}, {1, kDown, 200}}}, {50, {{0, kUp}, {1, kUp, 200}}}}, TRUE,
     0, {}},
    // Row 14: too close is not ready; the same frame at the same time again too; 0.1 ms later it is taken.
    {"TooCloseIsNotReady", {kInit, kPressDown, {10.05, {{0, kMove}}}}, FALSE, k21, {Rule::FramesNotTooClose}},
    {"TheSameFrameAtTheSameTimeAgain", {kInit, kPressDown, {10.05, {{0, kMove}}}, {10.05, {{0, kMove}}}}, FALSE, k21,
     {Rule::FramesNotTooClose}},
    {"TheSameFrameATenthLater", {kInit, kPressDown, {10.05, {{0, kMove}}}, {10.1, {{0, kMove}}}}, TRUE, 0, {}},
    // Row 15: custom timestamps.
    {"DwTimeMustGrow", {kInit, {10, {{0, kDown, 100, 100, 500}}}, {20, {{0, kMove, 100, 100, 500}}}}, FALSE, k21,
     {Rule::TimestampsIncrease}},
    {"DwTimeGrowing", {kInit, {10, {{0, kDown, 100, 100, 500}}}, {20, {{0, kMove, 100, 100, 501}}}}, TRUE, 0, {}},
    {"OnlyTheFirstRecordsTimestampCounts",
     {kInit, {10, {{0, kDown, 100, 100, 500}, {1, kDown, 200, 100, 500}}},
      {20, {{0, kMove, 100, 100, 501}, {1, kMove, 200, 100, 3}}}},
     TRUE, 0, {}},
    {"PerformanceCountATenthOfAMillisecondLater",
     {kInit, {10, {{0, kDown, 100, 100, 0, 50000}}}, {20, {{0, kMove, 100, 100, 0, 51000}}}}, TRUE, 0, {}},
    {"PerformanceCountWellLater",
     {kInit, {10, {{0, kDown, 100, 100, 0, 50000}}}, {20, {{0, kMove, 100, 100, 0, 900000}}}}, TRUE, 0, {}},
    {"PerformanceCountTwentiethOfAMillisecondLater",
     {kInit, {10, {{0, kDown, 100, 100, 0, 50000}}}, {20, {{0, kMove, 100, 100, 0, 50500}}}}, FALSE, k21,
     {Rule::TimestampsIncrease}},
    {"PerformanceCountMustGrowByATenthOfAMillisecond",
     {kInit, {10, {{0, kDown, 100, 100, 0, 50000}}}, {20, {{0, kMove, 100, 100, 0, 50999}}}}, FALSE, k21,
     {Rule::TimestampsIncrease}},
    {"NotBothTimestamps", {kInit, {10, {{0, kDown, 100, 100, 500, 50000}}}}, FALSE, k87, {Rule::TimestampsIncrease}},
    {"OnceUsedEveryFrameHasOne", {kInit, {10, {{0, kDown, 100, 100, 500}}}, {20, {{0, kMove}}}}, FALSE, k87,
     {Rule::TimestampsIncrease}},
    // Too close is judged before the missing timestamp: its code, 21, is the frame's.
    {"TooCloseAndMissingItsTimestamp", {kInit, {10, {{0, kDown, 100, 100, 500}}}, {10.05, {{0, kMove}}}}, FALSE, k21,
     {Rule::FramesNotTooClose, Rule::TimestampsIncrease}},
    {"AnUntimedDownAfterATimedGestureExpired", {kInit, {10, {{0, kDown, 100, 100, 500}}}, {300, {{0, kDown}}}}, TRUE,
     0, {}},
    {"AllUpEndsTheTimestamps",
     {kInit, {10, {{0, kDown, 100, 100, 500}}}, {20, {{0, kUp, 100, 100, 501}}}, {30, {{0, kDown}}}}, TRUE, 0, {}},
    // The largest values: an equal timestamp is never later, whatever the arithmetic.
    {"DwTimeAtItsLargestTwice",
     {kInit, {10, {{0, kDown, 100, 100, 0xFFFFFFFF}}}, {20, {{0, kMove, 100, 100, 0xFFFFFFFF}}}}, FALSE, k21,
     {Rule::TimestampsIncrease}},
    {"PerformanceCountNearItsLargestTwice",
     {kInit, {10, {{0, kDown, 100, 100, 0, ~UINT64(0) - 100}}}, {20, {{0, kMove, 100, 100, 0, ~UINT64(0) - 100}}}},
     FALSE, k21, {Rule::TimestampsIncrease}},
    // Row 16.
    {"ADisplayChangeCancels", {kInit, kPressDown, Display(15)}, TRUE, 0, {Rule::DisplayUnchanged}},
    {"AfterADisplayChangeANote", {kInit, kPressDown, Display(15), {20, {{0, kMove}}}}, FALSE, k87, {},
     {Rule::StateTransition}},
    {"ADisplayChangeWithNothingActive", {kInit, Display(15)}, TRUE, 0, {}},
    {"ADisplayChangeToTheSameDesktopCancelsNothing", {kInit, kPressDown, SameDisplay(15), {20, {{0, kMove}}}}, TRUE, 0,
     {}},
    {"ADisplayChangeAfterAnExpiry", {kInit, kPressDown, Display(300)}, TRUE, 0, {}},
    // Row 17: warned and accepted.
    {"APenRecord", {kInit, {10, {{0, kDown, 100, 100, 0, 0, 3}}}}, TRUE, 0, {Rule::RecordFields}},
    {"AnIdTwiceInOneFrame", {kInit, {10, {{0, kDown}, {0, kDown, 200}}}}, TRUE, 0, {Rule::RecordFields}},
    {"AnIdOf256", {Init(0, 1), {10, {{256, kDown}}}}, TRUE, 0, {Rule::RecordFields}},
    {"NoRecords", {kInit, {10, {}}}, TRUE, 0, {Rule::RecordFields}},
    // Row 18: warned and accepted; the widely copied community sample's pressure draws nothing.
    {"OrientationOf360", {kInit, {10, {{0, kDown, 100, 100, 0, 0, PT_TOUCH, 360}}}}, TRUE, 0, {Rule::ValueRanges}},
    {"PressureOf1025", {kInit, {10, {{0, kDown, 100, 100, 0, 0, PT_TOUCH, 90, 1025}}}}, TRUE, 0,
     {Rule::ValueRanges}},
    {"PressureOf1025WithoutItsMaskBit",
     {kInit, {10, {{0, kDown, 100, 100, 0, 0, PT_TOUCH, 90, 1025, TOUCH_MASK_CONTACTAREA | TOUCH_MASK_ORIENTATION}}}},
     TRUE, 0, {}},
    {"TheRangesEnds", {kInit, {10, {{0, kDown, 100, 100, 0, 0, PT_TOUCH, 359, 1024}}}}, TRUE, 0, {}},
    // Several rules at once: one finding each, in the table's order.
    {"BeforeInitialisationOffTheDesktopWithNoFlags", {{10, {{0, 0, -1, 5}}}}, FALSE, k5,
     {Rule::InitializedFirst, Rule::LocationOnDesktop, Rule::DocumentedFlags}},
    {"OffTheDesktopAndAwayFromTheLastLocation", {kInit, kPressDown, {20, {{0, kUp, -1}}}}, FALSE, k87,
     {Rule::LocationOnDesktop, Rule::UpAtPreviousLocation}},
};

class TouchInjectionModelRuleTest : public testing::TestWithParam<Row> {};

TEST_P(TouchInjectionModelRuleTest, AnswersTheLastStepAsTheTableSays) {
  const Row& row = GetParam();
  touch_model::Model model({0, 0, 1920, 1080});
  touch_model::Answer answer;
  for (const Step& step : row.steps) answer = Play(model, step);
  EXPECT_EQ(answer.result, row.result) << Texts(answer);
  EXPECT_EQ(answer.error, row.error) << Texts(answer);
  EXPECT_EQ(RulesOf(answer.warnings), row.warnings) << Texts(answer);
  EXPECT_EQ(RulesOf(answer.notes), row.notes) << Texts(answer);
  // One code per refused frame: only the first refusing finding carries it.
  int coded = 0;
  for (const auto* list : {&answer.warnings, &answer.notes})
    for (const touch_model::Finding& f : *list) {
      const bool says = touch_model::Describe(f).find("refused with") != std::string::npos;
      EXPECT_EQ(says, f.error != 0) << touch_model::Describe(f);
      if (f.error) {
        ++coded;
        EXPECT_EQ(f.error, answer.error);
      }
    }
  EXPECT_EQ(coded, answer.result ? 0 : 1) << Texts(answer);
}

INSTANTIATE_TEST_SUITE_P(Crafted, TouchInjectionModelRuleTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A model writes later findings into the room of the answers given back to
// it: every row played one after another answers in the same words as on a
// model that keeps nothing, however its texts and lists were used before.
TEST(TouchInjectionModelTest, AnswersGivenBackLeaveNothingInLaterOnes) {
  touch_model::Model keeping({0, 0, 1920, 1080}), givenBack({0, 0, 1920, 1080});
  for (const Row& row : kRows)
    for (const Step& step : row.steps) {
      const touch_model::Answer kept = Play(keeping, step);
      touch_model::Answer reused = Play(givenBack, step);
      ASSERT_EQ(Texts(reused), Texts(kept)) << row.name;
      ASSERT_EQ(reused.error, kept.error) << row.name;
      givenBack.GiveBack(reused);
      EXPECT_TRUE(reused.warnings.empty() && reused.notes.empty());
    }
}

TEST(TouchInjectionModelTest, ARefusedFrameMovesNothing) {
  touch_model::Model model;
  model.Initialize(1, TOUCH_FEEDBACK_NONE, 0);
  Play(model, {10, {{0, kDown, 100, 100}}});
  // Off the desktop: refused, and the contact stays where it was.
  EXPECT_FALSE(Play(model, {20, {{0, kMove, -5, 100}}}).result);
  const auto active = model.Active();
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0].at.x, 100);
  EXPECT_TRUE(Play(model, {30, {{0, kUp, 100, 100}}}).result);
}

TEST(TouchInjectionModelTest, AnInitialisationWhileTouchingEndsTheContacts) {
  touch_model::Model model;
  model.Initialize(1, TOUCH_FEEDBACK_NONE, 0);
  Play(model, {10, {{0, kDown}}});
  const touch_model::Answer answer = model.Initialize(1, TOUCH_FEEDBACK_NONE, 20);
  EXPECT_TRUE(answer.result);
  EXPECT_EQ(RulesOf(answer.warnings), std::vector<Rule>{Rule::InitializeWhileActive});
  EXPECT_TRUE(model.Active().empty());
  // Its up now belongs to no contact.
  EXPECT_EQ(Play(model, {30, {{0, kUp}}}).error, k87);
}

TEST(TouchInjectionModelTest, TheWarningsSayTheKeywordTheEvidenceAndTheCodeOnce) {
  touch_model::Model model;
  model.Initialize(1, TOUCH_FEEDBACK_NONE, 0);
  Play(model, {10, {{0, kDown}}});
  const touch_model::Answer answer = Play(model, {200, {{0, kUp, -1}}});
  // The up is of an expired contact: the location rule and the expiry, not the up's location.
  ASSERT_EQ(answer.warnings.size(), 2u) << Texts(answer);
  EXPECT_EQ(touch_model::Describe(answer.warnings[0]).rfind(
                "warning: desktop-location (documented): contact 0 at (-1, 100) lies outside the desktop", 0),
            0u);
  EXPECT_NE(touch_model::Describe(answer.warnings[0]).find("refused with ERROR_INVALID_PARAMETER (87)"),
            std::string::npos);
  const std::string expiry = touch_model::Describe(answer.warnings[1]);
  EXPECT_EQ(expiry.rfind("warning: expiry (older reference): ", 0), 0u) << expiry;
  EXPECT_EQ(expiry.find("refused with"), std::string::npos) << expiry;
  EXPECT_NE(expiry.find("expired at t=110.0 ms"), std::string::npos) << expiry;
}

// The table as data: what the listings print and the refusals the model may give.
TEST(TouchInjectionModelTest, OnlyTheDocumentedRowsRefuse) {
  std::set<std::string> keywords;
  std::set<int> refusing;
  const std::set<std::string> evidence = {"documented", "older reference", "reported", "inferred", "input"};
  int row = 1;
  for (const touch_model::RuleInfo& info : touch_model::Rules()) {
    EXPECT_TRUE(keywords.insert(info.keyword).second) << info.keyword;
    EXPECT_EQ(std::string(info.keyword).find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string::npos);
    EXPECT_TRUE(evidence.count(info.evidence)) << info.keyword;
    EXPECT_EQ(touch_model::FindRule(info.keyword), &info);
    EXPECT_EQ(&touch_model::Info(info.rule), &info);
    if (info.row == 0) continue;
    EXPECT_EQ(info.row, row++);
    if (info.code) refusing.insert(info.row);
  }
  EXPECT_EQ(row, 20);
  EXPECT_EQ(refusing, (std::set<int>{1, 2, 3, 4, 5, 6, 8, 9, 10, 14, 15}));
  EXPECT_EQ(touch_model::FindRule("no-such-rule"), nullptr);
}

// A time that is no number is the caller's mistake: refused, and nothing changes.
TEST(TouchInjectionModelTest, AFrameAtATimeThatIsNotFiniteChangesNothing) {
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
    touch_model::Model model;
    model.Initialize(1, TOUCH_FEEDBACK_NONE, 0);
    Play(model, {10, {{0, kDown}}});
    const touch_model::Answer answer = Play(model, {bad, {{0, kUp, 300}}});
    EXPECT_EQ(answer.result, FALSE);
    EXPECT_EQ(answer.error, k87);
    ASSERT_EQ(RulesOf(answer.warnings), std::vector<Rule>{Rule::FrameTime});
    EXPECT_NE(touch_model::Describe(answer.warnings[0]).find("time"), std::string::npos);
    EXPECT_EQ(model.Active().size(), 1u) << "the misplaced up cancelled nothing";
    EXPECT_FALSE(model.Initialize(1, TOUCH_FEEDBACK_NONE, bad).result);
    EXPECT_EQ(model.Active().size(), 1u);
    // The timing rules go on from the last finite frame.
    EXPECT_TRUE(Play(model, {20, {{0, kMove}}}).result);
    EXPECT_TRUE(Play(model, {30, {{0, kUp}}}).result);
  }
}

// A run with a fresh pointer id per tap keeps nothing of the taps that ended.
TEST(TouchInjectionModelTest, EndedContactsAreForgotten) {
  touch_model::Model model;
  model.Initialize(1, TOUCH_FEEDBACK_NONE, 0);
  double t = 10;
  for (UINT32 id = 0; id < 20000; ++id, t += 30) {
    ASSERT_TRUE(Play(model, {t, {{id, kDown}}}).result);
    ASSERT_TRUE(Play(model, {t + 10, {{id, kMove}}}).result);
    ASSERT_TRUE(Play(model, {t + 20, {{id, kUp}}}).result);
  }
  EXPECT_EQ(model.Remembered(), 0u);
  // Cancelled and expired contacts are kept for their notes until the gesture is closed.
  Play(model, {t, {{7, kDown}}});
  Play(model, {t + 500, {{7, kMove}}});
  EXPECT_EQ(model.Remembered(), 1u);
  model.Initialize(1, TOUCH_FEEDBACK_NONE, t + 600);
  EXPECT_EQ(model.Remembered(), 0u);
}

TEST(TouchInjectionModelTest, TheLargestGapWhileContactsWereActive) {
  touch_model::Model model;
  EXPECT_LT(model.LargestGapMs(), 0);
  model.Initialize(1, TOUCH_FEEDBACK_NONE, 0);
  Play(model, {10, {{0, kDown}}});
  Play(model, {40, {{0, kMove}}});
  Play(model, {190, {{0, kMove}}});  // expired: the gap still counts
  Play(model, {900, {{1, kDown}}});  // nothing was active: no gap
  EXPECT_DOUBLE_EQ(model.LargestGapMs(), 150);
}

TEST(TouchInjectionModelTest, TextsKeepTheirUnitsAtAnyNumber) {
  for (const double ms : {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0.0, 12.25}) {
    const std::string text = touch_model::Milliseconds(ms);
    EXPECT_EQ(text.substr(text.size() - 3), " ms") << text;
  }
  EXPECT_EQ(touch_model::Milliseconds(12.25, 2), "12.25 ms");
}

TEST(TouchInjectionModelTest, MillisecondSettings) {
  const struct {
    const char* text;
    bool valid;
    int value;
  } cases[] = {{"1", true, 1},      {"60000", true, 60000}, {"100", true, 100}, {"0", false, 0},
               {"60001", false, 0}, {"", false, 0},         {"10ms", false, 0}, {"-5", false, 0},
               {"abc", false, 0},   {" 5", false, 0},       {"+5", false, 0},   {"99999999999", false, 0},
               {"4294967396", false, 0}};  // 100 past 2^32: no wrap to 100
  for (const auto& c : cases) {
    int value = -1;
    EXPECT_EQ(touch_model::ParseMilliseconds(c.text, 1, 60000, &value), c.valid) << '"' << c.text << '"';
    EXPECT_EQ(value, c.valid ? c.value : -1) << '"' << c.text << '"';
  }
}

// Row 19: the points of a thread that is not per-monitor aware, on a
// monitor at another scale than the thread reads, land elsewhere than meant.
// Two monitors: the primary at 150 %, a second one right of it at 100 %.
TEST(TouchInjectionModelTest, PointsOfAThreadThatReadsAnotherScale) {
  using touch_model::DpiAwareness;
  const std::vector<touch_model::MonitorScale> monitors = {{{0, 0, 1920, 1080}, 144}, {{1920, 0, 3200, 1024}, 96}};
  const struct {
    const char* name;
    DpiAwareness awareness;
    int systemDpi;
    LONG x, y;
    const char* said;  // null: no warning
  } cases[] = {
      {"UnawareOnTheScaledMonitor", DpiAwareness::Unaware, 96, 640, 360,
       "a DPI-unaware thread, whose points the platform most likely takes as physical pixels: contact 0 at "
       "(640, 360), on a monitor at 150 %, lands at physical (640, 360), not at (960, 540) where the thread sees "
       "(640, 360)"},
      {"UnawareOnAMonitorAt100", DpiAwareness::Unaware, 96, 2000, 500, nullptr},
      {"SystemAwareAtTheSystemsScale", DpiAwareness::System, 144, 640, 360, nullptr},
      {"SystemAwareOnAnotherScale", DpiAwareness::System, 144, 2000, 500,
       "a system-DPI-aware thread (the system at 150 %), whose points the platform most likely takes as physical "
       "pixels: contact 0 at (2000, 500), on a monitor at 100 %, lands at physical (2000, 500)"},
      {"PerMonitorAware", DpiAwareness::PerMonitor, 144, 640, 360, nullptr},
      {"OffEveryMonitor", DpiAwareness::Unaware, 96, 3300, 500, nullptr},  // the desktop rule's to say
  };
  for (const auto& c : cases) {
    touch_model::Model model({0, 0, 3200, 1080});
    model.SetMonitorScales(monitors);
    model.SetCaller({c.awareness, c.systemDpi});
    model.Initialize(1, TOUCH_FEEDBACK_NONE, 0);
    const touch_model::Answer answer = Play(model, {10, {{0, kDown, c.x, c.y}}});
    std::vector<std::string> said;
    for (const touch_model::Finding& f : answer.warnings)
      if (f.rule == Rule::DpiUnaware) said.push_back(touch_model::Describe(f));
    if (!c.said) {
      EXPECT_TRUE(said.empty()) << c.name << ": " << Texts(answer);
      continue;
    }
    EXPECT_EQ(answer.result, TRUE) << c.name;
    ASSERT_EQ(said.size(), 1u) << c.name << ": " << Texts(answer);
    EXPECT_NE(said[0].find(c.said), std::string::npos) << c.name << ": " << said[0];
    EXPECT_NE(said[0].find("Make the host per-monitor DPI aware"), std::string::npos) << said[0];
  }
  // Nothing known of the scales: nothing said.
  touch_model::Model model;
  model.SetCaller({DpiAwareness::Unaware, 96});
  model.Initialize(1, TOUCH_FEEDBACK_NONE, 0);
  EXPECT_TRUE(Play(model, {10, {{0, kDown}}}).warnings.empty());
}

// A point of the caller's coordinates to physical pixels: the same fraction
// of the monitor whose caller-side rectangle holds it, rounded half away from zero.
TEST(TouchInjectionModelTest, CallerPointsToPhysicalPixels) {
  // The primary at 125 % (seen 1536 x 864), a monitor left of it at 200 % (seen 1280 x 720).
  const std::vector<touch_model::MonitorScale> monitors = {{{0, 0, 1920, 1080}, 120}, {{-2560, 0, 0, 1440}, 192}};
  const std::vector<RECT> seen = {{0, 0, 1536, 864}, {-1280, 0, 0, 720}};
  const struct {
    POINT caller;
    bool on;
    POINT physical;
  } cases[] = {
      {{0, 0}, true, {0, 0}},           {{1, 1}, true, {1, 1}},          // 1.25: down
      {{2, 2}, true, {3, 3}},           {{1535, 863}, true, {1919, 1079}},  // 2.5: away from zero
      {{768, 432}, true, {960, 540}},   {{-1, 0}, true, {-2, 0}},        // the left monitor, from its right edge
      {{-1280, 719}, true, {-2560, 1438}}, {{1536, 0}, false, {}},       // right of everything
      {{-1281, 0}, false, {}},          {{100, 900}, false, {}},
  };
  for (const auto& c : cases) {
    POINT physical{-7, -7};
    EXPECT_EQ(touch_model::CallerToPhysical(c.caller, monitors, seen, &physical), c.on)
        << c.caller.x << ", " << c.caller.y;
    if (c.on) {
      EXPECT_EQ(touch_model::PointText(physical), touch_model::PointText(c.physical))
          << c.caller.x << ", " << c.caller.y;
    }
  }
}

// When the dry run looks at the display: each initialisation and start of a
// contact, and while contacts are active the first frame 100 ms after the last look.
TEST(TouchInjectionModelTest, DisplayLooks) {
  const struct {
    double timeMs;
    bool starts, active, looks;
  } steps[] = {
      {0, true, false, true},      {10, false, true, false}, {99, false, true, false}, {100, false, true, true},
      {150, false, true, false},   {210, false, true, true}, {400, false, false, false},  // nothing active
      {401, true, true, true},     {402, true, true, true},  // every start looks
  };
  touch_model::DisplayChecks checks;
  checks.Looked(0);
  for (const auto& s : steps) EXPECT_EQ(checks.Due(s.starts, s.active, s.timeMs), s.looks) << "t=" << s.timeMs;
}

// A display change between two frames of a drag, noticed at the next look:
// the frames before it are accepted, the look cancels the contact, and the
// next move is refused.
TEST(TouchInjectionModelTest, ADisplayChangeIsNoticedAtTheNextLook) {
  touch_model::Model model;
  touch_model::DisplayChecks checks;
  const RECT before{0, 0, 1920, 1080}, after{0, 0, 1280, 720};
  std::vector<BOOL> results;
  std::vector<double> noticedAt;
  for (double t = 0; t <= 140; t += 10) {
    const RECT desktop = t >= 35 ? after : before;  // changes between the frames at 30 and 40 ms
    const bool down = t == 0;
    if (down) model.Initialize(1, TOUCH_FEEDBACK_NONE, t);
    if (checks.Due(down, model.AnyActive(), t) && !model.ChangeDisplay(desktop, t).empty()) noticedAt.push_back(t);
    results.push_back(Play(model, {t, {{0, down ? kDown : kMove}}}).result);
  }
  EXPECT_EQ(noticedAt, std::vector<double>{100});
  EXPECT_EQ(results, (std::vector<BOOL>{TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE,
                                        FALSE, FALSE, FALSE}));
}

}  // namespace

namespace {

// The expiry warning's advice names the limit in force; a frame of the
// gesture library gets the interval's advice instead, and a gap above twice
// the interval is called a late step.
TEST(TouchInjectionModelTest, TheExpiryAdviceFitsTheLimitAndWhoMadeTheFrame) {
  const auto expired = [](int expiryMs, double gapMs) {
    touch_model::Model model;
    model.SetExpiryMs(expiryMs);
    model.Initialize(1, TOUCH_FEEDBACK_NONE, 0);
    Play(model, {10, {{0, kDown}}});
    listing::FrameEntry frame;
    frame.predicted = Play(model, {10 + gapMs, {{0, kMove}}});
    return frame;
  };
  listing::FrameEntry stepLoop = expired(40, 60);
  ASSERT_EQ(stepLoop.predicted.warnings.size(), 1u);
  EXPECT_NE(touch_model::Describe(stepLoop.predicted.warnings[0])
                .find(". Hold a press with moves at the same point less than 40 ms apart, then start again with a down."),
            std::string::npos)
      << touch_model::Describe(stepLoop.predicted.warnings[0]);
  struct Row {
    int intervalMs;
    double gapMs;
    const char* advice;
  } rows[] = {
      {50, 60, ". The gesture plays at an interval of 50 ms: lower it (MorvanaSetGestureInterval) so that its frames "
               "stay under the expiry limit of 40 ms."},
      {10, 60, ". A gap of 60.0 ms, more than twice the gesture's interval of 10 ms, is a late step: a loaded machine "
               "kept the gesture library from its pace"},
  };
  for (const Row& row : rows) {
    listing::FrameEntry frame = expired(40, row.gapMs);
    listing::AdviseGestureExpiry(frame, row.intervalMs, 40);
    ASSERT_EQ(frame.predicted.warnings.size(), 1u);
    const std::string text = touch_model::Describe(frame.predicted.warnings[0]);
    EXPECT_NE(text.find(row.advice), std::string::npos) << text;
    EXPECT_EQ(text.find("Hold a press"), std::string::npos) << text;
  }
}

}  // namespace
