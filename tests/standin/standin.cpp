/*
 * Plays the platform for the module under test: the Windows functions it calls are defined here
 * and answer from a scripted Desktop instead of a real one. A test fills desktop(), runs the
 * module, then reads trace() for the calls, frames, frame times and contexts left behind. The
 * desktop, the trace and the last error belong to the calling thread, while TLS slot ownership is
 * shared between threads under a lock. Time is simulated: Sleep moves clockMs forward and the
 * performance counter is computed from it. Functions that go through Record appear in the call
 * list; the others, such as monitor enumeration and the clock reads, leave no entry there.
 */
#include "standin.h"

#include <valgrind/memcheck.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <sstream>

namespace standin {
namespace {

// A thread a test starts begins with a default Desktop and an empty Trace, not a copy of its
// creator's, so it must script its own.
thread_local Desktop currentDesktop;
thread_local Trace currentTrace;
thread_local DWORD lastError = 0;

void Record(Api api, int64_t a = 0, int64_t b = 0) { currentTrace.calls.push_back({api, a, b}); }

// The pointer leads into the desktop's vector, so it holds only until the window list is changed.
const Window* FindWindow(HWND hwnd) {
  for (const Window& window : currentDesktop.windows)
    if (Hwnd(window.id) == hwnd) return &window;
  return nullptr;
}

int64_t Id(HWND hwnd) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(hwnd)); }

// A monitor's rectangle as the calling thread's context reads it.
RECT MonitorRect(const Desktop::Monitor& monitor) {
  // Every context but kUnaware, including -2, reads the physical rectangle.
  return currentDesktop.threadContext == Desktop::kUnaware ? monitor.unaware : monitor.physical;
}

// The scripted desktop's metrics when it has monitors: the primary's size
// and the monitors' bounding rectangle, in the thread's context.
int ScaledMetric(int index) {
  // Needs at least one monitor, which GetSystemMetrics checks before calling.
  const RECT primary = MonitorRect(currentDesktop.monitors.front());
  RECT all = primary;
  for (const Desktop::Monitor& monitor : currentDesktop.monitors) {
    const RECT r = MonitorRect(monitor);
    // Grows the bounding box one monitor at a time. A primary of 0..1920 with a second monitor at
    // -1280..0 gives left -1280 and right 1920, so SM_XVIRTUALSCREEN is -1280 and
    // SM_CXVIRTUALSCREEN 3200.
    all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
           std::max(all.bottom, r.bottom)};
  }
  switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
  }
  return 0;
}

// One more than the index, so that the first monitor's handle is not null; GetMonitorInfoW takes
// the one off again.
HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }

// USER32 as GetModuleHandleW hands it out, and its function newer than Windows 8.
HMODULE const kUser32 = reinterpret_cast<HMODULE>(0x7532);

void* WINAPI SetThreadDpiAwarenessContext(void* context) {
  const intptr_t asked = reinterpret_cast<intptr_t>(context);
  // Noted before the checks below, so a refused request shows in the trace too.
  currentTrace.contextsAsked.push_back(asked);
  const bool known = asked == Desktop::kUnaware || asked == -2 || asked == Desktop::kPerMonitorAware ||
                     asked == Desktop::kPerMonitorAwareV2;
  // A refusal returns null and leaves the thread's context as it was; success returns the previous
  // context, which the caller can pass back to restore it.
  if (!known || (asked == Desktop::kPerMonitorAwareV2 && currentDesktop.refusesPerMonitorV2)) return nullptr;
  const intptr_t previous = currentDesktop.threadContext;
  currentDesktop.threadContext = asked;
  return reinterpret_cast<void*>(previous);
}

}  // namespace

Desktop& desktop() { return currentDesktop; }
Trace& trace() { return currentTrace; }

void Reset() {
  currentDesktop = Desktop{};
  currentTrace = Trace{};
}

std::string Describe(const std::vector<Call>& calls) {
  std::string text;
  for (const Call& call : calls) text += "  " + Describe(call) + "\n";
  return text;
}

}  // namespace standin

using namespace standin;

