#include "dry_run.h"

#include <cwchar>
#include <string>
#include <vector>

#include "listing.h"
#include "listing_file.h"
#include "touch_injection_model.h"

namespace dry_run {
namespace {

constexpr wchar_t kListingVariable[] = L"MORVANA_DRY_RUN_LISTING";
constexpr wchar_t kPaceVariable[] = L"MORVANA_DRY_RUN_PACE";
constexpr wchar_t kExpiryVariable[] = L"MORVANA_DRY_RUN_EXPIRY";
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
  *remark = " (" + Utf8(name) + "=" + value + " is not 1 to 60000 whole milliseconds)";
  Complain(Utf8(name) + "=" + value + " is not 1 to 60000 whole milliseconds; the default is used");
}

RECT VirtualDesktop() {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::string ProgramName() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring full(path, length);
  const size_t slash = full.find_last_of(L"\\/");
  return Utf8(slash == std::wstring::npos ? full : full.substr(slash + 1));
}

std::string Warnings(const std::vector<touch_model::Finding>& findings) {
  std::string text;
  for (const touch_model::Finding& f : findings) text += "  " + touch_model::Describe(f) + "\n";
  return text;
}

// Everything the dry run of this process keeps, from its first export call on.
struct Session {
  ListingFile listing;
  touch_model::Model model{VirtualDesktop()};
  std::string process;  // "process 1234"
  int paceMs = -1;      // MORVANA_DRY_RUN_PACE; -1: the real clock
  LARGE_INTEGER frequency{}, origin{};
  int calls = 0;
  // The gesture call being played: its number, and the export calls before it.
  int gestures = 0;
  int callsBeforeGesture = 0;
  // The call being played.
  int exportIndex = 0;
  const INT32* arguments = nullptr;
  double callStartMs = 0;
  std::string lines;  // its InitializeTouchInjection and frame lines
  bool submitted = false;
  // The totals, and the frame before, which explains a dropped move.
  std::vector<POINTER_TOUCH_INFO> previousFrame;
  bool anyFrame = false;
  int frames = 0, refused = 0, warnings = 0;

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
    model.SetExpiryMs(expiryMs);
    const std::string clock = paceMs >= 0 ? "clock: " + std::to_string(paceMs) + " ms per call (MORVANA_DRY_RUN_PACE)"
                                          : "clock: the real one, from the first call" + paceRemark;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&origin);
    process = "process " + std::to_string(GetCurrentProcessId());
    listing.Open(listingPath.empty() ? std::wstring(kDefaultListing) : listingPath);
    listing.Write("Morvana dry run (injects nothing) in " + process + " (" + ProgramName() +
                  "): virtual desktop " + touch_model::RectText(model.Desktop()) + ", " + clock + ", expiry " +
                  std::to_string(expiryMs) + " ms" + expiryRemark + "\n");
  }

  // The display may have changed since the last call: that cancels every active contact.
  std::string CheckDisplay() {
    const RECT desktop = VirtualDesktop();
    if (touch_model::SameRect(desktop, model.Desktop())) return {};
    const std::vector<touch_model::Finding> findings = model.ChangeDisplay(desktop, NowMs());
    warnings += int(findings.size());
    return "display change: virtual desktop " + touch_model::RectText(desktop) + "\n" + Warnings(findings);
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

void ListGestureCall(INT32 stage, INT32 gesture, const INT32* arguments, INT32 intervalMs, BOOL result,
                     DWORD lastError) {
  // A library newer than this module may name a gesture it does not know: then nothing is listed.
  if (gesture < 0 || gesture >= listing::kGestureCount || !arguments) return;
  const DWORD hostError = GetLastError();
  AcquireSRWLockExclusive(&lock);
  Session& s = OpenSession();
  // The library plays one gesture at a time per process, so a begin is followed by its own end.
  if (stage == 0) {
    ++s.gestures;
    s.callsBeforeGesture = s.calls;
  }
  std::string entry = "gesture " + std::to_string(s.gestures) + " (" + s.process + "): " +
                      listing::DescribeGestureCall(gesture, arguments);
  entry += stage == 0 ? " begins, interval " + std::to_string(intervalMs) + " ms\n"
                      : listing::GestureResult(result, lastError, s.calls - s.callsBeforeGesture) + "\n";
  s.listing.Write(entry);
  ReleaseSRWLockExclusive(&lock);
  SetLastError(hostError);
}

BOOL Play(int exportIndex, const INT32* arguments, Gesture gesture) {
  const DWORD hostError = GetLastError();
  AcquireSRWLockExclusive(&lock);
  Session& s = OpenSession();
  if (s.paceMs >= 0) s.callStartMs = double(s.paceMs) * s.calls;
  const int call = ++s.calls;
  std::string entry = s.CheckDisplay();
  s.exportIndex = exportIndex;
  s.arguments = arguments;
  s.lines.clear();
  s.submitted = false;

  SetLastError(hostError);
  const BOOL result = gesture(arguments);
  const DWORD lastError = GetLastError();

  entry += "call " + std::to_string(call) + " (" + s.process + "): " + listing::DescribeCall(exportIndex, arguments) +
           listing::Result(result, lastError, s.submitted) + "\n" + s.lines;
  s.listing.Write(entry);
  s.arguments = nullptr;
  ReleaseSRWLockExclusive(&lock);
  SetLastError(lastError);
  return result;
}

BOOL WINAPI AnswerInitializeTouchInjection(UINT32 maxCount, DWORD feedbackMode) {
  Session& s = *session;
  const touch_model::Answer answer = s.model.Initialize(maxCount, feedbackMode, s.NowMs());
  s.warnings += int(answer.warnings.size());
  s.lines += listing::InitializeLines(maxCount, feedbackMode, answer);
  if (!answer.result) SetLastError(answer.error);
  return answer.result;
}

BOOL WINAPI AnswerInjectTouchInput(UINT32 count, const POINTER_TOUCH_INFO* contacts) {
  Session& s = *session;
  listing::FrameEntry frame;
  frame.index = s.frames++;
  frame.timeMs = s.NowMs();
  frame.contacts.assign(contacts, contacts + count);
  frame.predicted = s.model.Inject(contacts, count, frame.timeMs);
  frame.explanations = listing::ExplainFrame(s.exportIndex, s.arguments, frame.contacts,
                                             s.anyFrame ? &s.previousFrame : nullptr);
  s.lines += listing::FrameLines(frame);
  s.warnings += int(frame.predicted.warnings.size());
  if (!frame.predicted.result) ++s.refused;
  s.submitted = true;
  s.anyFrame = true;
  s.previousFrame = std::move(frame.contacts);
  if (!frame.predicted.result) SetLastError(frame.predicted.error);
  return frame.predicted.result;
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
    const std::vector<touch_model::Finding> ending = s.model.Finish(s.NowMs());
    s.warnings += int(ending.size());
    s.listing.Write("end of " + s.process + ":\n" + Warnings(ending) + "  " +
                    listing::Summary(s.frames, s.refused, s.warnings, s.model.LargestGapMs()) + "\n");
    s.listing.Close();
    delete session;
    session = nullptr;
  }
  ReleaseSRWLockExclusive(&lock);
}

}  // namespace dry_run
