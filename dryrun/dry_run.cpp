#include "dry_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "display_scaling.h"
#include "json_lines.h"
#include "listing.h"
#include "listing_file.h"
#include "text_phrases.h"
#include "touch_injection_model.h"

namespace dry_run {
namespace {

constexpr wchar_t kListingVariable[] = L"MORVANA_DRY_RUN_LISTING";
constexpr wchar_t kPaceVariable[] = L"MORVANA_DRY_RUN_PACE";
constexpr wchar_t kExpiryVariable[] = L"MORVANA_DRY_RUN_EXPIRY";
constexpr wchar_t kFlushVariable[] = L"MORVANA_DRY_RUN_FLUSH";

constexpr wchar_t kDefaultListing[] = L"morvana-dry-run.txt";

// The value of an environment variable; empty when it is unset or empty.
std::wstring Environment(const wchar_t* name) {
  std::wstring value(256, L'\0');
  DWORD length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
  if (length > value.size()) {
    value.resize(length);
    length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
  }
  value.resize(length < value.size() ? length : 0);
  return value;
}

// A setting of whole milliseconds from 1 to 60000 read from `name`: unset
// or empty leaves `ms` as it is; a bad value is said once on standard error
// and to the debugger, `ms` stays the default, and the listing's first line
// names the value (`remark`).
void ReadMilliseconds(const wchar_t* name, int* ms, std::string* remark) {
  const std::string value = Utf8(Environment(name));
  if (value.empty()) return;
  if (touch_model::ParseMilliseconds(value, 1, touch_model::kLongestExpiryMs, ms)) return;
  const std::string wrong = Utf8(name) + "=" + value + " is not 1 to 60000 whole milliseconds";
  *remark = " (" + wrong + ")";
  Complain(wrong + "; the default is used");
}

std::string ProgramName() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring full(path, length);
  const size_t slash = full.find_last_of(L"\\/");
  return Utf8(slash == std::wstring::npos ? full : full.substr(slash + 1));
}

// "2026-12-25T12:34:56+01:00": the local time, with its offset from UTC.
std::string LocalTimeNow() {
  SYSTEMTIME local, utc;
  GetLocalTime(&local);
  GetSystemTime(&utc);
  FILETIME localFile, utcFile;
  SystemTimeToFileTime(&local, &localFile);
  SystemTimeToFileTime(&utc, &utcFile);
  const auto ticks = [](const FILETIME& t) { return (LONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  // The two reads may straddle a tick: the offset is whole minutes, rounded.
  const LONGLONG difference = ticks(localFile) - ticks(utcFile);
  const long minutes = long((difference + (difference < 0 ? -300000000LL : 300000000LL)) / 600000000LL);
  const long offset = minutes < 0 ? -minutes : minutes;
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u%c%02ld:%02ld", local.wYear, local.wMonth, local.wDay,
                local.wHour, local.wMinute, local.wSecond, minutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

std::string Warnings(const std::vector<touch_model::Finding>& findings) {
  std::string text;
  for (const touch_model::Finding& f : findings) text += "  " + touch_model::Describe(f) + "\n";
  return text;
}

// The layout as the platform reports it in physical pixels: the primary
// screen, every monitor with its scale, the virtual desktop.
listing::Layout RealLayout(const std::vector<touch_model::MonitorScale>& monitors) {
  listing::Layout layout;
  layout.scriptedDesktop = false;
  {
    PhysicalPixels physical;
    layout.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    layout.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  }
  layout.desktop = VirtualDesktop();
  bool scaled = true;
  for (const touch_model::MonitorScale& m : monitors) {
    layout.monitors.push_back(m.rect);
    layout.monitorScales.push_back((m.dpi * 100 + 48) / 96);
    scaled = scaled && m.dpi > 0;
  }
  if (!scaled) layout.monitorScales.clear();
  return layout;
}

std::string LayoutText(const listing::Layout& layout) {
  std::string text = listing::phrase::kPrimaryScreen + std::to_string(layout.screenWidth) + " x " +
                     std::to_string(layout.screenHeight) + listing::phrase::kMonitors;
  for (size_t m = 0; m < layout.monitors.size(); ++m) {
    text += (m ? ", " : " ") + touch_model::RectText(layout.monitors[m]);
    if (m < layout.monitorScales.size()) text += listing::phrase::kScale + std::to_string(layout.monitorScales[m]) + " %";
  }
  return layout.monitors.empty() ? text + " unknown" : text;
}

// MORVANA_DRY_RUN_FLUSH: "exit" buffers the listing; unset or empty writes
// each entry as it comes; another value is said once and ignored.
bool ReadFlush(std::string* remark) {
  const std::string value = Utf8(Environment(kFlushVariable));
  if (value.empty() || value == "exit") return !value.empty();
  const std::string wrong = Utf8(kFlushVariable) + "=" + value + " is not exit";
  *remark = " (" + wrong + ")";
  Complain(wrong + "; every entry is written as it comes");
  return false;
}

// A listing path ending in ".jsonl" asks for JSON Lines.
bool AsksForJson(const std::wstring& path) {
  if (path.size() < 6) return false;
  std::wstring ending = path.substr(path.size() - 6);
  for (wchar_t& c : ending) c = c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
  return ending == L".jsonl";
}

// Everything the dry run of this process keeps, from its first export call on.
struct Session {
  ListingFile listing;
  bool json = false;  // JSON Lines instead of text
  touch_model::Model model;  // made at the start, on the real desktop
  long processId = 0;
  std::string process;  // "process 1234"
  int paceMs = -1;      // MORVANA_DRY_RUN_PACE; -1: the real clock
  LARGE_INTEGER frequency{}, origin{};
  int calls = 0;
  // The gesture call being played: its number, and the export calls before it.
  int gestures = 0;
  DWORD gestureThread = 0;  // the thread playing it
  int gestureCalls = 0;     // the export calls that thread has made in it
  listing::GestureEntry gesture;  // number 0: none being played
  // The call being played, with everything it made.
  listing::CallEntry call;
  double callStartMs = 0;
  // The totals, and the frame before, which explains a dropped move.
  std::vector<POINTER_TOUCH_INFO> previousFrame;
  bool anyFrame = false;
  listing::ClampShifts clampShifts;
  // The context of the thread of the last frame.
  touch_model::DpiAwareness callerAwareness = touch_model::DpiAwareness::PerMonitor;
  int frames = 0, refused = 0, warnings = 0;
  // When the display is looked at, and what a change found, listed before
  // the call that noticed it.
  touch_model::DisplayChecks displayChecks;
  std::string displayChange;
  listing::GestureCounts gestureCounts;

  double NowMs() const {
    if (paceMs >= 0) return callStartMs;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart - origin.QuadPart) * 1000.0 / double(frequency.QuadPart);
  }

  void Start() {
    const std::wstring listingPath = Environment(kListingVariable);
    std::string paceRemark, expiryRemark;
    ReadMilliseconds(kPaceVariable, &paceMs, &paceRemark);
    int expiryMs = touch_model::kDefaultExpiryMs;
    ReadMilliseconds(kExpiryVariable, &expiryMs, &expiryRemark);
    model = touch_model::Model(VirtualDesktop());
    model.SetMonitorScales(Monitors());
    model.SetExpiryMs(expiryMs);
    const std::string clock = paceMs >= 0 ? std::to_string(paceMs) + " ms per call (MORVANA_DRY_RUN_PACE)"
                                          : "the real one, from the first call" + paceRemark;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&origin);
    processId = long(GetCurrentProcessId());
    process = listing::phrase::kProcess + std::to_string(processId);
    json = AsksForJson(listingPath);
    std::string flushRemark;
    const bool flushAtExit = ReadFlush(&flushRemark);
    listing.Open(listingPath.empty() ? std::wstring(kDefaultListing) : listingPath, flushAtExit);
    const listing::Layout layout = RealLayout(model.MonitorScales());
    const std::string flush = flushAtExit ? ", listing written at gesture ends and at exit (MORVANA_DRY_RUN_FLUSH=exit)"
                                          : flushRemark;
    // Runs appended to one listing are told apart by when they started
    // (Wine gives every run the same process id); a paced listing repeats exactly.
    const std::string startedAt = paceMs >= 0 ? std::string() : LocalTimeNow();
    if (json) {
      listing.Write(listing::JsonProcess(processId, "dry run", ProgramName(), layout, clock + expiryRemark, expiryMs,
                                         startedAt, flushAtExit ? "exit" : ""));
      return;
    }
    listing.Write(listing::phrase::kDryRunHeader + process + " (" + ProgramName() + "): " +
                  listing::phrase::kVirtualDesktop + touch_model::RectText(model.Desktop()) + ", " + LayoutText(layout) +
                  ", clock: " + clock + ", expiry " + std::to_string(expiryMs) + " ms" + expiryRemark + flush +
                  (startedAt.empty() ? "" : listing::phrase::kStarted + startedAt) + "\n");
  }

  // The display may have changed since the last look (DisplayChecks says
  // when to look): that cancels every active contact.
  void CheckDisplay(bool startsOrInitializes, double nowMs) {
    if (!displayChecks.Due(startsOrInitializes, model.AnyActive(), nowMs)) return;
    const RECT desktop = VirtualDesktop();
    if (touch_model::SameRect(desktop, model.Desktop())) return;
    const std::vector<touch_model::Finding> findings = model.ChangeDisplay(desktop, nowMs);
    model.SetMonitorScales(Monitors());
    warnings += int(findings.size());
    if (json) {
      displayChange += listing::JsonSetting(processId, 0, "display change", RealLayout(model.MonitorScales()), findings);
      return;
    }
    displayChange += listing::phrase::kDisplayChange + std::string(listing::phrase::kVirtualDesktop) +
                     touch_model::RectText(desktop) + "\n" + Warnings(findings);
  }
};

SRWLOCK lock = SRWLOCK_INIT;
Session* session = nullptr;  // made at the first export call, never in the entry point

}  // namespace

// The session, made at the first call; the lock is held.
Session& OpenSession() {
  if (!session) {
    session = new Session;
    session->Start();
  }
  return *session;
}

namespace {

// The gesture of that exported name (listing::Gesture); -1: one this module does not know.
int GestureNamed(const char* name) {
  if (!name) return -1;
  for (int g = 0; g < listing::kGestureCount; ++g)
    if (std::strcmp(name, listing::Gesture(g).name) == 0) return g;
  return -1;
}

// The library's check that refused the call, as UTF-8 (the texts are ASCII).
std::string ProblemText(const MorvanaDryRunGesture& c) {
  std::string text;
  if (c.problemRule && c.problemText)
    for (const WCHAR* p = c.problemText; *p && text.size() < 1000; ++p) text += *p < 0x80 ? char(*p) : '?';
  return text;
}

void ListSetting(Session& s, const MorvanaDryRunGesture& c) {
  listing::SettingCallEntry setting;
  setting.described = listing::DescribeSettingCall(c.name, c.arguments, c.argumentCount);
  setting.value = c.result;
  setting.lastError = c.lastError;
  if (c.problemRule) {
    setting.problemRule = c.problemRule;
    setting.problemText = ProblemText(c);
  }
  if (s.json)
    s.listing.Write(listing::JsonSettingCall(s.processId, setting, RealLayout(s.model.MonitorScales())));
  else
    s.listing.Write(listing::phrase::kSetting + ("(" + s.process + "): ") + listing::SettingCallLines(setting));
}

}  // namespace

void ListGesture(const MorvanaDryRunGesture& c) {
  if (c.stage < 0 || c.stage > 2 || !c.name || (c.argumentCount > 0 && !c.arguments)) return;
  const int gesture = c.stage == 2 ? -1 : GestureNamed(c.name);
  // A library newer than this module may name a gesture it does not know: then nothing is listed.
  if (c.stage != 2 && gesture < 0) return;
  const DWORD hostError = GetLastError();
  AcquireSRWLockExclusive(&lock);
  Session& s = OpenSession();
  if (c.stage == 2) {
    ListSetting(s, c);
    ReleaseSRWLockExclusive(&lock);
    SetLastError(hostError);
    return;
  }
  // The arguments the listing names; those the library did not send read 0.
  INT32 arguments[6] = {};
  const int count = std::min(listing::Gesture(gesture).argumentCount, std::max(0, int(c.argumentCount)));
  std::copy(c.arguments, c.arguments + count, arguments);
  // The library plays one gesture at a time per process, so a begin is followed by its own end.
  if (c.stage == 0) {
    ++s.gestures;
    s.gestureThread = GetCurrentThreadId();
    s.gestureCalls = 0;
    s.gesture = {};
    s.gesture.number = s.gestures;
    s.gesture.gestureIndex = gesture;
    std::copy(arguments, arguments + 6, s.gesture.arguments);
    const int stride = listing::Gesture(gesture).pointStride;
    s.gesture.pointCount = stride ? int(c.pointCount) : 0;
    // The library sends at most 10000 waypoints: a bigger count is no array to read.
    if (stride && c.points && c.pointStride == stride && c.pointCount > 0 && c.pointCount <= 10000)
      s.gesture.points.assign(c.points, c.points + size_t(c.pointCount) * stride);
    s.gesture.intervalMs = c.intervalMs;
    s.gesture.restMs = c.restMs;
    s.gesture.beginMs = s.NowMs();
  }
  if (c.stage != 0) {
    s.gesture.problemRule = c.problemRule ? c.problemRule : "";
    s.gesture.problemText = ProblemText(c);
    if (s.gestureCounts.Count(c.result, c.lastError, s.gestureCalls)) ++s.warnings;
  }
  if (s.json) {
    if (c.stage != 0) {
      s.gesture.endMs = s.NowMs();
      s.gesture.result = c.result;
      s.gesture.lastError = c.lastError;
      s.gesture.exportCalls = s.gestureCalls;
      s.listing.Write(listing::JsonGesture(s.processId, s.gesture));
      s.listing.Flush();
    }
  } else {
    const listing::GestureEntry& g = s.gesture;
    std::string entry = listing::phrase::kGesture + std::to_string(s.gestures) + " (" + s.process + "): " +
                        listing::DescribeGestureCall(gesture, arguments, g.points.empty() ? nullptr : g.points.data(),
                                                     g.points.empty() ? g.pointCount : int(g.points.size()) /
                                                     listing::Gesture(gesture).pointStride);
    entry += c.stage == 0 ? listing::GestureBegins(g.intervalMs, g.restMs) + "\n"
                          : listing::GestureResult(c.result, c.lastError, s.gestureCalls) + "\n";
    if (c.stage != 0 && !s.gesture.problemRule.empty())
      entry += listing::GestureProblemLine(s.gesture.problemRule, s.gesture.problemText);
    s.listing.Write(entry);
    if (c.stage != 0) s.listing.Flush();
  }
  if (c.stage != 0) s.gesture.number = 0;
  ReleaseSRWLockExclusive(&lock);
  SetLastError(hostError);
}

BOOL Play(int exportIndex, const INT32* arguments, Gesture gesture) {
  const DWORD hostError = GetLastError();
  AcquireSRWLockExclusive(&lock);
  Session& s = OpenSession();
  if (s.paceMs >= 0) s.callStartMs = double(s.paceMs) * s.calls;
  listing::CallEntry& call = s.call;
  call = {};
  call.number = ++s.calls;
  // Another thread's call while a gesture plays is not one of the gesture's.
  if (s.gesture.number && GetCurrentThreadId() != s.gestureThread) {
    call.overlappedGesture = s.gesture.number;
    ++s.warnings;
  } else if (s.gesture.number) {
    call.gesture = s.gesture.number;
    ++s.gestureCalls;
  }
  call.timeMs = s.NowMs();
  call.exportIndex = exportIndex;
  std::copy(arguments, arguments + listing::Export(exportIndex).argumentCount, call.arguments);
  call.described = listing::DescribeCall(exportIndex, arguments);

  SetLastError(hostError);
  call.result = gesture(arguments);
  call.lastError = GetLastError();

  std::string entry = std::move(s.displayChange);
  s.displayChange.clear();
  if (s.json) {
    entry += listing::JsonCall(s.processId, call);
  } else {
    entry += listing::phrase::kCall + std::to_string(call.number) + " (" + s.process + "): " + call.described +
             listing::Result(call.result, call.lastError, call.submitted) + "\n" + listing::CallBodyLines(call);
  }
  s.listing.Write(entry);
  // A gesture ended: a buffered listing is written out.
  if (call.submitted && !s.model.AnyActive()) s.listing.Flush();
  const DWORD lastError = call.lastError;
  const BOOL result = call.result;
  call = {};
  ReleaseSRWLockExclusive(&lock);
  SetLastError(lastError);
  return result;
}

// The module's last error is kept across the dry run's own queries: the
// host reads after an accepted call what the module's code left.
BOOL WINAPI AnswerInitializeTouchInjection(UINT32 maxCount, DWORD feedbackMode) {
  const DWORD moduleError = GetLastError();
  Session& s = *session;
  listing::InitializationEntry init{maxCount, feedbackMode, s.NowMs(), {}};
  s.CheckDisplay(true, init.timeMs);
  init.answer = s.model.Initialize(maxCount, feedbackMode, init.timeMs);
  s.warnings += int(init.answer.warnings.size());
  const BOOL result = init.answer.result;
  const DWORD error = init.answer.error;
  s.call.platformCalls.push_back({platform_calls::Api::InitializeTouchInjection, maxCount, feedbackMode});
  s.call.initializations.push_back(std::move(init));
  SetLastError(result ? moduleError : error);
  return result;
}

BOOL WINAPI AnswerInjectTouchInput(UINT32 count, const POINTER_TOUCH_INFO* contacts) {
  const DWORD moduleError = GetLastError();
  Session& s = *session;
  listing::CallEntry& call = s.call;
  listing::FrameEntry frame;
  frame.index = s.frames++;
  frame.timeMs = s.NowMs();
  frame.contacts.assign(contacts, contacts + count);
  bool startsContact = false;
  for (UINT32 i = 0; i < count; ++i) startsContact = startsContact || (contacts[i].pointerInfo.pointerFlags & POINTER_FLAG_DOWN);
  s.CheckDisplay(startsContact, frame.timeMs);
  // The thread's own context: the frame's points are in it.
  const touch_model::DpiAwareness awareness = CallerAwareness();
  if (awareness != s.callerAwareness || awareness != touch_model::DpiAwareness::PerMonitor) {
    s.model.SetCaller(Caller(awareness));
    s.callerAwareness = awareness;
  }
  frame.predicted = s.model.Inject(contacts, count, frame.timeMs);
  frame.explanations = listing::ExplainFrame(call.exportIndex, call.arguments, frame.contacts,
                                             s.anyFrame ? &s.previousFrame : nullptr);
  POINT cursor{0, 0};  // the cursor the module read a moment ago, where the clamp's note needs it
  if (listing::ClampShifts::NeedsCursor(call.exportIndex, call.arguments)) GetCursorPos(&cursor);
  listing::NoteClampShift(frame, s.clampShifts.Shift(call.exportIndex, call.arguments, cursor, frame.contacts));
  if (s.gesture.number) listing::AdviseGestureExpiry(frame, s.gesture.intervalMs, s.model.ExpiryMs());
  s.warnings += int(frame.predicted.warnings.size());
  if (!frame.predicted.result) ++s.refused;
  call.submitted = true;
  s.anyFrame = true;
  s.previousFrame = frame.contacts;
  const BOOL result = frame.predicted.result;
  const DWORD error = frame.predicted.error;
  call.platformCalls.push_back({platform_calls::Api::InjectTouchInput, count, 0});
  call.frames.push_back(std::move(frame));
  SetLastError(result ? moduleError : error);
  return result;
}

void EndOfProcess(bool processExiting) {
  // A thread ended in the middle of a call keeps the lock: then nothing is added.
  if (processExiting) {
    if (!TryAcquireSRWLockExclusive(&lock)) return;
  } else {
    AcquireSRWLockExclusive(&lock);
  }
  if (session) {
    Session& s = *session;
    // The run ends now on the real clock; on a paced one, at the last call's time.
    listing::EndEntry end;
    end.timeMs = s.NowMs();
    end.active = s.model.Active();  // before the end forgets them
    end.warnings = s.model.Finish(end.timeMs);
    s.warnings += int(end.warnings.size());
    if (s.json) {
      end.layout = RealLayout(s.model.MonitorScales());
      end.calls = s.calls;
      end.frames = s.frames;
      end.refused = s.refused;
      end.warningCount = s.warnings;
      end.largestGapMs = s.model.LargestGapMs();
      end.gestures = s.gestureCounts;
      s.listing.Write(listing::JsonEnd(s.processId, end));
    } else {
      s.listing.Write(listing::phrase::kEndOf + s.process + ":\n" + Warnings(end.warnings) + "  " +
                      listing::Summary(s.frames, s.refused, s.warnings, s.model.LargestGapMs(), 0, s.gestureCounts) +
                      "\n");
    }
    s.listing.Close();
    delete session;
    session = nullptr;
  }
  ReleaseSRWLockExclusive(&lock);
}

}  // namespace dry_run
