/*
 * Turns the records of a run (export calls, gesture calls, setting calls, frames) into listing
 * text, and works out from a call's arguments and contacts why a frame looks as it does. Two
 * tables, indexed by export and by gesture, drive both the lookups by name and the formatting of
 * calls. Where a function has an Append twin, the twin does the work and the other wraps it with a
 * fresh string. Explanations, clamp notes and expiry advice are stored in a FrameEntry, so they
 * must be added before AppendFrameLines formats it. ClampShifts and GestureCounts carry state from
 * one call to the next; the other functions depend on their arguments and the constant tables.
 */
#include "listing.h"

#include "gesture_rules.h"
#include "run_entries.h"
#include "text_phrases.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace listing {

// constinit makes the build fail unless Keyword can be evaluated at compile time, so the pointer
// is set before any dynamic initializer could read it. The extern declaration in the header gives
// this const its external linkage.
constinit const char* const kGestureOverlap = gesture_rules::Keyword(gesture_rules::GestureRule::Overlap);

namespace {

// A row's position is the export index used throughout, one less than the ordinal beside it. The
// constants kTwoFingerInjection and kTwoFingerInjectionAbsolute name positions 0 and 3, so
// reordering rows means changing them too. The last three numbers are phaseIndex, modeIndex and
// namedModes.
const ExportInfo kExports[kExportCount] = {
    {"TwoFingerInjection", 1, 6, {"x0", "y0", "x1", "y1", "phase", "mode"}, 4, 5, 7},
    {"OneFingerInjection", 2, 4, {"dx", "dy", "phase", "mode"}, 2, 3, 3},
    {"OneFingerInjectionRelative", 3, 4, {"x", "y", "phase", "mode"}, 2, 3, 3},
    {"TwoFingerInjectionAbsolute", 4, 6, {"x0", "y0", "x1", "y1", "phase", "mode"}, 4, 5, 3},
    {"TwoFingerInjectionTovi", 5, 6, {"x0", "y0", "x1", "y1", "phase", "ignored"}, 4, -1, 0},
};

// The two path rows have no named arguments and a stride instead, which is how DescribeGestureCall
// tells them apart. The largest stride, 5, is also the size of ParseWaypoint's buffer: a longer
// waypoint needs both changed.
const GestureInfo kGestures[kGestureCount] = {
    {"MorvanaTap", "tap", 2, {"x", "y"}, 0, false},
    {"MorvanaDoubleTap", "doubletap", 2, {"x", "y"}, 0, false},
    {"MorvanaHold", "hold", 3, {"x", "y", "durationMs"}, 0, false},
    {"MorvanaDrag", "drag", 5, {"x0", "y0", "x1", "y1", "durationMs"}, 0, true},
    {"MorvanaTwoFingerTap", "twofingertap", 3, {"x", "y", "distance"}, 0, false},
    {"MorvanaPinch", "pinch", 6, {"x", "y", "fromDistance", "toDistance", "angleDegrees", "durationMs"}, 0, true},
    {"MorvanaRotate", "rotate", 6, {"x", "y", "distance", "fromDegrees", "toDegrees", "durationMs"}, 0, true},
    {"MorvanaPan", "pan", 6, {"x", "y", "distance", "dx", "dy", "durationMs"}, 0, true},
    {"MorvanaFlick", "flick", 5, {"x0", "y0", "x1", "y1", "durationMs"}, 0, false},
    {"MorvanaPath", "path", 0, {}, 3, false},
    {"MorvanaPairPath", "pairpath", 0, {}, 5, false},
};

// The library's settings, with their argument's name.
struct SettingInfo {
  const char* name;
  const char* argumentName;
};
// Each of these settings takes one argument, and DescribeSettingCall uses the name only for a call
// with exactly one. A setting with more arguments would need a wider struct.
const SettingInfo kSettings[] = {
    {"MorvanaSetGestureInterval", "intervalMs"},
    {"MorvanaSetRestTime", "ms"},
    {"MorvanaSetCoordinates", "space"},
};

// Indexed by the phase value, so the order must match kPhaseDown, kPhaseMove and kPhaseUp.
const char* const kPhaseNames[] = {"down", "move", "up"};
// Indexed by the mode value. An export accepts a prefix of this list, namedModes long: the first
// three names serve every export that has a mode, the step modes TwoFingerInjection alone. A new
// name inserted in the middle would rename modes for all of them.
const char* const kModeNames[] = {"free", "vertical", "horizontal", "step-up", "step-down", "step-left", "step-right"};

constexpr int kTwoFingerInjection = 0;
constexpr int kTwoFingerInjectionAbsolute = 3;
constexpr INT32 kPhaseDown = 0;
constexpr INT32 kPhaseMove = 1;
constexpr INT32 kPhaseUp = 2;
constexpr INT32 kModeFree = 0;
constexpr INT32 kModeVertical = 1;
constexpr INT32 kModeHorizontal = 2;

// The module's 32-bit wrap-around.
INT32 Wrap(std::int64_t value) { return static_cast<INT32>(static_cast<std::uint32_t>(value)); }

// "ERROR_INVALID_PARAMETER (87)"
void AppendCode(std::string& out, DWORD error) {
  touch_model::AppendErrorName(out, error);
  out += " (";
  touch_model::AppendNumber(out, error);
  out += ')';
}

std::string Code(DWORD error) {
  std::string text;
  AppendCode(text, error);
  return text;
}

// What was added to `out` since `start` filled with blanks to `width` characters, as printf's %-*s does.
void PadFrom(std::string& out, size_t start, size_t width) {
  // The comparison comes first because the subtraction is unsigned and would wrap for text longer
  // than the column. Ten characters in a column of 14 get 4 blanks; 20 characters stay whole and
  // push the rest of the line right.
  if (out.size() - start < width) out.append(width - (out.size() - start), ' ');
}

bool AllAtOrigin(const std::vector<POINTER_TOUCH_INFO>& frame) {
  for (const POINTER_TOUCH_INFO& c : frame)
    if (c.pointerInfo.ptPixelLocation.x != 0 || c.pointerInfo.ptPixelLocation.y != 0) return false;
  // An empty frame does not count as being at the origin; otherwise ExplainFrame would explain
  // contacts that do not exist.
  return !frame.empty();
}

// Compares contacts by their position in the frame, not by pointer id, and looks at locations
// alone: flags and contact areas may differ.
bool SameLocations(const std::vector<POINTER_TOUCH_INFO>& a, const std::vector<POINTER_TOUCH_INFO>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].pointerInfo.ptPixelLocation.x != b[i].pointerInfo.ptPixelLocation.x ||
        a[i].pointerInfo.ptPixelLocation.y != b[i].pointerInfo.ptPixelLocation.y)
      return false;
  return true;
}

}  // namespace

