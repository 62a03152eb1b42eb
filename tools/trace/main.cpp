// morvana-trace: plays a gesture script through a Morvana.dll on a timeline,
// prints every frame the module injects and what the platform's rule model
// answers it. The module's touch-injection imports are redirected to the
// recorder; in a dry run the model answers them, and only --inject passes
// the frames on to the platform.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "listing.h"
#include "recorder.h"
#include "script.h"
#include "touch_injection_model.h"
#include "trace.h"

namespace {

using SixArgumentFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32);
using FourArgumentFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32);

constexpr int kExitWarnings = 1;  // --strict and at least one warning
constexpr int kExitUsage = 2;     // bad command line or script
constexpr int kExitModule = 3;    // the module could not be loaded or lacks an export

const char kUsage[] =
    "usage: morvana-trace [--dll PATH] [--svg FILE] [--strict] [--pace MS] [--expiry MS] [--inject] SCRIPT\n"
    "  --dll PATH  the Morvana.dll to play through (default: the one beside morvana-trace)\n"
    "  --svg FILE  draw the screen and each contact's path\n"
    "  --strict    exit with 1 when anything drew a warning\n"
    "  --pace MS   each call starts MS milliseconds after the previous one returned (default 10)\n"
    "  --expiry MS contacts expire when no frame is accepted for MS milliseconds, 1 to 60000 (default 100)\n"
    "  --inject    also pass each frame on to the platform's touch injection (real desktop)\n";

constexpr int kDefaultPaceMs = 10;  // a host loop's step

struct Run {
  recorder::ScriptedDesktop scripted;
  bool windowFollowsScreen = true;  // no window line yet: the desktop window covers the screen
  bool dryRun = true;
  bool inject = false;
  std::vector<RECT> monitors;  // dry run: monitors beside the primary screen
  touch_model::Model model;
  double clockMs = 0;  // the timeline of a dry run
  int paceMs = kDefaultPaceMs;
  bool calledBefore = false;
  std::vector<trace::TracedFrame> frames;
  size_t callsSeen = 0;
  size_t initializationsSeen = 0;
  int warnings = 0;
  int refused = 0;
};

// The virtual desktop: the bounds of every monitor.
RECT Desktop(const Run& run) {
  if (run.dryRun) {
    RECT bounds{0, 0, run.scripted.width, run.scripted.height};
    for (const RECT& m : run.monitors) {
      bounds.left = std::min(bounds.left, m.left);
      bounds.top = std::min(bounds.top, m.top);
      bounds.right = std::max(bounds.right, m.right);
      bounds.bottom = std::max(bounds.bottom, m.bottom);
    }
    return bounds;
  }
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? char(c) : '?';
  return out;
}

void PrintDesktop(const Run& run) {
  const RECT d = Desktop(run);
  if (run.dryRun) {
    const RECT& w = run.scripted.windowRect;
    std::printf("dry run: primary screen %d x %d, window under the cursor \"%s\" (%ld, %ld)-(%ld, %ld)\n",
                run.scripted.width, run.scripted.height, Narrow(run.scripted.windowClass).c_str(), long(w.left),
                long(w.top), long(w.right), long(w.bottom));
  } else {
    std::printf("real desktop: primary screen %d x %d, virtual desktop (%ld, %ld)-(%ld, %ld)\n",
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), long(d.left), long(d.top),
                long(d.right), long(d.bottom));
  }
}

void PrintWarnings(Run& run, const std::vector<touch_model::Finding>& findings) {
  for (const touch_model::Finding& f : findings) std::printf("  %s\n", touch_model::Describe(f).c_str());
  run.warnings += int(findings.size());
}

