/*
 * Answers a module's platform calls and logs them: Attach points the module's imports at the
 * Record functions, which first append to the call log and then reply from the options, the rule
 * model, the scripted desktop or the real function. Touch frames and initializations are also kept
 * in full, with the clock's time and the model's prediction. The options and lists are plain
 * globals without a lock, so calls must come one at a time. Options are read afresh at each call,
 * so a change takes effect with the next one.
 */
#include "recorder.h"

#include <cstdio>

#include "redirect.h"

namespace recorder {
namespace {

Options currentOptions;
std::vector<Call> recordedCalls;
std::vector<Frame> recordedFrames;
std::vector<Initialization> recordedInitializations;
// The contact lists of cleared frames, for the next frames: a long run
// records its frames without allocating.
std::vector<std::vector<POINTER_TOUCH_INFO>> spareContacts;

void Record(Api api, long long a = 0, long long b = 0) { recordedCalls.push_back({api, a, b}); }

// Through ULONG_PTR, as a pointer has no direct static_cast to a number; ScriptedWindow() is
// logged as 23578 (0x5C1A).
long long Handle(HWND hwnd) { return static_cast<long long>(reinterpret_cast<ULONG_PTR>(hwnd)); }

// The model is asked even when the call is then passed on, so that its prediction can be compared
// with the platform's answer.
BOOL WINAPI RecordInitializeTouchInjection(UINT32 maxCount, DWORD mode) {
  Record(Api::InitializeTouchInjection, maxCount, mode);
  BOOL predicted = TRUE;
  DWORD predictedError = 0;
  if (currentOptions.model) {
    const double now = NowMs();
    touch_model::Answer answer = currentOptions.model->Initialize(maxCount, mode, now);
    // Result and error are copied out first, because the answer itself is moved into the list
    // below.
    predicted = answer.result;
    predictedError = answer.error;
    recordedInitializations.push_back({maxCount, mode, now, std::move(answer)});
  }
  if (currentOptions.passInitializeTo) return currentOptions.passInitializeTo(maxCount, mode);
  if (currentOptions.model) {
    if (!predicted) SetLastError(predictedError);
    return predicted;
  }
  return currentOptions.initializeResult;
}

// One answer is chosen in a fixed order: a refusal by index, the platform, the model, then the
// fixed results. The frame is stored whichever of them answers.
BOOL WINAPI RecordInjectTouchInput(UINT32 count, const POINTER_TOUCH_INFO* contacts) {
  Record(Api::InjectTouchInput, count);
  Frame frame{{}, TRUE};
  if (!spareContacts.empty()) {
    frame.contacts = std::move(spareContacts.back());
    spareContacts.pop_back();
  }
  // Copies the caller's array, which need not outlive the call; assign reuses the capacity of a
  // spare list.
  frame.contacts.assign(contacts, contacts + count);
  frame.timeMs = NowMs();
  // The size before this frame is added is its index: a key of 2 refuses the third call since
  // Clear.
  const auto chosen = currentOptions.refuseFrames.find(recordedFrames.size());
  const bool refusedByChoice = chosen != currentOptions.refuseFrames.end();
  if (currentOptions.model) {
    // The model hears of a chosen refusal too, so its own state follows what the module was told.
    frame.predicted = refusedByChoice ? currentOptions.model->Refuse(contacts, count, frame.timeMs, chosen->second)
                                      : currentOptions.model->Inject(contacts, count, frame.timeMs);
  }
  if (refusedByChoice) {
    frame.result = FALSE;
    frame.lastError = chosen->second;
  } else if (currentOptions.passInjectTo) {
    frame.result = currentOptions.passInjectTo(count, contacts);
    // Kept before anything else can touch it, and handed back as it was.
    frame.lastError = GetLastError();
  } else if (currentOptions.model) {
    frame.result = frame.predicted.result;
    frame.lastError = frame.predicted.error;
  } else {
    frame.result = currentOptions.injectResult;
    if (!frame.result) frame.lastError = currentOptions.injectLastError;
  }
  // Taken out before the frame is moved away; storing it may allocate, which may change the
  // thread's last error.
  const BOOL result = frame.result;
  const DWORD lastError = frame.lastError;
  recordedFrames.push_back(std::move(frame));
  // Last of all, so that the recording cannot disturb it.
  if (currentOptions.passInjectTo || (!result && lastError)) SetLastError(lastError);
  return result;
}

BOOL WINAPI RecordGetCursorPos(LPPOINT point) {
  Record(Api::GetCursorPos);
  if (const ScriptedDesktop* desktop = currentOptions.desktop) {
    *point = desktop->cursor;
    return TRUE;
  }
  // Reaches the platform, not this recorder again: Attach changes the import table of the given
  // module alone.
  return GetCursorPos(point);
}

HWND WINAPI RecordWindowFromPoint(POINT point) {
  Record(Api::WindowFromPoint, point.x, point.y);
  if (currentOptions.desktop) return ScriptedWindow();
  return WindowFromPoint(point);
}

HWND WINAPI RecordGetAncestor(HWND hwnd, UINT flags) {
  Record(Api::GetAncestor, Handle(hwnd), flags);
  if (currentOptions.desktop) return hwnd;  // the scripted window is its own root
  return GetAncestor(hwnd, flags);
}

int WINAPI RecordGetClassNameW(HWND hwnd, LPWSTR name, int capacity) {
  Record(Api::GetClassNameW, Handle(hwnd), capacity);
  if (const ScriptedDesktop* desktop = currentOptions.desktop) {
    if (capacity <= 0) return 0;
    // One place is kept for the terminator: "#32769" with capacity 4 gives "#32" and returns 3.
    // The check above keeps capacity - 1 from going negative and turning into a huge size_t.
    const int length = static_cast<int>(desktop->windowClass.copy(name, static_cast<size_t>(capacity - 1)));
    name[length] = L'\0';
    return length;
  }
  return GetClassNameW(hwnd, name, capacity);
}

BOOL WINAPI RecordGetWindowRect(HWND hwnd, LPRECT rect) {
  Record(Api::GetWindowRect, Handle(hwnd));
  if (const ScriptedDesktop* desktop = currentOptions.desktop) {
    *rect = desktop->windowRect;
    return TRUE;
  }
  return GetWindowRect(hwnd, rect);
}

int WINAPI RecordGetSystemMetrics(int index) {
  Record(Api::GetSystemMetrics, index);
  if (const ScriptedDesktop* desktop = currentOptions.desktop) {
    if (index == SM_CXSCREEN) return desktop->width;
    if (index == SM_CYSCREEN) return desktop->height;
  }
  // Other indexes get the real machine's value even with a scripted desktop.
  return GetSystemMetrics(index);
}

void WINAPI RecordSleep(DWORD milliseconds) {
  Record(Api::Sleep, milliseconds);
  if (currentOptions.passSleepOn) Sleep(milliseconds);
  // A set clock moves by the whole delay even if the thread never waits.
  if (currentOptions.clockMs) *currentOptions.clockMs += milliseconds;
}

// The name must be Record plus the import's exact name, since Attach pastes the two together.
int WINAPI RecordlstrcmpW(LPCWSTR a, LPCWSTR b) {
  Record(Api::lstrcmpW);
  return lstrcmpW(a, b);
}

}  // namespace

Options& options() { return currentOptions; }
std::vector<Call>& calls() { return recordedCalls; }
std::vector<Frame>& frames() { return recordedFrames; }
std::vector<Initialization>& initializations() { return recordedInitializations; }

// Contact lists are moved out before the frames are destroyed, keeping their capacity. Frame
// indexes restart at 0; options and clock stay as they are.
void Clear() {
  for (Frame& frame : recordedFrames) spareContacts.push_back(std::move(frame.contacts));
  recordedCalls.clear();
  recordedFrames.clear();
  recordedInitializations.clear();
}

double NowMs() {
  if (currentOptions.clockMs) return *currentOptions.clockMs;
  static LARGE_INTEGER frequency{}, origin{};
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // The first real-time call sets the origin and so returns 0; at 10,000,000 ticks a second,
  // 25,000 ticks later reads 2.5 ms.
  if (!frequency.QuadPart) {
    QueryPerformanceFrequency(&frequency);
    origin = now;
  }
  return double(now.QuadPart - origin.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

bool Attach(HMODULE module, std::string* error) {
  struct Hook {
    const char* dll;
    const char* name;
    void* replacement;
    bool required;
  } hooks[] = {
#define MORVANA_RECORDER_HOOK(library, result, function, parameters, required, ...) \
  {#library ".dll", #function, reinterpret_cast<void*>(&Record##function), required},
      MORVANA_MODULE_IMPORTS(MORVANA_RECORDER_HOOK)
#undef MORVANA_RECORDER_HOOK
  };
  for (const Hook& hook : hooks) {
    // An optional import that is not found is skipped. A required one ends the loop, and the hooks
    // placed before it stay in place.
    if (!RedirectImport(module, hook.dll, hook.name, hook.replacement) && hook.required) {
      if (error) *error = std::string("the module does not import ") + hook.name + " from " + hook.dll;
      return false;
    }
  }
  return true;
}

}  // namespace recorder
