// Test-side view of the platform stand-in: script the desktop the module
// sees, then read back every platform call it made and every frame it
// submitted. All of it is per thread, so threads of one test run apart.
#pragma once

#include <windows.h>

#include "platform_calls.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace standin {

using platform_calls::Api;
using platform_calls::ApiName;
using platform_calls::Call;
using platform_calls::Describe;

std::string Describe(const std::vector<Call>& calls);

struct Window {
  uintptr_t id;         // nonzero; the HWND is this number
  uintptr_t root;       // id of the root window, 0 when the window is a root itself
  std::wstring className;
  RECT rect;            // screen rectangle; right and bottom are exclusive
};

struct Desktop {
  POINT cursor{0, 0};
  std::deque<POINT> cursorReads;  // when not empty, each read takes the next one
  BOOL cursorResult = TRUE;       // FALSE: the read fails and delivers nothing
  int screenWidth = 1920;
  int screenHeight = 1080;
  std::vector<Window> windows;    // topmost first
  BOOL initializeResult = TRUE;
  BOOL injectResult = TRUE;
  // When not empty, each frame takes the next answer instead of injectResult;
  // a refusal sets its code as the last error.
  struct Answer {
    BOOL result;
    DWORD error;
  };
  std::deque<Answer> injectAnswers;
  // Called after each frame is recorded, with its index (a test's way to act mid-gesture).
  void (*onFrame)(size_t index) = nullptr;
  // A stand-in for the dry-run Morvana.dll's own exports, looked up by name
  // (a test's way to act where the gesture library tells it of a gesture);
  // null: no such module, as without the dry run.
  FARPROC (*dryRunExport)(const char* name) = nullptr;
  // The virtual desktop beside the primary screen; empty: the screen alone.
  RECT virtualScreen{0, 0, 0, 0};

  // Display scaling. With monitors, the screen and virtual-desktop metrics
  // come from them as the thread's context reads them (the first is the
  // primary), and the screen fields above are not read.
  struct Monitor {
    RECT physical;  // as a per-monitor-aware thread reads it
    RECT unaware;   // as an unaware thread reads it
  };
  std::vector<Monitor> monitors;
  // The calling thread's awareness context: kUnaware, kPerMonitorAware, kPerMonitorAwareV2.
  intptr_t threadContext = kPerMonitorAwareV2;
  bool refusesPerMonitorV2 = false;   // Windows 10 1607 and Wine
  bool lacksContextFunctions = false;  // before Windows 10 1607: GetProcAddress finds none
  bool monitorInfoFails = false;       // GetMonitorInfoW answers FALSE
  static constexpr intptr_t kUnaware = -1;
  static constexpr intptr_t kPerMonitorAware = -3;
  static constexpr intptr_t kPerMonitorAwareV2 = -4;
};

struct Trace {
  std::vector<Call> calls;
  std::vector<std::vector<POINTER_TOUCH_INFO>> frames;  // copies of each submission
  std::vector<double> frameTimesMs;                     // on the clock below, per frame
  double clockMs = 0;  // the stand-in's clock: only Sleep advances it
  int timerPeriods = 0;  // timeBeginPeriod calls not yet ended
  std::vector<intptr_t> contextsAsked;  // each SetThreadDpiAwarenessContext's argument
  // The thread's context at each frame (what the module's reads would see).
  std::vector<intptr_t> frameContexts;
};

Desktop& desktop();
Trace& trace();

// Puts the desktop back to its defaults and forgets every recorded call.
void Reset();

inline HWND Hwnd(uintptr_t id) { return reinterpret_cast<HWND>(id); }

}  // namespace standin