// Walks the module's touch-injection calls since the last look, in order.
void TakeNewFrames(Run& run, const trace::Command& call, const std::string& described) {
  const auto& calls = recorder::calls();
  for (; run.callsSeen < calls.size(); ++run.callsSeen) {
    const recorder::Call& c = calls[run.callsSeen];
    if (c.api == recorder::Api::InitializeTouchInjection) {
      const recorder::Initialization& init = recorder::initializations()[run.initializationsSeen++];
      std::fputs(listing::InitializeLines(init.maxCount, init.mode, init.predicted).c_str(), stdout);
      run.warnings += int(init.predicted.warnings.size());
    } else if (c.api == recorder::Api::InjectTouchInput) {
      const recorder::Frame& injected = recorder::frames()[run.frames.size()];
      trace::TracedFrame frame{{}, call.line, described};
      listing::FrameEntry& entry = frame.entry;
      entry.index = int(run.frames.size());
      entry.timeMs = injected.timeMs;
      entry.contacts = injected.contacts;
      entry.predicted = injected.predicted;
      entry.platformAnswered = run.inject;
      entry.platformResult = injected.result;
      entry.platformError = injected.lastError;
      entry.explanations = listing::ExplainFrame(call.exportIndex, call.arguments, entry.contacts,
                                                 run.frames.empty() ? nullptr : &run.frames.back().entry.contacts);
      run.warnings += int(entry.predicted.warnings.size());
      if (!injected.result) ++run.refused;
      std::fputs(listing::FrameLines(entry).c_str(), stdout);
      run.frames.push_back(std::move(frame));
    }
  }
}

// The PE machine of a module file: 0x14c (x86), 0x8664 (x64); 0 when unreadable.
WORD ModuleMachine(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  IMAGE_DOS_HEADER dos{};
  if (!file.read(reinterpret_cast<char*>(&dos), sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return 0;
  DWORD signature = 0;
  IMAGE_FILE_HEADER header{};
  file.seekg(dos.e_lfanew);
  if (!file.read(reinterpret_cast<char*>(&signature), sizeof signature) || signature != IMAGE_NT_SIGNATURE) return 0;
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return 0;
  return header.Machine;
}

BOOL Call(FARPROC fn, const trace::Command& call) {
  const INT32* a = call.arguments;
  if (listing::Export(call.exportIndex).argumentCount == 6)
    return reinterpret_cast<SixArgumentFn>(reinterpret_cast<void*>(fn))(a[0], a[1], a[2], a[3], a[4], a[5]);
  return reinterpret_cast<FourArgumentFn>(reinterpret_cast<void*>(fn))(a[0], a[1], a[2], a[3]);
}

std::string DefaultModulePath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self(path, length);
  const size_t slash = self.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "Morvana.dll";
}

}  // namespace