// The index is not checked: it must be 0 to kExportCount - 1, so a -1 from FindExport has to be
// caught before it comes here.
const ExportInfo& Export(int index) { return kExports[index]; }

int FindExport(const std::string& name) {
  for (int e = 0; e < kExportCount; ++e)
    if (name == kExports[e].name) return e;
  return -1;
}

const char* PhaseName(INT32 phase) { return phase >= 0 && phase < 3 ? kPhaseNames[phase] : nullptr; }

// The bound is the export's own namedModes, not the length of the name list. Mode 3 is "step-up"
// for TwoFingerInjection and null for TwoFingerInjectionAbsolute; an export without a mode has 0
// named modes and gets null for every value.
const char* ModeName(const ExportInfo& e, INT32 mode) {
  return mode >= 0 && mode < e.namedModes ? kModeNames[mode] : nullptr;
}

std::string DescribeCall(int exportIndex, const INT32* arguments) {
  std::string text;
  AppendCall(text, exportIndex, arguments);
  return text;
}

// Reads argumentCount values from `arguments`, so the array must hold at least that many for this
// export.
void AppendCall(std::string& out, int exportIndex, const INT32* arguments) {
  const ExportInfo& info = kExports[exportIndex];
  out += info.name;
  out += '(';
  for (int a = 0; a < info.argumentCount; ++a) {
    const INT32 value = arguments[a];
    // A null name falls back to the number, so an undefined phase 7 is listed as phase=7. A
    // modeIndex of -1 matches no argument, which is why Tovi's last argument is printed as a plain
    // number.
    const char* name = a == info.phaseIndex ? PhaseName(value) : a == info.modeIndex ? ModeName(info, value) : nullptr;
    if (a) out += ", ";
    out += info.argumentNames[a];
    out += '=';
    if (name)
      out += name;
    else
      touch_model::AppendNumber(out, value);
  }
  out += ')';
}

