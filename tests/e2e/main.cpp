// Runs one end-to-end scenario by name (or all with no argument) and prints
// PASS or FAIL per scenario.
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "cursor.h"
#include "e2e.h"

namespace e2e {
namespace {

// LoadModule fills this before main runs a scenario. Each export is held twice: `direct` has the
// address inside the DLL, and the member of the same name in the Module itself has the wrapper
// that poisons the stack first.
Module loaded;
// Grows over the whole run and is not reset between scenarios; main takes its value before each
// one and compares afterwards.
int failures = 0;
bool skipped = false;
const char* current = "";

// The list is a local static, so it is built on first use. RegisterScenario may therefore run
// during another file's static initialisation, whose order relative to this file is not fixed.
std::vector<Scenario>& Scenarios() {
  static std::vector<Scenario> scenarios;
  return scenarios;
}

template <typename Fn>
bool Resolve(HMODULE handle, const char* name, WORD ordinal, Fn* out) {
  // The name and the ordinal must lead to the same address, so an export whose ordinal has shifted
  // fails even though its name is still found. On failure *out is left as it was, which keeps a
  // lacking export null.
  FARPROC byName = GetProcAddress(handle, name);
  FARPROC byOrdinal = GetProcAddress(handle, MAKEINTRESOURCEA(ordinal));
  if (!byName || byName != byOrdinal) {
    std::printf("export %s: by name %p, by ordinal %u %p\n", name, reinterpret_cast<void*>(byName), ordinal,
                reinterpret_cast<void*>(byOrdinal));
    return false;
  }
  *out = reinterpret_cast<Fn>(reinterpret_cast<void*>(byName));
  return true;
}

template <TwoFingerFn Exports::*Export>
BOOL WINAPI Poisoned(INT32 a, INT32 b, INT32 c, INT32 d, INT32 phase, INT32 mode) {
  PoisonStack();
  return (loaded.direct.*Export)(a, b, c, d, phase, mode);
}

// Takes the four-argument exports. Poisoned<Export> in Wrap resolves to this overload or the one
// above by the type of the member pointer.
template <OneFingerFn Exports::*Export>
BOOL WINAPI Poisoned(INT32 a, INT32 b, INT32 phase, INT32 mode) {
  PoisonStack();
  return (loaded.direct.*Export)(a, b, phase, mode);
}

// The scenarios' pointer to an export: its poisoning wrapper, or null when
// this build lacks the export.
template <auto Export>
void Wrap() {
  if (loaded.direct.*Export) loaded.*Export = Poisoned<Export>;
}

bool LoadModule() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  while (length && path[length - 1] != L'\\') --length;
  // `length` now covers the folder and its trailing backslash: for C:\t\e2e.exe it went from 12 to
  // 5. If the path could not be read it is 0, and the DLL's bare name goes to the loader.
  path[length] = 0;
  loaded.path = std::wstring(path) + L"Morvana.dll";
  loaded.handle = LoadLibraryW(loaded.path.c_str());
  if (!loaded.handle) {
    std::printf("cannot load %ls (error %lu)\n", loaded.path.c_str(), GetLastError());
    return false;
  }
  std::string error;
  if (!recorder::Attach(loaded.handle, &error)) {
    std::printf("%s\n", error.c_str());
    return false;
  }
  Exports& direct = loaded.direct;
  // Only this lookup decides the return value; the results of the others are dropped, though a
  // failed one still prints its line.
  bool ok = Resolve(loaded.handle, "OneFingerInjection", 2, &direct.oneFingerInjection);
  // Exports that this build may not carry yet are looked up without failing.
  Resolve(loaded.handle, "TwoFingerInjection", 1, &direct.twoFingerInjection);
  Resolve(loaded.handle, "OneFingerInjectionRelative", 3, &direct.oneFingerInjectionRelative);
  Resolve(loaded.handle, "TwoFingerInjectionAbsolute", 4, &direct.twoFingerInjectionAbsolute);
  Resolve(loaded.handle, "TwoFingerInjectionTovi", 5, &direct.twoFingerInjectionTovi);
  Wrap<&Exports::twoFingerInjection>();
  Wrap<&Exports::oneFingerInjection>();
  Wrap<&Exports::oneFingerInjectionRelative>();
  Wrap<&Exports::twoFingerInjectionAbsolute>();
  Wrap<&Exports::twoFingerInjectionTovi>();
  return ok;
}

}  // namespace

