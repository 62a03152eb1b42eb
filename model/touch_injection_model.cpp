/*
 * Judges touch frames against a table of rules without injecting anything, and explains each
 * verdict in findings. Model keeps the contacts, the last accepted time and the desktop; Inject
 * wraps a frame in a FrameCheck, runs the table's checks in order, lets the first finding with a
 * code refuse the frame, and moves the contacts only when none does. Time passes when a call
 * brings it: Expire runs before the contacts are judged or closed. Texts and lists are drawn from
 * a FindingStore, and a caller returns them with GiveBack once it has read them.
 */
#include "touch_injection_model.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <charconv>
#include <cstdio>

// The caller-to-physical mapping the gesture library plays by.
#include "physical_point.h"

namespace touch_model {
namespace {

// The documented pointer flag combinations of an injected contact.
constexpr UINT32 kHoverUpdate = POINTER_FLAG_INRANGE | POINTER_FLAG_UPDATE;
// Transition and ActionName switch on these values after clearing CANCELED, so each combination
// must stay distinct and must not contain CANCELED itself.
constexpr UINT32 kContactDown = POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_DOWN;
constexpr UINT32 kContactUpdate = POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_UPDATE;
constexpr UINT32 kUpToHover = POINTER_FLAG_INRANGE | POINTER_FLAG_UP;
constexpr UINT32 kHoverEnd = POINTER_FLAG_UPDATE;
constexpr UINT32 kTouchEnd = POINTER_FLAG_UP;
// A mask, not a combination: the code tests whether either bit is set.
constexpr UINT32 kUpOrUpdate = POINTER_FLAG_UP | POINTER_FLAG_UPDATE;

constexpr UINT32 kMaxTouchCount = MAX_TOUCH_COUNT;
// The first id that is too large: 255 passes and 256 draws a record-fields warning.
constexpr UINT32 kIdsBelow = 256;
constexpr UINT32 kLargestOrientation = 359;
constexpr UINT32 kLargestPressure = 1024;
constexpr UINT32 kSamplePressure = 32000;  // a widely copied community sample sends it (not an official one)
constexpr double kMinimumGapMs = 0.1;
// Times are sums of milliseconds in floating point: 10.1 - 10 must count as 0.1.
constexpr double kTimeSlackMs = 1e-6;

// printf's text added to `out`; through a buffer on the stack when it fits.
void AppendPrintf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendPrintf(std::string& out, const char* format, ...) {
  // The first vsnprintf uses up its argument list, so the second pass for a long text needs a copy
  // made before it.
  va_list arguments, again;
  va_start(arguments, format);
  va_copy(again, arguments);
  char small[128];
  const int length = std::vsnprintf(small, sizeof small, format, arguments);
  va_end(arguments);
  // vsnprintf returns the full length without the terminator, so 127 characters still fit the
  // buffer and 128 do not. A negative length, its sign of failure, appends nothing.
  if (length > 0 && size_t(length) < sizeof small) {
    out.append(small, size_t(length));
  } else if (length > 0) {
    const size_t at = out.size();
    out.resize(at + size_t(length));
    // The size counts the terminator, which lands on the string's own terminating null just past
    // the resized text.
    std::vsnprintf(out.data() + at, size_t(length) + 1, format, again);
  }
  va_end(again);
}

// The decimal digits of `n` (AppendNumber's, for the 64-bit timestamps).
void AppendUnsigned(std::string& out, UINT64 n) {
  // The largest 64-bit value has 20 digits. to_chars writes no terminator, so the length comes
  // from the end pointer it returns.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, size_t(end - digits));
}

// This case has a rule of its own (cancel-invalidates), so Documented rejects it and the
// pointer-flags check passes over it; otherwise one fault would draw two warnings.
bool CanceledWithoutUpOrUpdate(UINT32 flags) {
  return (flags & POINTER_FLAG_CANCELED) && !(flags & kUpOrUpdate);
}

bool Documented(UINT32 flags) {
  const UINT32 base = flags & ~UINT32(POINTER_FLAG_CANCELED);
  const bool known = base == kHoverUpdate || base == kContactDown || base == kContactUpdate ||
                     base == kUpToHover || base == kHoverEnd || base == kTouchEnd;
  // The second test matters for a down with CANCELED: its base is a known combination, but it has
  // neither UP nor UPDATE. The other known combinations hold one of the two.
  return known && !CanceledWithoutUpOrUpdate(flags);
}

// The state a documented combination leads to from `from`; false: not allowed from there.
bool Transition(ContactState from, UINT32 flags, ContactState& to) {
  // `to` is written even when the answer is false, so a caller may use it only after true, or, as
  // StateTransition does, when a refusal of the frame is sure to follow.
  switch (flags & ~UINT32(POINTER_FLAG_CANCELED)) {
    // A hover update both starts a hover and continues one, so it is allowed from None and from
    // Hovering; a touching contact must first lift.
    case kHoverUpdate: to = ContactState::Hovering; return from != ContactState::Touching;
    // A down may come from hovering as well as from nothing; a second down while touching is
    // refused.
    case kContactDown: to = ContactState::Touching; return from != ContactState::Touching;
    case kContactUpdate: to = ContactState::Touching; return from == ContactState::Touching;
    case kUpToHover: to = ContactState::Hovering; return from == ContactState::Touching;
    case kHoverEnd: to = ContactState::None; return from == ContactState::Hovering;
    case kTouchEnd: to = ContactState::None; return from == ContactState::Touching;
  }
  return false;
}

const char* StateName(ContactState state) {
  switch (state) {
    case ContactState::None: return "not active";
    case ContactState::Hovering: return "hovering";
    case ContactState::Touching: return "touching";
  }
  return "?";
}

// Expects flags that Documented accepts; StateTransition has filtered out the others before it
// asks for a name.
const char* ActionName(UINT32 flags) {
  switch (flags & ~UINT32(POINTER_FLAG_CANCELED)) {
    case kHoverUpdate: return "hover";
    case kContactDown: return "touch down";
    case kContactUpdate: return "move while touching";
    case kUpToHover: return "lift to hovering";
    case kHoverEnd: return "end hovering";
    case kTouchEnd: return "lift";
  }
  return "?";
}

// "is" or "are", after a list of contacts.
const char* Verb(const std::vector<UINT32>& ids, const char* one, const char* many) {
  return ids.size() == 1 ? one : many;
}

// "contact 3", "contacts 1 and 2", "contacts 0, 1 and 2".
void AppendContactList(std::string& out, const std::vector<UINT32>& ids) {
  // The callers pass at least one id. With three ids the second is preceded by a comma and the
  // last by "and", since i + 1 equals the size only there.
  out += ids.size() == 1 ? "contact " : "contacts ";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out += i + 1 == ids.size() ? " and " : ", ";
    AppendNumber(out, ids[i]);
  }
}

void AppendContactName(std::string& out, UINT32 id) {
  out += "contact ";
  AppendNumber(out, id);
}

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// Clauses of one rule about several records become one finding. The text
// is taken from the store at the first clause, and given back if no
// finding took it.
struct Clauses {
  FindingStore& store;
  // The record of the first clause that names one; it stays -1 while the clauses are about the
  // whole frame.
  int record = -1;
  std::string text{};
  // Also runs after Add has moved the text into a finding. Keep looks at the capacity left, so a
  // moved-from string is not stored.
  ~Clauses() { store.Keep(text); }
  // The text to write a clause about record `index` (-1: the frame) into.
  std::string& Next(int index) {
    // A clause about the frame (-1) leaves this open, so a later clause about a record can still
    // set it; once set, it stays at the earliest record.
    if (record < 0) record = index;
    // An empty text marks the first clause, so the caller must write something before asking for
    // the next. The returned reference is to the shared text: append to it, do not assign.
    if (text.empty())
      text = store.Text();
    else
      text += "; ";
    return text;
  }
};

}  // namespace

// One frame as the rules see it: the model before the frame, the records,
// and what the checks found and decided. Each check is one rule's, and runs
// in the table's order, so the findings come out in that order.
struct FrameCheck {
  using Check = void (*)(FrameCheck&);