// Unchecked like Export: the index must be 0 to kGestureCount - 1.
const GestureInfo& Gesture(int index) { return kGestures[index]; }

int FindGesture(const std::string& scriptName) {
  for (int g = 0; g < kGestureCount; ++g)
    if (scriptName == kGestures[g].scriptName) return g;
  return -1;
}

std::string DescribeGestureCall(int gestureIndex, const INT32* arguments, const INT32* points, int pointCount) {
  const GestureInfo& info = kGestures[gestureIndex];
  std::string text = std::string(info.name) + "(";
  if (info.pointStride) {
    text += "count=";
    text += std::to_string(pointCount);
    // A null pointer or a count of 0 or less prints the count alone and reads no waypoint, so a
    // call with bad arguments can still be listed.
    if (points && pointCount > 0) {
      text += ':';
      for (int p = 0; p < pointCount; ++p) {
        text += ' ';
        text += WaypointText(points + p * info.pointStride, info.pointStride);
      }
    }
  }
  for (int a = 0; a < info.argumentCount; ++a)
    text += std::string(a ? ", " : "") + info.argumentNames[a] + "=" + std::to_string(arguments[a]);
  return text + ")";
}

std::string GestureBegins(int intervalMs, int restMs) {
  return phrase::kBegins + std::to_string(intervalMs) + phrase::kRest + std::to_string(restMs) + " ms";
}

// The last value of a waypoint goes after the '@', the ones before it are joined by commas: {900,
// 700, 500} with stride 3 gives "900,700@500". The stride must be at least 1.
std::string WaypointText(const INT32* point, int stride) {
  std::string text;
  for (int i = 0; i + 1 < stride; ++i) {
    if (i) text += ',';
    text += std::to_string(point[i]);
  }
  text += '@';
  text += std::to_string(point[stride - 1]);
  return text;
}

// The inverse of WaypointText. Values are collected in a local buffer and copied out only after
// the whole word has parsed, which keeps `point` untouched on failure. The stride must not exceed
// the buffer's 5 values.
bool ParseWaypoint(const std::string& word, int stride, INT32* point) {
  INT32 values[5] = {};
  size_t at = 0;
  for (int i = 0; i < stride; ++i) {
    // The separator expected before value i: none before the first, '@' before the last, ','
    // before the others. For stride 3 that is ',' at i = 1 and '@' at i = 2.
    const char separator = i + 1 == stride ? '@' : ',';
    if (i && (at >= word.size() || word[at++] != separator)) return false;
    const size_t start = at;
    if (at < word.size() && word[at] == '-') ++at;
    const size_t digits = at;
    while (at < word.size() && word[at] >= '0' && word[at] <= '9') ++at;
    // Rejects a missing number, a lone '-' and more than 10 digits. The digit limit keeps
    // std::stoll from throwing on overflow; a 10-digit value such as 9999999999 still fits a long
    // long and is then refused by the INT32 range test.
    if (at == digits || at - digits > 10) return false;
    const long long value = std::stoll(word.substr(start, at - start));
    if (value < INT32_MIN || value > INT32_MAX) return false;
    values[i] = INT32(value);
  }
  // Anything left after the last value makes the word invalid, so "500,500@0x" is refused.
  if (at != word.size()) return false;
  std::copy(values, values + stride, point);
  return true;
}