const Module& module() { return loaded; }

// The area lies where the next call's frames will: the call that follows
// the return starts at the same stack pointer as this one did.
[[gnu::noinline]] void PoisonStack() {
  BYTE area[8192];
  // The frame is given up on return but its bytes stay, so a field the export forgets to set reads
  // as 0xA5 instead of a zero that happens to match the expected record.
  std::memset(area, 0xA5, sizeof area);
  asm volatile("" : : "r"(area) : "memory");  // the stores are kept
}

int RegisterScenario(const char* name, ScenarioFn run) {
  // Scenarios run in the order they are added. Only the pointer to the name is kept, so the name
  // must last for the whole run, as a string literal does.
  Scenarios().push_back({name, run});
  return 0;
}

// Records the failure and returns: the scenario carries on unless its own code returns.
void Fail(const char* file, int line, const std::string& message) {
  const char* base = std::strrchr(file, '/');
  std::printf("  %s: %s:%d: %s\n", current, base ? base + 1 : file, line, message.c_str());
  ++failures;
}

// Sets a flag and returns, so the scenario has to leave by itself. A failure in the same scenario
// outweighs the skip in main.
void Skip(const std::string& reason) {
  std::printf("  %s: skipped: %s\n", current, reason.c_str());
  skipped = true;
}

void CheckFrame(const char* file, int line, size_t index, std::initializer_list<ExpectedContact> expected,
                Form form) {
  const auto& frames = recorder::frames();
  char text[256];
  if (index >= frames.size()) {
    std::snprintf(text, sizeof text, "frame %u missing: %u frames recorded", unsigned(index), unsigned(frames.size()));
    return Fail(file, line, text);
  }
  const auto& contacts = frames[index].contacts;
  if (contacts.size() != expected.size()) {
    std::snprintf(text, sizeof text, "frame %u has %u records, expected %u", unsigned(index),
                  unsigned(contacts.size()), unsigned(expected.size()));
    return Fail(file, line, text);
  }
  // A contact's place in the list is also its pointer id: the first expected contact must be
  // record 0 with id 0, the second record 1 with id 1.
  UINT32 id = 0;
  for (const ExpectedContact& want : expected) {
    const POINTER_TOUCH_INFO model = ExpectedRecord(id, want, form == Form::Full);
    const POINTER_TOUCH_INFO& got = contacts[id];
    // Compares whole records, padding included. A difference can therefore lie in a field that the
    // message does not print.
    if (std::memcmp(&got, &model, sizeof model) != 0) {
      std::snprintf(text, sizeof text,
                    "frame %u record %u: expected id %u flags 0x%x at (%ld, %ld), got id %u flags 0x%x at (%ld, %ld) "
                    "mask %u rect (%ld, %ld, %ld, %ld) orientation %u pressure %u",
                    unsigned(index), id, id, want.flags, long(want.x), long(want.y), got.pointerInfo.pointerId,
                    got.pointerInfo.pointerFlags, long(got.pointerInfo.ptPixelLocation.x),
                    long(got.pointerInfo.ptPixelLocation.y), got.touchMask, long(got.rcContact.left),
                    long(got.rcContact.top), long(got.rcContact.right), long(got.rcContact.bottom),
                    got.orientation, got.pressure);
      Fail(file, line, text);
    }
    ++id;
  }
}

void CheckCalls(const char* file, int line, const std::vector<recorder::Call>& expected) {
  const auto& got = recorder::calls();
  // Runs to the end of the longer list, so a lacking or surplus call is reported against
  // "nothing": with two expected and three recorded, index 2 fails. Only the first difference is
  // reported, as one extra call shifts those after it.
  for (size_t i = 0; i < got.size() || i < expected.size(); ++i) {
    if (i < got.size() && i < expected.size() && got[i] == expected[i]) continue;
    std::string message = "call " + std::to_string(i) + ": expected " +
                          (i < expected.size() ? recorder::Describe(expected[i]) : "nothing") + ", got " +
                          (i < got.size() ? recorder::Describe(got[i]) : "nothing");
    return Fail(file, line, message);
  }
}

