// The platform rule model on crafted records: the rules the module's own
// frames never reach (hover, CANCELED, timestamps), the order of several
// findings, and what a refusal does and does not change.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

struct Contact {
  UINT32 id;
  UINT32 flags;
  LONG x = 100;
  LONG y = 100;
  DWORD dwTime = 0;
  UINT64 performanceCount = 0;
};

struct Step {
  double timeMs;
  std::vector<Contact> contacts;
};

struct Row {
  const char* name;
  bool initialized;  // an InitializeTouchInjection(2) at t = 0 comes first
  std::vector<Step> steps;
  // The answer to the last step:
  BOOL result;
  DWORD error;
  std::vector<Rule> rules;
  size_t notes = 0;
};

// gtest names a row by this instead of dumping its bytes, padding included.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::vector<POINTER_TOUCH_INFO> Records(const std::vector<Contact>& contacts) {
  std::vector<POINTER_TOUCH_INFO> records(contacts.size());
  for (size_t i = 0; i < contacts.size(); ++i) {
    POINTER_TOUCH_INFO& r = records[i];
    r = {};
    r.pointerInfo.pointerType = PT_TOUCH;
    r.pointerInfo.pointerId = contacts[i].id;
    r.pointerInfo.pointerFlags = contacts[i].flags;
    r.pointerInfo.ptPixelLocation = {contacts[i].x, contacts[i].y};
    r.pointerInfo.dwTime = contacts[i].dwTime;
    r.pointerInfo.PerformanceCount = contacts[i].performanceCount;
  }
  return records;
}

touch_model::Answer Play(touch_model::Model& model, const Step& step) {
  const std::vector<POINTER_TOUCH_INFO> records = Records(step.contacts);
  return model.Inject(records.data(), UINT32(records.size()), step.timeMs);
}

const Row kRows[] = {
    {"HoverThenTouchThenHoverThenGone", true,
     {{10, {{0, kHover}}}, {20, {{0, kDown}}}, {30, {{0, kUpToHover}}}, {40, {{0, kHoverEnd}}}},
     TRUE, 0, {}},
    {"HoverCannotMoveAsTouching", true, {{10, {{0, kHover}}}, {20, {{0, kMove}}}},
     FALSE, touch_model::kErrorInvalidParameter, {Rule::StateTransition}},
    {"TouchingCannotEndHoverWithoutLifting", true, {{10, {{0, kDown}}}, {20, {{0, kHoverEnd}}}},
     FALSE, touch_model::kErrorInvalidParameter, {Rule::StateTransition}},
    {"UpAloneEndsATouch", true, {{10, {{0, kDown}}}, {20, {{0, kUp}}}}, TRUE, 0, {}},
    {"CanceledUpEndsATouch", true, {{10, {{0, kDown}}}, {20, {{0, kUp | kCanceled}}}}, TRUE, 0, {}},
    {"CanceledHoverUpdateIsDocumented", true, {{10, {{0, kHover | kCanceled}}}}, TRUE, 0, {}},
    {"CanceledDownIsNot", true, {{10, {{0, kDown | kCanceled}}}},
     FALSE, touch_model::kErrorInvalidParameter, {Rule::DocumentedFlags}},
    // The injection it invalidated refuses even a clean down, with a note.
    {"AfterACanceledDownNothingIsAccepted", true, {{10, {{0, kDown | kCanceled}}}, {20, {{0, kDown}}}},
     FALSE, touch_model::kErrorAccessDenied, {}, 1},
    {"NewAndUnknownBitsAreUndocumented", true, {{10, {{0, kDown | POINTER_FLAG_NEW}}}},
     FALSE, touch_model::kErrorInvalidParameter, {Rule::DocumentedFlags}},
    // Several rules at once: one finding each, in the reference's order, the first one's code.
    {"BeforeInitialisationOffTheDesktopWithNoFlags", false, {{10, {{0, 0, -1, 5}}}},
     FALSE, touch_model::kErrorAccessDenied, {Rule::InitializedFirst, Rule::LocationOnDesktop, Rule::DocumentedFlags}},
    {"BothContactsOffTheDesktopMakeOneFinding", true, {{10, {{0, kDown, 1920, 5}, {1, kDown, 5, 1080}}}},
     FALSE, touch_model::kErrorInvalidParameter, {Rule::LocationOnDesktop}},
    {"ThreeContactsForTwo", true, {{10, {{0, kDown}, {1, kDown}, {2, kDown}}}},
     FALSE, touch_model::kErrorInvalidParameter, {Rule::CountWithinMaximum}},
    // A misplaced up cancels both contacts; their next frame draws one note, no warning.
    {"FramesOfCancelledContactsDrawANote", true,
     {{10, {{0, kDown}, {1, kDown, 200}}}, {20, {{0, kUp, 101}, {1, kUp, 200}}}, {30, {{0, kMove}, {1, kMove, 200}}}},
     FALSE, touch_model::kErrorInvalidParameter, {}, 1},
    {"ACancelledContactStartsAgainWithADown", true,
     {{10, {{0, kDown}}}, {20, {{0, kUp, 101}}}, {30, {{0, kMove}}}, {40, {{0, kDown}}}}, TRUE, 0, {}},
    {"HundredMillisecondsIsStillInTime", true, {{10, {{0, kDown}}}, {110, {{0, kMove}}}}, TRUE, 0, {}},
    {"MoreThanHundredMillisecondsExpires", true, {{10, {{0, kDown}}}, {110.5, {{0, kMove}}}},
     FALSE, touch_model::kErrorTimeout, {Rule::FramesWithinTimeout}},
    {"NoContactsActiveNoExpiry", true, {{10, {{0, kDown}}}, {20, {{0, kUp}}}, {900, {{0, kDown}}}}, TRUE, 0, {}},
    // Too close: not ready, and the same frame is taken once it is 0.1 ms later.
    {"TooCloseIsNotReady", true, {{10, {{0, kDown}}}, {10.05, {{0, kMove}}}},
     FALSE, touch_model::kErrorNotReady, {Rule::FramesNotTooClose}},
    {"TheSameFrameAgainIsTaken", true, {{10, {{0, kDown}}}, {10.05, {{0, kMove}}}, {10.1, {{0, kMove}}}},
     TRUE, 0, {}},
    {"DwTimeMustGrowByAMillisecond", true,
     {{10, {{0, kDown, 100, 100, 500}}}, {20, {{0, kMove, 100, 100, 500}}}},
     FALSE, touch_model::kErrorNotReady, {Rule::TimestampsIncrease}},
    {"DwTimeGrowingIsTaken", true, {{10, {{0, kDown, 100, 100, 500}}}, {20, {{0, kMove, 100, 100, 501}}}},
     TRUE, 0, {}},
    {"PerformanceCountMustGrowByATenthOfAMillisecond", true,
     {{10, {{0, kDown, 100, 100, 0, 50000}}}, {20, {{0, kMove, 100, 100, 0, 50999}}}},
     FALSE, touch_model::kErrorNotReady, {Rule::TimestampsIncrease}},
    {"NotBothTimestamps", true, {{10, {{0, kDown, 100, 100, 500, 50000}}}},
     FALSE, touch_model::kErrorInvalidParameter, {Rule::TimestampsIncrease}},
};

