// End-to-end scenarios: the real Morvana.dll loaded into this Windows host,
// its touch injection redirected to the recorder, the rest of the platform real.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "expected_record.h"
#include "morvana.h"
#include "recorder.h"

namespace e2e {

using TwoFingerFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32);
using OneFingerFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32);

struct Exports {
  TwoFingerFn twoFingerInjection = nullptr;
  OneFingerFn oneFingerInjection = nullptr;
  OneFingerFn oneFingerInjectionRelative = nullptr;
  TwoFingerFn twoFingerInjectionAbsolute = nullptr;
  TwoFingerFn twoFingerInjectionTovi = nullptr;
};

// The loaded module and its exports, each resolved by name and checked
// against the same export resolved by ordinal. The scenarios call the
// exports through the pointers of the base, each of which first fills the
// stack the export is about to use with a pattern (PoisonStack): a byte of a
// record that the module leaves unwritten then fails the whole-record
// comparison. `direct` holds the module's own entry points.
struct Module : Exports {
  HMODULE handle = nullptr;
  std::wstring path;
  Exports direct;
};

// Fills the stack below the caller with 0xA5 bytes, which no record of the
// module holds.
void PoisonStack();

const Module& module();

using ::kDownFlags;
using ::kMoveFlags;
using ::kUpFlags;
constexpr int kScreenWidth = 1920;  // the Xvfb display the tests run on
constexpr int kScreenHeight = 1080;

using ::ExpectedContact;

enum class Form { Full, Bare };

// Failure reporting: a scenario fails when any check fails.
void Fail(const char* file, int line, const std::string& message);
// Marks the running scenario as not applicable to this build; a run whose
// scenarios were all skipped exits with kSkipExitCode, which ctest reports as skipped.
constexpr int kSkipExitCode = 77;
void Skip(const std::string& reason);

#define E2E_CHECK(condition, message)                            \
  do {                                                           \
    if (!(condition)) ::e2e::Fail(__FILE__, __LINE__, (message)); \
  } while (0)

// Checks frame `index` record by record, every field of the template included.
void CheckFrame(const char* file, int line, size_t index, std::initializer_list<ExpectedContact> expected,
                Form form = Form::Full);
#define E2E_CHECK_FRAME(index, ...) ::e2e::CheckFrame(__FILE__, __LINE__, (index), __VA_ARGS__)

// Checks the recorded platform calls against the expected sequence exactly.
void CheckCalls(const char* file, int line, const std::vector<recorder::Call>& expected);
#define E2E_CHECK_CALLS(...) ::e2e::CheckCalls(__FILE__, __LINE__, __VA_ARGS__)

// Moves the real cursor and waits until the platform reports it there.
void SetCursor(int x, int y);

// A visible top-level window of its own class at a screen rectangle, with a
// child window covering its client area so that the root lookup matters.
struct TestWindow {
  HWND root;
  HWND child;
};
TestWindow CreateTestWindow(const wchar_t* className, RECT rect);
void DestroyTestWindow(const TestWindow& window);

using ScenarioFn = void (*)();
struct Scenario {
  const char* name;
  ScenarioFn run;
};
int RegisterScenario(const char* name, ScenarioFn run);

#define E2E_SCENARIO(name)                                                    \
  static void name();                                                         \
  static const int name##_registered = ::e2e::RegisterScenario(#name, &name); \
  static void name()

}  // namespace e2e