// The display the scenarios' points are chosen for (scripts/common.sh's SCREEN).
constexpr int kDisplayWidth = 1920;
constexpr int kDisplayHeight = 1080;

// Empty on the display the scenarios are written for; else what is wrong with it.
std::string DisplayProblem() {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  if (width == kDisplayWidth && height == kDisplayHeight) return "";
  return "the display is " + std::to_string(width) + " x " + std::to_string(height) +
         ", and the end-to-end tests are written for " + std::to_string(kDisplayWidth) + " x " +
         std::to_string(kDisplayHeight) + " (xvfb-run -a -s '-screen 0 1920x1080x24'; see tests/README.md)";
}

void SetCursor(int x, int y) {
  if (host::PutCursorAt(x, y)) return;
  std::string message = "the cursor did not reach " + std::to_string(x) + ", " + std::to_string(y);
  if (const std::string problem = DisplayProblem(); !problem.empty()) message += ": " + problem;
  Fail(__FILE__, __LINE__, message);
}

namespace {

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

TestWindow CreateTestWindow(const wchar_t* className, RECT rect) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = TestWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  // Registering copies the structure, so it can be reused. From the second test window on, this
  // registration fails because the class exists; the result is ignored and the existing class
  // serves.
  windowClass.lpszClassName = L"MorvanaTestChild";
  RegisterClassW(&windowClass);

  TestWindow window{};
  window.root = CreateWindowExW(WS_EX_TOPMOST, className, L"Morvana test", WS_POPUP | WS_VISIBLE, rect.left,
                                rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  window.child = CreateWindowExW(0, L"MorvanaTestChild", L"", WS_CHILD | WS_VISIBLE, 0, 0, rect.right - rect.left,
                                 rect.bottom - rect.top, window.root, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowPos(window.root, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_SHOWWINDOW);
  // About 200 ms of pumping, so the window system can show the window before a scenario relies on
  // it.
  for (int i = 0; i < 20; ++i) {
    PumpMessages();
    Sleep(10);
  }
  if (!window.root || !window.child) Fail(__FILE__, __LINE__, "cannot create the test window");
  return window;
}

void DestroyTestWindow(const TestWindow& window) {
  DestroyWindow(window.root);
  PumpMessages();
}

}  // namespace e2e

// The exit code is 0 when something passed and nothing failed, 1 for a failure or an unusable
// module, 2 when no scenario matched, and kSkipExitCode when every scenario that ran was skipped.
int main(int argc, char** argv) {
  using namespace e2e;
  if (!LoadModule()) {
    std::printf("FAIL: the module could not be prepared\n");
    return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
    for (const Scenario& scenario : Scenarios()) std::printf("%s\n", scenario.name);
    return 0;
  }
  if (const std::string problem = DisplayProblem(); !problem.empty()) std::printf("note: %s\n", problem.c_str());
  int passed = 0, failed = 0, skips = 0, ran = 0;
  for (const Scenario& scenario : Scenarios()) {
    if (argc > 1 && std::strcmp(argv[1], scenario.name) != 0) continue;
    ++ran;
    current = scenario.name;
    const int before = failures;
    // The recorder and its options are shared by all scenarios, so what one leaves behind must be
    // cleared before the next.
    recorder::Clear();
    recorder::options() = {};
    skipped = false;
    scenario.run();
    const bool ok = failures == before;
    if (ok && skipped) {
      std::printf("SKIP: %s\n", scenario.name);
      ++skips;
      continue;
    }
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", scenario.name);
    (ok ? passed : failed)++;
  }
  if (ran == 0) {
    std::printf("no scenario named %s\n", argc > 1 ? argv[1] : "");
    return 2;
  }
  std::printf("%d passed, %d failed, %d skipped\n", passed, failed, skips);
  if (failed) return 1;
  return passed == 0 ? kSkipExitCode : 0;
}
