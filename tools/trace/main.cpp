// morvana-trace: plays a gesture script through a Morvana.dll, prints every
// frame the module injects and checks it against the platform's documented
// rules for injected touch frames. The module's touch-injection imports are
// redirected to the recorder; only --inject passes the frames on.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "recorder.h"
#include "script.h"
#include "trace.h"

namespace {

using SixArgumentFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32);
using FourArgumentFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32);

constexpr int kExitWarnings = 1;  // --strict and at least one warning
constexpr int kExitUsage = 2;     // bad command line or script
constexpr int kExitModule = 3;    // the module could not be loaded or lacks an export

const char kUsage[] =
    "usage: morvana-trace [--dll PATH] [--svg FILE] [--strict] [--inject] SCRIPT\n"
    "  --dll PATH  the Morvana.dll to play through (default: the one beside morvana-trace)\n"
    "  --svg FILE  draw the screen and each contact's path\n"
    "  --strict    exit with 1 when any frame drew a warning\n"
    "  --inject    also pass each frame on to the platform's touch injection (real desktop)\n";

struct Run {
  recorder::ScriptedDesktop scripted;
  bool windowFollowsScreen = true;  // no window line yet: the desktop window covers the screen
  bool dryRun = true;
  trace::RuleState rules;
  std::vector<trace::TracedFrame> frames;
  size_t callsSeen = 0;
  int warnings = 0;
};

RECT Desktop(const Run& run) {
  if (run.dryRun) return {0, 0, run.scripted.width, run.scripted.height};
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

// Walks the module's touch-injection calls since the last look, in order.
void TakeNewFrames(Run& run, const trace::Command& call, const std::string& described) {
  const auto& calls = recorder::calls();
  size_t frameIndex = run.frames.size();
  for (; run.callsSeen < calls.size(); ++run.callsSeen) {
    const recorder::Call& c = calls[run.callsSeen];
    if (c.api == recorder::Api::InitializeTouchInjection) {
      trace::NoteInitialize(run.rules, UINT32(c.a));
      std::printf("  InitializeTouchInjection(maxCount=%lld, feedback=%s)\n", c.a,
                  c.b == TOUCH_FEEDBACK_NONE ? "NONE" : std::to_string(c.b).c_str());
    } else if (c.api == recorder::Api::InjectTouchInput) {
      const recorder::Frame& injected = recorder::frames()[frameIndex];
      trace::TracedFrame frame{int(frameIndex), call.line, described, injected.contacts, injected.result, {}};
      frame.warnings = trace::CheckFrame(run.rules, frame.contacts, Desktop(run));
      run.warnings += int(frame.warnings.size());
      std::fputs(trace::DescribeFrame(frame).c_str(), stdout);
      run.frames.push_back(frame);
      ++frameIndex;
    }
  }
}

BOOL Call(FARPROC fn, const trace::Command& call) {
  const INT32* a = call.arguments;
  if (trace::Export(call.exportIndex).argumentCount == 6)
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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--dll" || arg == "--svg") && i + 1 < argc) {
      (arg == "--dll" ? modulePath : svgPath) = argv[++i];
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
    std::fprintf(stderr, "morvana-trace: cannot load %s (error %lu)\n", modulePath.c_str(), GetLastError());
    return kExitModule;
  }
  FARPROC exports[trace::kExportCount];
  for (int e = 0; e < trace::kExportCount; ++e) {
    exports[e] = GetProcAddress(module, trace::Export(e).name);
    if (!exports[e]) {
      std::fprintf(stderr, "morvana-trace: %s does not export %s\n", modulePath.c_str(), trace::Export(e).name);
      return kExitModule;
    }
  }
  std::string error;
  if (!recorder::Attach(module, &error)) {
    std::fprintf(stderr, "morvana-trace: %s\n", error.c_str());
    return kExitModule;
  }

  Run run;
  recorder::Options& options = recorder::options();
  options.passSleepOn = inject;  // the settle delays only matter to a real platform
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
        break;
      case trace::CommandKind::Screen:
        run.dryRun = true;
        run.scripted.width = command.arguments[0];
        run.scripted.height = command.arguments[1];
        if (run.windowFollowsScreen) run.scripted.windowRect = {0, 0, run.scripted.width, run.scripted.height};
        options.desktop = &run.scripted;
        std::printf("line %d: screen %d x %d\n", command.line, run.scripted.width, run.scripted.height);
        break;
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
        break;
      case trace::CommandKind::Call: {
        const std::string described = trace::DescribeCall(command);
        const size_t framesBefore = run.frames.size();
        const BOOL result = Call(exports[command.exportIndex], command);
        std::printf("line %d: %s -> %s\n", command.line, described.c_str(), result ? "TRUE" : "FALSE");
        TakeNewFrames(run, command, described);
        if (run.frames.size() == framesBefore) std::printf("  no frame\n");
        break;
      }
    }
  }

  std::printf("%u frames, %d warning%s\n", unsigned(run.frames.size()), run.warnings, run.warnings == 1 ? "" : "s");
  if (!svgPath.empty()) {
    const int width = run.dryRun ? run.scripted.width : GetSystemMetrics(SM_CXSCREEN);
    const int height = run.dryRun ? run.scripted.height : GetSystemMetrics(SM_CYSCREEN);
    if (!trace::WriteSvg(svgPath, run.frames, width, height, &error)) {
      std::fprintf(stderr, "morvana-trace: %s\n", error.c_str());
      return kExitUsage;
    }
  }
  return strict && run.warnings ? kExitWarnings : 0;
}