  // Const on purpose of the design: checks read the model as it was before the frame and leave
  // their decisions in the fields below, which Inject carries out afterwards.
  const Model& model;
  FindingStore& store;  // the model's: where the findings' texts are written
  const POINTER_TOUCH_INFO* records;
  UINT32 count;
  double timeMs;
  int index;                         // the frame's number in the run ("frame 12")
  // Lent by the model (Model::Inject): an export call allocates nothing once they have grown.
  std::vector<UINT32> activeIds{};   // active before the frame (after expiry)
  // Kept sorted for InFrame's binary search and for the duplicate test in RecordFields; a repeated
  // id appears as often as it was sent.
  std::vector<UINT32> frameIds{};    // the records' pointer ids, sorted
  std::vector<UINT32> ids{};         // a check's own list of contacts
  std::vector<RECT> seen{};          // the monitors as the caller sees them
  bool sinceAccepted = false;      // a frame was accepted before: `gapMs` is the time since
  double gapMs = 0;
  bool gapWhileActive = false;     // contacts were active until this frame came
  // Zero means that the frame has no custom time on this clock. The same holds for
  // performanceCount.
  DWORD dwTime = 0;                // the first record's custom timestamps
  UINT64 performanceCount = 0;

  // Findings with the code each would refuse with. The code stays beside the finding until Inject
  // knows which one decides.
  std::vector<Model::Found> found{};
  std::vector<ContactState> next{};  // each record's state once the frame is accepted
  // What applies even to a refused frame.
  bool cancelAll = false;  // every active contact is cancelled (by this frame's up-location finding)
  // Set when a record has CANCELED without UP or UPDATE; Inject then drops the initialisation, and
  // frames are refused until Initialize succeeds.
  bool invalidate = false;
  // This frame drew the full expiry warning; Inject marks the expired contacts, so that later
  // frames continuing them get a short note instead.
  bool expiryWarned = false;

  Clauses NewClauses() { return Clauses{store}; }
  // Without a clause there is no finding, so a check can loop over the records and call this
  // unconditionally at its end.
  void Add(Rule rule, Clauses& clauses, DWORD code, bool note = false) {
    if (!clauses.text.empty()) Add(rule, clauses.record, std::move(clauses.text), code, note);
  }
  // `text`: from the store (Text()).
  void Add(Rule rule, int record, std::string&& text, DWORD code, bool note = false) {
    // The finding's own error starts at 0 and `code` is stored next to it. Describe prints a
    // refusal for a nonzero error, so a finding that did not decide the answer must keep 0.
    found.push_back({{rule, record, std::move(text), 0, note}, code});
  }
  std::string Text() { return store.Text(); }
  const Model::Contact* Known(UINT32 id) const {
    return model.Find(id);
  }
  // Needs frameIds sorted, which Inject does before the checks run.
  bool InFrame(UINT32 id) const { return std::binary_search(frameIds.begin(), frameIds.end(), id); }
  const POINTER_INFO& Pointer(UINT32 i) const { return records[i].pointerInfo; }

  // The rules' checks, in the table's order.
  static void InitializedFirst(FrameCheck& f);
  static void CountWithinMaximum(FrameCheck& f);
  static void LocationOnDesktop(FrameCheck& f);
  static void DocumentedFlags(FrameCheck& f);
  static void StateTransition(FrameCheck& f);
  static void CanceledInvalidates(FrameCheck& f);
  static void UpAtPreviousLocation(FrameCheck& f);
  static void Expiry(FrameCheck& f);
  static void EveryActiveContactPresent(FrameCheck& f);
  static void FramesNotTooClose(FrameCheck& f);
  static void TimestampsIncrease(FrameCheck& f);
  static void RecordFields(FrameCheck& f);
  static void ValueRanges(FrameCheck& f);
  static void DpiUnaware(FrameCheck& f);
};

namespace {

// Pairs what callers may read of a rule (info) with what stays inside: the remark on its code and
// its check. Inject walks the table from the top, so a row's place decides which refusal wins.
struct RuleEntry {
  RuleInfo info;
  const char* codeRemark;    // said beside the code: where the code comes from
  FrameCheck::Check check;   // its check of a frame; null: checked elsewhere
};

// The rule table. Each row holds its evidence and its code beside its check.
const RuleEntry kRuleTable[] = {
    {{Rule::InitializedFirst, 1, "initialize-first", "documented", kErrorAccessDenied,
      "InitializeTouchInjection comes before any frame",
      "start every gesture with a down, which calls InitializeTouchInjection"},
     "the older reference names the status STATUS_ACCESS_DENIED; the code 5 is our mapping of it (inferred)",
     &FrameCheck::InitializedFirst},
    {{Rule::InitializeArguments, 2, "initialize-arguments", "documented", kErrorInvalidParameter,
      "maxCount is 1 to 256, the feedback mode DEFAULT, INDIRECT or NONE (1 to 3)",
      "pass a maxCount of 1 to 256 and a feedback mode of 1 to 3"},
     "the reference says only to call GetLastError: the code 87 is inferred", nullptr},
    {{Rule::CountWithinMaximum, 3, "max-count", "documented", kErrorInvalidParameter,
      "a frame holds at most the last initialisation's maxCount contacts",
      "move only the contacts of the export whose down started the gesture"},
     nullptr, &FrameCheck::CountWithinMaximum},
    {{Rule::LocationOnDesktop, 4, "desktop-location", "documented", kErrorInvalidParameter,
      "every location lies on the virtual desktop (all monitors)", "keep every contact on a monitor"},
     nullptr, &FrameCheck::LocationOnDesktop},
    {{Rule::DocumentedFlags, 5, "pointer-flags", "documented", kErrorInvalidParameter,
      "the pointer flags are one of the documented combinations",
      "send a defined phase (down, move, up) and mode"},
     nullptr, &FrameCheck::DocumentedFlags},
    {{Rule::StateTransition, 6, "state-transition", "documented", kErrorInvalidParameter,
      "a contact starts with a down or a hover, moves only while touching, lifts once, and every sequence "
      "ends with UPDATE or UP",
      "start each contact with a down, move it, and lift it once"},
     nullptr, &FrameCheck::StateTransition},
    {{Rule::CanceledEndsContact, 7, "cancel-contact", "documented", 0,
      "CANCELED with UP or UPDATE ends that one contact", "start the contact again with a down"},
     nullptr, nullptr},  // acts in the state-transition check: the contact ends
    {{Rule::CanceledInvalidates, 8, "cancel-invalidates", "documented", kErrorInvalidParameter,
      "CANCELED without UP or UPDATE invalidates the injection until the next InitializeTouchInjection",
      "send CANCELED only with UP or UPDATE; start again with a down"},
     "the reference names no code for this", &FrameCheck::CanceledInvalidates},
    {{Rule::UpAtPreviousLocation, 9, "up-location", "documented", kErrorInvalidParameter,
      "an up carries the location of the contact's previous frame",
      "lift where the contact's last frame was (the one-finger exports lift at their last move: send one)"},
     nullptr, &FrameCheck::UpAtPreviousLocation},
    {{Rule::Expiry, 10, "expiry", "older reference", kErrorTimeout,
      "while contacts are active, a frame is accepted within the expiry limit of the last accepted one",
      "hold a press with moves at the same point less than 100 ms apart, then start again with a down"},
     nullptr, &FrameCheck::Expiry},
    {{Rule::ExpiredContactsEnd, 11, "expired-end", "reported", 0,
      "the platform ends contacts that expired, at the moment they expired",
      "lift every gesture with an up before the next one starts"},
     nullptr, nullptr},  // acts when the gesture is closed
    {{Rule::EveryActiveContactPresent, 12, "all-contacts", "reported", 0,
      "a frame holds every active contact", "send every active contact in every frame"},
     nullptr, &FrameCheck::EveryActiveContactPresent},
    {{Rule::InitializeWhileActive, 13, "reinitialize", "inferred", 0,
      "InitializeTouchInjection while contacts are active ends them",
      "lift every gesture with an up before the next one starts"},
     nullptr, nullptr},  // acts in Initialize
    {{Rule::FramesNotTooClose, 14, "too-close", "documented", kErrorNotReady,
      "frames without custom timestamps come at least 0.1 ms apart",
      "send the same frame again after a short wait (Sleep(1))"},
     nullptr, &FrameCheck::FramesNotTooClose},
    {{Rule::TimestampsIncrease, 15, "timestamps", "documented", kErrorInvalidParameter,
      "custom timestamps: dwTime or PerformanceCount on the first record, on every frame until all contacts "
      "are up, each later than the last",
      "set no timestamps, or a later one on every frame of the gesture"},
     nullptr, &FrameCheck::TimestampsIncrease},
    {{Rule::DisplayUnchanged, 16, "display-change", "documented", 0,
      "a display change (resolution or orientation) cancels every active contact",
      "change no display setting during a gesture; start again with a down"},
     nullptr, nullptr},  // acts in ChangeDisplay
    {{Rule::RecordFields, 17, "record-fields", "inferred", 0,
      "pointerType is PT_TOUCH, pointer ids are unique in a frame and below 256, a frame has a record",
      "send touch records with distinct ids from 0 to 255"},
     nullptr, &FrameCheck::RecordFields},
    {{Rule::ValueRanges, 18, "value-ranges", "inferred", 0,
      "orientation is 0 to 359 and pressure 0 to 1024", "keep orientation and pressure in these ranges"},
     nullptr, &FrameCheck::ValueRanges},
    {{Rule::DpiUnaware, 19, "dpi-unaware", "reported", 0,
      "locations are physical pixels: a thread that is not per-monitor DPI aware reads the monitor a contact lies "
      "on at another scale",
      "make the host per-monitor DPI aware (its manifest, or SetThreadDpiAwarenessContext around the calls), or "
      "play the gesture through MorvanaGestures.dll, which maps the caller's points to physical pixels"},
     nullptr, &FrameCheck::DpiUnaware},
    {{Rule::FrameTime, 0, "frame-time", "input", kErrorInvalidParameter,
      "a call's time is a finite number of milliseconds", "give the model the time on a finite clock"},
     nullptr, nullptr},  // checked before any rule
};

constexpr size_t kRuleCount = sizeof kRuleTable / sizeof kRuleTable[0];

const RuleEntry& Entry(Rule rule) {
  for (const RuleEntry& e : kRuleTable)
    if (e.info.rule == rule) return e;
  // A rule that has no row falls back to the last one, frame-time, so that a reference can be
  // returned in every case.
  return kRuleTable[kRuleCount - 1];
}

// Rules() hands out a span of RuleInfo, which needs the infos side by side; in the table they lie
// between remarks and checks. They are therefore copied once into an array in the same order.
const RuleInfo* RuleInfos() {
  static RuleInfo infos[kRuleCount];
  // The initialiser of a local static runs once, on the first call, even when several threads
  // arrive together, so the array is filled before its address is returned.
  static bool filled = [] {
    for (size_t i = 0; i < kRuleCount; ++i) infos[i] = kRuleTable[i].info;
    return true;
  }();
  (void)filled;
  return infos;
}

}  // namespace