std::string GestureResult(BOOL result, DWORD lastError, int exportCalls) {
  if (result) return " -> TRUE";
  // A cancel takes precedence over the absence of calls: error 1223 with no export call reads ",
  // cancelled", not ", no call made". GestureCounts::Count uses the same order, so a gesture's
  // line and the summary agree.
  const bool cancelled = lastError == kErrorCancelled;
  return " -> FALSE" + std::string(phrase::kLastError) + std::to_string(lastError) + " (" +
         (cancelled ? "ERROR_CANCELLED" : touch_model::ErrorName(lastError)) + ")" +
         (cancelled ? ", cancelled" : !exportCalls ? ", no call made" : "");
}

// Call it once per ended gesture. Each one that failed lands in exactly one of the three failure
// counters, so failed() can add them up without counting a gesture twice.
bool GestureCounts::Count(BOOL result, DWORD lastError, int exportCalls) {
  ++gestures;
  if (result) return false;
  if (lastError == kErrorCancelled) {
    ++cancelled;  // even before its first frame: the host asked for it
    return false;
  }
  if (!exportCalls) {
    ++beforeAnyFrame;
    return true;
  }
  ++refusedByPlatform;
  return false;
}

// Reasons with a count of 0 are left out, and so are the parentheses when nothing failed. With 12
// gestures, 1 refused before any frame and 2 cancelled, the text is "12 gestures, 3 failed (1
// before any frame, 2 cancelled)".
std::string GestureSummary(const GestureCounts& c) {
  std::string text = Count(size_t(c.gestures), "gesture", "gestures") + ", " + std::to_string(c.failed()) + " failed";
  std::string why;
  const auto add = [&why](int n, const char* what) {
    if (n) why += (why.empty() ? "" : ", ") + std::to_string(n) + " " + what;
  };
  add(c.beforeAnyFrame, "before any frame");
  add(c.refusedByPlatform, "refused by the platform");
  add(c.cancelled, "cancelled");
  return why.empty() ? text : text + " (" + why + ")";
}

std::string GestureProblemLine(const std::string& rule, const std::string& text) {
  return "  warning: " + rule + phrase::kCheckedBeforeAnyCall + text + "\n";
}

// `name` must not be null. An unknown setting, or a known one called with another number of
// arguments, lists bare values, such as (5, 7).
std::string DescribeSettingCall(const char* name, const INT32* arguments, int argumentCount) {
  const char* argumentName = nullptr;
  for (const SettingInfo& setting : kSettings)
    if (std::string(name) == setting.name && argumentCount == 1) argumentName = setting.argumentName;
  std::string text = std::string(name) + "(";
  for (int a = 0; a < argumentCount; ++a)
    text += std::string(a ? ", " : "") + (argumentName ? std::string(argumentName) + "=" : "") +
            std::to_string(arguments[a]);
  return text + ")";
}

// The error is shown whenever it is not 0, whatever the value returned. Code writes the name
// before the number, the reverse of the order in AppendResult.
std::string SettingResult(INT32 value, DWORD lastError) {
  std::string text = phrase::kReturned + std::to_string(value);
  if (lastError) text += phrase::kLastError + Code(lastError);
  return text;
}

std::string Result(BOOL result, DWORD lastError, bool frameSubmitted) {
  std::string text;
  AppendResult(text, result, lastError, frameSubmitted);
  return text;
}

// `lastError` is ignored when no frame was submitted, since it would not describe this call;
// `frameSubmitted` is ignored when the result is TRUE.
void AppendResult(std::string& out, BOOL result, DWORD lastError, bool frameSubmitted) {
  if (result) {
    out += " -> TRUE";
  } else if (!frameSubmitted) {
    out += " -> FALSE, no frame submitted (no error of its own)";
  } else {
    out += " -> FALSE";
    out += phrase::kLastError;
    touch_model::AppendNumber(out, lastError);
    out += " (";
    touch_model::AppendErrorName(out, lastError);
    out += ')';
  }
}

std::string InitializeLines(UINT32 maxCount, DWORD feedbackMode, const touch_model::Answer& answer) {
  std::string text;
  AppendInitializeLines(text, maxCount, feedbackMode, answer);
  return text;
}

