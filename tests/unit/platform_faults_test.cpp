// The platform refusing frames, and failing to start injection: every export
// hands the refusal back unchanged and writes its state exactly as when the
// platform accepts, so the host's next call behaves the same.
#include <cstring>
#include <vector>

#include "exports.h"
#include "fixture.h"

namespace {

struct Outcome {
  std::vector<BOOL> results;
  std::vector<std::vector<POINTER_TOUCH_INFO>> frames;
  std::vector<std::vector<unsigned char>> states;  // the record after each step
};

class PlatformFaultsTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
 protected:
  Outcome Play(BOOL initializeResult, BOOL injectResult) {
    ModuleTest::SetUp();
    SetCursor(640, 360);
    desktop().windows = {{1, 0, L"HostWindow", {200, 100, 1000, 700}}};
    desktop().initializeResult = initializeResult;
    desktop().injectResult = injectResult;
    const ExportInfo& e = kExports[GetParam()];
    Outcome outcome;
    for (const ExportArgs& step : kGestureScripts[GetParam()].steps) {
      const size_t before = frames().size();
      outcome.results.push_back(e.call(step));
      outcome.frames.push_back(frames().size() > before ? frames().back() : std::vector<POINTER_TOUCH_INFO>{});
      const auto* bytes = static_cast<const unsigned char*>(e.state);
      outcome.states.emplace_back(bytes, bytes + e.stateSize);
    }
    return outcome;
  }
};

TEST_P(PlatformFaultsTest, RefusalIsReturnedAndTheStateIsWrittenAsWhenAccepted) {
  const Outcome accepted = Play(TRUE, TRUE);
  const Outcome refused = Play(FALSE, FALSE);
  const bool tovi = GetParam() == kToviExport;
  for (size_t step = 0; step < kGestureSteps; ++step) {
    SCOPED_TRACE(::testing::Message() << kExports[GetParam()].name << " step " << step);
    const bool submitted = !accepted.frames[step].empty();
    ASSERT_TRUE(submitted || tovi) << "every step of these gestures but Tovi's too wide pair submits";
    if (submitted) {
      EXPECT_EQ(accepted.results[step], TRUE);
      EXPECT_EQ(refused.results[step], FALSE);
    }
    ASSERT_EQ(refused.frames[step].size(), accepted.frames[step].size());
    if (submitted) {
      EXPECT_EQ(std::memcmp(refused.frames[step].data(), accepted.frames[step].data(),
                            accepted.frames[step].size() * sizeof(POINTER_TOUCH_INFO)),
                0);
    }
    EXPECT_EQ(refused.states[step], accepted.states[step]);
  }
  // A gesture whose state stayed at zero would prove nothing.
  EXPECT_NE(accepted.states.back(), std::vector<unsigned char>(kExports[GetParam()].stateSize, 0));
}

INSTANTIATE_TEST_SUITE_P(AllExports, PlatformFaultsTest, ::testing::Range<size_t>(0, kExportCount),
                         [](const auto& info) { return std::string(kExports[info.param].name); });

}  // namespace