std::span<const RuleInfo> Rules() { return {RuleInfos(), kRuleCount}; }

// The row's position in kRuleTable is the index into the copied array, which works because both
// have the same order and length.
const RuleInfo& Info(Rule rule) { return RuleInfos()[&Entry(rule) - kRuleTable]; }

// Matches the whole keyword, case included; null for one that is in no row.
const RuleInfo* FindRule(std::string_view keyword) {
  for (const RuleInfo& info : Rules())
    if (keyword == info.keyword) return &info;
  return nullptr;
}

std::string ErrorName(DWORD code) {
  std::string text;
  AppendErrorName(text, code);
  return text;
}

// A code other than these four is written as a number: 31 becomes "error 31".
void AppendErrorName(std::string& out, DWORD code) {
  switch (code) {
    case kErrorAccessDenied: out += "ERROR_ACCESS_DENIED"; return;
    case kErrorNotReady: out += "ERROR_NOT_READY"; return;
    case kErrorInvalidParameter: out += "ERROR_INVALID_PARAMETER"; return;
    case kErrorTimeout: out += "ERROR_TIMEOUT"; return;
  }
  out += "error ";
  AppendNumber(out, code);
}

std::string Describe(const Finding& finding) {
  std::string text;
  AppendDescribe(text, finding);
  return text;
}

// Builds one line such as "warning: max-count (documented): TEXT; refused with
// ERROR_INVALID_PARAMETER (87). Move only ...". A note ends without the advice and its full stop.
void AppendDescribe(std::string& out, const Finding& finding) {
  const RuleEntry& entry = Entry(finding.rule);
  out += finding.note ? "note: " : "warning: ";
  out += entry.info.keyword;
  out += " (";
  out += entry.info.evidence;
  out += "): ";
  out += finding.text;
  // Of a frame's findings, Inject gives an error only to the one that decided, so a second
  // violation in the same frame is described without "refused with".
  if (finding.error) {
    out += "; refused with ";
    AppendErrorName(out, finding.error);
    out += " (";
    AppendNumber(out, finding.error);
    // The remark explains where the table's code comes from, so it is left out when the finding
    // was refused with some other code.
    if (entry.codeRemark && finding.error == entry.info.code) {
      out += "; ";
      out += entry.codeRemark;
    }
    out += ")";
  }
  if (!finding.note) {
    // What to do, as a sentence of its own.
    // The limit in force, or a gesture's interval, when the finding has advice of its own.
    const char* advice = finding.advice.empty() ? entry.info.advice : finding.advice.c_str();
    out += ". ";
    if (*advice) {
      // The advice is stored in lower case but stands here as a sentence, so an ASCII first letter
      // is raised; "keep every contact on a monitor" begins with "Keep".
      out += advice[0] >= 'a' && advice[0] <= 'z' ? char(advice[0] - 'a' + 'A') : advice[0];
      out += advice + 1;
    }
    out += ".";
  }
}

// Accepts digits only: no sign, space or unit. *value is written on success alone, so a caller's
// default survives a failed parse.
bool ParseMilliseconds(std::string_view text, int lowest, int highest, int* value) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
  // overflow. Leading zeros count towards the nine.
  if (text.empty() || text.size() > 9) return false;
  int parsed = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    parsed = parsed * 10 + (c - '0');
  }
  if (parsed < lowest || parsed > highest) return false;
  *value = parsed;
  return true;
}

// The checks of a frame, one per rule. Each writes its texts with the
// Append forms into the store's room (FrameCheck::Text, Clauses), so that a
// frame's findings allocate nothing once that room has grown.

void FrameCheck::InitializedFirst(FrameCheck& f) {
  // An invalidated injection is the cancel-invalidates rule's to say.
  if (f.model.initialized_ || f.model.invalidatedByFrame_ >= 0) return;
  std::string text = f.Text();
  text += "InjectTouchInput before any InitializeTouchInjection";
  f.Add(Rule::InitializedFirst, -1, std::move(text), kErrorAccessDenied);
}

void FrameCheck::CountWithinMaximum(FrameCheck& f) {
  // Without a valid initialisation maxCount_ says nothing about this frame, and the refusal
  // belongs to initialize-first or cancel-invalidates.
  if (!f.model.initialized_ || f.count <= f.model.maxCount_) return;
  std::string text = f.Text();
  AppendNumber(text, f.count);
  text += f.count == 1 ? " contact" : " contacts";
  text += ", but the last InitializeTouchInjection allowed ";
  AppendNumber(text, f.model.maxCount_);
  f.Add(Rule::CountWithinMaximum, -1, std::move(text), kErrorInvalidParameter);
}

void FrameCheck::LocationOnDesktop(FrameCheck& f) {
  const RECT& d = f.model.desktop_;
  Clauses clauses = f.NewClauses();
  for (UINT32 i = 0; i < f.count; ++i) {
    const POINT at = f.Pointer(i).ptPixelLocation;
    // The right and bottom edges are outside: on a desktop of (0, 0)-(1920, 1080), x = 1919 passes
    // and x = 1920 does not.
    if (at.x >= d.left && at.x < d.right && at.y >= d.top && at.y < d.bottom) continue;
    std::string& clause = clauses.Next(int(i));
    AppendContactName(clause, f.Pointer(i).pointerId);
    clause += " at ";
    AppendPoint(clause, at);
    clause += " lies outside the desktop ";
    AppendRect(clause, d);
  }
  f.Add(Rule::LocationOnDesktop, clauses, kErrorInvalidParameter);
}

void FrameCheck::DocumentedFlags(FrameCheck& f) {
  Clauses clauses = f.NewClauses();
  for (UINT32 i = 0; i < f.count; ++i) {
    const UINT32 flags = f.Pointer(i).pointerFlags;
    if (Documented(flags) || CanceledWithoutUpOrUpdate(flags)) continue;  // the latter: row 8's
    std::string& clause = clauses.Next(int(i));
    AppendContactName(clause, f.Pointer(i).pointerId);
    clause += " has ";
    AppendFlagNames(clause, flags);
    clause += ", none of the documented combinations";
  }
  f.Add(Rule::DocumentedFlags, clauses, kErrorInvalidParameter);
}