extern "C" {

BOOL WINAPI InitializeTouchInjection(UINT32 maxCount, DWORD dwMode) {
  Record(Api::InitializeTouchInjection, maxCount, dwMode);
  return currentDesktop.initializeResult;
}

BOOL WINAPI InjectTouchInput(UINT32 count, const POINTER_TOUCH_INFO* contacts) {
  Record(Api::InjectTouchInput, count);
  // Copying undefined bytes is no error to memcheck; handing them to the
  // platform is, so every byte of the records is checked here (a no-op
  // outside valgrind).
  VALGRIND_CHECK_MEM_IS_DEFINED(contacts, count * sizeof(POINTER_TOUCH_INFO));
  currentTrace.frames.emplace_back(contacts, contacts + count);
  currentTrace.frameTimesMs.push_back(currentTrace.clockMs);
  currentTrace.frameContexts.push_back(currentDesktop.threadContext);
  // The answer is taken off the queue before onFrame runs, so answers the hook queues or changes
  // affect later frames, not this one. The frame is already in the trace by now, whether it is
  // accepted or refused.
  Desktop::Answer answer{currentDesktop.injectResult, 0};
  if (!currentDesktop.injectAnswers.empty()) {
    answer = currentDesktop.injectAnswers.front();
    currentDesktop.injectAnswers.pop_front();
  }
  if (currentDesktop.onFrame) currentDesktop.onFrame(currentTrace.frames.size() - 1);
  // Set after the hook, so that nothing the hook calls can overwrite the refusal's code. An answer
  // with error 0 leaves the last error alone.
  if (!answer.result && answer.error) lastError = answer.error;
  return answer.result;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  Record(Api::GetCursorPos);
  // A failed read uses up no queued position and leaves the caller's point untouched.
  if (!currentDesktop.cursorResult) return FALSE;
  if (!currentDesktop.cursorReads.empty()) {
    // The queued position becomes the cursor itself, so once the queue is empty later reads keep
    // returning the last one.
    currentDesktop.cursor = currentDesktop.cursorReads.front();
    currentDesktop.cursorReads.pop_front();
  }
  *point = currentDesktop.cursor;
  return TRUE;
}

HWND WINAPI WindowFromPoint(POINT point) {
  Record(Api::WindowFromPoint, point.x, point.y);
  // The first hit wins, so the order of the list decides between overlapping windows.
  for (const Window& window : currentDesktop.windows) {
    const RECT& r = window.rect;
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
      return Hwnd(window.id);
  }
  return nullptr;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
  Record(Api::GetAncestor, Id(hwnd), flags);
  const Window* window = FindWindow(hwnd);
  if (!window) return nullptr;
  // The flags are recorded but do not alter the answer: it is the root for each of them, and a
  // root window is its own.
  return window->root ? Hwnd(window->root) : hwnd;
}

int WINAPI GetClassNameW(HWND hwnd, LPWSTR className, int maxCount) {
  Record(Api::GetClassNameW, Id(hwnd), maxCount);
  const Window* window = FindWindow(hwnd);
  if (!window || maxCount <= 0) return 0;
  size_t length = window->className.size();
  // maxCount includes the terminator: a name of 10 characters read with maxCount 6 is cut to 5,
  // and 5 is returned.
  if (length > static_cast<size_t>(maxCount - 1)) length = static_cast<size_t>(maxCount - 1);
  std::wmemcpy(className, window->className.data(), length);
  className[length] = 0;
  return static_cast<int>(length);
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  Record(Api::GetWindowRect, Id(hwnd));
  const Window* window = FindWindow(hwnd);
  if (!window) return FALSE;
  *rect = window->rect;
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
  Record(Api::GetSystemMetrics, index);
  if (!currentDesktop.monitors.empty()) return ScaledMetric(index);
  if (index == SM_CXSCREEN) return currentDesktop.screenWidth;
  if (index == SM_CYSCREEN) return currentDesktop.screenHeight;
  const RECT& v = currentDesktop.virtualScreen;
  // With an empty virtual rectangle the virtual desktop is the primary screen, at origin 0, 0.
  const bool screenAlone = v.right <= v.left;
  if (index == SM_XVIRTUALSCREEN) return screenAlone ? 0 : v.left;
  if (index == SM_YVIRTUALSCREEN) return screenAlone ? 0 : v.top;
  if (index == SM_CXVIRTUALSCREEN) return screenAlone ? currentDesktop.screenWidth : v.right - v.left;
  if (index == SM_CYVIRTUALSCREEN) return screenAlone ? currentDesktop.screenHeight : v.bottom - v.top;
  return 0;
}

BOOL WINAPI EnumDisplayMonitors(HDC, const RECT*, MONITORENUMPROC callback, LPARAM data) {
  for (size_t m = 0; m < currentDesktop.monitors.size(); ++m) {
    // A local copy, so a callback that writes to its rectangle does not alter the scripted
    // monitor.
    RECT rect = MonitorRect(currentDesktop.monitors[m]);
    if (!callback(MonitorHandle(m), nullptr, &rect, data)) break;
  }
  return TRUE;
}

BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  // A null handle wraps round to the largest value here and fails the bounds check below.
  const uintptr_t index = reinterpret_cast<uintptr_t>(monitor) - 1;
  if (currentDesktop.monitorInfoFails || index >= currentDesktop.monitors.size() || info->cbSize != sizeof *info)
    return FALSE;
  info->rcMonitor = info->rcWork = MonitorRect(currentDesktop.monitors[index]);
  info->dwFlags = index == 0 ? 1 : 0;  // MONITORINFOF_PRIMARY
  return TRUE;
}

void WINAPI Sleep(DWORD milliseconds) {
  Record(Api::Sleep, milliseconds);
  currentTrace.clockMs += milliseconds;
}

