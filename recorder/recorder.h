// Records every platform call a loaded Morvana module makes. The touch
// injection calls are answered here; the desktop queries and Sleep are
// passed on to the real functions, so cursor, windows and delays stay real
// while their order and arguments become visible, unless the options ask
// for a scripted desktop or for injection on the real platform.
#pragma once

#include <windows.h>

#include "platform_calls.h"
#include "touch_injection_model.h"

#include <map>
#include <string>
#include <vector>

namespace recorder {

using platform_calls::Api;
using platform_calls::ApiName;
using platform_calls::Call;
using platform_calls::Describe;


struct Frame {
  std::vector<POINTER_TOUCH_INFO> contacts;
  BOOL result;
  DWORD lastError = 0;  // the thread's last error as the call left it, when refused
  double timeMs = 0;    // on the recorder's clock
  touch_model::Answer predicted;  // the rule model's answer, when a model is set
};

// An InitializeTouchInjection call as the rule model saw it.
struct Initialization {
  UINT32 maxCount;
  DWORD mode;
  double timeMs;
  touch_model::Answer predicted;
};

// A desktop answered by the recorder in place of the real one (the trace
// tool's dry run): the primary screen's size, the cursor, and the one root
// window found under the cursor wherever it is.
struct ScriptedDesktop {
  int width = 1920;
  int height = 1080;
  POINT cursor{};
  std::wstring windowClass = L"#32769";  // the desktop window's class
  RECT windowRect{0, 0, 1920, 1080};
};

// The handle the scripted desktop gives its window.
inline HWND ScriptedWindow() { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x5C1A)); }

using InitializeTouchInjectionFn = BOOL(WINAPI*)(UINT32, DWORD);
using InjectTouchInputFn = BOOL(WINAPI*)(UINT32, const POINTER_TOUCH_INFO*);

struct Options {
  BOOL initializeResult = TRUE;
  BOOL injectResult = TRUE;
  // Nonzero: a refused frame also sets this as the thread's last error, as
  // the platform does with its reason, just before InjectTouchInput returns.
  DWORD injectLastError = 0;
  bool passSleepOn = true;  // false: Sleep returns at once
  // Set: the desktop queries are answered from it instead of being passed on.
  const ScriptedDesktop* desktop = nullptr;
  // Set: touch injection is passed on to these (the platform's own, on a
  // machine that has it) and their answers replace the two results above.
  InitializeTouchInjectionFn passInitializeTo = nullptr;
  InjectTouchInputFn passInjectTo = nullptr;
  // Set: every touch-injection call is checked against the platform's rules,
  // and, unless the calls are passed on, answered as the model predicts
  // (result and last error) instead of with the two results above.
  touch_model::Model* model = nullptr;
  // Set: the clock of the model, in milliseconds, which a Sleep that is not
  // passed on advances; otherwise the real time since the first call.
  double* clockMs = nullptr;
  // Frames (indexes since the last Clear) answered FALSE with this code as
  // the last error, whatever else would answer them; the model, when set,
  // records each as refused with that code.
  std::map<size_t, DWORD> refuseFrames;
};

Options& options();
std::vector<Call>& calls();
std::vector<Frame>& frames();
std::vector<Initialization>& initializations();  // when a model is set
void Clear();

// The recorder's clock: *options().clockMs, or the real time in milliseconds.
double NowMs();

// Redirects the module's imports to the recorders. The touch injection
// imports must be redirected (Wine aborts in them); fails with a message otherwise.
bool Attach(HMODULE module, std::string* error);

}  // namespace recorder