namespace {

// "    warning: ...\n" for each finding, indented by `indent`.
void AppendFindingLines(std::string& out, const char* indent, const std::vector<touch_model::Finding>& findings) {
  for (const touch_model::Finding& f : findings) {
    out += indent;
    touch_model::AppendDescribe(out, f);
    out += '\n';
  }
}

}  // namespace

void AppendInitializeLines(std::string& out, UINT32 maxCount, DWORD feedbackMode, const touch_model::Answer& answer) {
  out += phrase::kInitialize;
  touch_model::AppendNumber(out, maxCount);
  out += phrase::kFeedback;
  if (feedbackMode == TOUCH_FEEDBACK_NONE)
    out += "NONE";
  else
    touch_model::AppendNumber(out, feedbackMode);
  out += ')';
  // Only a failure is spelled out: a successful initialization ends after the closing parenthesis,
  // followed by any warnings.
  if (!answer.result) {
    out += " -> FALSE, ";
    AppendCode(out, answer.error);
  }
  out += '\n';
  AppendFindingLines(out, "    ", answer.warnings);
}

std::string FrameLines(const FrameEntry& frame) {
  std::string text;
  AppendFrameLines(text, frame);
  return text;
}

void AppendFrameLines(std::string& out, const FrameEntry& frame) {
  out += phrase::kFrame;
  touch_model::AppendNumber(out, frame.index);
  out += phrase::kAtTime;
  touch_model::AppendMilliseconds(out, frame.timeMs);
  out += ": ";
  AppendCount(out, frame.contacts.size(), "contact", "contacts");
  out += ", ";
  // When a real platform answered, its answer heads the frame and the model's prediction appears
  // only where the two disagree. Otherwise the prediction stands as the answer.
  if (frame.platformAnswered) {
    if (frame.platformResult) {
      out += phrase::kPlatform;
      out += "accepted it";
    } else {
      out += phrase::kPlatform;
      out += "refused it: last error ";
      AppendCode(out, frame.platformError);
    }
    // BOOL is an integer in which any nonzero value means true, so both sides are reduced to bool
    // before they are compared. Two refusals with different error codes count as agreement here.
    if (bool(frame.predicted.result) != bool(frame.platformResult)) {
      if (frame.predicted.result) {
        out += " (the model expected it accepted)";
      } else {
        out += " (the model expected ";
        AppendCode(out, frame.predicted.error);
        out += ')';
      }
    }
  } else if (frame.predicted.result) {
    out += "accepted";
  } else {
    out += phrase::kRefused;
    AppendCode(out, frame.predicted.error);
  }
  out += '\n';
  for (const POINTER_TOUCH_INFO& c : frame.contacts) {
    out += phrase::kContact;
    touch_model::AppendNumber(out, c.pointerInfo.pointerId);
    out += "  ";
    // `start` is taken anew before each column, so that PadFrom measures that column alone and not
    // the text already in the buffer.
    size_t start = out.size();
    touch_model::AppendFlagNames(out, c.pointerInfo.pointerFlags);
    PadFrom(out, start, 24);
    out += " at ";
    start = out.size();
    touch_model::AppendPoint(out, c.pointerInfo.ptPixelLocation);
    PadFrom(out, start, 14);
    out += ' ';
    // rcContact holds a meaningful rectangle only when the touch mask says so, hence the test
    // before it is printed.
    if (c.touchMask & TOUCH_MASK_CONTACTAREA) {
      out += "rect ";
      touch_model::AppendRect(out, c.rcContact);
    } else {
      out += phrase::kNoContactArea;
    }
    out += '\n';
  }
  AppendFindingLines(out, "    ", frame.predicted.warnings);
  AppendFindingLines(out, "    ", frame.predicted.notes);
  for (const std::string& n : frame.explanations) {
    out += "    note: ";
    out += n;
    out += '\n';
  }
}