int main(int argc, char** argv) {
  std::string modulePath, svgPath, scriptPath;
  bool strict = false, inject = false;
  int paceMs = kDefaultPaceMs;
  int expiryMs = touch_model::kDefaultExpiryMs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--dll" || arg == "--svg") && i + 1 < argc) {
      (arg == "--dll" ? modulePath : svgPath) = argv[++i];
    } else if (arg == "--pace" && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end || value < 0 || value > 60000) {
        std::fprintf(stderr, "morvana-trace: --pace takes 0 to 60000 milliseconds, got %s\n", argv[i]);
        return kExitUsage;
      }
      paceMs = int(value);
    } else if (arg == "--expiry" && i + 1 < argc) {
      if (!touch_model::ParseMilliseconds(argv[++i], 1, touch_model::kLongestExpiryMs, &expiryMs)) {
        std::fprintf(stderr, "morvana-trace: --expiry takes 1 to 60000 whole milliseconds, got %s\n", argv[i]);
        return kExitUsage;
      }
    } else if (arg == "--strict") {
      strict = true;
    } else if (arg == "--inject") {
      inject = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg.rfind("--", 0) != 0 && scriptPath.empty()) {
      scriptPath = arg;
    } else {
      std::fprintf(stderr, "morvana-trace: unexpected argument %s\n%s", arg.c_str(), kUsage);
      return kExitUsage;
    }
  }
  if (scriptPath.empty()) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }

  std::ifstream file(scriptPath, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "morvana-trace: cannot read %s\n", scriptPath.c_str());
    return kExitUsage;
  }
  std::stringstream text;
  text << file.rdbuf();
  const trace::Script script = trace::ParseScript(text.str(), inject);
  if (!script.ok) {
    std::fprintf(stderr, "morvana-trace: %s: %s\n", scriptPath.c_str(), script.error.c_str());
    return kExitUsage;
  }

  if (modulePath.empty()) modulePath = DefaultModulePath();
  HMODULE module = LoadLibraryA(modulePath.c_str());
  if (!module) {
    const DWORD error = GetLastError();
    constexpr WORD kOwnMachine = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
    const WORD machine = ModuleMachine(modulePath);
    if (machine == IMAGE_FILE_MACHINE_AMD64 || machine == IMAGE_FILE_MACHINE_I386) {
      if (machine != kOwnMachine) {
        const bool module64 = machine == IMAGE_FILE_MACHINE_AMD64;
        std::fprintf(stderr,
                     "morvana-trace: %s is a %s module, and this morvana-trace is %s: a process loads only modules "
                     "of its own architecture; use the morvana-trace beside the %s Morvana.dll (bin/%s)\n",
                     modulePath.c_str(), module64 ? "64-bit" : "32-bit", module64 ? "32-bit" : "64-bit",
                     module64 ? "64-bit" : "32-bit", module64 ? "x64" : "x86");
        return kExitModule;
      }
    }
    std::fprintf(stderr, "morvana-trace: cannot load %s (error %lu)\n", modulePath.c_str(), error);
    return kExitModule;
  }
  FARPROC exports[listing::kExportCount];
  for (int e = 0; e < listing::kExportCount; ++e) {
    exports[e] = GetProcAddress(module, listing::Export(e).name);
    if (!exports[e]) {
      std::fprintf(stderr, "morvana-trace: %s does not export %s\n", modulePath.c_str(), listing::Export(e).name);
      return kExitModule;
    }
  }
  std::string error;
  if (!recorder::Attach(module, &error)) {
    // The dry-run module answers touch injection itself and imports none of it.
    std::fprintf(stderr, "morvana-trace: %s: %s; the trace tool plays the real Morvana.dll (bin/<arch>), not the "
                 "dry-run one (bin/<arch>/dryrun), which lists its own calls\n",
                 modulePath.c_str(), error.c_str());
    return kExitModule;
  }

  Run run;
  run.paceMs = paceMs;
  run.inject = inject;
  recorder::Options& options = recorder::options();
  options.model = &run.model;
  // A dry run keeps its own timeline, on which the settle delays count
  // without being waited; with --inject they are waited and the times measured.
  options.passSleepOn = inject;
  options.clockMs = inject ? nullptr : &run.clockMs;
  if (inject) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    options.passInitializeTo = reinterpret_cast<recorder::InitializeTouchInjectionFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "InitializeTouchInjection")));
    options.passInjectTo = reinterpret_cast<recorder::InjectTouchInputFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "InjectTouchInput")));
    if (!options.passInitializeTo || !options.passInjectTo) {
      std::fprintf(stderr, "morvana-trace: --inject: this system has no touch injection\n");
      return kExitModule;
    }
    run.dryRun = false;
  }
  options.desktop = run.dryRun ? &run.scripted : nullptr;
  run.model = touch_model::Model(Desktop(run));
  run.model.SetExpiryMs(expiryMs);
  PrintDesktop(run);

  for (const trace::Command& command : script.commands) {
    switch (command.kind) {
      case trace::CommandKind::Cursor:
        std::printf("line %d: cursor (%d, %d)\n", command.line, command.arguments[0], command.arguments[1]);
        if (run.dryRun)
          run.scripted.cursor = {command.arguments[0], command.arguments[1]};
        else
          SetCursorPos(command.arguments[0], command.arguments[1]);
        break;
      case trace::CommandKind::Pause:
        std::printf("line %d: pause %d ms\n", command.line, command.arguments[0]);
        if (inject) Sleep(DWORD(command.arguments[0]));
        run.clockMs += command.arguments[0];
        break;
      case trace::CommandKind::Expiry:
        std::printf("line %d: expiry %d ms\n", command.line, command.arguments[0]);
        run.model.SetExpiryMs(command.arguments[0]);
        break;
      case trace::CommandKind::Pace:
        std::printf("line %d: pace %d ms\n", command.line, command.arguments[0]);
        run.paceMs = command.arguments[0];
        break;
      case trace::CommandKind::Screen:
        run.dryRun = true;
        run.scripted.width = command.arguments[0];
        run.scripted.height = command.arguments[1];
        if (run.windowFollowsScreen) run.scripted.windowRect = {0, 0, run.scripted.width, run.scripted.height};
        options.desktop = &run.scripted;
        std::printf("line %d: screen %d x %d\n", command.line, run.scripted.width, run.scripted.height);
        // A new resolution is a display change: it cancels what is active.
        PrintWarnings(run, run.model.ChangeDisplay(Desktop(run), recorder::NowMs()));
        break;
      case trace::CommandKind::Monitor: {
        const RECT& m = command.rect;
        run.dryRun = true;
        options.desktop = &run.scripted;
        run.monitors.push_back(m);
        std::printf("line %d: monitor (%ld, %ld)-(%ld, %ld)\n", command.line, long(m.left), long(m.top),
                    long(m.right), long(m.bottom));
        PrintWarnings(run, run.model.ChangeDisplay(Desktop(run), recorder::NowMs()));
        break;
      }
      case trace::CommandKind::Window:
        run.dryRun = true;
        run.windowFollowsScreen = false;
        run.scripted.windowClass = command.windowClass;
        run.scripted.windowRect = command.rect;
        options.desktop = &run.scripted;
        std::printf("line %d: window \"%s\" (%ld, %ld)-(%ld, %ld)\n", command.line,
                    Narrow(command.windowClass).c_str(), long(command.rect.left), long(command.rect.top),
                    long(command.rect.right), long(command.rect.bottom));
        break;
      case trace::CommandKind::RealDesktop:
        run.dryRun = false;
        options.desktop = nullptr;
        std::printf("line %d: desktop real\n", command.line);
        PrintDesktop(run);
        PrintWarnings(run, run.model.ChangeDisplay(Desktop(run), recorder::NowMs()));
        break;
      case trace::CommandKind::Call: {
        if (run.calledBefore) {
          if (inject) Sleep(DWORD(run.paceMs));
          run.clockMs += run.paceMs;
        }
        run.calledBefore = true;
        const std::string described = listing::DescribeCall(command.exportIndex, command.arguments);
        const size_t framesBefore = recorder::frames().size();
        SetLastError(0);
        const BOOL result = Call(exports[command.exportIndex], command);
        const DWORD lastError = GetLastError();
        const bool submitted = recorder::frames().size() != framesBefore;
        std::printf("line %d: %s%s\n", command.line, described.c_str(),
                    listing::Result(result, lastError, submitted).c_str());
        TakeNewFrames(run, command, described);
        break;
      }
    }
  }

  // The run ends on its clock after the last line, pauses included.
  const std::vector<touch_model::Finding> ending = run.model.Finish(recorder::NowMs());
  if (!ending.empty()) {
    std::printf("end of script:\n");
    PrintWarnings(run, ending);
  }
  std::printf("%s\n", listing::Summary(int(run.frames.size()), run.refused, run.warnings, run.model.LargestGapMs()).c_str());
  if (!svgPath.empty()) {
    const int width = run.dryRun ? run.scripted.width : GetSystemMetrics(SM_CXSCREEN);
    const int height = run.dryRun ? run.scripted.height : GetSystemMetrics(SM_CYSCREEN);
    if (!trace::WriteSvg(svgPath, run.frames, width, height, Desktop(run), &error)) {
      std::fprintf(stderr, "morvana-trace: %s\n", error.c_str());
      return kExitUsage;
    }
  }
  return strict && run.warnings ? kExitWarnings : 0;
}
