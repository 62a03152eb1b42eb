// Records every platform call a loaded Morvana module makes. The touch
// injection calls are answered here; the desktop queries and Sleep are
// passed on to the real functions, so cursor, windows and delays stay real
// while their order and arguments become visible.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace recorder {

enum class Api {
  InitializeTouchInjection,
  InjectTouchInput,
  GetCursorPos,
  WindowFromPoint,
  GetAncestor,
  GetClassNameW,
  GetWindowRect,
  GetSystemMetrics,
  Sleep,
  lstrcmpW,
};

const char* ApiName(Api api);

// A call with the arguments that matter (handles as numbers).
struct Call {
  Api api;
  long long a = 0;
  long long b = 0;
  bool operator==(const Call&) const = default;
};

std::string Describe(const Call& call);

struct Frame {
  std::vector<POINTER_TOUCH_INFO> contacts;
  BOOL result;
};

struct Options {
  BOOL initializeResult = TRUE;
  BOOL injectResult = TRUE;
  bool passSleepOn = true;  // false: Sleep returns at once
};

Options& options();
std::vector<Call>& calls();
std::vector<Frame>& frames();
void Clear();

// Redirects the module's imports to the recorders. The touch injection
// imports must be redirected (Wine aborts in them); fails with a message otherwise.
bool Attach(HMODULE module, std::string* error);

}  // namespace recorder