// Two independent checks: the first looks for contacts sent to (0, 0), the second for a free move
// that left the pair where it was. Both need the evidence in the frame as well as the arguments,
// so a suspicious argument alone draws no note. `previous` may be null, which disables the second
// check.
std::vector<std::string> ExplainFrame(int exportIndex, const INT32* arguments,
                                      const std::vector<POINTER_TOUCH_INFO>& frame,
                                      const std::vector<POINTER_TOUCH_INFO>* previous) {
  std::vector<std::string> notes;
  const ExportInfo& info = kExports[exportIndex];
  const INT32 phase = arguments[info.phaseIndex];
  const bool atOrigin = AllAtOrigin(frame);
  // The phase is tested before the mode, so a call with both undefined gets the phase note alone.
  if (!PhaseName(phase) && atOrigin) {
    notes.push_back("phase " + std::to_string(phase) +
                    " is not down (0), move (1) or up (2): the module sends its contacts at (0, 0) with no "
                    "pointer flags");
  } else if (phase == kPhaseMove && info.modeIndex >= 0 && !ModeName(info, arguments[info.modeIndex]) && atOrigin) {
    notes.push_back("mode " + std::to_string(arguments[info.modeIndex]) + " is not a mode of " + info.name +
                    ": the module moves its contacts to (0, 0)");
  }
  if (exportIndex == kTwoFingerInjection && phase == kPhaseMove && arguments[info.modeIndex] == kModeFree &&
      previous && frame.size() == 2 && SameLocations(frame, *previous)) {
    const POINT at0 = frame[0].pointerInfo.ptPixelLocation, at1 = frame[1].pointerInfo.ptPixelLocation;
    // Arguments 0 to 3 are x0, y0, x1, y1. If both x or both y values already equal the frame's,
    // the host may simply have asked for the same place, and no note is given. For a pair resting
    // at (400, 500) and (600, 500), a move to (450, 510) and (650, 510) matches on neither axis
    // and is noted; repeating the resting positions is not.
    const bool xsGiven = at0.x == arguments[0] && at1.x == arguments[2];
    const bool ysGiven = at0.y == arguments[1] && at1.y == arguments[3];
    if (!xsGiven && !ysGiven)
      notes.push_back("this frame repeats the previous one: the module drops a free move in which both contacts "
                      "would go more than 5 pixels the same way (a drag, not a pinch); give positions around "
                      "the pair's current ones");
  }
  return notes;
}

// Works out where contact 0 would have been without the clamp and subtracts that from where it was
// submitted. It also updates the remembered pair, so it must see an export's calls in the order
// they were made. Calls of other exports, and frames without exactly two contacts, return 0 and
// leave the memory as it was.
int ClampShifts::Shift(int exportIndex, const INT32* a, POINT cursor,
                       const std::vector<POINTER_TOUCH_INFO>& contacts) {
  const bool absolute = exportIndex == kTwoFingerInjectionAbsolute;
  if ((exportIndex != kTwoFingerInjection && !absolute) || contacts.size() != 2) return 0;
  const ExportInfo& info = kExports[exportIndex];
  const INT32 phase = a[info.phaseIndex], mode = a[info.modeIndex];
  const INT32 at0 = contacts[0].pointerInfo.ptPixelLocation.x, at1 = contacts[1].pointerInfo.ptPixelLocation.x;
  // Each of the two exports has its own remembered pair; sharing one would let a down of the first
  // change the result for a move of the second.
  Pair& pair = pairs_[absolute ? 1 : 0];
  const bool panning = mode == kModeVertical || mode == kModeHorizontal;
  // Contact 0 as the export worked it out, before the clamp.
  INT32 before = at0;
  // With the cursor at x 1000 and x0 = 200, TwoFingerInjection's contact 1 belongs at 1100. If the
  // frame has it at 1024 and contact 0 at 824, the clamp moved it by -76, so contact 0 was at 900
  // before and the shift is 824 - 900 = -76.
  if (phase == kPhaseDown) {
    // TwoFingerInjection puts contact 1 at the cursor plus half of x0; over
    // a Direct3D window contact 0 may have joined it, so contact 1 tells.
    before = absolute ? a[0] : Wrap(std::int64_t(at0) - (std::int64_t(at1) - Wrap(std::int64_t(cursor.x) + a[0] / 2)));
    pair.startX0 = before;
  } else if (panning && (phase == kPhaseMove || phase == kPhaseUp)) {
    // An up repeats the last position, a horizontal move takes its own x0, and a vertical move
    // stays on the x of the down. After a down at 900, a vertical move given x0 = 950 is therefore
    // still measured from 900.
    before = phase == kPhaseUp ? pair.lastX0 : mode == kModeHorizontal ? a[0] : pair.startX0;
  } else if (panning) {
    before = 0;  // an undefined phase submits the pair at (0, 0), clamped while panning
  }
  // Must come before the return below: a free move is not clamped, but a later panning up is
  // measured from its position. Up and undefined phases leave the memory alone.
  if (phase == kPhaseDown || phase == kPhaseMove) pair.lastX0 = before;
  // A down is clamped in every mode, other phases only while panning vertically or horizontally.
  if (phase != kPhaseDown && !panning) return 0;  // not clamped
  // Subtracted in 64 bits and then wrapped, because the difference of two INT32 values can
  // overflow an INT32.
  return int(Wrap(std::int64_t(at0) - before));
}

