// What the platform does with injected touch: every InitializeTouchInjection
// and InjectTouchInput call checked against the platform's rules, each
// contact followed through its states, and the answer (result and last
// error) the platform most likely gives. Each rule carries how sure we are of
// it (its evidence): the model refuses a frame only where the platform's
// reference states the refusal, and otherwise warns and accepts. One model
// for every tool that predicts the platform: the trace tool, the dry-run
// module and the tests. It knows nothing of Morvana's exports; it sees
// frames only.
//
// What holds for any input (the fuzz target checks it): a refused frame
// carries the code of exactly one finding, the first in the rules' order;
// an accepted one carries none; a frame at a time that is not finite changes
// nothing; the model remembers only active contacts and those whose later
// frames still need a note, and forgets every ended one at the next
// InitializeTouchInjection or the end of the run.
#pragma once

#include <windows.h>

#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace touch_model {

// The codes the platform answers refusals with (winerror.h values).
constexpr DWORD kErrorAccessDenied = 5;
constexpr DWORD kErrorNotReady = 21;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorTimeout = 1460;

// "ERROR_INVALID_PARAMETER"; "error N" for a code the model never gives.
std::string ErrorName(DWORD code);

// The platform's rules, one per row of the rule table in the table's order
// (the value is the row's number), then the model's own check of its input.
// A frame that breaks several draws one finding per rule in this order and
// is refused with the code of the first refusing one.
enum class Rule {
  InitializedFirst = 1,       // InitializeTouchInjection before any frame
  InitializeArguments,        // maxCount 1 to 256, a documented feedback mode
  CountWithinMaximum,         // count at most maxCount
  LocationOnDesktop,          // every location on the virtual desktop
  DocumentedFlags,            // a documented combination of pointer flags
  StateTransition,            // the contact's states, and every sequence ends
  CanceledEndsContact,        // CANCELED with UP or UPDATE ends that contact
  CanceledInvalidates,        // CANCELED without UP or UPDATE invalidates the injection
  UpAtPreviousLocation,       // an up where the contact's previous frame was
  Expiry,                     // a frame within the expiry limit while contacts are active
  ExpiredContactsEnd,         // the platform ends contacts that expired
  EveryActiveContactPresent,  // every active contact in every frame
  InitializeWhileActive,      // InitializeTouchInjection again ends active contacts
  FramesNotTooClose,          // frames at least 0.1 ms apart
  TimestampsIncrease,         // custom timestamps
  DisplayUnchanged,           // a display change cancels active contacts
  RecordFields,               // pointerType, pointerId, count
  ValueRanges,                // orientation and pressure
  DpiUnaware,                 // the caller's points are physical pixels where the contacts lie
  FrameTime,                  // not the platform's: the caller's time is a number
};

// What the model knows of a rule, as data that listings print.
struct RuleInfo {
  Rule rule;
  int row;               // the rule table's row; 0: the model's own check
  const char* keyword;   // fixed, lower case, hyphenated: "up-location"
  const char* evidence;  // "documented", "older reference", "reported", "inferred"; "input" for FrameTime
  DWORD code;            // what the rule refuses with; 0: it refuses nothing
  const char* summary;   // the rule in a few words
  const char* advice;    // what a host does to keep it
};

// Every rule, in the table's order (FrameTime last).
std::span<const RuleInfo> Rules();
const RuleInfo& Info(Rule rule);
// The rule of that keyword; null when there is none.
const RuleInfo* FindRule(std::string_view keyword);

enum class ContactState { None, Hovering, Touching };

struct Finding {
  Rule rule;
  int record;        // index in the frame of the first record it is about; -1: the call as a whole
  std::string text;  // what happened, in the host's terms
  DWORD error = 0;   // set on the one finding that decided a refusal: the call's code
  bool note = false; // a note (a consequence of an earlier finding, or for information), not a warning
  std::string advice{};  // what to do when it is not the rule's own (the limit in force); empty: the rule's
  double gapMs = -1;   // expiry: the gap from the last accepted frame to this one; negative: none
};

// "warning: up-location (documented): contact 0 lifts at ...; refused with
// ERROR_INVALID_PARAMETER (87). Lift where ..." ("note: ..." for a note).
std::string Describe(const Finding& finding);

struct Answer {
  BOOL result = TRUE;
  DWORD error = 0;                // the thread's last error after a refusal; 0 when accepted
  std::vector<Finding> warnings;  // fresh mistakes, in rule order
  std::vector<Finding> notes;     // consequences of earlier ones, and information
};

struct ActiveContact {
  UINT32 pointerId;
  ContactState state;
  POINT at;  // its location in its last accepted frame
};

