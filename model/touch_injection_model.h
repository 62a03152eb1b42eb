// What the platform does with injected touch, as its reference documents it:
// every InitializeTouchInjection and InjectTouchInput call checked against
// the documented rules, each contact followed through its states, and the
// answer (result and last error) the platform gives. One model for every
// tool that predicts the platform: the trace tool, the dry-run module and
// the tests. It knows nothing of Morvana's exports; it sees frames only.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace touch_model {

// The codes the platform answers refusals with (winerror.h values).
constexpr DWORD kErrorAccessDenied = 5;
constexpr DWORD kErrorNotReady = 21;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorTimeout = 1460;

// "ERROR_INVALID_PARAMETER"; "error N" for a code the model never gives.
std::string ErrorName(DWORD code);

// The documented rules, in the order of the platform's reference, then the
// two checks of a whole run. A frame that breaks several draws one finding
// per rule in this order, and is refused with the first one's code.
enum class Rule {
  InitializedFirst,
  CountWithinMaximum,
  EveryActiveContactPresent,
  LocationOnDesktop,
  DocumentedFlags,
  StateTransition,
  UpAtPreviousLocation,
  FramesWithinTimeout,
  FramesNotTooClose,
  TimestampsIncrease,
  DisplayUnchanged,
  InitializeWhileActive,  // undocumented: the model warns and keeps the contacts
  GestureEnded,           // contacts still active when the run ends
};

// A few words naming the rule, for listings: "up away from the last location".
const char* RuleName(Rule rule);

enum class ContactState { None, Hovering, Touching };

struct Finding {
  Rule rule;
  int record;        // index in the frame of the first record it is about; -1: the call as a whole
  std::string text;  // what happened, in the host's terms
  DWORD error;       // the code the platform refuses with; 0: nothing refused
  bool documentedCode;  // false: the reference names no code, the model answers ERROR_INVALID_PARAMETER
};

// "warning: up away from the last location: contact 0 lifts ...; refused with ERROR_INVALID_PARAMETER (87)"
std::string Describe(const Finding& finding);

struct Answer {
  BOOL result = TRUE;
  DWORD error = 0;                 // the thread's last error after a refusal; 0 when accepted
  std::vector<Finding> warnings;   // fresh mistakes, in rule order
  std::vector<std::string> notes;  // refusals that follow from an earlier cancellation
};

struct ActiveContact {
  UINT32 pointerId;
  ContactState state;
  POINT at;  // its location in its last accepted frame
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
  // cancels every active contact, as an expiry does.
  Answer Refuse(const POINTER_TOUCH_INFO* records, UINT32 count, double timeMs, DWORD error);

  // The desktop is now `desktop`. Where that is a change (of resolution or
  // orientation), every active contact is cancelled (one finding, if any was).
  std::vector<Finding> ChangeDisplay(RECT desktop, double timeMs);
  // The run ends: a finding when contacts are still active.
  std::vector<Finding> Finish() const;

  std::vector<ActiveContact> Active() const;
  const RECT& Desktop() const { return desktop_; }
  // Frames seen so far, accepted or not; the next frame's index.
  int FrameCount() const { return frames_; }

  // Ticks per second of PerformanceCount timestamps (QueryPerformanceFrequency).
  void SetPerformanceFrequency(UINT64 ticksPerSecond) { performanceFrequency_ = ticksPerSecond; }

 private:
  struct Contact {
    ContactState state = ContactState::None;
    POINT at{};
    std::string cancelledBy;  // not empty: cancelled, its frames refused until it starts again
  };

  void CancelActive(const std::string& by);
  std::vector<UINT32> ActiveIds() const;

  RECT desktop_;
  bool initialized_ = false;
  UINT32 maxCount_ = 0;
  std::string invalidatedBy_;  // not empty: an injection invalidated by a frame
  std::map<UINT32, Contact> contacts_;
  bool anyAccepted_ = false;
  double lastAcceptedMs_ = 0;
  bool dwTimeUsed_ = false;
  DWORD lastDwTime_ = 0;
  bool performanceCountUsed_ = false;
  UINT64 lastPerformanceCount_ = 0;
  UINT64 performanceFrequency_ = 10000000;
  int frames_ = 0;
};

// "DOWN|INRANGE|INCONTACT"; "NONE" for no flag.
std::string FlagNames(UINT32 flags);
// "(10, -20)" and "(0, 0)-(1920, 1080)", as every listing writes them.
std::string PointText(POINT p);
std::string RectText(const RECT& r);
bool SameRect(const RECT& a, const RECT& b);

}  // namespace touch_model
