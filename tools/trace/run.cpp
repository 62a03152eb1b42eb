#include "run.h"

#include <algorithm>
#include <utility>

#include "cursor.h"
#include "played.h"
#include "recorder.h"

namespace trace {
namespace {

// A setting's text: a number and what follows it.
void AppendNumberThen(std::string& text, long long n, const char* after) {
  touch_model::AppendNumber(text, n);
  text += after;
}

}  // namespace

// The run's state: the desktop it plays on, the model, the clock and the
// totals, with the one frame before that explains a dropped move.
class Player : public GestureHost {
 public:
  Player(const Options& options, const Module& module, const std::vector<Writer*>& writers,
         const GestureLibrary* gestures, const std::string& gesturesError)
      : module_(module),
        writers_(writers),
        gestures_(gestures),
        gesturesError_(gesturesError),
        inject_(options.inject),
        paceMs_(options.paceMs),
        expiryMs_(options.expiryMs) {}
  ~Player() override { SetGestureHost(nullptr); }

  // The gesture library's export calls, waits, clock and screen queries.
  BOOL CallExport(int exportIndex, const INT32* arguments) override {
    CallEvent& call = NextCall();
    call.line = gestureLine_;
    call.gesture = gestureNumber_;
    ++gestureCalls_;
    const DWORD lastError = MakeCall(call, exportIndex, arguments);
    SetLastError(lastError);  // the library reads the export's answer
    return call.result;
  }

  double* Timeline() override { return inject_ ? nullptr : &clockMs_; }

  // The end of the gesture being played: the check that refused it, if any.
  void Told(const MorvanaDryRunGesture& call) override {
    if (call.stage != 1 || !call.problemRule) return;
    problemRule_ = call.problemRule;
    problemText_.clear();
    for (const WCHAR* p = call.problemText; p && *p; ++p) problemText_ += *p < 0x80 ? char(*p) : '?';
  }

  bool ScreenMetric(int index, int* value) override {
    if (!layout_.scriptedDesktop) return false;
    const RECT& d = layout_.desktop;
    switch (index) {
      case SM_CXSCREEN: *value = scripted_.width; return true;
      case SM_CYSCREEN: *value = scripted_.height; return true;
      case SM_XVIRTUALSCREEN: *value = d.left; return true;
      case SM_YVIRTUALSCREEN: *value = d.top; return true;
      case SM_CXVIRTUALSCREEN: *value = d.right - d.left; return true;
      case SM_CYVIRTUALSCREEN: *value = d.bottom - d.top; return true;
      default: return false;
    }
  }