// The expiry limit (the rule table's row 10): 100 ms by default, the
// older reference's figure; current systems are reported to wait about 1 s.
constexpr int kDefaultExpiryMs = 100;
constexpr int kLongestExpiryMs = 60000;
// How the thread whose frames come next reads coordinates (the rule table's
// row 19): per-monitor aware threads read physical pixels everywhere; an
// unaware one reads every monitor as if at 96 dpi; a system-aware one reads
// every monitor as if at the system's scale.
enum class DpiAwareness { PerMonitor, System, Unaware };
// One monitor: its rectangle in physical pixels and its scale (96 dpi: 100 %).
struct MonitorScale {
  RECT rect;
  int dpi;
};
struct CallerContext {
  DpiAwareness awareness = DpiAwareness::PerMonitor;
  int systemDpi = 96;
  // Each monitor (in the order of the model's monitors) as this thread reads
  // it; empty: worked out from the scales.
  std::vector<RECT> seen{};
};
// Where a point of the caller's coordinates lies in physical pixels: on the
// monitor whose rectangle the caller sees holding it, the same fraction of
// that monitor's physical rectangle (rounded half away from zero). False
// when no monitor holds it.
bool CallerToPhysical(POINT point, const std::vector<MonitorScale>& monitors, const std::vector<RECT>& seen,
                      POINT* physical);

// Whole milliseconds from `lowest` to `highest`, digits only; false otherwise.
bool ParseMilliseconds(std::string_view text, int lowest, int highest, int* value);

// Room for findings' texts and lists, kept from answer to answer (each
// model has one): it starts with kTexts texts of kTextBytes and kLists
// lists of kFindings findings, and takes back what Model::GiveBack returns
// (up to twice as many).
class FindingStore {
 public:
  static constexpr size_t kTexts = 16, kTextBytes = 512, kLists = 8, kFindings = 8;
  FindingStore();
  // An empty text or list, with room when the store has one.
  std::string Text();
  std::vector<Finding> List();
  // Keeps the room of `findings` (emptied) or `text` for later findings.
  void Keep(std::vector<Finding>& findings);
  void Keep(std::string& text);

 private:
  std::vector<std::string> texts_;
  std::vector<std::vector<Finding>> lists_;
};

class Model {
 public:
  // `desktop`: the virtual desktop (right and bottom exclusive).
  explicit Model(RECT desktop = {0, 0, 1920, 1080});

  // Times are milliseconds on one clock the caller keeps (a frame's time is
  // when it reaches the platform).
  Answer Initialize(UINT32 maxCount, DWORD feedbackMode, double timeMs);
  Answer Inject(const POINTER_TOUCH_INFO* records, UINT32 count, double timeMs);
  // The platform refused this frame with `error` whatever the rules say (a
  // test's chosen answer): it changes no contact, except that ERROR_TIMEOUT
  // ends every active contact, as an expiry does (their later frames are
  // refused with ERROR_TIMEOUT too).
  Answer Refuse(const POINTER_TOUCH_INFO* records, UINT32 count, double timeMs, DWORD error);

  // The desktop is now `desktop`. Where that is a change (of resolution or
  // orientation), every active contact is cancelled (one finding, if any was).
  std::vector<Finding> ChangeDisplay(RECT desktop, double timeMs);
  // The run ends at `timeMs`: a finding for contacts still active, or for a
  // gesture that expired unlifted and drew no expiry warning yet. Every
  // contact is forgotten.
  std::vector<Finding> Finish(double timeMs);

  // Gaps longer than this while contacts are active expire them (1 to 60000).
  void SetExpiryMs(int ms) { expiryMs_ = ms; }
  int ExpiryMs() const { return expiryMs_; }
  // The longest time from an accepted frame to the next frame while contacts
  // were active; negative when there was none.
  double LargestGapMs() const { return largestGapMs_; }

  std::vector<ActiveContact> Active() const;
  bool AnyActive() const;
  // Contacts remembered: the active ones and the ended ones whose frames still draw notes.
  size_t Remembered() const { return contacts_.size(); }
  const RECT& Desktop() const { return desktop_; }
  // Frames seen so far, accepted or not; the next frame's index.
  int FrameCount() const { return frames_; }

  // The monitors and their scales (none: nothing is known of scaling, and
  // row 19 says nothing), and the context of the thread whose frames come
  // next (per-monitor aware until set).
  void SetMonitorScales(std::vector<MonitorScale> monitors) { monitorScales_ = std::move(monitors); }
  const std::vector<MonitorScale>& MonitorScales() const { return monitorScales_; }
  void SetCaller(CallerContext caller) { caller_ = std::move(caller); }

  // Ticks per second of PerformanceCount timestamps (QueryPerformanceFrequency).
  void SetPerformanceFrequency(UINT64 ticksPerSecond) { performanceFrequency_ = ticksPerSecond; }

