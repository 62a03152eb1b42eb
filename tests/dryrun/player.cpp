// Plays a morvana-trace gesture script on the real desktop through a module
// loaded by path, as a host would: the cursor lines move the real cursor,
// and every call goes straight to the export, with nothing redirected.
// Prints each call with its result and the last error the host then reads;
// before each call the host's last error is kHostError, so a call that
// leaves the last error alone shows it.
//
// usage: player MODULE SCRIPT [--gestures LIBRARY] [--threads N] [--overlap] [--expect-absent FILE] [--watch FILE]
//               [--free] [--awareness CONTEXT] [--switch-after N CONTEXT]
//   --gestures LIBRARY   plays the gesture commands through this MorvanaGestures.dll
//                        (loaded after MODULE, so that it calls that module)
//   --overlap            a second thread makes the script's export calls while the
//                        first plays its gesture commands: it starts once the
//                        listing that MORVANA_DRY_RUN_LISTING names exists, which
//                        the dry run opens when the first gesture begins
//   --threads N          N threads play the script at once (nothing printed)
//   --expect-absent FILE FILE must not exist after loading, before the first call
//   --watch FILE         FILE must have grown when each call returns
//   --free               unload the module before exiting
//   --awareness CONTEXT  the playing threads' DPI awareness: unaware, system or per-monitor
//                        (SetThreadDpiAwarenessContext; Wine refuses Per-Monitor V2, so V1)
//   --switch-after N CONTEXT  the thread switches to CONTEXT once its N-th export call returns
#include <windows.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cursor.h"
#include "listing.h"
#include "script.h"

namespace {

constexpr DWORD kHostError = 4242;

using SixArgumentFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32);
using FourArgumentFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32);

FARPROC exports[listing::kExportCount];
FARPROC gestures[listing::kGestureCount];
FARPROC setInterval = nullptr;
FARPROC setRest = nullptr;
trace::Script script;
std::string watched;
bool print = true;
int failures = 0;
void* startContext = nullptr;  // DPI_AWARENESS_CONTEXT; null: the thread's own
int switchAfter = 0;
void* switchContext = nullptr;

// The contexts by name (winuser.h's DPI_AWARENESS_CONTEXT values).
void* ContextNamed(const std::string& name) {
  if (name == "unaware") return reinterpret_cast<void*>(-1);
  if (name == "system") return reinterpret_cast<void*>(-2);
  if (name == "per-monitor") return reinterpret_cast<void*>(-3);
  return nullptr;
}

// Looked up: Windows 10 1607 and later.
bool SetThreadContext(void* context) {
  using SetFn = void*(WINAPI*)(void*);
  const auto set = reinterpret_cast<SetFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext")));
  return set && set(context);
}

void Fail(const std::string& message) {
  std::printf("FAIL: %s\n", message.c_str());
  ++failures;
}

// -1 when the file does not exist.
long long FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

BOOL Call(const trace::Command& call) {
  const FARPROC fn = exports[call.exportIndex];
  const INT32* a = call.arguments;
  if (listing::Export(call.exportIndex).argumentCount == 6)
    return reinterpret_cast<SixArgumentFn>(reinterpret_cast<void*>(fn))(a[0], a[1], a[2], a[3], a[4], a[5]);
  return reinterpret_cast<FourArgumentFn>(reinterpret_cast<void*>(fn))(a[0], a[1], a[2], a[3]);
}

BOOL PlayGesture(const trace::Command& command) {
  const FARPROC fn = gestures[command.gestureIndex];
  const INT32* a = command.arguments;
  if (const int stride = listing::Gesture(command.gestureIndex).pointStride)
    return reinterpret_cast<BOOL(WINAPI*)(const INT32*, INT32)>(reinterpret_cast<void*>(fn))(
        command.points.data(), INT32(command.points.size() / size_t(stride)));
  switch (listing::Gesture(command.gestureIndex).argumentCount) {
    case 2: return reinterpret_cast<BOOL(WINAPI*)(INT32, INT32)>(reinterpret_cast<void*>(fn))(a[0], a[1]);
    case 3: return reinterpret_cast<BOOL(WINAPI*)(INT32, INT32, INT32)>(reinterpret_cast<void*>(fn))(a[0], a[1], a[2]);
    case 5:
      return reinterpret_cast<BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32)>(reinterpret_cast<void*>(fn))(
          a[0], a[1], a[2], a[3], a[4]);
    default: return reinterpret_cast<SixArgumentFn>(reinterpret_cast<void*>(fn))(a[0], a[1], a[2], a[3], a[4], a[5]);
  }
}

// Which of the script's commands a thread plays.
enum Part : uintptr_t { kEverything, kAllButExportCalls, kExportCallsOnly };