void FrameCheck::StateTransition(FrameCheck& f) {
  Clauses clauses = f.NewClauses();
  // A list shared by several checks to save allocations. Each check that uses it clears it first,
  // and nothing in it may be expected to last until the next check.
  std::vector<UINT32>& cancelledIds = f.ids;
  cancelledIds.clear();
  Model::Contact cancelled;  // the last of them: what cancelled it
  for (UINT32 i = 0; i < f.count; ++i) {
    const POINTER_INFO& pointer = f.Pointer(i);
    // Other combinations are refused by the pointer-flags or cancel-invalidates check, so there is
    // no transition to judge here.
    if (!Documented(pointer.pointerFlags)) continue;
    const Model::Contact* known = f.Known(pointer.pointerId);
    // A copy, with a default contact for an unknown id, so the code below needs no null test.
    const Model::Contact contact = known ? *known : Model::Contact{};
    const bool starts = (pointer.pointerFlags & ~UINT32(POINTER_FLAG_CANCELED)) == kContactDown;
    // Continuing an expired contact is the expiry rule's to say.
    if (contact.ending == Model::Ending::Expired && !starts) continue;
    // The new state goes straight into f.next, which Inject applies if the whole frame is
    // accepted. A failed transition may leave a value there too, but it comes with a finding that
    // refuses the frame.
    if (Transition(contact.state, pointer.pointerFlags, f.next[i])) {
      // CANCELED with UP or UPDATE: the contact ends here.
      if (pointer.pointerFlags & POINTER_FLAG_CANCELED) f.next[i] = ContactState::None;
      continue;
    }
    // The contact ended through a cancellation that has already been reported, so its leftover
    // moves and lifts are gathered into one note instead of a warning each. A new down passes the
    // transition above and does not get here.
    if (contact.ending == Model::Ending::Cancelled) {
      cancelledIds.push_back(pointer.pointerId);
      cancelled = contact;
      continue;
    }
    std::string& clause = clauses.Next(int(i));
    AppendContactName(clause, pointer.pointerId);
    clause += " is ";
    clause += StateName(contact.state);
    clause += ", so it cannot ";
    clause += ActionName(pointer.pointerFlags);
    clause += " (";
    AppendFlagNames(clause, pointer.pointerFlags);
    clause += ")";
  }
  f.Add(Rule::StateTransition, clauses, kErrorInvalidParameter);
  if (cancelledIds.empty()) return;
  std::string text = f.Text();
  AppendContactList(text, cancelledIds);
  text += Verb(cancelledIds, " was", " were");
  text += " cancelled by ";
  // EndActive records either the frame that cancelled the contact or the time of a display change;
  // a frame number of 0 or more tells the two apart.
  if (cancelled.cancelledByFrame >= 0) {
    text += "frame ";
    AppendNumber(text, cancelled.cancelledByFrame);
    text += " (";
    text += Info(Rule::UpAtPreviousLocation).keyword;
    text += ")";
  } else {
    text += "the display change at t=";
    AppendMilliseconds(text, cancelled.cancelledAtMs);
  }
  text += "; ";
  text += Verb(cancelledIds, "its", "their");
  text += " frames are refused until a new down";
  // Marked as a note, yet it carries a code: the frame is still refused, but the message does not
  // count as a new warning.
  f.Add(Rule::StateTransition, -1, std::move(text), kErrorInvalidParameter, true);
}

void FrameCheck::CanceledInvalidates(FrameCheck& f) {
  // The frame that invalidated the injection drew the warning; the ones after it get this note,
  // with a code that refuses them. InitializedFirst stays silent in this state.
  if (!f.model.initialized_ && f.model.invalidatedByFrame_ >= 0) {
    std::string text = f.Text();
    text += "frame ";
    AppendNumber(text, f.model.invalidatedByFrame_);
    text += " (";
    text += Info(Rule::CanceledInvalidates).keyword;
    text += ") invalidated the injection; every frame is refused until InitializeTouchInjection comes again";
    f.Add(Rule::CanceledInvalidates, -1, std::move(text), kErrorInvalidParameter, true);
  }
  Clauses clauses = f.NewClauses();
  for (UINT32 i = 0; i < f.count; ++i) {
    const UINT32 flags = f.Pointer(i).pointerFlags;
    if (!CanceledWithoutUpOrUpdate(flags)) continue;
    std::string& clause = clauses.Next(int(i));
    AppendContactName(clause, f.Pointer(i).pointerId);
    clause += " has ";
    AppendFlagNames(clause, flags);
    clause += ", CANCELED without UP or UPDATE";
  }
  if (clauses.text.empty()) return;
  // Added once, after the last clause, so the consequence is stated for all the records together.
  clauses.text += ": the injection is invalid until the next InitializeTouchInjection";
  // The check cannot change the model itself; Inject acts on this after the answer is settled.
  f.invalidate = true;
  f.Add(Rule::CanceledInvalidates, clauses, kErrorInvalidParameter);
}

void FrameCheck::UpAtPreviousLocation(FrameCheck& f) {
  Clauses clauses = f.NewClauses();
  for (UINT32 i = 0; i < f.count; ++i) {
    const POINTER_INFO& pointer = f.Pointer(i);
    // Tests the UP bit alone, so a lift to hovering (INRANGE|UP) must keep the location just as a
    // full lift must.
    if (!(pointer.pointerFlags & POINTER_FLAG_UP)) continue;
    const Model::Contact* known = f.Known(pointer.pointerId);
    // A contact that is unknown or no longer active has no location to compare with; lifting it is
    // for the state and expiry checks to judge.
    if (!known || known->state == ContactState::None || Same(known->at, pointer.ptPixelLocation)) continue;
    std::string& clause = clauses.Next(int(i));
    AppendContactName(clause, pointer.pointerId);
    clause += " lifts at ";
    AppendPoint(clause, pointer.ptPixelLocation);
    clause += ", but its last frame had it at ";
    AppendPoint(clause, known->at);
  }
  if (clauses.text.empty()) return;
  clauses.text += "; every active contact is cancelled";
  // Takes effect even when an earlier rule supplied the frame's error code: Inject needs only that
  // the frame was refused, which the code on this finding ensures.
  f.cancelAll = true;
  f.Add(Rule::UpAtPreviousLocation, clauses, kErrorInvalidParameter);
}

void FrameCheck::Expiry(FrameCheck& f) {
  const Model& m = f.model;
  // A gap over the default but within the chosen limit is worth a note, not a refusal. With a
  // limit of 1000 ms, a gap of 250 ms lands here. With the limit at the default the range is
  // empty.
  if (f.gapWhileActive && f.gapMs > kDefaultExpiryMs + kTimeSlackMs && f.gapMs <= m.expiryMs_ + kTimeSlackMs) {
    std::string text = f.Text();
    AppendMilliseconds(text, f.gapMs);
    text += " after the last accepted frame while contacts were active: more than the older reference's 100 ms, "
            "within the expiry limit of ";
    AppendNumber(text, m.expiryMs_);
    text += " ms (current systems are reported to wait about 1 s)";
    f.Add(Rule::Expiry, -1, std::move(text), 0, true);
  }
  // Frames that continue expired contacts (an UPDATE or UP of them).
  std::vector<UINT32>& expired = f.ids;
  expired.clear();
  // Stays true only if every expired contact in the frame has been warned about; a single new one
  // brings the full warning for all of them.
  bool warned = true;
  double expiredAtMs = 0;
  for (UINT32 i = 0; i < f.count; ++i) {
    const POINTER_INFO& pointer = f.Pointer(i);
    const Model::Contact* known = f.Known(pointer.pointerId);
    // A plain down has neither UP nor UPDATE, so it starts the contact afresh and is not counted
    // as continuing the expired one.
    if (!known || known->ending != Model::Ending::Expired || !(pointer.pointerFlags & kUpOrUpdate)) continue;
    expired.push_back(pointer.pointerId);
    warned = warned && known->expiryWarned;
    // With several contacts the text names the time of the last one in the frame.
    expiredAtMs = known->expiredAtMs;
  }
  if (expired.empty()) return;
  std::string text = f.Text();
  AppendContactList(text, expired);
  if (warned) {
    text += Verb(expired, " has", " have");
    text += " expired (see the expiry warning above): ";
    text += Verb(expired, "its", "their");
    text += " frames are refused until a new down";
    // Still refused with the timeout, but as a note, because the full warning came with an earlier
    // frame.
    f.Add(Rule::Expiry, -1, std::move(text), kErrorTimeout, true);
    return;
  }
  f.expiryWarned = true;
  text += Verb(expired, " was", " were");
  text += " still active, but no frame was accepted within ";
  AppendNumber(text, m.expiryMs_);
  text += " ms of the last accepted one, so ";
  text += Verb(expired, "it", "they");
  text += " expired at t=";
  AppendMilliseconds(text, expiredAtMs);
  text += " and this frame continues ";
  text += Verb(expired, "it", "them");
  text += " (the older reference gives 100 ms; current systems are reported to wait about 1 s; the expiry setting "
          "chooses)";
  f.Add(Rule::Expiry, -1, std::move(text), kErrorTimeout);
  // The advice names the limit in force; a gesture's listing may give its own (listing::AdviseGestureExpiry).
  Finding& warning = f.found.back().finding;
  // The finding just added is the last in the list. The reference must not be used after another
  // Add, which may move the list's storage.
  warning.advice = f.Text();
  warning.advice += "hold a press with moves at the same point less than ";
  AppendNumber(warning.advice, m.expiryMs_);
  warning.advice += " ms apart, then start again with a down";
  warning.gapMs = f.gapMs;
}

