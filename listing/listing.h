// The text a host author reads about a run of Morvana calls: each export
// call with its result, the InitializeTouchInjection it made, each frame with
// its time, contacts, the platform rule model's warnings and notes, and
// notes that explain what the module did. Written by the trace tool and by
// the dry-run module alike, so both listings read the same.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "touch_injection_model.h"

namespace listing {

// What a gesture cancelled by MorvanaCancelGesture returns as its last error.
constexpr DWORD kErrorCancelled = 1223;

// The five exports with their argument names, in ordinal order.
struct ExportInfo {
  const char* name;
  int ordinal;
  int argumentCount;
  const char* argumentNames[6];
  int phaseIndex;  // which argument is the phase
  int modeIndex;   // which argument is the mode, -1: none (Tovi)
  int namedModes;  // modes 0..namedModes-1 are defined for this export
};

constexpr int kExportCount = 5;
const ExportInfo& Export(int index);
// The export of that name; -1 when there is none.
int FindExport(const std::string& name);

// The gesture calls of MorvanaGestures.dll, in the order of its header; the
// script names them by their short name ("hold"). Each makes export calls
// of its own, listed beneath it.
struct GestureInfo {
  const char* name;        // "MorvanaHold"
  const char* scriptName;  // "hold"
  int argumentCount;
  const char* argumentNames[6];
  int pointStride;  // a path: INT32s per waypoint (3: x,y@ms, 5: x0,y0,x1,y1@ms); 0: no waypoints
  bool rests;       // keeps its contacts still for the rest time before the up
};

constexpr int kGestureCount = 11;
const GestureInfo& Gesture(int index);
// The gesture of that script name; -1 when there is none.
int FindGesture(const std::string& scriptName);

// "MorvanaHold(x=960, y=540, durationMs=600)"; a path's waypoints
// (`pointCount` of them, pointStride INT32s each) as
// "MorvanaPath(count=2: 500,500@0 900,700@500)", or "MorvanaPath(count=0)"
// when there are none to show.
std::string DescribeGestureCall(int gestureIndex, const INT32* arguments, const INT32* points = nullptr,
                                int pointCount = 0);
// " begins, interval 10 ms, rest 100 ms"
std::string GestureBegins(int intervalMs, int restMs);

// One waypoint as the listings and scripts write it: "500,500@0" (3 INT32s)
// or "400,500,600,500@0" (5). False for anything else, `point` unchanged.
std::string WaypointText(const INT32* point, int stride);
bool ParseWaypoint(const std::string& word, int stride, INT32* point);
// " -> TRUE"; " -> FALSE, last error 87 (ERROR_INVALID_PARAMETER), no call made" when it made no export call.
// A cancelled one: " -> FALSE, last error 1223 (ERROR_CANCELLED), cancelled".
std::string GestureResult(BOOL result, DWORD lastError, int exportCalls);

// A run's gesture calls: a gesture fails when it returns FALSE for any
// reason. A refusal before any frame (the library's checks) is a warning;
// a cancel is not.
struct GestureCounts {
  int gestures = 0, beforeAnyFrame = 0, refusedByPlatform = 0, cancelled = 0;
  int failed() const { return beforeAnyFrame + refusedByPlatform + cancelled; }
  // Counts one ended gesture; true when it was refused before any frame.
  bool Count(BOOL result, DWORD lastError, int exportCalls);
};

// "12 gestures, 3 failed (1 before any frame, 1 refused by the platform, 1 cancelled)".
std::string GestureSummary(const GestureCounts& counts);

// "  warning: gesture-off-desktop (checked before any call): move 8 of 10 would put ...\n":
// the library's check that refused a gesture or a setting (gesture_rules.h) and its text.
std::string GestureProblemLine(const std::string& rule, const std::string& text);

// A setting call of the gesture library: "MorvanaSetRestTime(ms=0)"; a
// setting this build does not know lists its arguments without names.
std::string DescribeSettingCall(const char* name, const INT32* arguments, int argumentCount);
// " -> 100" (the value it returned), with the last error it left when that is not 0.
std::string SettingResult(INT32 value, DWORD lastError);

const char* PhaseName(INT32 phase);                     // null: undefined phase
const char* ModeName(const ExportInfo& e, INT32 mode);  // null: undefined for this export

// "TwoFingerInjection(x0=200, y0=0, ..., phase=down, mode=free)"
std::string DescribeCall(int exportIndex, const INT32* arguments);
// Each Append form adds its function's text to the end of `out`, so that a
// writer keeping one buffer formats an entry without allocating.
void AppendCall(std::string& out, int exportIndex, const INT32* arguments);

// " -> TRUE", or " -> FALSE, last error 87 (ERROR_INVALID_PARAMETER)"; a
// FALSE without a frame says that the module submitted none.
std::string Result(BOOL result, DWORD lastError, bool frameSubmitted = true);
void AppendResult(std::string& out, BOOL result, DWORD lastError, bool frameSubmitted = true);

// The keyword (gesture_rules.h) of a host's export call made while another
// thread's gesture plays, which the gesture library's manual says not to make.
extern const char* const kGestureOverlap;
// "warning: gesture-overlap: another thread made this call while gesture 3 was playing, ..."
std::string GestureOverlapWarning(int gesture);

// "  InitializeTouchInjection(maxCount=2, feedback=NONE)" and its warnings.
std::string InitializeLines(UINT32 maxCount, DWORD feedbackMode, const touch_model::Answer& answer);
void AppendInitializeLines(std::string& out, UINT32 maxCount, DWORD feedbackMode, const touch_model::Answer& answer);

struct FrameEntry {
  int index = 0;
  double timeMs = 0;
  std::vector<POINTER_TOUCH_INFO> contacts;
  touch_model::Answer predicted;  // the rule model's answer
  // Set when a real platform answered (the trace tool's --inject).
  bool platformAnswered = false;
  BOOL platformResult = TRUE;
  DWORD platformError = 0;
  std::vector<std::string> explanations;  // what the module did, from ExplainFrame
  // Pixels the module's horizontal edge clamp moved the pair by (negative:
  // left), worked out from the call; 0: not moved.
  int clampShiftX = 0;
};

// The frame's lines: header with time and answer, one line per contact,
// then warnings and notes.
std::string FrameLines(const FrameEntry& frame);
void AppendFrameLines(std::string& out, const FrameEntry& frame);

// Notes on why the module built this frame so, worked out from the call's
// arguments and the frames alone: contacts at (0, 0) from an undefined phase
// or mode, a pinch move of TwoFingerInjection that the module dropped.
// `previous`: the frame before it, if any.
std::vector<std::string> ExplainFrame(int exportIndex, const INT32* arguments,
                                      const std::vector<POINTER_TOUCH_INFO>& frame,
                                      const std::vector<POINTER_TOUCH_INFO>* previous);

// The horizontal edge clamp of TwoFingerInjection and TwoFingerInjectionAbsolute
// shifts what they submit, never what they remember. This follows the pair
// each of them remembers, from the calls' arguments, the cursor the module
// read and the frames, to say by how much the clamp moved each frame.
class ClampShifts {
 public:
  // Pixels the clamp moved the frame `contacts` that the call submitted
  // (negative: left), 0 when it did not; `cursor`: what the cursor query answered.
  int Shift(int exportIndex, const INT32* arguments, POINT cursor, const std::vector<POINTER_TOUCH_INFO>& contacts);
  // Whether Shift reads `cursor` for this call (TwoFingerInjection's down):
  // a caller may skip the query otherwise.
  static bool NeedsCursor(int exportIndex, const INT32* arguments);

