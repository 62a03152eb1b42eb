// Why a call failed, as a host learns it: the recorder refuses a frame and
// sets one of the platform's reasons as the last error, and GetLastError()
// right after the export's FALSE must read that same value, for every export
// and every phase that submits. A TwoFingerInjectionTovi move or up that the
// size check skips submits nothing and leaves the host's last error alone.
// With the rule model answering, the same gestures are accepted.
#include <cstdio>
#include <string>

#include "e2e.h"

using recorder::Api;
using recorder::Call;

namespace {

// The reasons the platform documents for refusing a frame.
constexpr DWORD kRefusalCodes[] = {ERROR_INVALID_PARAMETER, ERROR_TIMEOUT, ERROR_NOT_READY, ERROR_ACCESS_DENIED};
// Set before every call: a value that none of the platform's reasons has.
constexpr DWORD kPreset = 0xC0FFEE;

enum class Export { TwoFinger, OneFinger, OneFingerRelative, TwoFingerAbsolute, TwoFingerTovi };

struct Step {
  Export which;
  INT32 phase;
  INT32 coordinates[4];  // x0, y0, x1, y1; the one-finger exports read the first two
  INT32 mode;
};

// One gesture per export, each call's frame on the screen.
constexpr Step kGestures[] = {
    {Export::TwoFinger, PhaseDown, {200, 0, 0, 0}, 0},
    {Export::TwoFinger, PhaseMove, {840, 0, 1080, 0}, ModeFree},
    {Export::TwoFinger, PhaseUp, {0, 0, 0, 0}, ModeFree},
    {Export::OneFinger, PhaseDown, {10, 0}, 0},
    {Export::OneFinger, PhaseMove, {40, 20}, ModeFree},
    {Export::OneFinger, PhaseUp, {0, 0}, 0},
    {Export::OneFingerRelative, PhaseDown, {300, 300}, 0},
    {Export::OneFingerRelative, PhaseMove, {50, 0}, ModeHorizontal},
    {Export::OneFingerRelative, PhaseUp, {0, 0}, ModeHorizontal},
    {Export::TwoFingerAbsolute, PhaseDown, {400, 400, 600, 400}, 0},
    {Export::TwoFingerAbsolute, PhaseMove, {380, 420, 620, 380}, ModeFree},
    {Export::TwoFingerAbsolute, PhaseUp, {0, 0, 0, 0}, ModeFree},
    {Export::TwoFingerTovi, PhaseDown, {0, 0, 200, 0}, 0},
    {Export::TwoFingerTovi, PhaseMove, {0, 0, 300, 100}, 0},
    {Export::TwoFingerTovi, PhaseUp, {0, 0, 0, 0}, 0},
};

const char* Name(Export which) {
  switch (which) {
    case Export::TwoFinger: return "TwoFingerInjection";
    case Export::OneFinger: return "OneFingerInjection";
    case Export::OneFingerRelative: return "OneFingerInjectionRelative";
    case Export::TwoFingerAbsolute: return "TwoFingerInjectionAbsolute";
    case Export::TwoFingerTovi: return "TwoFingerInjectionTovi";
  }
  return "?";
}

const char* PhaseName(INT32 phase) { return phase == PhaseDown ? "down" : phase == PhaseMove ? "move" : "up"; }

// Calls the export and returns straight away, so that the caller's next call
// can be GetLastError().
BOOL Play(const Step& step) {
  const e2e::Module& m = e2e::module();
  const INT32* c = step.coordinates;
  switch (step.which) {
    case Export::TwoFinger: return m.twoFingerInjection(c[0], c[1], c[2], c[3], step.phase, step.mode);
    case Export::OneFinger: return m.oneFingerInjection(c[0], c[1], step.phase, step.mode);
    case Export::OneFingerRelative: return m.oneFingerInjectionRelative(c[0], c[1], step.phase, step.mode);
    case Export::TwoFingerAbsolute: return m.twoFingerInjectionAbsolute(c[0], c[1], c[2], c[3], step.phase, step.mode);
    case Export::TwoFingerTovi: return m.twoFingerInjectionTovi(c[0], c[1], c[2], c[3], step.phase, step.mode);
  }
  return TRUE;
}

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
  return text;
}

// A TwoFingerInjectionTovi call after an accepted down: the pair's size
// against the 1920 x 1080 screen decides whether anything is submitted.
struct ToviCall {
  INT32 phase;
  INT32 coordinates[4];
  bool skipped;
};

constexpr ToviCall kToviSizes[] = {
    {PhaseMove, {0, 0, 1919, 0}, true},     // 1920 wide: as wide as the screen
    {PhaseMove, {0, 0, 1918, 0}, false},    // 1919 wide: fits
    {PhaseMove, {0, 0, 0, 1079}, true},     // 1080 tall
    {PhaseMove, {0, 1079, 0, 1}, false},    // 1079 tall
    {PhaseMove, {-5, 0, 1915, 2000}, true}, // too wide and too tall
    {PhaseUp, {0, 0, 1919, 0}, true},
    {PhaseUp, {0, 0, 0, 1079}, true},
    {PhaseUp, {1918, 0, 0, 0}, false},
};

}  // namespace