void FrameCheck::EveryActiveContactPresent(FrameCheck& f) {
  std::vector<UINT32>& missing = f.ids;
  missing.clear();
  // activeIds was filled after expiry, so contacts that have just run out are not called missing.
  for (UINT32 id : f.activeIds)
    if (!f.InFrame(id)) missing.push_back(id);
  if (missing.empty()) return;
  std::string text = f.Text();
  AppendContactList(text, missing);
  text += Verb(missing, " is", " are");
  text += " active, but this frame leaves ";
  text += Verb(missing, "it", "them");
  text += " out (nothing documents a refusal; reported both ways: one record per call works for a test-input "
          "synthesiser, while a remote-desktop host sends every active contact because pinch and zoom break "
          "otherwise)";
  // Code 0: the frame is warned about but not refused, and the contact that was left out stays
  // active where it was.
  f.Add(Rule::EveryActiveContactPresent, -1, std::move(text), 0);
}

void FrameCheck::FramesNotTooClose(FrameCheck& f) {
  // Frames with custom timestamps are left to TimestampsIncrease, and the first frame has nothing
  // to be close to. A time before the last accepted one gives a negative gap and is caught here as
  // well.
  if (f.dwTime || f.performanceCount || !f.sinceAccepted || f.gapMs >= kMinimumGapMs - kTimeSlackMs) return;
  std::string text = f.Text();
  // Two decimals, since the gaps reported here are below 0.1 ms: 0.05 would not survive rounding
  // to one.
  AppendMilliseconds(text, f.gapMs, 2);
  text += " after the last accepted frame (at least 0.1 ms apart): the platform may refuse it, and the injection "
          "stays valid";
  f.Add(Rule::FramesNotTooClose, -1, std::move(text), kErrorNotReady);
}

void FrameCheck::TimestampsIncrease(FrameCheck& f) {
  const Model& m = f.model;
  // The timestamps are read from the first record; an empty frame is the record-fields check's to
  // report.
  if (f.count == 0) return;
  const UINT32 id = f.Pointer(0).pointerId;
  if (f.dwTime && f.performanceCount) {
    std::string text = f.Text();
    AppendContactName(text, id);
    text += " sets both dwTime and PerformanceCount";
    f.Add(Rule::TimestampsIncrease, 0, std::move(text), kErrorInvalidParameter);
    return;
  }
  // The duty to go on sending timestamps lasts while contacts are active. Once the last one is
  // gone, a frame without a timestamp is acceptable again.
  const bool inUse = (m.dwTimeUsed_ || m.performanceCountUsed_) && !f.activeIds.empty();
  if (inUse && !f.dwTime && !f.performanceCount) {
    std::string text = f.Text();
    text += "this frame has no timestamp, but the gesture's frames had: each needs one until all contacts are up "
            "(the reference names no code for this)";
    f.Add(Rule::TimestampsIncrease, 0, std::move(text), kErrorInvalidParameter);
    return;
  }
  // "contact 0 has dwTime 5, not 1 ms after the last 9".
  const auto notLater = [&f, id](const char* field, UINT64 value, const char* by, UINT64 last) {
    std::string text = f.Text();
    AppendContactName(text, id);
    text += " has ";
    text += field;
    text += ' ';
    AppendUnsigned(text, value);
    text += ", not ";
    text += by;
    text += " after the last ";
    AppendUnsigned(text, last);
    // A timestamp that comes too early gets kErrorNotReady, unlike the two cases above, which use
    // the code in the rule's row.
    f.Add(Rule::TimestampsIncrease, 0, std::move(text), kErrorNotReady);
  };
  // Later than the last by the minimum, compared without overflow: an equal or earlier one never passes.
  if (f.dwTime && m.dwTimeUsed_ && f.dwTime <= m.lastDwTime_) notLater("dwTime", f.dwTime, "1 ms", m.lastDwTime_);
  // 0.1 ms in ticks of the performance counter: 10,000,000 ticks a second give 1000. A counter
  // below 10,000 ticks a second would give 0, so at least one tick is asked for.
  const UINT64 minimumTicks = std::max<UINT64>(m.performanceFrequency_ / 10000, 1);
  // Each clock is compared with its own last value. The order of the two tests matters: once the
  // count is known to be larger, the unsigned subtraction cannot wrap.
  if (f.performanceCount && m.performanceCountUsed_ &&
      (f.performanceCount <= m.lastPerformanceCount_ ||
       f.performanceCount - m.lastPerformanceCount_ < minimumTicks))
    notLater("PerformanceCount", f.performanceCount, "0.1 ms", m.lastPerformanceCount_);
}

void FrameCheck::RecordFields(FrameCheck& f) {
  Clauses clauses = f.NewClauses();
  // The loops below do nothing for an empty frame, so this is then the finding's sole clause,
  // about the frame and not a record.
  if (f.count == 0) clauses.Next(-1) += "the frame has no record";
  for (UINT32 i = 0; i < f.count; ++i) {
    const POINTER_INFO& pointer = f.Pointer(i);
    if (pointer.pointerType != PT_TOUCH) {
      std::string& clause = clauses.Next(int(i));
      AppendContactName(clause, pointer.pointerId);
      clause += " has pointerType ";
      AppendNumber(clause, pointer.pointerType);
      clause += ", not PT_TOUCH (2)";
    }
    if (pointer.pointerId >= kIdsBelow) {
      std::string& clause = clauses.Next(int(i));
      AppendContactName(clause, pointer.pointerId);
      clause += " has an id above 255";
    }
  }
  // Equal ids are neighbours in the sorted list. The second condition reports a repeated id once:
  // for 3, 3, 3 the pair at i = 1 is reported, and at i = 2 the id two places back is also 3, so
  // it is skipped.
  for (size_t i = 1; i < f.frameIds.size(); ++i)
    if (f.frameIds[i] == f.frameIds[i - 1] && (i == 1 || f.frameIds[i - 2] != f.frameIds[i])) {
      std::string& clause = clauses.Next(-1);
      AppendContactName(clause, f.frameIds[i]);
      clause += " appears more than once";
    }
  if (!clauses.text.empty()) clauses.text += " (nothing documents a refusal)";
  // Unlike the documented rules, this one warns with code 0, so a wrong type or a repeated id does
  // not refuse the frame by itself.
  f.Add(Rule::RecordFields, clauses, 0);
}

void FrameCheck::ValueRanges(FrameCheck& f) {
  Clauses clauses = f.NewClauses();
  for (UINT32 i = 0; i < f.count; ++i) {
    const POINTER_TOUCH_INFO& r = f.records[i];
    // The mask says whether the field was filled in; without its bit the value is ignored. Both
    // fields are unsigned, so only the upper end needs a test.
    if ((r.touchMask & TOUCH_MASK_ORIENTATION) && r.orientation > kLargestOrientation) {
      std::string& clause = clauses.Next(int(i));
      AppendContactName(clause, r.pointerInfo.pointerId);
      clause += " has orientation ";
      AppendNumber(clause, r.orientation);
      clause += ", not 0 to 359";
    }
    if ((r.touchMask & TOUCH_MASK_PRESSURE) && r.pressure > kLargestPressure && r.pressure != kSamplePressure) {
      std::string& clause = clauses.Next(int(i));
      AppendContactName(clause, r.pointerInfo.pointerId);
      clause += " has pressure ";
      AppendNumber(clause, r.pressure);
      clause += ", not 0 to 1024 (nor the widely copied community sample's 32000)";
    }
  }
  if (!clauses.text.empty()) clauses.text += "; nothing documents a refusal";
  f.Add(Rule::ValueRanges, clauses, 0);
}