class ModelRule : public testing::TestWithParam<Row> {};

TEST_P(ModelRule, AnswersTheLastFrameAsDocumented) {
  const Row& row = GetParam();
  touch_model::Model model({0, 0, 1920, 1080});
  if (row.initialized) {
    ASSERT_TRUE(model.Initialize(2, TOUCH_FEEDBACK_NONE, 0).result);
  }
  touch_model::Answer answer;
  for (const Step& step : row.steps) answer = Play(model, step);
  EXPECT_EQ(answer.result, row.result);
  EXPECT_EQ(answer.error, row.error);
  std::vector<Rule> rules;
  std::string texts;
  for (const touch_model::Finding& f : answer.warnings) {
    rules.push_back(f.rule);
    texts += touch_model::Describe(f) + "\n";
  }
  EXPECT_EQ(rules, row.rules) << texts;
  EXPECT_EQ(answer.notes.size(), row.notes) << (answer.notes.empty() ? "" : answer.notes.front());
}

INSTANTIATE_TEST_SUITE_P(Crafted, ModelRule, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(Model, ARefusedFrameMovesNothing) {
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

TEST(Model, TooLargeMaxCountIsRefusedAndInitialisesNothing) {
  touch_model::Model model;
  const touch_model::Answer answer = model.Initialize(257, TOUCH_FEEDBACK_NONE, 0);
  EXPECT_FALSE(answer.result);
  EXPECT_EQ(answer.error, touch_model::kErrorInvalidParameter);
  EXPECT_EQ(Play(model, {10, {{0, kDown}}}).error, touch_model::kErrorAccessDenied);
}

TEST(Model, ASecondInitialisationWhileTouchingWarnsAndKeepsTheContacts) {
  touch_model::Model model;
  model.Initialize(1, TOUCH_FEEDBACK_NONE, 0);
  Play(model, {10, {{0, kDown}}});
  const touch_model::Answer answer = model.Initialize(1, TOUCH_FEEDBACK_NONE, 20);
  EXPECT_TRUE(answer.result);
  ASSERT_EQ(answer.warnings.size(), 1u);
  EXPECT_EQ(answer.warnings[0].rule, Rule::InitializeWhileActive);
  EXPECT_EQ(model.Active().size(), 1u);
  EXPECT_EQ(Play(model, {30, {{0, kUp}}}).result, TRUE);
}

TEST(Model, ADisplayChangeCancelsWhatIsActiveAndTheEndListsTheRest) {
  touch_model::Model model;
  model.Initialize(2, TOUCH_FEEDBACK_NONE, 0);
  EXPECT_TRUE(model.ChangeDisplay({0, 0, 1280, 720}, 5).empty());
  Play(model, {10, {{0, kDown}, {1, kDown, 200}}});
  EXPECT_EQ(model.Finish().size(), 1u);
  EXPECT_TRUE(model.ChangeDisplay({0, 0, 1280, 720}, 15).empty()) << "the same desktop again is no change";
  EXPECT_EQ(model.Active().size(), 2u);
  const auto change = model.ChangeDisplay({0, 0, 1920, 1080}, 20);
  ASSERT_EQ(change.size(), 1u);
  EXPECT_EQ(change[0].rule, Rule::DisplayUnchanged);
  EXPECT_TRUE(model.Active().empty());
  EXPECT_TRUE(model.Finish().empty());
  const touch_model::Answer after = Play(model, {30, {{0, kMove}, {1, kMove, 200}}});
  EXPECT_FALSE(after.result);
  EXPECT_TRUE(after.warnings.empty());
  EXPECT_EQ(after.notes.size(), 1u);
}

}  // namespace