// A clock of 10 MHz that follows clockMs.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 10000000;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  // One millisecond is 10000 counts at 10 MHz, so Sleep(16) moves the counter by 160000.
  count->QuadPart = static_cast<LONGLONG>(currentTrace.clockMs * 10000.0);
  return TRUE;
}

DWORD WINAPI GetLastError() { return lastError; }
void WINAPI SetLastError(DWORD error) { lastError = error; }
DWORD WINAPI GetCurrentProcessId() { return 4242; }

// A real lock, so that threads of a test (and ThreadSanitizer) see one.
void WINAPI AcquireSRWLockExclusive(SRWLOCK* lock) {
  void* mutex = __atomic_load_n(&lock->Ptr, __ATOMIC_ACQUIRE);
  if (!mutex) {
    auto* fresh = new std::mutex;
    void* expected = nullptr;
    // Threads may race to create the mutex on first use, and only one exchange succeeds. A loser
    // finds the winner's pointer in expected, deletes its own and locks the winner's, so all of
    // them share one mutex.
    if (__atomic_compare_exchange_n(&lock->Ptr, &expected, fresh, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      mutex = fresh;
    } else {
      delete fresh;
      mutex = expected;
    }
  }
  static_cast<std::mutex*>(mutex)->lock();
}

void WINAPI ReleaseSRWLockExclusive(SRWLOCK* lock) {
  static_cast<std::mutex*>(__atomic_load_n(&lock->Ptr, __ATOMIC_ACQUIRE))->unlock();
}

// No module but the test itself, USER32, and the dry-run module when the
// test stands in for it. USER32 has the context function unless the desktop lacks it.
HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
  if (name && std::wcscmp(name, L"user32.dll") == 0) return kUser32;
  // The handle is the address of this thread's desktop, and any name but user32.dll, or null, gets
  // it when dryRunExport is set. GetProcAddress compares it with its own thread's desktop, so it
  // must be used on the thread that asked for it.
  return currentDesktop.dryRunExport ? reinterpret_cast<HMODULE>(&currentDesktop) : nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, const char* name) {
  // A name whose pointer fits in 16 bits is an ordinal.
  const bool byName = reinterpret_cast<uintptr_t>(name) > 0xFFFF;
  // Must come before the string comparison, since an ordinal is not a pointer that can be read.
  if (!byName) return nullptr;
  if (module == kUser32)
    return !currentDesktop.lacksContextFunctions && std::strcmp(name, "SetThreadDpiAwarenessContext") == 0
               ? reinterpret_cast<FARPROC>(&SetThreadDpiAwarenessContext)
               : nullptr;
  if (!currentDesktop.dryRunExport || module != reinterpret_cast<HMODULE>(&currentDesktop)) return nullptr;
  return currentDesktop.dryRunExport(name);
}

// A few slots, each thread's values its own, as the platform's TLS.
namespace {
constexpr DWORD kTlsSlots = 8;
bool tlsTaken[kTlsSlots] = {};
std::mutex tlsLock;
thread_local LPVOID tlsValues[kTlsSlots] = {};
}  // namespace

DWORD WINAPI TlsAlloc() {
  std::lock_guard<std::mutex> hold(tlsLock);
  // Hands out the lowest free slot; with all 8 taken, the next call gets TLS_OUT_OF_INDEXES.
  for (DWORD i = 0; i < kTlsSlots; ++i)
    if (!tlsTaken[i]) {
      tlsTaken[i] = true;
      return i;
    }
  return TLS_OUT_OF_INDEXES;
}
BOOL WINAPI TlsFree(DWORD index) {
  std::lock_guard<std::mutex> hold(tlsLock);
  // Freeing a slot that is not taken, such as a second time, answers FALSE.
  if (index >= kTlsSlots || !tlsTaken[index]) return FALSE;
  tlsTaken[index] = false;
  return TRUE;
}
LPVOID WINAPI TlsGetValue(DWORD index) {
  // The platform sets the last error to 0 on success: callers must keep theirs.
  lastError = 0;
  return index < kTlsSlots ? tlsValues[index] : nullptr;
}
BOOL WINAPI TlsSetValue(DWORD index, LPVOID value) {
  if (index >= kTlsSlots) return FALSE;
  tlsValues[index] = value;
  return TRUE;
}
HANDLE WINAPI GetProcessHeap() { return reinterpret_cast<HANDLE>(1); }
LPVOID WINAPI HeapAlloc(HANDLE, DWORD, size_t bytes) { return std::malloc(bytes); }
BOOL WINAPI HeapFree(HANDLE, DWORD, LPVOID block) {
  std::free(block);
  return TRUE;
}

MMRESULT WINAPI timeBeginPeriod(UINT) {
  ++currentTrace.timerPeriods;
  return 0;
}

MMRESULT WINAPI timeEndPeriod(UINT) {
  --currentTrace.timerPeriods;
  return 0;
}

int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
  Record(Api::lstrcmpW);
  int result = std::wcscmp(a, b);
  // Reduced to -1, 0 or 1, because wcscmp promises only the sign.
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

}  // extern "C"