namespace {

// 96 dpi is 100 %.
int ScalePercent(int dpi) { return (dpi * 100 + 48) / 96; }

}  // namespace

bool CallerToPhysical(POINT point, const std::vector<MonitorScale>& monitors, const std::vector<RECT>& seen,
                      POINT* physical) {
  // The two lists are paired by index: seen[m] must be the caller's view of monitors[m]. The first
  // monitor whose mapping succeeds decides, and if none does *physical is left untouched.
  for (size_t m = 0; m < monitors.size() && m < seen.size(); ++m) {
    const RECT& s = seen[m];
    const RECT& r = monitors[m].rect;
    long long x, y;
    if (!gestures::CallerPointToPhysical(point.x, point.y, s, r, &x, &y)) continue;
    *physical = {LONG(x), LONG(y)};
    return true;
  }
  return false;
}

// The point is taken as physical; the caller most likely meant its own
// coordinates, which on a monitor at another scale lie elsewhere.
void FrameCheck::DpiUnaware(FrameCheck& f) {
  const CallerContext& caller = f.model.caller_;
  const std::vector<MonitorScale>& monitors = f.model.monitorScales_;
  // A per-monitor aware caller already speaks in physical pixels, and without the monitors' scales
  // there is nothing to compare.
  if (caller.awareness == DpiAwareness::PerMonitor || monitors.empty()) return;
  const bool unaware = caller.awareness == DpiAwareness::Unaware;
  // An unaware thread sees every monitor as if at 96 dpi; a system-aware one sees them all at the
  // system's dpi.
  const int callerDpi = unaware ? 96 : caller.systemDpi;
  std::vector<RECT>& seen = f.seen;
  // Copied into the model's lent buffer, because it may be replaced below and because its room is
  // reused by the next frame.
  seen.assign(caller.seen.begin(), caller.seen.end());
  if (seen.size() != monitors.size()) {
    // Not read: each monitor at the caller's scale instead of its own.
    seen.clear();
    for (const MonitorScale& m : monitors) {
      // A monitor without a known dpi counts as 96, which also keeps the division below away from
      // zero.
      const int dpi = m.dpi > 0 ? m.dpi : 96;
      // Widened before multiplying, so that a large coordinate times the dpi does not overflow 32
      // bits. For an unaware thread a monitor of (0, 0)-(1920, 1080) at 144 dpi becomes (0,
      // 0)-(1280, 720).
      seen.push_back({LONG((long long)m.rect.left * callerDpi / dpi), LONG((long long)m.rect.top * callerDpi / dpi),
                      LONG((long long)m.rect.right * callerDpi / dpi),
                      LONG((long long)m.rect.bottom * callerDpi / dpi)});
    }
  }
  Clauses clauses = f.NewClauses();
  for (UINT32 i = 0; i < f.count; ++i) {
    const POINT at = f.Pointer(i).ptPixelLocation;
    const MonitorScale* on = nullptr;
    for (const MonitorScale& m : monitors)
      if (gestures::RectHolds(m.rect, at.x, at.y)) on = &m;
    // On a monitor at the caller's own scale no warning is due, and a point on no monitor is the
    // desktop-location check's to judge.
    if (!on || on->dpi == callerDpi) continue;
    std::string& clause = clauses.Next(int(i));
    AppendContactName(clause, f.Pointer(i).pointerId);
    clause += " at ";
    AppendPoint(clause, at);
    clause += ", on a monitor at ";
    AppendNumber(clause, ScalePercent(on->dpi));
    clause += " %, lands at physical ";
    AppendPoint(clause, at);
    POINT meant;
    // The other place is named only if the point can be mapped and really moves; otherwise the
    // clause ends with where it lands.
    if (CallerToPhysical(at, monitors, seen, &meant) && !Same(meant, at)) {
      clause += ", not at ";
      AppendPoint(clause, meant);
      clause += " where the thread sees ";
      AppendPoint(clause, at);
    }
  }
  if (clauses.text.empty()) return;
  // The sentence opens with the thread's kind, ahead of the clauses.
  std::string text = f.Text();
  text += "the frame comes from ";
  if (unaware) {
    text += "a DPI-unaware thread";
  } else {
    text += "a system-DPI-aware thread (the system at ";
    AppendNumber(text, ScalePercent(callerDpi));
    text += " %)";
  }
  text += ", whose points the platform most likely takes as physical pixels: ";
  text += clauses.text;
  // Swapped instead of assigned, so that the finished sentence keeps the record the clauses noted,
  // while the old clause text goes back to the store with its room.
  clauses.text.swap(text);
  f.store.Keep(text);
  f.Add(Rule::DpiUnaware, clauses, 0);
}

FindingStore::FindingStore() {
  // Room for twice the texts made here, reserved before the vector is filled. Keep adds only while
  // there is spare capacity, so this bounds the store and spares it from growing later.
  texts_.reserve(2 * kTexts);
  lists_.reserve(2 * kLists);
  texts_.resize(kTexts);
  for (std::string& text : texts_) text.reserve(kTextBytes);
  lists_.resize(kLists);
  for (std::vector<Finding>& list : lists_) list.reserve(kFindings);
}

std::string FindingStore::Text() {
  // An exhausted store is no error: the caller gets a fresh string, which allocates as it grows
  // and may join the store when it is given back.
  if (texts_.empty()) return {};
  std::string text = std::move(texts_.back());
  texts_.pop_back();
  // Keep stores a text with its old contents, so it has to be emptied here; clear() leaves the
  // capacity, which is what the store is for.
  text.clear();
  return text;
}

// Needs no clear, unlike Text(): a list is emptied before it is stored.
std::vector<Finding> FindingStore::List() {
  if (lists_.empty()) return {};
  std::vector<Finding> list = std::move(lists_.back());
  lists_.pop_back();
  return list;
}

void FindingStore::Keep(std::string& text) {
  // A text without room of its own (short, or moved from) is not worth keeping; a full store drops it.
  if (text.capacity() > std::string().capacity() && texts_.size() < texts_.capacity())
    texts_.push_back(std::move(text));
  text.clear();
}

void FindingStore::Keep(std::vector<Finding>& findings) {
  // The strings go back one by one before the list is cleared; clearing first would free their
  // room.
  for (Finding& f : findings) {
    Keep(f.text);
    Keep(f.advice);
  }
  findings.clear();
  // A list without capacity never took one from the store and would bring nothing back.
  if (findings.capacity() && lists_.size() < lists_.capacity()) lists_.push_back(std::move(findings));
}

namespace {

// Adds `finding` to `list`, which takes a list of the store's at its first finding.
void Push(FindingStore& store, std::vector<Finding>& list, Finding&& finding) {
  // Tests the capacity and not the size: an answer without findings takes no list, and a list that
  // already has room is not replaced.
  if (!list.capacity()) list = store.List();
  list.push_back(std::move(finding));
}

}  // namespace

// To be called when the findings have been read: their texts are moved into the store and the list
// is left empty.
void Model::GiveBack(std::vector<Finding>& findings) { store_.Keep(findings); }

void Model::GiveBack(Answer& answer) {
  store_.Keep(answer.warnings);
  store_.Keep(answer.notes);
}

// A frame draws at most two findings a rule.
Model::Model(RECT desktop) : desktop_(desktop) { lentFound_.reserve(2 * kRuleCount); }

void Model::FillActiveIds(std::vector<UINT32>& ids) const {
  // contacts_ is ordered by id, so the ids come out ascending, the order in which the messages
  // list them. Entries of ended contacts are passed over.
  ids.clear();
  for (const auto& [id, contact] : contacts_)
    if (contact.state != ContactState::None) ids.push_back(id);
}

bool Model::AnyActive() const {
  for (const auto& entry : contacts_)
    if (entry.second.state != ContactState::None) return true;
  return false;
}

namespace {

// The first entry whose id is not below `id`; it needs the entries sorted by id. A template, so
// that const and non-const callers each get their own kind of iterator.
template <typename Entries>
auto Lower(Entries& contacts, UINT32 id) {
  return std::lower_bound(contacts.begin(), contacts.end(), id,
                          [](const auto& entry, UINT32 key) { return entry.first < key; });
}

}  // namespace

// Also finds contacts that have ended, since an expired or cancelled one stays in the list with
// its reason; callers must look at the state. Null for an id that is not in the list.
const Model::Contact* Model::Find(UINT32 id) const {
  const auto at = Lower(contacts_, id);
  return at != contacts_.end() && at->first == id ? &at->second : nullptr;
}