// Has to stay in step with Shift: the down of TwoFingerInjection is the one branch there that
// reads the cursor. For other calls any POINT may be passed.
bool ClampShifts::NeedsCursor(int exportIndex, const INT32* a) {
  return exportIndex == kTwoFingerInjection && a[kExports[exportIndex].phaseIndex] == kPhaseDown;
}

void NoteClampShift(FrameEntry& frame, int shift, std::string storage) {
  // Set before the early return, so an entry that is reused does not keep the shift of an earlier
  // frame.
  frame.clampShiftX = shift;
  if (!shift) return;
  // Widened before the sign is changed, since the negative of the smallest int does not fit an
  // int.
  const long long pixels = shift < 0 ? -(long long)shift : shift;
  // Drops the old text but normally keeps the buffer, which then moves into the explanations with
  // the new note.
  storage.clear();
  storage += phrase::kShifted;
  touch_model::AppendNumber(storage, pixels);
  storage += shift < 0 ? " px left" : " px right";
  storage += " to keep the pair on the screen";
  frame.explanations.push_back(std::move(storage));
}

// Works per wchar_t, so a character stored as a surrogate pair becomes two question marks.
std::string ClassText(const std::wstring& windowClass) {
  std::string out;
  for (wchar_t c : windowClass) out += c < 0x80 ? char(c) : '?';
  return out;
}

std::string Count(size_t n, const char* singular, const char* plural) {
  std::string text;
  AppendCount(text, n, singular, plural);
  return text;
}

// Only exactly 1 takes the singular: 0 gives "0 warnings".
void AppendCount(std::string& out, size_t n, const char* singular, const char* plural) {
  touch_model::AppendNumber(out, static_cast<long long>(n));
  out += ' ';
  out += n == 1 ? singular : plural;
}

void AdviseGestureExpiry(FrameEntry& frame, int intervalMs, int expiryMs) {
  for (touch_model::Finding& f : frame.predicted.warnings) {
    // Leaves other rules, mere notes and findings without a measured gap (negative gapMs) with the
    // model's advice. An interval of 0 or less gives nothing to compare with.
    if (f.rule != touch_model::Rule::Expiry || f.note || f.gapMs < 0 || intervalMs <= 0) continue;
    // Written over the model's advice, in its room.
    std::string& advice = f.advice;
    advice.clear();
    // Strictly more than twice: at an interval of 10 ms a gap of 25 ms is a late step, while one
    // of 20 ms gets the advice to lower the interval.
    if (f.gapMs > 2.0 * intervalMs) {
      advice += "a gap of ";
      touch_model::AppendMilliseconds(advice, f.gapMs);
      advice += ", more than twice the gesture's interval of ";
      touch_model::AppendNumber(advice, intervalMs);
      advice += " ms, is a late step: a loaded machine kept the gesture library from its pace (run it on a machine "
                "with time to spare, or allow for it with a longer expiry limit)";
    } else {
      advice += "the gesture plays at an interval of ";
      touch_model::AppendNumber(advice, intervalMs);
      advice += " ms: lower it (MorvanaSetGestureInterval) so that its frames stay under the expiry limit of ";
      touch_model::AppendNumber(advice, expiryMs);
      advice += " ms";
    }
  }
}

