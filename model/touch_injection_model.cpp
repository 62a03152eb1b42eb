#include "touch_injection_model.h"

#include <cstdio>

namespace touch_model {
namespace {

// The documented pointer flag combinations of an injected contact.
constexpr UINT32 kHoverUpdate = POINTER_FLAG_INRANGE | POINTER_FLAG_UPDATE;
constexpr UINT32 kContactDown = POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_DOWN;
constexpr UINT32 kContactUpdate = POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_UPDATE;
constexpr UINT32 kUpToHover = POINTER_FLAG_INRANGE | POINTER_FLAG_UP;
constexpr UINT32 kHoverEnd = POINTER_FLAG_UPDATE;
constexpr UINT32 kTouchEnd = POINTER_FLAG_UP;

constexpr UINT32 kMaxTouchCount = MAX_TOUCH_COUNT;
constexpr double kExpiryMs = 100;
constexpr double kMinimumGapMs = 0.1;
// Times are sums of milliseconds in floating point: 10.1 - 10 must count as 0.1.
constexpr double kTimeSlackMs = 1e-6;

bool Documented(UINT32 flags) {
  const UINT32 base = flags & ~UINT32(POINTER_FLAG_CANCELED);
  const bool known = base == kHoverUpdate || base == kContactDown || base == kContactUpdate ||
                     base == kUpToHover || base == kHoverEnd || base == kTouchEnd;
  if (!known) return false;
  return !(flags & POINTER_FLAG_CANCELED) || (base & (POINTER_FLAG_UP | POINTER_FLAG_UPDATE));
}

// The state a documented combination leads to from `from`; false: not allowed from there.
bool Transition(ContactState from, UINT32 flags, ContactState& to) {
  switch (flags & ~UINT32(POINTER_FLAG_CANCELED)) {
    case kHoverUpdate: to = ContactState::Hovering; return from != ContactState::Touching;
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

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", ms);
  return text;
}

// "is" or "are", after a list of contacts.
const char* Verb(const std::vector<UINT32>& ids, const char* one, const char* many) {
  return ids.size() == 1 ? one : many;
}

std::string ContactList(const std::vector<UINT32>& ids) {
  std::string text = ids.size() == 1 ? "contact " : "contacts ";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) text += i + 1 == ids.size() ? " and " : ", ";
    text += std::to_string(ids[i]);
  }
  return text;
}

// Clauses of one rule about several records become one finding.
struct RuleFindings {
  int record = -1;
  std::string text;
  void Add(int index, const std::string& clause) {
    if (record < 0) record = index;
    text += (text.empty() ? "" : "; ") + clause;
  }
};

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

std::string ErrorName(DWORD code) {
  switch (code) {
    case kErrorAccessDenied: return "ERROR_ACCESS_DENIED";
    case kErrorNotReady: return "ERROR_NOT_READY";
    case kErrorInvalidParameter: return "ERROR_INVALID_PARAMETER";
    case kErrorTimeout: return "ERROR_TIMEOUT";
  }
  return "error " + std::to_string(code);
}

const char* RuleName(Rule rule) {
  switch (rule) {
    case Rule::InitializedFirst: return "no InitializeTouchInjection yet";
    case Rule::CountWithinMaximum: return "more contacts than maxCount";
    case Rule::EveryActiveContactPresent: return "an active contact left out";
    case Rule::LocationOnDesktop: return "off the desktop";
    case Rule::DocumentedFlags: return "undocumented pointer flags";
    case Rule::StateTransition: return "not a documented transition";
    case Rule::UpAtPreviousLocation: return "up away from the last location";
    case Rule::FramesWithinTimeout: return "input expired";
    case Rule::FramesNotTooClose: return "frames too close";
    case Rule::TimestampsIncrease: return "timestamps";
    case Rule::DisplayUnchanged: return "display change";
    case Rule::InitializeWhileActive: return "gesture started before the last one ended";
    case Rule::GestureEnded: return "contacts still active";
  }
  return "?";
}

std::string Describe(const Finding& finding) {
  std::string text = std::string("warning: ") + RuleName(finding.rule) + ": " + finding.text;
  if (finding.error) {
    text += "; refused with " + ErrorName(finding.error) + " (" + std::to_string(finding.error);
    if (finding.rule == Rule::InitializedFirst)
      text += "; the reference names the status STATUS_ACCESS_DENIED";
    else if (!finding.documentedCode)
      text += "; the reference names no code for this";
    text += ")";
  }
  return text;
}

Model::Model(RECT desktop) : desktop_(desktop) {}

std::vector<UINT32> Model::ActiveIds() const {
  std::vector<UINT32> ids;
  for (const auto& [id, contact] : contacts_)
    if (contact.state != ContactState::None) ids.push_back(id);
  return ids;
}

void Model::CancelActive(const std::string& by) {
  for (auto& [id, contact] : contacts_) {
    if (contact.state == ContactState::None) continue;
    contact.state = ContactState::None;
    contact.cancelledBy = by;
  }
}

std::vector<ActiveContact> Model::Active() const {
  std::vector<ActiveContact> active;
  for (const auto& [id, contact] : contacts_)
    if (contact.state != ContactState::None) active.push_back({id, contact.state, contact.at});
  return active;
}

Answer Model::Initialize(UINT32 maxCount, DWORD, double) {
  Answer answer;
  if (maxCount > kMaxTouchCount) {
    answer.warnings.push_back({Rule::CountWithinMaximum, -1,
                               "maxCount " + std::to_string(maxCount) + " is more than MAX_TOUCH_COUNT (256)",
                               kErrorInvalidParameter, true});
    answer.result = FALSE;
    answer.error = kErrorInvalidParameter;
    return answer;
  }
  const std::vector<UINT32> active = ActiveIds();
  if (!active.empty())
    answer.warnings.push_back({Rule::InitializeWhileActive, -1,
                               ContactList(active) + Verb(active, " is", " are") +
                                   " still touching or hovering (the reference does not say what happens then; "
                                   "the model keeps " + Verb(active, "it", "them") + " active)",
                               0, false});
  initialized_ = true;
  maxCount_ = maxCount;
  invalidatedBy_.clear();
  return answer;
}

Answer Model::Inject(const POINTER_TOUCH_INFO* records, UINT32 count, double timeMs) {
  const int index = frames_++;
  const std::string frameName = "frame " + std::to_string(index);
  Answer answer;
  DWORD noteError = 0;
  bool cancelAll = false, invalidate = false;
  std::string cancelReason;
  auto warn = [&](Rule rule, const RuleFindings& found, DWORD error, bool documented) {
    if (!found.text.empty()) answer.warnings.push_back({rule, found.record, found.text, error, documented});
  };
  auto note = [&](const std::string& text, DWORD error) {
    answer.notes.push_back(text);
    if (!noteError) noteError = error;
  };

  // No InitializeTouchInjection, or one that a frame has invalidated since.
  if (!initialized_) {
    if (!invalidatedBy_.empty()) {
      note("refused: " + invalidatedBy_ + " invalidated the injection; InitializeTouchInjection must come again",
           kErrorAccessDenied);
    } else {
      RuleFindings found;
      found.Add(-1, "InjectTouchInput before any InitializeTouchInjection");
      warn(Rule::InitializedFirst, found, kErrorAccessDenied, true);
    }
  }

  if (initialized_ && count > maxCount_) {
    RuleFindings found;
    found.Add(-1, std::to_string(count) + " contact" + (count == 1 ? "" : "s") +
                      ", but the last InitializeTouchInjection allowed " + std::to_string(maxCount_));
    warn(Rule::CountWithinMaximum, found, kErrorInvalidParameter, true);
  }

  {
    std::vector<UINT32> missing;
    for (const auto& [id, contact] : contacts_) {
      if (contact.state == ContactState::None) continue;
      bool present = false;
      for (UINT32 i = 0; i < count; ++i) present = present || records[i].pointerInfo.pointerId == id;
      if (!present) missing.push_back(id);
    }
    if (!missing.empty()) {
      RuleFindings found;
      found.Add(-1, ContactList(missing) + Verb(missing, " is", " are") + " active, but this frame leaves " +
                        Verb(missing, "it", "them") +
                        " out: every frame must hold every active contact");
      warn(Rule::EveryActiveContactPresent, found, kErrorInvalidParameter, false);
    }
  }

  {
    RuleFindings found;
    for (UINT32 i = 0; i < count; ++i) {
      const POINT at = records[i].pointerInfo.ptPixelLocation;
      if (at.x < desktop_.left || at.x >= desktop_.right || at.y < desktop_.top || at.y >= desktop_.bottom)
        found.Add(int(i), "contact " + std::to_string(records[i].pointerInfo.pointerId) + " at " + PointText(at) +
                              " lies outside the desktop " + RectText(desktop_));
    }
    warn(Rule::LocationOnDesktop, found, kErrorInvalidParameter, true);
  }

  {
    RuleFindings found;
    for (UINT32 i = 0; i < count; ++i) {
      const UINT32 flags = records[i].pointerInfo.pointerFlags;
      if (Documented(flags)) continue;
      std::string clause = "contact " + std::to_string(records[i].pointerInfo.pointerId) + " has " +
                           FlagNames(flags) + ", none of the documented combinations";
      const UINT32 base = flags & ~UINT32(POINTER_FLAG_CANCELED);
      if ((flags & POINTER_FLAG_CANCELED) && (base == kContactDown)) {
        clause += " (CANCELED without UP or UPDATE invalidates the injection)";
        invalidate = true;
      }
      found.Add(int(i), clause);
    }
    warn(Rule::DocumentedFlags, found, kErrorInvalidParameter, false);
  }

  // Transitions, and the refusals that an earlier cancellation explains.
  std::vector<ContactState> next(count, ContactState::None);
  {
    RuleFindings found;
    std::vector<UINT32> cancelledIds;
    std::string cancelledBy;
    for (UINT32 i = 0; i < count; ++i) {
      const POINTER_INFO& pointer = records[i].pointerInfo;
      if (!Documented(pointer.pointerFlags)) continue;
      const auto known = contacts_.find(pointer.pointerId);
      const Contact contact = known == contacts_.end() ? Contact{} : known->second;
      if (Transition(contact.state, pointer.pointerFlags, next[i])) continue;
      if (!contact.cancelledBy.empty()) {
        cancelledIds.push_back(pointer.pointerId);
        cancelledBy = contact.cancelledBy;
        continue;
      }
      found.Add(int(i), "contact " + std::to_string(pointer.pointerId) + " is " + StateName(contact.state) +
                            ", so it cannot " + ActionName(pointer.pointerFlags) + " (" +
                            FlagNames(pointer.pointerFlags) + ")");
    }
    warn(Rule::StateTransition, found, kErrorInvalidParameter, false);
    if (!cancelledIds.empty())
      note("refused: " + ContactList(cancelledIds) + Verb(cancelledIds, " was", " were") +
               " cancelled by " + cancelledBy + "; " + Verb(cancelledIds, "its", "their") + " frames are refused until a new down",
           kErrorInvalidParameter);
  }

  {
    RuleFindings found;
    for (UINT32 i = 0; i < count; ++i) {
      const POINTER_INFO& pointer = records[i].pointerInfo;
      if (!(pointer.pointerFlags & POINTER_FLAG_UP)) continue;
      const auto known = contacts_.find(pointer.pointerId);
      if (known == contacts_.end() || known->second.state == ContactState::None) continue;
      if (Same(known->second.at, pointer.ptPixelLocation)) continue;
      found.Add(int(i), "contact " + std::to_string(pointer.pointerId) + " lifts at " +
                            PointText(pointer.ptPixelLocation) + ", but its last frame had it at " +
                            PointText(known->second.at));
    }
    if (!found.text.empty()) {
      found.text += "; every active contact is cancelled";
      cancelAll = true;
      cancelReason = frameName + " (" + RuleName(Rule::UpAtPreviousLocation) + ")";
    }
    warn(Rule::UpAtPreviousLocation, found, kErrorInvalidParameter, true);
  }

  const std::vector<UINT32> active = ActiveIds();
  if (!active.empty() && anyAccepted_ && timeMs - lastAcceptedMs_ > kExpiryMs + kTimeSlackMs) {
    RuleFindings found;
    found.Add(-1, Ms(timeMs - lastAcceptedMs_) + " after the last accepted frame while " + ContactList(active) +
                      Verb(active, " was", " were") + " active (at most 100 ms): the input expired, and every active contact is cancelled");
    warn(Rule::FramesWithinTimeout, found, kErrorTimeout, true);
    cancelAll = true;
    cancelReason = frameName + " (" + RuleName(Rule::FramesWithinTimeout) + ")";
  }

  if (anyAccepted_ && timeMs - lastAcceptedMs_ < kMinimumGapMs - kTimeSlackMs) {
    char gap[40];
    std::snprintf(gap, sizeof gap, "%.2f ms", timeMs - lastAcceptedMs_);
    RuleFindings found;
    found.Add(-1, std::string(gap) + " after the last accepted frame (at least 0.1 ms apart); "
                                     "the injection stays valid: send the same frame again");
    warn(Rule::FramesNotTooClose, found, kErrorNotReady, true);
  }

  // Custom timestamps: this module sets none, but a frame may carry them.
  DWORD newestDwTime = 0;
  UINT64 newestPerformanceCount = 0;
  {
    RuleFindings both, stale;
    const UINT64 minimumTicks = performanceFrequency_ / 10000 ? performanceFrequency_ / 10000 : 1;
    for (UINT32 i = 0; i < count; ++i) {
      const POINTER_INFO& pointer = records[i].pointerInfo;
      const std::string name = "contact " + std::to_string(pointer.pointerId);
      if (pointer.dwTime && pointer.PerformanceCount) {
        both.Add(int(i), name + " sets both dwTime and PerformanceCount");
        continue;
      }
      if (dwTimeUsed_ && pointer.dwTime < lastDwTime_ + 1)
        stale.Add(int(i), name + " has dwTime " + std::to_string(pointer.dwTime) + ", not 1 ms after the last " +
                              std::to_string(lastDwTime_));
      if (performanceCountUsed_ && pointer.PerformanceCount < lastPerformanceCount_ + minimumTicks)
        stale.Add(int(i), name + " has PerformanceCount " + std::to_string(pointer.PerformanceCount) +
                              ", not 0.1 ms after the last " + std::to_string(lastPerformanceCount_));
      if (pointer.dwTime > newestDwTime) newestDwTime = pointer.dwTime;
      if (pointer.PerformanceCount > newestPerformanceCount) newestPerformanceCount = pointer.PerformanceCount;
    }
    warn(Rule::TimestampsIncrease, both, kErrorInvalidParameter, true);
    warn(Rule::TimestampsIncrease, stale, kErrorNotReady, true);
  }

  const bool refused = !answer.warnings.empty() || !answer.notes.empty();
  if (refused) {
    answer.result = FALSE;
    answer.error = !answer.warnings.empty() ? answer.warnings.front().error : noteError;
    // A refused frame moves nothing; only the documented cancellations act.
    if (cancelAll) CancelActive(cancelReason);
    if (invalidate) {
      initialized_ = false;
      invalidatedBy_ = frameName + " (CANCELED without UP or UPDATE)";
    }
    return answer;
  }

  for (UINT32 i = 0; i < count; ++i) {
    Contact& contact = contacts_[records[i].pointerInfo.pointerId];
    contact.state = next[i];
    contact.at = records[i].pointerInfo.ptPixelLocation;
    contact.cancelledBy.clear();
  }
  anyAccepted_ = true;
  lastAcceptedMs_ = timeMs;
  if (newestDwTime) {
    dwTimeUsed_ = true;
    lastDwTime_ = newestDwTime;
  }
  if (newestPerformanceCount) {
    performanceCountUsed_ = true;
    lastPerformanceCount_ = newestPerformanceCount;
  }
  return answer;
}

std::vector<Finding> Model::ChangeDisplay(RECT desktop, double timeMs) {
  if (SameRect(desktop, desktop_)) return {};
  desktop_ = desktop;
  const std::vector<UINT32> active = ActiveIds();
  if (active.empty()) return {};
  CancelActive("the display change at " + Ms(timeMs));
  return {{Rule::DisplayUnchanged, -1,
           "the desktop became " + RectText(desktop) + " while " + ContactList(active) + Verb(active, " was", " were") +
               " active: the platform cancels every active contact",
           0, true}};
}

Answer Model::Refuse(const POINTER_TOUCH_INFO*, UINT32, double, DWORD error) {
  ++frames_;
  Answer answer;
  answer.result = FALSE;
  answer.error = error;
  answer.notes.push_back("refused with " + ErrorName(error) + " by the answer chosen for this frame");
  if (error == kErrorTimeout) CancelActive("the input expired (" + ErrorName(error) + " chosen for a frame)");
  return answer;
}

std::vector<Finding> Model::Finish() const {
  const std::vector<UINT32> active = ActiveIds();
  if (active.empty()) return {};
  return {{Rule::GestureEnded, -1,
           ContactList(active) + Verb(active, " is", " are") +
               " still active at the end: every contact's sequence must end with UP or UPDATE",
           0, true}};
}

std::string PointText(POINT p) {
  char text[40];
  std::snprintf(text, sizeof text, "(%ld, %ld)", long(p.x), long(p.y));
  return text;
}

std::string RectText(const RECT& r) {
  char text[80];
  std::snprintf(text, sizeof text, "(%ld, %ld)-(%ld, %ld)", long(r.left), long(r.top), long(r.right),
                long(r.bottom));
  return text;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string FlagNames(UINT32 flags) {
  static const struct {
    UINT32 bit;
    const char* name;
  } names[] = {{POINTER_FLAG_DOWN, "DOWN"},       {POINTER_FLAG_UPDATE, "UPDATE"},
               {POINTER_FLAG_UP, "UP"},           {POINTER_FLAG_NEW, "NEW"},
               {POINTER_FLAG_INRANGE, "INRANGE"}, {POINTER_FLAG_INCONTACT, "INCONTACT"},
               {POINTER_FLAG_CANCELED, "CANCELED"}};
  std::string text;
  for (const auto& n : names) {
    if (!(flags & n.bit)) continue;
    if (!text.empty()) text += '|';
    text += n.name;
    flags &= ~n.bit;
  }
  if (flags) {
    char rest[16];
    std::snprintf(rest, sizeof rest, "0x%X", unsigned(flags));
    if (!text.empty()) text += '|';
    text += rest;
  }
  return text.empty() ? "NONE" : text;
}

}  // namespace touch_model