E2E_SCENARIO(RefusedFrameLeavesThePlatformsReasonForTheHost) {
  recorder::options().passSleepOn = false;
  recorder::options().injectResult = FALSE;
  e2e::SetCursor(960, 540);
  for (DWORD code : kRefusalCodes) {
    recorder::options().injectLastError = code;
    for (const Step& step : kGestures) {
      const std::string call = std::string(Name(step.which)) + " " + PhaseName(step.phase) + ", refused with " +
                               std::to_string(code);
      const size_t before = recorder::frames().size();
      SetLastError(kPreset);
      const BOOL result = Play(step);
      const DWORD error = GetLastError();
      E2E_CHECK(result == FALSE, call + ": returned " + std::to_string(result));
      E2E_CHECK(error == code, call + ": GetLastError() reads " + std::to_string(error) + " (" + Hex(error) + ")");
      E2E_CHECK(recorder::frames().size() == before + 1, call + ": expected one frame");
    }
  }
}

E2E_SCENARIO(SkippedToviCallLeavesTheLastErrorAlone) {
  auto tovi = e2e::module().twoFingerInjectionTovi;
  recorder::options().passSleepOn = false;
  e2e::SetCursor(960, 540);
  E2E_CHECK(tovi(0, 0, 200, 0, PhaseDown, 0) == TRUE, "down refused");
  // From here on every frame that reaches the recorder is refused with a
  // reason, so a submission would show in the last error as well.
  recorder::options().injectResult = FALSE;
  recorder::options().injectLastError = ERROR_INVALID_PARAMETER;
  for (const ToviCall& row : kToviSizes) {
    const INT32* c = row.coordinates;
    const std::string call = std::string("TwoFingerInjectionTovi(") + std::to_string(c[0]) + ", " +
                             std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " + std::to_string(c[3]) +
                             ") " + PhaseName(row.phase);
    recorder::Clear();
    SetLastError(kPreset);
    const BOOL result = tovi(c[0], c[1], c[2], c[3], row.phase, 0);
    const DWORD error = GetLastError();
    E2E_CHECK(result == FALSE, call + ": returned " + std::to_string(result));
    const DWORD expected = row.skipped ? kPreset : ERROR_INVALID_PARAMETER;
    E2E_CHECK(error == expected, call + ": GetLastError() reads " + Hex(error) + ", expected " + Hex(expected));
    std::vector<Call> calls = {{Api::GetSystemMetrics, SM_CXSCREEN}, {Api::GetSystemMetrics, SM_CYSCREEN}};
    if (!row.skipped) calls.push_back({Api::InjectTouchInput, 2});
    E2E_CHECK(recorder::calls() == calls,
              call + (row.skipped ? ": expected the two screen queries and no InjectTouchInput"
                                  : ": expected the two screen queries and one InjectTouchInput"));
  }
}

// The platform's rule model in the recorder's place: every export's gesture
// played on the real desktop and clock is accepted, and a tap without a move
// comes back as the platform would answer it.
E2E_SCENARIO(RuleModelAcceptsEachGestureAndAnswersAMisplacedUp) {
  touch_model::Model model({0, 0, e2e::kScreenWidth, e2e::kScreenHeight});
  model.SetExpiryMs(touch_model::kLongestExpiryMs);  // the real clock: a loaded machine expires nothing
  recorder::options().model = &model;
  e2e::SetCursor(960, 540);
  for (const Step& step : kGestures) {
    const std::string call = std::string(Name(step.which)) + " " + PhaseName(step.phase);
    Sleep(10);  // a host loop's pace: frames stay 0.1 ms apart and well within 100 ms
    E2E_CHECK(Play(step) == TRUE, call + ": refused by the model: " +
                                      (recorder::frames().back().predicted.warnings.empty()
                                           ? std::string("(no warning)")
                                           : touch_model::Describe(recorder::frames().back().predicted.warnings[0])));
  }
  auto one = e2e::module().oneFingerInjection;
  E2E_CHECK(one(0, 0, PhaseDown, 0) == TRUE, "the tap's down refused");
  Sleep(10);
  SetLastError(kPreset);
  const BOOL lifted = one(0, 0, PhaseUp, 0);
  const DWORD error = GetLastError();
  E2E_CHECK(lifted == FALSE && error == ERROR_INVALID_PARAMETER,
            "a tap without a move: returned " + std::to_string(lifted) + ", GetLastError() " + Hex(error));
  E2E_CHECK(model.Active().empty(), "the misplaced up cancels the contact");
}