  // Findings the caller is done with (an answer written out): their texts
  // and lists go back to the model, which writes later findings into them.
  // The model starts with room for a few findings (FindingStore); a caller
  // that gives back each answer once it has used it gets its warnings
  // without allocating. The answer or list is left empty.
  void GiveBack(Answer& answer);
  void GiveBack(std::vector<Finding>& findings);

 private:
  // The rules' checks of one frame, one function per rule (in the .cpp).
  friend struct FrameCheck;

  // How a contact the model still remembers ended, if it did.
  enum class Ending { None, Expired, Cancelled };
  struct Contact {
    ContactState state = ContactState::None;
    POINT at{};
    Ending ending = Ending::None;
    double expiredAtMs = 0;     // Expired: when
    bool expiryWarned = false;  // Expired: a frame or the gesture's close drew the warning
    // Cancelled: by this frame's up-location finding; -1: by the display change at `cancelledAtMs`.
    int cancelledByFrame = -1;
    double cancelledAtMs = 0;
  };

  // A finding a frame's check made, and the code it refuses with (0: nothing).
  struct Found {
    Finding finding;
    DWORD code;
  };

  void Expire(double timeMs);
  std::vector<Finding> CloseGesture(bool initializing);
  // Every active contact ends as `ended` says, keeping where it was.
  void EndActive(const Contact& ended);
  // The active contacts' ids into `ids` (emptied first).
  void FillActiveIds(std::vector<UINT32>& ids) const;
  // The contact of that id, null when it is not remembered; Remember adds it.
  const Contact* Find(UINT32 id) const;
  Contact& Remember(UINT32 id);
  void Forget(UINT32 id);

  RECT desktop_;
  bool initialized_ = false;
  UINT32 maxCount_ = 0;
  int invalidatedByFrame_ = -1;  // not negative: the frame that invalidated the injection
  // Sorted by pointer id: a few entries, kept in one buffer so that a long
  // run's contacts come and go without allocating.
  std::vector<std::pair<UINT32, Contact>> contacts_;
  // Buffers a frame's check borrows and gives back (active ids, the frame's
  // ids, a check's own list of ids, each record's next state, the monitors
  // as the caller sees them, the findings); the end of a gesture and a
  // display change use the first two.
  std::vector<UINT32> lentActiveIds_, lentFrameIds_, lentIds_;
  std::vector<ContactState> lentNext_;
  std::vector<RECT> lentSeen_;
  std::vector<Found> lentFound_;
  FindingStore store_;
  bool anyAccepted_ = false;
  double lastAcceptedMs_ = 0;
  int expiryMs_ = kDefaultExpiryMs;
  double largestGapMs_ = -1;
  bool dwTimeUsed_ = false;
  DWORD lastDwTime_ = 0;
  bool performanceCountUsed_ = false;
  UINT64 lastPerformanceCount_ = 0;
  UINT64 performanceFrequency_ = 10000000;
  int frames_ = 0;
  std::vector<MonitorScale> monitorScales_;
  CallerContext caller_;
};

// When a dry run looks at the real display again, for the display-change
// rule (row 16): at each initialisation and each frame that starts a
// contact, and while contacts are active at the first frame at least
// `intervalMs` after the last look. A change in between is noticed there;
// the frames before it are answered as if nothing had changed.
class DisplayChecks {
 public:
  static constexpr double kIntervalMs = 100;
  // The display was read at `timeMs` (the start of the run).
  void Looked(double timeMs) { lastMs_ = timeMs; }
  // Whether to look before this initialisation or frame; true counts as a look.
  bool Due(bool startsOrInitializes, bool contactsActive, double timeMs) {
    if (!startsOrInitializes && (!contactsActive || timeMs - lastMs_ < kIntervalMs)) return false;
    lastMs_ = timeMs;
    return true;
  }

 private:
  double lastMs_ = 0;
};

// "DOWN|INRANGE|INCONTACT"; "NONE" for no flag.
std::string FlagNames(UINT32 flags);
// "(10, -20)" and "(0, 0)-(1920, 1080)", as every listing writes them.
std::string PointText(POINT p);
std::string RectText(const RECT& r);
bool SameRect(const RECT& a, const RECT& b);
// "12.5 ms" (`decimals` after the point), however large or small the number.
std::string Milliseconds(double ms, int decimals = 1);

// The same texts added to the end of `out`: a writer that keeps one buffer
// formats into it without allocating once the buffer has grown.
void AppendFlagNames(std::string& out, UINT32 flags);
void AppendPoint(std::string& out, POINT p);
void AppendRect(std::string& out, const RECT& r);
void AppendMilliseconds(std::string& out, double ms, int decimals = 1);
void AppendErrorName(std::string& out, DWORD code);
void AppendDescribe(std::string& out, const Finding& finding);
// The decimal digits of `n`.
void AppendNumber(std::string& out, long long n);

}  // namespace touch_model