DWORD WINAPI Play(void* part) {
  const uintptr_t only = reinterpret_cast<uintptr_t>(part);
  int calls = 0, gestureCalls = 0;
  if (startContext && !SetThreadContext(startContext)) Fail("SetThreadDpiAwarenessContext refused the context");
  for (const trace::Command& command : script.commands) {
    if (only != kEverything && (command.kind == trace::CommandKind::Call) != (only == kExportCallsOnly)) continue;
    if (command.kind == trace::CommandKind::Cursor) {
      // morvana-trace waits alike, so both see the cursor where the script put it.
      if (!host::PutCursorAt(command.arguments[0], command.arguments[1]))
        Fail("line " + std::to_string(command.line) + ": the cursor query does not report the cursor put there");
    } else if (command.kind == trace::CommandKind::Pause) {
      Sleep(DWORD(command.arguments[0]));
    } else if (command.kind == trace::CommandKind::Gesture || command.kind == trace::CommandKind::Interval ||
               command.kind == trace::CommandKind::Rest) {
      if (!setInterval) {
        Fail("line " + std::to_string(command.line) + ": a gesture command, and no --gestures library");
        continue;
      }
      if (command.kind != trace::CommandKind::Gesture) {
        const FARPROC setting = command.kind == trace::CommandKind::Interval ? setInterval : setRest;
        reinterpret_cast<INT32(WINAPI*)(INT32)>(reinterpret_cast<void*>(setting))(command.arguments[0]);
        continue;
      }
      SetLastError(kHostError);
      const BOOL result = PlayGesture(command);
      const DWORD lastError = GetLastError();
      ++gestureCalls;
      if (print)
        std::printf("gesture %d: %s -> %s, last error %lu\n", gestureCalls,
                    listing::DescribeGestureCall(command.gestureIndex, command.arguments, command.points.data(),
                                                 int(command.points.size()) /
                                                     std::max(1, listing::Gesture(command.gestureIndex).pointStride))
                        .c_str(),
                    result ? "TRUE" : "FALSE", lastError);
    } else if (command.kind == trace::CommandKind::Call) {
      const long long before = watched.empty() ? 0 : FileSize(watched);
      SetLastError(kHostError);
      const BOOL result = Call(command);
      const DWORD lastError = GetLastError();
      ++calls;
      if (print)
        std::printf("call %d: %s -> %s, last error %lu\n", calls,
                    listing::DescribeCall(command.exportIndex, command.arguments).c_str(),
                    result ? "TRUE" : "FALSE", lastError);
      if (!watched.empty() && FileSize(watched) <= before)
        Fail("call " + std::to_string(calls) + " returned before its entry reached " + watched);
      if (calls == switchAfter && !SetThreadContext(switchContext))
        Fail("SetThreadDpiAwarenessContext refused the switch");
    }
  }
  return 0;
}

DWORD WINAPI CallDuringGesture(void*) {
  char listing[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("MORVANA_DRY_RUN_LISTING", listing, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    Fail("--overlap needs MORVANA_DRY_RUN_LISTING");
    return 0;
  }
  while (FileSize(listing) <= 0) Sleep(1);
  return Play(reinterpret_cast<void*>(kExportCallsOnly));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: player MODULE SCRIPT [--gestures LIBRARY] [--threads N] [--overlap] [--expect-absent FILE] "
                 "[--watch FILE] [--free]\n");
    return 2;
  }
  int threads = 1;
  std::string absent, gestureLibrary;
  bool unload = false, overlap = false;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--threads" && i + 1 < argc) threads = std::atoi(argv[++i]);
    else if (arg == "--expect-absent" && i + 1 < argc) absent = argv[++i];
    else if (arg == "--watch" && i + 1 < argc) watched = argv[++i];
    else if (arg == "--free") unload = true;
    else if (arg == "--overlap") overlap = true;
    else if (arg == "--gestures" && i + 1 < argc) gestureLibrary = argv[++i];
    else if (arg == "--awareness" && i + 1 < argc && (startContext = ContextNamed(argv[++i]))) continue;
    else if (arg == "--switch-after" && i + 2 < argc && (switchAfter = std::atoi(argv[i + 1])) > 0 &&
             (switchContext = ContextNamed(argv[i + 2])))
      i += 2;
    else return std::fprintf(stderr, "player: unexpected argument %s\n", arg.c_str()), 2;
  }
  std::ifstream file(argv[2], std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  script = trace::ParseScript(text.str(), true);
  if (!file || !script.ok) return std::fprintf(stderr, "player: %s: %s\n", argv[2], script.error.c_str()), 2;

  HMODULE module = LoadLibraryA(argv[1]);
  if (!module) return std::fprintf(stderr, "player: cannot load %s (error %lu)\n", argv[1], GetLastError()), 3;
  for (int e = 0; e < listing::kExportCount; ++e)
    if (!(exports[e] = GetProcAddress(module, listing::Export(e).name)))
      return std::fprintf(stderr, "player: %s lacks %s\n", argv[1], listing::Export(e).name), 3;
  if (!gestureLibrary.empty()) {
    HMODULE library = LoadLibraryA(gestureLibrary.c_str());
    if (!library) return std::fprintf(stderr, "player: cannot load %s (error %lu)\n", gestureLibrary.c_str(), GetLastError()), 3;
    for (int g = 0; g < listing::kGestureCount; ++g)
      if (!(gestures[g] = GetProcAddress(library, listing::Gesture(g).name)))
        return std::fprintf(stderr, "player: %s lacks %s\n", gestureLibrary.c_str(), listing::Gesture(g).name), 3;
    setInterval = GetProcAddress(library, "MorvanaSetGestureInterval");
    setRest = GetProcAddress(library, "MorvanaSetRestTime");
  }
  if (!absent.empty() && FileSize(absent) >= 0) Fail(absent + " exists before the first call");

  if (overlap) {
    HANDLE caller = CreateThread(nullptr, 0, CallDuringGesture, nullptr, 0, nullptr);
    Play(reinterpret_cast<void*>(kAllButExportCalls));
    WaitForSingleObject(caller, INFINITE);
    CloseHandle(caller);
  } else if (threads <= 1) {
    Play(nullptr);
  } else {
    print = false;
    std::vector<HANDLE> running;
    for (int t = 0; t < threads; ++t) running.push_back(CreateThread(nullptr, 0, Play, nullptr, 0, nullptr));
    WaitForMultipleObjects(DWORD(running.size()), running.data(), TRUE, INFINITE);
    for (HANDLE h : running) CloseHandle(h);
  }
  if (unload) FreeLibrary(module);
  std::fflush(stdout);
  return failures ? 1 : 0;
}