Model::Contact& Model::Remember(UINT32 id) {
  auto at = Lower(contacts_, id);
  // Inserting at the place the search found keeps the order that Lower relies on.
  if (at == contacts_.end() || at->first != id) at = contacts_.insert(at, {id, Contact{}});
  return at->second;
}

// An id that is not in the list is passed over silently.
void Model::Forget(UINT32 id) {
  const auto at = Lower(contacts_, id);
  if (at != contacts_.end() && at->first == id) contacts_.erase(at);
}

// Returns a list of its own, independent of the model's lent buffers, so it stays valid across
// later calls.
std::vector<ActiveContact> Model::Active() const {
  std::vector<ActiveContact> active;
  for (const auto& [id, contact] : contacts_)
    if (contact.state != ContactState::None) active.push_back({id, contact.state, contact.at});
  return active;
}

void Model::EndActive(const Contact& ended) {
  for (auto& [id, contact] : contacts_) {
    // A contact that ended earlier keeps its own reason; overwriting it would make later messages
    // blame the wrong event.
    if (contact.state == ContactState::None) continue;
    const POINT at = contact.at;
    // Replaces the state and the whole history with `ended`, then puts back the location, which is
    // all that survives.
    contact = ended;
    contact.at = at;
  }
}

// No frame accepted within the limit while contacts were active: they end,
// at the last accepted frame plus the limit.
void Model::Expire(double timeMs) {
  // With the last accepted frame at 500 ms and a limit of 100 ms, a call at 600 expires nothing,
  // and one at 601 ends the contacts as of 600. Calling it again changes nothing, because
  // EndActive skips ended contacts.
  if (!anyAccepted_ || !std::isfinite(timeMs) || timeMs - lastAcceptedMs_ <= expiryMs_ + kTimeSlackMs) return;
  EndActive({.ending = Ending::Expired, .expiredAtMs = lastAcceptedMs_ + expiryMs_});
}

// The gesture ends: at a new initialisation or at the end of the run. A
// gesture that expired unlifted draws its one expiry warning here if no
// frame drew it; contacts still active draw one warning. Nothing is kept.
std::vector<Finding> Model::CloseGesture(bool initializing) {
  std::vector<Finding> findings;
  // The buffers Inject lends to its checks are free here, since no FrameCheck is alive during this
  // call.
  std::vector<UINT32>& active = lentActiveIds_;
  FillActiveIds(active);
  if (!active.empty() && !initializing) {
    std::string text = store_.Text();
    AppendContactList(text, active);
    text += Verb(active, " is", " are");
    text += " still active at the end: every contact's sequence ends with UP or UPDATE";
    Push(store_, findings, {Rule::StateTransition, -1, std::move(text)});
  }
  // A second buffer, because `active` is still needed for the initialisation warning further down.
  std::vector<UINT32>& expired = lentFrameIds_;
  expired.clear();
  double expiredAtMs = 0;
  for (const auto& [id, contact] : contacts_) {
    // Contacts whose expiry a frame has already reported are left out, so each expiry is told
    // once.
    if (contact.ending != Ending::Expired || contact.expiryWarned) continue;
    expired.push_back(id);
    expiredAtMs = contact.expiredAtMs;
  }
  if (!expired.empty()) {
    std::string text = store_.Text();
    text += "the previous gesture was never lifted: ";
    AppendContactList(text, expired);
    text += Verb(expired, " was", " were");
    text += " left active and expired at t=";
    AppendMilliseconds(text, expiredAtMs);
    text += " (";
    AppendNumber(text, expiryMs_);
    text += " ms after the last accepted frame); the platform is reported to end such contacts itself, so nothing "
            "is refused";
    Push(store_, findings, {Rule::ExpiredContactsEnd, -1, std::move(text)});
  }
  if (!active.empty() && initializing) {
    std::string text = store_.Text();
    text += "the previous gesture was never lifted: ";
    AppendContactList(text, active);
    text += Verb(active, " is", " are");
    text += " still ";
    // The first active contact's state stands for all of them in the sentence.
    text += Find(active[0])->state == ContactState::Hovering ? "hovering" : "touching";
    text += "; a new initialisation is taken to end ";
    text += Verb(active, "it", "them");
    text += " (nothing documents this)";
    Push(store_, findings, {Rule::InitializeWhileActive, -1, std::move(text)});
  }
  // Ended contacts are dropped with their reasons, so the next gesture starts with unknown ids.
  // The last accepted time is kept: the too-close check measures across gestures.
  contacts_.clear();
  dwTimeUsed_ = performanceCountUsed_ = false;
  return findings;
}

Answer Model::Initialize(UINT32 maxCount, DWORD feedbackMode, double timeMs) {
  Answer answer;
  const bool timeWrong = !std::isfinite(timeMs);
  // Each test is tried only if the ones before it passed, so a call with several wrong arguments
  // gets one warning, about the first.
  const bool maxCountWrong = !timeWrong && (maxCount == 0 || maxCount > kMaxTouchCount);
  const bool modeWrong =
      !timeWrong && !maxCountWrong && (feedbackMode < TOUCH_FEEDBACK_DEFAULT || feedbackMode > TOUCH_FEEDBACK_NONE);
  if (timeWrong || maxCountWrong || modeWrong) {
    std::string text = store_.Text();
    if (timeWrong) {
      text += "the call's time ";
      AppendPrintf(text, "%g", timeMs);
      text += " ms is not a number of milliseconds: nothing changes";
    } else {
      if (maxCountWrong) {
        text += "maxCount ";
        AppendNumber(text, maxCount);
        text += " is not 1 to MAX_TOUCH_COUNT (256)";
      } else {
        text += "feedback mode ";
        AppendNumber(text, feedbackMode);
        text += " is none of DEFAULT, INDIRECT and NONE (1 to 3)";
      }
      text += "; nothing is initialised";
    }
    Push(store_, answer.warnings,
         {timeWrong ? Rule::FrameTime : Rule::InitializeArguments, -1, std::move(text), kErrorInvalidParameter});
    // Returns before anything changes: an earlier initialisation, its contacts and its maxCount
    // stay in force.
    answer.result = FALSE;
    answer.error = kErrorInvalidParameter;
    return answer;
  }
  // Must come before CloseGesture, so that contacts whose time had run out are reported as expired
  // and not as ended by this initialisation.
  Expire(timeMs);
  answer.warnings = CloseGesture(true);
  initialized_ = true;
  maxCount_ = maxCount;
  // Clears the mark left by an invalidating frame; without this CanceledInvalidates would treat a
  // later loss of initialisation as that old frame's.
  invalidatedByFrame_ = -1;
  return answer;
}