 private:
  struct Pair {
    INT32 startX0 = 0;  // contact 0 at the down, before the clamp
    INT32 lastX0 = 0;   // contact 0 of the last frame, before the clamp
  };
  Pair pairs_[2];  // TwoFingerInjection, TwoFingerInjectionAbsolute
};

// A frame the gesture library made (at `intervalMs`) that expired: its
// advice is the interval's, not a step loop's. A gap above twice the
// interval is a late step: the machine kept the library from its pace.
void AdviseGestureExpiry(FrameEntry& frame, int intervalMs, int expiryMs);

// Sets the frame's clampShiftX and adds its note: "shifted 76 px left to keep
// the pair on the screen" (nothing for a shift of 0). The note is written
// into `storage`, whose buffer a caller that reuses its notes hands in.
void NoteClampShift(FrameEntry& frame, int shift, std::string storage = {});

// A window class as the listings write it: ASCII, any other character as '?'.
std::string ClassText(const std::wstring& windowClass);

// "1 frame, 1 refused, 1 warning; largest gap while contacts were active
// 10.0 ms", the counts in words a reader expects; the gap only when there was one
// (touch_model::Model::LargestGapMs).
// "1 warning (1 expected)": that many of the warnings met a script's expect line.
// A run that made gesture calls starts with their counts (GestureSummary) and "; ".
std::string Summary(int frames, int refused, int warnings, double largestGapMs = -1, int expected = 0,
                    const GestureCounts& gestures = {});

// "3 contacts", "1 contact".
std::string Count(size_t n, const char* singular, const char* plural);
void AppendCount(std::string& out, size_t n, const char* singular, const char* plural);

}  // namespace listing