// A negative `largestGapMs` means there was no gap to report, whereas 0 is printed. The expected
// count follows the warnings directly because it is a share of them: "1 frame, 1 refused, 1
// warning (1 expected)".
std::string Summary(int frames, int refused, int warnings, double largestGapMs, int expected,
                    const GestureCounts& gestures) {
  std::string text = (gestures.gestures ? GestureSummary(gestures) + "; " : std::string()) +
                     Count(size_t(frames), "frame", "frames") + ", " + std::to_string(refused) + " refused, " +
                     Count(size_t(warnings), "warning", "warnings");
  if (expected) text += " (" + std::to_string(expected) + " expected)";
  if (largestGapMs >= 0) text += phrase::kLargestGap + touch_model::Milliseconds(largestGapMs);
  return text;
}

std::string ExpectationLine(const Expectation& e, const char* what) {
  std::string text;
  AppendExpectationLine(text, e, what);
  return text;
}

// An expectation that was not met becomes a warning itself. `what` is the subject of the sentence,
// such as "this call", and is used in both forms.
void AppendExpectationLine(std::string& out, const Expectation& e, const char* what) {
  out += e.met ? "  expected: " : "  warning: expected ";
  out += e.keyword;
  out += " (line ";
  touch_model::AppendNumber(out, e.line);
  out += ')';
  if (e.met) {
    out += ": ";
    out += what;
    out += " breaks this rule on purpose\n";
  } else {
    out += ", but ";
    out += what;
    out += " drew no ";
    out += e.keyword;
    out += " warning\n";
  }
}

std::string GestureOverlapWarning(int gesture) {
  return std::string("warning: ") + kGestureOverlap + ": another thread made this call while gesture " +
         std::to_string(gesture) +
         " was playing, so it is not one of that gesture's calls. Make export calls only when no gesture is "
         "playing: after the gesture call has returned";
}

std::string SettingCallText(const SettingCallEntry& setting) {
  return setting.described + SettingResult(setting.value, setting.lastError);
}

// An empty problemRule means that no check refused the setting, and the call's line stands alone.
std::string SettingCallLines(const SettingCallEntry& setting) {
  return SettingCallText(setting) + "\n" +
         (setting.problemRule.empty() ? "" : GestureProblemLine(setting.problemRule, setting.problemText));
}

std::string CallBodyLines(const CallEntry& call) {
  std::string text;
  AppendCallBodyLines(text, call);
  return text;
}

// platformCalls gives the order of events, while the details sit in two separate lists, each in
// its own order. The two counters merge them: for an initialization followed by two injections the
// output is initializations[0], frames[0], frames[1].
void AppendCallBodyLines(std::string& out, const CallEntry& call) {
  // 0 stands for no overlap, so a gesture must be numbered from 1 to be reported here.
  if (call.overlappedGesture) {
    out += "  ";
    out += GestureOverlapWarning(call.overlappedGesture);
    out += '\n';
  }
  size_t init = 0, frame = 0;
  for (const platform_calls::Call& c : call.platformCalls) {
    // The bounds tests let a recorded call without a matching entry pass silently instead of
    // reading beyond the list. Calls of other kinds print nothing.
    if (c.api == platform_calls::Api::InitializeTouchInjection && init < call.initializations.size()) {
      const InitializationEntry& i = call.initializations[init++];
      AppendInitializeLines(out, i.maxCount, i.mode, i.answer);
    } else if (c.api == platform_calls::Api::InjectTouchInput && frame < call.frames.size()) {
      AppendFrameLines(out, call.frames[frame++]);
    }
  }
  // Comes last, after the findings that the expectation is about; an empty keyword means the call
  // had none.
  if (!call.expectation.keyword.empty()) AppendExpectationLine(out, call.expectation, "this call");
}

}  // namespace listing