  bool Start(std::string* error) {
    recorder::Options& options = recorder::options();
    options.model = &model_;
    // A dry run keeps its own timeline, on which the settle delays count
    // without being waited; with --inject they are waited and the times measured.
    options.passSleepOn = inject_;
    options.clockMs = inject_ ? nullptr : &clockMs_;
    if (inject_) {
      HMODULE user32 = GetModuleHandleA("user32.dll");
      options.passInitializeTo = reinterpret_cast<recorder::InitializeTouchInjectionFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "InitializeTouchInjection")));
      options.passInjectTo = reinterpret_cast<recorder::InjectTouchInputFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "InjectTouchInput")));
      if (!options.passInitializeTo || !options.passInjectTo) {
        *error = "--inject: this system has no touch injection";
        return false;
      }
      layout_.scriptedDesktop = false;
    }
    options.desktop = layout_.scriptedDesktop ? &scripted_ : nullptr;
    UpdateLayout();
    model_ = touch_model::Model(layout_.desktop);
    model_.SetExpiryMs(expiryMs_);
    SetGestureHost(this);
    for (Writer* w : writers_) w->Start(layout_);
    return true;
  }

  // screen, monitor, window and desktop real: the desktop the recorder answers with and the model checks against.
  void PlayDesktopSetting(const Command& command, SettingEvent& setting) {
    recorder::Options& options = recorder::options();
    std::string& text = setting.text;
    const INT32* a = command.arguments;
    switch (command.kind) {
      case CommandKind::Screen:
        layout_.scriptedDesktop = true;
        scripted_.width = a[0];
        scripted_.height = a[1];
        if (windowFollowsScreen_) scripted_.windowRect = {0, 0, scripted_.width, scripted_.height};
        options.desktop = &scripted_;
        text += "screen ";
        AppendNumberThen(text, a[0], " x ");
        AppendNumberThen(text, a[1], "");
        UpdateLayout();
        // A new resolution is a display change: it cancels what is active.
        setting.warnings = model_.ChangeDisplay(layout_.desktop, recorder::NowMs());
        break;
      case CommandKind::Monitor:
        layout_.scriptedDesktop = true;
        options.desktop = &scripted_;
        monitors_.push_back(command.rect);
        text += "monitor ";
        touch_model::AppendRect(text, command.rect);
        UpdateLayout();
        setting.warnings = model_.ChangeDisplay(layout_.desktop, recorder::NowMs());
        break;
      case CommandKind::Window:
        layout_.scriptedDesktop = true;
        windowFollowsScreen_ = false;
        scripted_.windowClass = command.windowClass;
        scripted_.windowRect = command.rect;
        options.desktop = &scripted_;
        text += "window \"";
        text += listing::ClassText(command.windowClass);
        text += "\" ";
        touch_model::AppendRect(text, command.rect);
        UpdateLayout();
        break;
      case CommandKind::RealDesktop:
        layout_.scriptedDesktop = false;
        options.desktop = nullptr;
        text += "desktop real";
        setting.realDesktop = true;
        UpdateLayout();
        setting.warnings = model_.ChangeDisplay(layout_.desktop, recorder::NowMs());
        break;
      default:
        break;
    }
  }

  void Play(const Command& command) {
    if (command.kind == CommandKind::Call) return PlayCall(command);
    if (command.kind == CommandKind::Gesture) return PlayGesture(command);
    SettingEvent setting;
    setting.line = command.line;
    // The text is made in a buffer kept from line to line.
    setting.text.swap(settingText_);
    setting.text.clear();
    std::string& text = setting.text;
    const INT32* a = command.arguments;
    switch (command.kind) {
      case CommandKind::Cursor:
        text += "cursor (";
        AppendNumberThen(text, a[0], ", ");
        AppendNumberThen(text, a[1], ")");
        if (layout_.scriptedDesktop)
          scripted_.cursor = {a[0], a[1]};
        else
          host::PutCursorAt(a[0], a[1]);  // a point off the screen waits its bound
        break;
      case CommandKind::Pause:
        text += "pause ";
        AppendNumberThen(text, a[0], " ms");
        if (inject_) Sleep(DWORD(a[0]));
        clockMs_ += a[0];
        break;
      case CommandKind::Pace:
        text += "pace ";
        AppendNumberThen(text, a[0], " ms");
        paceMs_ = a[0];
        break;
      case CommandKind::Expiry:
        text += "expiry ";
        AppendNumberThen(text, a[0], " ms");
        model_.SetExpiryMs(a[0]);  // for the gaps measured from here on
        break;
      case CommandKind::Screen:
      case CommandKind::Monitor:
      case CommandKind::Window:
      case CommandKind::RealDesktop:
        PlayDesktopSetting(command, setting);
        break;
      case CommandKind::Interval:
        RequireGestures(command);
        text += "interval ";
        AppendNumberThen(text, a[0], " ms");
        SetGestureInterval(*gestures_, a[0]);
        intervalMs_ = a[0];
        break;
      case CommandKind::Rest:
        RequireGestures(command);
        text += "rest ";
        AppendNumberThen(text, a[0], " ms");
        SetRestTime(*gestures_, a[0]);
        restMs_ = a[0];
        break;
      case CommandKind::Expect:
        text += "expect ";
        text += command.keyword;
        if (!pending_.keyword.empty()) {
          // The expect before it applied to no call: unmet.
          text += " (the expect of line ";
          AppendNumberThen(text, pending_.line, " applied to no call: not met)");
          ++warnings_;
        }
        pending_ = {command.keyword, command.line, false};
        break;
      case CommandKind::Call:
      case CommandKind::Gesture:
        break;  // played above
    }
    warnings_ += int(setting.warnings.size());
    setting.layout = &layout_;
    for (Writer* w : writers_) w->Setting(setting);
    settingText_.swap(setting.text);
    model_.GiveBack(setting.warnings);
  }

  void Finish(EndEvent& end) {
    end.layout = layout_;
    end.active = model_.Active();  // before the end forgets them
    // The run ends on its clock after the last line, pauses included.
    end.warnings = model_.Finish(recorder::NowMs());
    end.expectation = std::exchange(pending_, {});
    Judge(end.expectation, Matching(end.expectation, end.warnings));
    end.expectedCount = expectedWarnings_;
    end.largestGapMs = model_.LargestGapMs();
    warnings_ += int(end.warnings.size());
    end.calls = calls_;
    end.frames = frames_;
    end.refused = refused_;
    end.warningCount = warnings_;
    end.gestures = gestureCounts_;
    end.timeMs = recorder::NowMs();
  }

 private:
  // The virtual desktop: the bounds of every monitor.
  void UpdateLayout() {
    layout_.monitors = monitors_;
    if (layout_.scriptedDesktop) {
      layout_.screenWidth = scripted_.width;
      layout_.screenHeight = scripted_.height;
      RECT bounds{0, 0, scripted_.width, scripted_.height};
      for (const RECT& m : monitors_) {
        bounds.left = std::min(bounds.left, m.left);
        bounds.top = std::min(bounds.top, m.top);
        bounds.right = std::max(bounds.right, m.right);
        bounds.bottom = std::max(bounds.bottom, m.bottom);
      }
      layout_.desktop = bounds;
      layout_.windowClass = scripted_.windowClass;
      layout_.window = scripted_.windowRect;
    } else {
      layout_.screenWidth = GetSystemMetrics(SM_CXSCREEN);
      layout_.screenHeight = GetSystemMetrics(SM_CYSCREEN);
      const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
      layout_.desktop = {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    }
  }

  // Each call or gesture starts `pace` after the previous one returned.
  void Pace() {
    if (calledBefore_) {
      if (inject_) Sleep(DWORD(paceMs_));
      clockMs_ += paceMs_;
    }
    calledBefore_ = true;
  }

  void PlayCall(const Command& command) {
    Pace();
    CallEvent& call = NextCall();
    call.line = command.line;
    call.expectation = std::exchange(pending_, {});
    MakeCall(call, command.exportIndex, command.arguments);
  }

  // Warnings of `e`'s rule among `findings` (the end of the run's).
  static int Matching(const listing::Expectation& e, const std::vector<touch_model::Finding>& findings) {
    int n = 0;
    if (!e.keyword.empty())
      for (const touch_model::Finding& f : findings) n += touch_model::Info(f.rule).keyword == e.keyword;
    return n;
  }

  // The warnings of every frame (or initialisation) of the call that has a
  // warning of `e`'s rule: one mistake that breaks several rows is met whole.
  static int Matching(const listing::Expectation& e, const CallEvent& call) {
    int n = 0;
    for (const InitializationEvent& i : call.initializations)
      if (Matching(e, i.answer.warnings)) n += int(i.answer.warnings.size());
    for (const listing::FrameEntry& f : call.frames)
      if (Matching(e, f.predicted.warnings)) n += int(f.predicted.warnings.size());
    return n;
  }

  // A met expectation takes its warnings off what --strict counts; an unmet one is a warning itself.
  void Judge(listing::Expectation& e, int matching) {
    if (e.keyword.empty()) return;
    e.met = matching > 0;
    if (e.met)
      expectedWarnings_ += matching;
    else
      ++warnings_;
  }

  // Calls the export, hands the call to the writers, and returns the last error it left.
  DWORD MakeCall(CallEvent& call, int exportIndex, const INT32* arguments) {
    call.number = ++calls_;
    call.timeMs = recorder::NowMs();
    call.exportIndex = exportIndex;
    std::copy(arguments, arguments + listing::Export(exportIndex).argumentCount, call.arguments);
    call.described.clear();
    listing::AppendCall(call.described, exportIndex, call.arguments);
    recorder::Clear();
    SetLastError(0);
    call.result = trace::CallExport(module_, exportIndex, call.arguments);
    call.lastError = GetLastError();
    TakeRecorded(call);
    const int matching = Matching(call.expectation, call);
    Judge(call.expectation, matching);
    gestureMatching_ += Matching(gestureExpectation_, call);
    for (Writer* w : writers_) w->Call(call);
    CallPlayed(call.number);
    return call.lastError;
  }

  void RequireGestures(const Command& command) {
    if (!gestures_)
      throw RunFailure{"line " + std::to_string(command.line) + ": the gesture commands need MorvanaGestures.dll: " +
                           gesturesError_,
                       kExitModule};
  }

  // The gesture library plays the gesture; its export calls come back
  // through CallExport, and only its Sleeps advance the timeline.
  void PlayGesture(const Command& command) {
    RequireGestures(command);
    Pace();
    GestureEvent gesture;
    gesture.number = ++gestureCount_;
    gesture.line = command.line;
    gesture.timeMs = recorder::NowMs();
    gesture.gestureIndex = command.gestureIndex;
    std::copy(std::begin(command.arguments), std::end(command.arguments), gesture.arguments);
    const listing::GestureInfo& info = listing::Gesture(command.gestureIndex);
    gesture.points = command.points;
    gesture.pointCount = info.pointStride ? int(command.points.size()) / info.pointStride : 0;
    gesture.described = listing::DescribeGestureCall(command.gestureIndex, command.arguments, command.points.data(),
                                                     gesture.pointCount);
    gesture.intervalMs = intervalMs_;
    gesture.restMs = info.rests ? restMs_ : 0;
    for (Writer* w : writers_) w->Gesture(gesture);
    gestureNumber_ = gesture.number;
    gestureInterval_ = gesture.intervalMs;
    gestureLine_ = command.line;
    gestureCalls_ = 0;
    gestureExpectation_ = std::exchange(pending_, {});
    gestureMatching_ = 0;
    SetLastError(0);
    problemRule_.clear();
    problemText_.clear();
    GestureEndEvent end;
    end.result = CallGesture(*gestures_, command.gestureIndex, command.arguments, command.points);
    end.lastError = GetLastError();
    end.problemRule = std::move(problemRule_);
    end.problemText = std::move(problemText_);
    gestureNumber_ = 0;
    end.number = gesture.number;
    end.line = command.line;
    end.timeMs = recorder::NowMs();
    end.described = gesture.described;
    end.exportCalls = gestureCalls_;
    end.expectation = std::exchange(gestureExpectation_, {});
    // A refusal before any frame is the gesture's own warning.
    if (gestureCounts_.Count(end.result, end.lastError, end.exportCalls)) {
      ++warnings_;
      gestureMatching_ += !end.expectation.keyword.empty() && end.expectation.keyword == end.problemRule;
    }
    Judge(end.expectation, gestureMatching_);
    for (Writer* w : writers_) w->GestureEnd(end);
  }

  // The cursor the module read.
  POINT Cursor() const {
    POINT at = scripted_.cursor;
    if (!layout_.scriptedDesktop) GetCursorPos(&at);
    return at;
  }

  // The call to fill, as a fresh entry, with the buffers of the one before
  // (its findings' back to the model): an export call allocates nothing
  // once they have grown.
  CallEvent& NextCall() {
    CallEvent& call = call_;
    for (listing::FrameEntry& frame : call.frames) {
      spare_.contacts.push_back(std::move(frame.contacts));
      for (std::string& note : frame.explanations) spare_.notes.push_back(std::move(note));
      frame.explanations.clear();
      spare_.noteLists.push_back(std::move(frame.explanations));
      model_.GiveBack(frame.predicted);
    }
    for (InitializationEvent& init : call.initializations) model_.GiveBack(init.answer);
    std::string described = std::move(call.described);
    std::vector<platform_calls::Call> platformCalls = std::move(call.platformCalls);
    std::vector<InitializationEvent> initializations = std::move(call.initializations);
    std::vector<listing::FrameEntry> frames = std::move(call.frames);
    initializations.clear();
    frames.clear();
    call = CallEvent{};
    call.described = std::move(described);
    call.platformCalls = std::move(platformCalls);
    call.initializations = std::move(initializations);
    call.frames = std::move(frames);
    return call;
  }

  template <typename T>
  static T Spare(std::vector<T>& spare) {
    if (spare.empty()) return T{};
    T taken = std::move(spare.back());
    spare.pop_back();
    return taken;
  }

  // What the recorder saw during the call, which it then forgets.
  void TakeRecorded(CallEvent& call) {
    // Swapped, so that the recorder keeps a list as long for the next call.
    call.platformCalls.swap(recorder::calls());
    for (recorder::Initialization& init : recorder::initializations()) {
      warnings_ += int(init.predicted.warnings.size());
      call.initializations.push_back({init.maxCount, init.mode, init.timeMs, std::move(init.predicted)});
    }
    for (recorder::Frame& injected : recorder::frames()) {
      listing::FrameEntry entry;
      entry.index = frames_++;
      entry.timeMs = injected.timeMs;
      entry.contacts = Spare(spare_.contacts);
      entry.contacts.swap(injected.contacts);  // the recorder reuses the spare one
      entry.predicted = std::move(injected.predicted);
      entry.platformAnswered = inject_;
      entry.platformResult = injected.result;
      entry.platformError = injected.lastError;
      entry.explanations = Spare(spare_.noteLists);
      for (std::string& note : listing::ExplainFrame(call.exportIndex, call.arguments, entry.contacts,
                                                     anyFrame_ ? &previousFrame_ : nullptr))
        entry.explanations.push_back(std::move(note));
      const int shift = clampShifts_.Shift(call.exportIndex, call.arguments, Cursor(), entry.contacts);
      listing::NoteClampShift(entry, shift, shift ? Spare(spare_.notes) : std::string());
      if (call.gesture) listing::AdviseGestureExpiry(entry, gestureInterval_, model_.ExpiryMs());
      warnings_ += int(entry.predicted.warnings.size());
      if (!injected.result) ++refused_;
      previousFrame_ = entry.contacts;
      anyFrame_ = true;
      call.frames.push_back(std::move(entry));
    }
    call.submitted = !call.frames.empty();
    recorder::Clear();
  }

  const Module& module_;
  const std::vector<Writer*>& writers_;
  const GestureLibrary* gestures_;
  const std::string gesturesError_;  // why there is no library, when there is none
  const bool inject_;
  int paceMs_;
  const int expiryMs_;
  recorder::ScriptedDesktop scripted_;
  bool windowFollowsScreen_ = true;  // no window line yet: the desktop window covers the screen
  std::vector<RECT> monitors_;
  Layout layout_;
  touch_model::Model model_;
  double clockMs_ = 0;  // the timeline of a dry run
  bool calledBefore_ = false;
  bool anyFrame_ = false;
  std::vector<POINTER_TOUCH_INFO> previousFrame_;
  listing::ClampShifts clampShifts_;
  listing::Expectation pending_;             // an expect line waiting for its call
  listing::Expectation gestureExpectation_;  // the gesture being played's
  int gestureMatching_ = 0;                  // its export calls' warnings of that rule
  std::string problemRule_, problemText_;    // what the library told of the gesture being played
  int gestureInterval_ = 0;                  // the interval it plays at
  listing::GestureCounts gestureCounts_;
  int expectedWarnings_ = 0;  // explains a dropped move
  int calls_ = 0, frames_ = 0, refused_ = 0, warnings_ = 0;
  // The gesture being played: its number, line and export calls so far.
  int gestureCount_ = 0, gestureNumber_ = 0, gestureLine_ = 0, gestureCalls_ = 0;
  int intervalMs_ = 10;  // the library's defaults
  int restMs_ = 100;
  // Kept from call to call, so that a call allocates nothing once they have grown.
  CallEvent call_;
  struct {
    std::vector<std::vector<POINTER_TOUCH_INFO>> contacts;
    std::vector<std::vector<std::string>> noteLists;
    std::vector<std::string> notes;
  } spare_;  // the buffers of the last call's frames
  std::string settingText_;
};

Run::Run(const Options& options, const Module& module, const std::vector<Writer*>& writers,
         const GestureLibrary* gestures, const std::string& gesturesError)
    : player_(std::make_unique<Player>(options, module, writers, gestures, gesturesError)) {}
Run::~Run() = default;
bool Run::Start(std::string* error) { return player_->Start(error); }
void Run::Play(const Command& command) { player_->Play(command); }
EndEvent Run::Finish() {
  EndEvent end;
  player_->Finish(end);
  return end;
}

}  // namespace trace