Answer Model::Inject(const POINTER_TOUCH_INFO* records, UINT32 count, double timeMs) {
  // Counted before any test, so that refused frames have numbers too and "frame 12" is the same
  // frame in all messages.
  const int index = frames_++;
  Answer answer;
  // A NaN or an infinity would spoil the gaps and, if accepted, the last accepted time for all
  // later frames, so it is turned away before any rule sees it.
  if (!std::isfinite(timeMs)) {
    answer.result = FALSE;
    answer.error = kErrorInvalidParameter;
    std::string text = store_.Text();
    text += "the frame's time ";
    AppendPrintf(text, "%g", timeMs);
    text += " ms is not a number of milliseconds: the frame changes nothing";
    Push(store_, answer.warnings, {Rule::FrameTime, -1, std::move(text), kErrorInvalidParameter});
    return answer;
  }
  FrameCheck f{*this, store_, records, count, timeMs, index};
  // The check's lists are the model's buffers, given back however it ends.
  struct Lent {
    Model& model;
    FrameCheck& f;
    // Swapping both lends and returns: the first call gives the model's grown buffers to the
    // check, and the second puts them back.
    void Swap() {
      model.lentActiveIds_.swap(f.activeIds);
      model.lentFrameIds_.swap(f.frameIds);
      model.lentIds_.swap(f.ids);
      model.lentSeen_.swap(f.seen);
      model.lentNext_.swap(f.next);
      model.lentFound_.swap(f.found);
    }
    // Declared after f, the guard is destroyed before it, so the buffers are back in the model on
    // every return before f is gone.
    ~Lent() { Swap(); }
  } lent{*this, f};
  lent.Swap();
  // The buffer still holds the previous frame's findings, whose texts were moved out.
  f.found.clear();
  f.sinceAccepted = anyAccepted_;
  // Measured from the last accepted frame, so refused frames in between do not shorten the gap.
  f.gapMs = timeMs - lastAcceptedMs_;
  // Must be read before Expire: afterwards contacts that ran out no longer count as active, and
  // the gap that ended them would be missed in largestGapMs_ and in the checks.
  f.gapWhileActive = anyAccepted_ && AnyActive();
  if (f.gapWhileActive) largestGapMs_ = std::max(largestGapMs_, f.gapMs);
  Expire(timeMs);
  // After Expire, so the checks see only contacts that are still active at this frame's time.
  FillActiveIds(f.activeIds);
  f.frameIds.clear();
  for (UINT32 i = 0; i < count; ++i) f.frameIds.push_back(records[i].pointerInfo.pointerId);
  std::sort(f.frameIds.begin(), f.frameIds.end());
  // One entry a record, starting at None; StateTransition fills in the rest.
  f.next.assign(count, ContactState::None);
  if (count) {
    f.dwTime = records[0].pointerInfo.dwTime;
    f.performanceCount = records[0].pointerInfo.PerformanceCount;
  }
  // All checks run even after one has found a reason to refuse, so a single answer shows
  // everything that is wrong with the frame.
  for (const RuleEntry& rule : kRuleTable)
    if (rule.check) rule.check(f);

  // The first refusing finding in the rules' order decides; only it carries the code.
  for (Found& found : f.found) {
    // For a frame that breaks max-count and also comes too close, max-count is higher in the
    // table: its code becomes the answer, and the other finding keeps error 0. A note with a code
    // can decide too.
    if (found.code && answer.result) {
      answer.result = FALSE;
      answer.error = found.finding.error = found.code;
    }
    Push(store_, found.finding.note ? answer.notes : answer.warnings, std::move(found.finding));
  }

  // Marks every expired contact, even one that this frame did not hold, since the warning has told
  // the user about the expiry.
  if (f.expiryWarned)
    for (auto& [id, contact] : contacts_)
      if (contact.ending == Ending::Expired) contact.expiryWarned = true;
  if (!answer.result) {
    // A refused frame moves nothing; only the documented cancellations act.
    if (f.cancelAll) EndActive({.ending = Ending::Cancelled, .cancelledByFrame = index});
    // InitializedFirst and CanceledInvalidates read these two together; the frame's number lets
    // later refusals name their cause.
    if (f.invalidate) {
      initialized_ = false;
      invalidatedByFrame_ = index;
    }
    return answer;
  }

  // Reached only when no finding refused the frame, so all its records take effect together or
  // none does.
  for (UINT32 i = 0; i < count; ++i) {
    const POINTER_INFO& pointer = records[i].pointerInfo;
    // The record lifted the contact, ended its hover or cancelled it; the entry goes, and the id
    // is free for a new start.
    if (f.next[i] == ContactState::None) {
      Forget(pointer.pointerId);  // it ended: nothing more to say about it
    } else {
      // A whole new Contact, so the reason for an earlier ending is wiped along with the old
      // state. The location kept here is the one a later up must repeat.
      Remember(pointer.pointerId) = Contact{f.next[i], pointer.ptPixelLocation};
    }
  }
  anyAccepted_ = true;
  // Only accepted frames move this time; a stream of refused ones does not keep a contact from
  // expiring.
  lastAcceptedMs_ = timeMs;
  if (f.dwTime) {
    dwTimeUsed_ = true;
    lastDwTime_ = f.dwTime;
  }
  if (f.performanceCount) {
    performanceCountUsed_ = true;
    lastPerformanceCount_ = f.performanceCount;
  }
  // With the last contact gone the timestamp rule starts over: the next gesture may leave
  // timestamps out or begin with a smaller value.
  if (!AnyActive()) dwTimeUsed_ = performanceCountUsed_ = false;
  return answer;
}

std::vector<Finding> Model::ChangeDisplay(RECT desktop, double timeMs) {
  // A report of the same rectangle is no change, so it cancels nothing and draws no warning.
  if (SameRect(desktop, desktop_)) return {};
  // Set even if no contact is active, because LocationOnDesktop judges later frames by it.
  desktop_ = desktop;
  // Contacts that ran out before the change are ended as expired first, so the display change is
  // not blamed for them.
  Expire(timeMs);
  std::vector<UINT32>& active = lentActiveIds_;
  FillActiveIds(active);
  if (active.empty()) return {};
  // No frame number is given, which is how StateTransition later knows to name the display change
  // and its time.
  EndActive({.ending = Ending::Cancelled, .cancelledAtMs = timeMs});
  std::string text = store_.Text();
  text += "the desktop became ";
  AppendRect(text, desktop);
  text += " while ";
  AppendContactList(text, active);
  text += Verb(active, " was", " were");
  text += " active: the platform cancels every active contact";
  std::vector<Finding> findings;
  Push(store_, findings, {Rule::DisplayUnchanged, -1, std::move(text)});
  return findings;
}

Answer Model::Refuse(const POINTER_TOUCH_INFO*, UINT32, double timeMs, DWORD error) {
  // The records are not examined, but the frame takes a number, so the numbering stays in step
  // with the calls.
  ++frames_;
  Answer answer;
  answer.result = FALSE;
  answer.error = error;
  // The note carries the first rule that refuses with that code.
  Rule rule = Rule::StateTransition;
  // Takes the first row with this code, so kErrorTimeout is noted under expiry. Row 0, frame-time,
  // is skipped as it is no rule of the platform's, and a code found in no row stays with
  // state-transition.
  for (const RuleEntry& e : kRuleTable)
    if (e.info.code == error && e.info.row) {
      rule = e.info.rule;
      break;
    }
  std::string text = store_.Text();
  text += "the answer was chosen for this frame";
  Push(store_, answer.notes, {rule, -1, std::move(text), error, true});
  // A chosen timeout ends what is active as an expiry does, already said by this answer.
  if (error == kErrorTimeout) EndActive({.ending = Ending::Expired, .expiredAtMs = timeMs, .expiryWarned = true});
  return answer;
}

std::vector<Finding> Model::Finish(double timeMs) {
  // As in Initialize, contacts that ran out are settled first; otherwise they would be reported as
  // still active at the end.
  Expire(timeMs);
  return CloseGesture(false);
}

std::string Milliseconds(double ms, int decimals) {
  std::string text;
  AppendMilliseconds(text, ms, decimals);
  return text;
}

void AppendMilliseconds(std::string& out, double ms, int decimals) { AppendPrintf(out, "%.*f ms", decimals, ms); }

// 24 bytes hold any 64-bit value with its sign, 20 characters at most, and to_chars does not
// depend on the locale.
void AppendNumber(std::string& out, long long n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, size_t(end - digits));
}

std::string PointText(POINT p) {
  std::string text;
  AppendPoint(text, p);
  return text;
}

void AppendPoint(std::string& out, POINT p) {
  out += '(';
  AppendNumber(out, p.x);
  out += ", ";
  AppendNumber(out, p.y);
  out += ')';
}

std::string RectText(const RECT& r) {
  std::string text;
  AppendRect(text, r);
  return text;
}

// Prints the corners as stored, as in "(0, 0)-(1920, 1080)".
void AppendRect(std::string& out, const RECT& r) {
  AppendPoint(out, {r.left, r.top});
  out += '-';
  AppendPoint(out, {r.right, r.bottom});
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string FlagNames(UINT32 flags) {
  std::string text;
  AppendFlagNames(text, flags);
  return text;
}

void AppendFlagNames(std::string& out, UINT32 flags) {
  static const struct {
    UINT32 bit;
    const char* name;
  } names[] = {{POINTER_FLAG_DOWN, "DOWN"},       {POINTER_FLAG_UPDATE, "UPDATE"},
               {POINTER_FLAG_UP, "UP"},           {POINTER_FLAG_NEW, "NEW"},
               {POINTER_FLAG_INRANGE, "INRANGE"}, {POINTER_FLAG_INCONTACT, "INCONTACT"},
               {POINTER_FLAG_CANCELED, "CANCELED"}};
  // `out` may already hold text, so "|" and "NONE" are decided by what was added since this
  // position and not by whether the string is empty.
  const size_t start = out.size();
  for (const auto& n : names) {
    if (!(flags & n.bit)) continue;
    if (out.size() != start) out += '|';
    out += n.name;
    // Cleared once named, so that what remains at the end is just the bits without a name in the
    // table.
    flags &= ~n.bit;
  }
  if (flags) {
    if (out.size() != start) out += '|';
    // DOWN together with a bit 0x10, which the table does not name, gives "DOWN|0x10"; no bit is
    // dropped from the message.
    AppendPrintf(out, "0x%X", unsigned(flags));
  }
  if (out.size() == start) out += "NONE";
}

}  // namespace touch_model
