// A run of Morvana calls as its listings tell it, in any format: the desktop
// the calls ran on, each export call with everything it made, and the end.
// The trace tool and the dry-run module fill these as the calls happen, and
// the listing's readers fill them back from a listing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "listing.h"
#include "platform_calls.h"
#include "touch_injection_model.h"

namespace listing {

// The desktop the calls ran on.
struct Layout {
  bool scriptedDesktop = true;   // scripted (or listed) desktop; false: the real one
  int screenWidth = 1920;        // the primary screen, at (0, 0)
  int screenHeight = 1080;
  RECT desktop{0, 0, 1920, 1080};  // the virtual desktop: the bounds of every monitor
  std::vector<RECT> monitors;    // monitors beside the primary screen
  std::vector<int> monitorScales;  // each monitor's display scale in percent (100: 96 dpi); empty: not known
  std::wstring windowClass;      // the trace tool's dry run: the window found under the cursor
  RECT window{};
  // A listing read back: the host's program and when its run started (local
  // ISO time; empty when the listing does not say, as under MORVANA_DRY_RUN_PACE).
  std::string program;
  std::string startedAt;
};

struct InitializationEntry {
  UINT32 maxCount = 0;
  DWORD mode = 0;
  double timeMs = 0;
  touch_model::Answer answer;
};

// A script's `expect KEYWORD` (a rule's keyword) for the call after it, or
// for the end of the run: met when a warning of that call (its
// initialisations and frames) has that rule.
struct Expectation {
  std::string keyword;  // empty: none
  int line = 0;         // the expect line
  bool met = false;
};

// "  expected: up-location (line 66): ..." or the warning that it was not met.
std::string ExpectationLine(const Expectation& expectation, const char* what);
void AppendExpectationLine(std::string& out, const Expectation& expectation, const char* what);

// One call of a Morvana export and everything it made.
struct CallEntry {
  int number = 0;      // 1 for the run's first export call
  int line = 0;        // the script line; 0: none
  int gesture = 0;     // the gesture call it belongs to (its number); 0: none
  // The gesture another thread was playing when this call was made (its
  // number): the call is not one of that gesture's, and draws a
  // gesture-overlap warning. 0: no other thread's gesture was playing.
  int overlappedGesture = 0;
  double timeMs = 0;   // on the run's clock, when the call started
  int exportIndex = 0;  // listing::Export
  INT32 arguments[6] = {};
  std::string described;  // listing::DescribeCall
  BOOL result = TRUE;
  DWORD lastError = 0;
  bool submitted = false;  // it submitted a frame
  Expectation expectation;
  // The platform calls it made, in order (the dry-run module sees only its
  // touch-injection ones): each InitializeTouchInjection and InjectTouchInput
  // here is the next of the two lists below.
  std::vector<platform_calls::Call> platformCalls;
  std::vector<InitializationEntry> initializations;
  std::vector<FrameEntry> frames;
};

// A call of the gesture library, which made the export calls that name its number.
struct GestureEntry {
  int number = 0;
  int line = 0;
  int gestureIndex = 0;  // listing::Gesture
  INT32 arguments[6] = {};
  // A path's waypoints, Gesture(gestureIndex).pointStride INT32s each; pointCount
  // is the count the host passed, whose array is not kept when it is out of range.
  std::vector<INT32> points;
  int pointCount = 0;
  int intervalMs = 0;
  int restMs = 0;  // the rest time it played with; 0 for gestures that do not rest
  double beginMs = 0, endMs = 0;
  BOOL result = TRUE;
  DWORD lastError = 0;
  int exportCalls = 0;
  Expectation expectation;
  // The library's check that refused it before any call (gesture_rules.h), and its text; empty: none.
  std::string problemRule, problemText;
};

// A setting call of the gesture library (MorvanaSetGestureInterval,
// MorvanaSetRestTime, ...), listed on its own once it has returned.
struct SettingCallEntry {
  std::string described;  // "MorvanaSetGestureInterval(intervalMs=200)" (listing::DescribeSettingCall)
  INT32 value = 0;        // what it returned
  DWORD lastError = 0;    // the last error it left; 0: none listed
  // A listing gives a setting call no time of its own: read back, that of
  // the entry before it, which places it among the run's entries.
  double timeMs = 0;
  // The library's check that refused it (gesture_rules.h), and its text; empty: none.
  std::string problemRule, problemText;
};

// "MorvanaSetGestureInterval(intervalMs=200) -> 0, last error ERROR_INVALID_PARAMETER (87)":
// the call with what it returned.
std::string SettingCallText(const SettingCallEntry& setting);
// That as a line, and under it the check that refused the call, if one
// did: a setting call's entry after its "setting (process 32): ".
std::string SettingCallLines(const SettingCallEntry& setting);

struct EndEntry {
  Layout layout;
  std::vector<touch_model::Finding> warnings;  // contacts still active, a gesture never lifted
  std::vector<touch_model::ActiveContact> active;
  int calls = 0, frames = 0, refused = 0, warningCount = 0;
  double largestGapMs = -1;  // touch_model::Model::LargestGapMs
  double timeMs = 0;  // the run's clock at its end
  Expectation expectation;  // an expect as the script's last line
  int expectedCount = 0;    // warnings that met an expectation (not counted by --strict)
  GestureCounts gestures;
};

// Whether `call` is one of the export calls of gesture `gesture`, the one
// playing when the call came (0: none). A call without a gesture number
// counts as the playing gesture's; one from another thread carries
// overlappedGesture.
inline bool OfGesture(const CallEntry& call, int gesture) {
  return gesture && !call.overlappedGesture && (call.gesture == gesture || !call.gesture);
}

// The call's gesture-overlap warning, if any, then its InitializeTouchInjection
// and frame lines, in the order it made them.
std::string CallBodyLines(const CallEntry& call);
void AppendCallBodyLines(std::string& out, const CallEntry& call);

}  // namespace listing
