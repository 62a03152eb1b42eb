// The contact template, the flags of each phase, the start of injection and
// the submission's contact rectangles.
#include "fixture.h"

#include <cstring>

using standin::Api;
using standin::Call;

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

class FrameTest : public ModuleTest {};

// Each edge wraps on its own in 32 bits. For x = kIntMax the right edge kIntMax + 2 becomes
// kIntMin + 1 while the left stays kIntMax - 2, so left ends up greater than right.
TEST_F(FrameTest, FullFormRectangleFollowsTheSubmittedLocation) {
  struct Row {
    INT32 x, y;
    RECT rect;
  } rows[] = {
      {100, 200, {98, 198, 102, 202}},
      {-1, 0, {-3, -2, 1, 2}},
      {0, 0, {-2, -2, 2, 2}},
      {kIntMax, kIntMin, {kIntMax - 2, kIntMax - 1, kIntMin + 1, kIntMin + 2}},  // wraps
  };
  for (const Row& row : rows) {
    SubmitFrame(PhaseMove, row.x, row.y);
    const RECT& got = frames().back()[0].rcContact;
    EXPECT_EQ(got.left, row.rect.left) << row.x;
    EXPECT_EQ(got.top, row.rect.top) << row.y;
    EXPECT_EQ(got.right, row.rect.right) << row.x;
    EXPECT_EQ(got.bottom, row.rect.bottom) << row.y;
  }
}

TEST_F(FrameTest, TemplateFormsFillExactlyTheirFields) {
  for (ContactForm form : {ContactForm::Full, ContactForm::Bare}) {
    POINTER_TOUCH_INFO record;
    std::memset(&record, 0xAB, sizeof record);  // leftovers must not survive
    PrepareContact(record, 1, kMoveFlags, 100, 200, form);
    // RecordIs compares every byte, so a field PrepareContact skipped in the bare form would still
    // hold 0xAB and fail here.
    EXPECT_TRUE(RecordIs(record, 1, {kMoveFlags, 100, 200}, form));
  }
}

TEST_F(FrameTest, SubmissionsCarryThePhasesFlagsAndTheirContactsInOrder) {
  SubmitFrame(PhaseDown, 5, 6);
  EXPECT_TRUE(LastFrameIs({{kDownFlags, 5, 6}}));
  SubmitFrame(PhaseUp, {1, 2, 3, 4}, ContactForm::Full);
  EXPECT_TRUE(LastFrameIs({{kUpFlags, 1, 2}, {kUpFlags, 3, 4}}));
  // Phase 7 is neither down, move nor up, yet the frame still goes out, with flags 0. The four
  // values are x0, y0, x1, y1, giving contacts (1, 2) and (3, 4).
  SubmitFrame(7, {1, 2, 3, 4}, ContactForm::Bare);
  EXPECT_TRUE(LastFrameIs({{0, 1, 2}, {0, 3, 4}}, ContactForm::Bare));
  // The number in each call is its record count. No InitializeTouchInjection appears, so
  // submitting does not start injection by itself.
  EXPECT_EQ(calls(), (std::vector<Call>{{Api::InjectTouchInput, 1}, {Api::InjectTouchInput, 2},
                                        {Api::InjectTouchInput, 2}}));
}

// Phases outside 0 to 2, negative ones included, give 0 flags.
TEST_F(FrameTest, PointerFlagsByPhase) {
  struct Row {
    INT32 phase;
    UINT32 flags;
  } rows[] = {{0, 0x10006}, {1, 0x20006}, {2, 0x40000}, {3, 0}, {-1, 0}, {kIntMin, 0}, {kIntMax, 0}};
  for (const Row& row : rows) EXPECT_EQ(PointerFlagsForPhase(row.phase), row.flags) << row.phase;
}

// The second call initializes and waits again in full, with its own count and delay; nothing is
// remembered from the first.
TEST_F(FrameTest, BeginTouchInjectionStartsThenWaits) {
  BeginTouchInjection(2, 20);
  BeginTouchInjection(1, 40);
  EXPECT_EQ(calls(), (std::vector<Call>{{Api::InitializeTouchInjection, 2, TOUCH_FEEDBACK_NONE},
                                        {Api::Sleep, 20},
                                        {Api::InitializeTouchInjection, 1, TOUCH_FEEDBACK_NONE},
                                        {Api::Sleep, 40}}));
}

TEST_F(FrameTest, SubmissionReturnsThePlatformsAnswerUnchanged) {
  // 7 is true but not TRUE, so a submission that reduced the answer to 0 or 1 would fail.
  for (BOOL answer : {TRUE, FALSE, 7}) {
    desktop().injectResult = answer;
    EXPECT_EQ(SubmitFrame(PhaseMove, 0, 0), answer);
    EXPECT_EQ(SubmitFrame(PhaseMove, {0, 0, 0, 0}, ContactForm::Bare), answer);
  }
}

TEST_F(FrameTest, EntryPointAcceptsEveryReason) {
  for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, 99})
    EXPECT_EQ(DllMain(nullptr, reason, nullptr), TRUE) << reason;
  // Loading and unloading must leave the recorded platform calls untouched, so injection cannot be
  // started from the entry point.
  EXPECT_TRUE(calls().empty());
}

}  // namespace
