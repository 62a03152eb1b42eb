// The text listing read back: one function per kind of entry, each with an
// example of its first line (the writer: listing.cpp and the dry run).
#include "read_listing.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "shown_text.h"
#include "text_phrases.h"

namespace listing {
namespace {

// Reads a number at `at` in `text`, moving past it; false when there is none.
bool ReadNumber(const std::string& text, size_t& at, long long& value) {
  if (at >= text.size()) return false;
  const char* start = text.c_str() + at;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(start, &end, 10);
  if (end == start || errno == ERANGE) return false;
  at += size_t(end - start);
  return true;
}

// A number within [lowest, highest] at `at`.
template <typename T>
bool ReadNumber(const std::string& text, size_t& at, T& value, long long lowest, long long highest) {
  long long v = 0;
  if (!ReadNumber(text, at, v) || v < lowest || v > highest) return false;
  value = T(v);
  return true;
}

bool ReadInt32(const std::string& text, size_t& at, LONG& value) { return ReadNumber(text, at, value, INT32_MIN, INT32_MAX); }

// A time in milliseconds at `at`, moving past it.
bool ReadTime(const std::string& text, size_t& at, double& ms) {
  if (at >= text.size()) return false;
  const char* start = text.c_str() + at;
  char* end = nullptr;
  ms = std::strtod(start, &end);
  if (end == start) return false;
  at += size_t(end - start);
  return true;
}

bool Starts(const std::string& text, size_t at, const char* prefix) {
  return at <= text.size() && text.compare(at, std::strlen(prefix), prefix) == 0;
}

// Moves past `prefix` at `at`; false when it is not there.
bool Skip(const std::string& text, size_t& at, const char* prefix) {
  if (!Starts(text, at, prefix)) return false;
  at += std::strlen(prefix);
  return true;
}

// "(l, t)-(r, b)" at `at`.
bool ReadRect(const std::string& text, size_t& at, RECT& r) {
  LONG v[4];
  const char* separators[] = {"(", ", ", ")-(", ", "};
  for (int i = 0; i < 4; ++i)
    if (!Skip(text, at, separators[i]) || !ReadInt32(text, at, v[i])) return false;
  if (!Skip(text, at, ")")) return false;
  r = {v[0], v[1], v[2], v[3]};
  return true;
}

// The text after `marker` in `line`, or npos.
size_t After(const std::string& line, const char* marker) {
  const size_t at = line.find(marker);
  return at == std::string::npos ? at : at + std::strlen(marker);
}

UINT32 FlagBits(const std::string& names) {
  UINT32 flags = 0;
  size_t at = 0;
  while (at <= names.size()) {
    const size_t bar = names.find('|', at);
    const std::string name = names.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    for (int bit = 0; bit < 32; ++bit)
      if (touch_model::FlagNames(UINT32(1) << bit) == name) flags |= UINT32(1) << bit;
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return flags;
}

// "Name(a=1, phase=down, ...)": the export's or gesture's arguments by value or by name.
bool ReadArguments(const std::string& call, const char* const* names, int count, const ExportInfo* info,
                   INT32* arguments) {
  size_t at = call.find('(');
  if (at == std::string::npos) return false;
  ++at;
  for (int a = 0; a < count; ++a) {
    const std::string prefix = std::string(a ? ", " : "") + names[a] + "=";
    if (!Starts(call, at, prefix.c_str())) return false;
    at += prefix.size();
    long long value = 0;
    if (!ReadNumber(call, at, value, INT32_MIN, INT32_MAX)) {
      // A phase or mode by name.
      const size_t end = call.find_first_of(",)", at);
      if (end == std::string::npos) return false;
      const std::string word = call.substr(at, end - at);
      at = end;
      bool named = false;
      for (int v = 0; info && v < 7 && !named; ++v) {
        const char* name = a == info->phaseIndex ? PhaseName(v) : a == info->modeIndex ? ModeName(*info, v) : nullptr;
        if (name && word == name) value = v, named = true;
      }
      if (!named) return false;
    }
    arguments[a] = INT32(value);
  }
  return Starts(call, at, ")");
}

// "-> TRUE", "-> FALSE, last error 87 (...)", "-> FALSE, no frame submitted ...".
bool ReadResult(const std::string& line, BOOL& result, DWORD& lastError) {
  const size_t at = After(line, ") -> ");
  if (at == std::string::npos || !(Starts(line, at, "TRUE") || Starts(line, at, "FALSE"))) return false;
  result = Starts(line, at, "TRUE");
  lastError = 0;
  size_t error = After(line, phrase::kLastError);
  if (!result && error != std::string::npos) return ReadNumber(line, error, lastError, 0, UINT32_MAX);
  return true;
}

// A warning or note line ("warning: KEYWORD (EVIDENCE): ..."), read back into
// the finding that Describe wrote it from; false for a note of the module's own.
bool ReadFinding(const std::string& text, bool note, touch_model::Finding& f) {
  const size_t space = text.find(' ');
  if (space == std::string::npos) return false;
  const touch_model::RuleInfo* rule = touch_model::FindRule(text.substr(0, space));
  const std::string evidence = rule ? " (" + std::string(rule->evidence) + "): " : "";
  if (!rule || text.compare(space, evidence.size(), evidence) != 0) return false;
  f = {};
  f.rule = rule->rule;
  f.note = note;
  f.record = -1;
  std::string rest = text.substr(space + evidence.size());
  // The advice and the refusal, as Describe appends them, taken off again.
  if (!note) {
    std::string advice = rule->advice;
    if (!advice.empty() && advice[0] >= 'a' && advice[0] <= 'z') advice[0] = char(advice[0] - 'a' + 'A');
    advice = ". " + advice + ".";
    if (rest.size() >= advice.size() && rest.compare(rest.size() - advice.size(), advice.size(), advice) == 0)
      rest.resize(rest.size() - advice.size());
  }
  const size_t refused = rest.rfind("; refused with ");
  if (refused != std::string::npos) {
    size_t at = rest.find(" (", refused);
    DWORD code = 0;
    if (at != std::string::npos && (at += 2, ReadNumber(rest, at, code, 0, UINT32_MAX))) {
      f.error = code;
      f.text = rest.substr(0, refused);
      // Advice of its own (the limit in force, a gesture's interval) after the refusal's ")".
      const size_t close = rest.find(")", at);
      if (!note && close != std::string::npos && rest.compare(close, 3, "). ") == 0 && rest.back() == '.' &&
          close + 3 < rest.size() - 1)
        f.advice = rest.substr(close + 3, rest.size() - 1 - close - 3);
      if (touch_model::Describe(f) != (note ? "note: " : "warning: ") + text) {
        f.error = 0;
        f.advice.clear();
      }
    }
  }
  if (!f.error) f.text = rest;
  return true;
}

// The record a finding is about: its first "contact N" in the frame.
int RecordOf(const std::string& text, const std::vector<POINTER_TOUCH_INFO>& contacts) {
  size_t at = After(text, "contact ");
  long long id = 0;
  if (at == std::string::npos || !ReadNumber(text, at, id)) return -1;
  for (size_t i = 0; i < contacts.size(); ++i)
    if (contacts[i].pointerInfo.pointerId == UINT32(id)) return int(i);
  return -1;
}

// The process number after `marker` in an entry's first line.
bool ProcessOf(const std::string& head, const char* marker, long& process) {
  size_t at = After(head, marker);
  return at != std::string::npos && ReadNumber(head, at, process, 0, UINT32_MAX);
}

// "MorvanaPath(count=2: 500,500@0 900,700@500)": the count, and the waypoints that read whole.
void ReadWaypoints(const std::string& described, int stride, GestureEntry& gesture) {
  size_t count = After(described, "(count=");
  if (count == std::string::npos || !ReadNumber(described, count, gesture.pointCount, 0, INT32_MAX)) return;
  const size_t colon = described.find(": ", count);
  const size_t close = described.rfind(')');
  if (colon == std::string::npos || close == std::string::npos || close < colon) return;
  std::istringstream words(described.substr(colon + 2, close - colon - 2));
  INT32 point[5];
  for (std::string word; words >> word;) {
    if (!ParseWaypoint(word, stride, point)) break;
    gesture.points.insert(gesture.points.end(), point, point + stride);
  }
}

}  // namespace

// The InitializeTouchInjection a call made, with its answer:
//   InitializeTouchInjection(maxCount=1, feedback=NONE)
bool ListingReader::TextInitialization(const std::string& line, int number, CallEntry& call) {
  size_t p = std::strlen(phrase::kInitialize);
  call.initializations.emplace_back();
  InitializationEntry* init = &call.initializations.back();
  const bool read = ReadNumber(line, p, init->maxCount, 0, UINT32_MAX) && Skip(line, p, phrase::kFeedback) &&
                    (Skip(line, p, "NONE") ? (init->mode = TOUCH_FEEDBACK_NONE, true)
                                           : ReadNumber(line, p, init->mode, 0, UINT32_MAX)) &&
                    Skip(line, p, ")");
  if (!read) {
    Incomplete(number, "not an InitializeTouchInjection line");
    return false;
  }
  init->answer.result = !Skip(line, p, " -> FALSE, ");
  if (!init->answer.result) {
    const size_t code = line.find(" (", p);
    size_t at = code == std::string::npos ? code : code + 2;
    if (code == std::string::npos || !ReadNumber(line, at, init->answer.error, 0, UINT32_MAX)) {
      Incomplete(number, "not an InitializeTouchInjection line");
      return false;
    }
  }
  init->timeMs = call.timeMs;
  call.platformCalls.push_back({platform_calls::Api::InitializeTouchInjection, init->maxCount, init->mode});
  return true;
}

// A frame the call submitted, with its time and answer (its contacts follow):
//   frame 0 at t=20.6 ms: 1 contact, accepted
bool ListingReader::TextFrame(const std::string& line, int number, long process, CallEntry& call,
                              size_t& contactsLeft) {
  size_t p = std::strlen(phrase::kFrame);
  int& nextFrame = nextFrame_[process];
  call.frames.emplace_back();
  FrameEntry* frame = &call.frames.back();
  size_t count = 0;
  const size_t timeAt = After(line, phrase::kAtTime);
  if (!ReadNumber(line, p, frame->index, 0, INT32_MAX) || !Skip(line, p, phrase::kAtTime) || !ReadTime(line, p, frame->timeMs) ||
      !Skip(line, p, " ms: ") || !ReadNumber(line, p, count, 0, INT32_MAX) ||
      !(Skip(line, p, count == 1 ? " contact, " : " contacts, "))) {
    Incomplete(number, "not a frame line");
    return false;
  }
  if (!ValidListingTime(frame->timeMs)) {
    if (error_.empty())
      error_ = "line " + std::to_string(number) + ": a time that is not finite or not from 0 to 2^53 ms: t=" +
               QuotedWord(line.substr(timeAt, line.find(' ', timeAt) - timeAt));
    return false;
  }
  if (frame->index != nextFrame) {
    Damaged(number, "frame " + std::to_string(frame->index) + " where frame " + std::to_string(nextFrame) +
                        " of process " + std::to_string(process) + " comes next");
    return false;
  }
  ++nextFrame;
  contactsLeft = count;
  const size_t refused = Starts(line, p, phrase::kRefused) ? p : std::string::npos;
  const size_t platform = Starts(line, p, phrase::kPlatform) ? p + std::strlen(phrase::kPlatform) : std::string::npos;
  frame->predicted.result = refused == std::string::npos && (platform == std::string::npos || Starts(line, platform, "accepted"));
  if (!frame->predicted.result) {
    const size_t code = line.rfind(" (");
    size_t at = code == std::string::npos ? code : code + 2;
    if (code == std::string::npos || !ReadNumber(line, at, frame->predicted.error, 0, UINT32_MAX)) {
      Incomplete(number, "not a frame line");
      return false;
    }
  }
  if (!call.initializations.empty() && call.initializations.back().timeMs == call.timeMs)
    call.initializations.back().timeMs = frame->timeMs;
  if (call.frames.size() == 1) call.timeMs = frame->timeMs;
  call.platformCalls.push_back({platform_calls::Api::InjectTouchInput, 0, 0});
  return true;
}

// One contact of a frame:
//     contact 0  DOWN|INRANGE|INCONTACT   at (960, 540)     rect (958, 538)-(962, 542)
bool ListingReader::TextContact(const std::string& line, int number, FrameEntry& frame) {
  POINTER_TOUCH_INFO c{};
  size_t p = std::strlen(phrase::kContact);
  if (!ReadNumber(line, p, c.pointerInfo.pointerId, 0, UINT32_MAX)) {
    Incomplete(number, "not a contact line");
    return false;
  }
  while (p < line.size() && line[p] == ' ') ++p;
  const size_t flagsEnd = line.find(' ', p);
  c.pointerInfo.pointerType = PT_TOUCH;
  c.pointerInfo.pointerFlags = FlagBits(line.substr(p, flagsEnd == std::string::npos ? flagsEnd : flagsEnd - p));
  p = After(line, " at (");
  LONG x = 0, y = 0;
  if (p == std::string::npos || !ReadInt32(line, p, x) || !Skip(line, p, ", ") || !ReadInt32(line, p, y) ||
      !Skip(line, p, ")")) {
    Incomplete(number, "not a contact line");
    return false;
  }
  c.pointerInfo.ptPixelLocation = {x, y};
  p = After(line, " rect ");
  if (p != std::string::npos) {
    if (!ReadRect(line, p, c.rcContact)) {
      Incomplete(number, "not a contact line");
      return false;
    }
    c.touchMask = TOUCH_MASK_CONTACTAREA;
  } else if (line.find(std::string(" ") + phrase::kNoContactArea, flagsEnd == std::string::npos ? 0 : flagsEnd) == std::string::npos) {
    Incomplete(number, "not a contact line");
    return false;
  }
  frame.contacts.push_back(c);
  return true;
}

// A warning or note of the rule model, or a note of the module's own, under
// the frame or initialisation it is about:
//     warning: up-location (documented): contact 0 lifts at (600, 670), but its last frame had it at ...
bool ListingReader::TextFinding(const std::string& line, int number, FrameEntry* frame, InitializationEntry* init) {
  const bool note = line[4] == 'n';
  const std::string text = line.substr(note ? 10 : 13);
  touch_model::Finding f;
  touch_model::Answer* answer = frame ? &frame->predicted : init ? &init->answer : nullptr;
  if (!answer) {
    Damaged(number, "a warning or note outside a frame or initialisation");
    return false;
  }
  if (ReadFinding(text, note, f)) {
    if (frame) f.record = RecordOf(f.text, frame->contacts);
    (note ? answer->notes : answer->warnings).push_back(f);
  } else if (frame && note) {
    frame->explanations.push_back(text);
    size_t at = 8;
    int pixels = 0;
    if (Starts(text, 0, phrase::kShifted) && ReadNumber(text, at, pixels, 0, INT32_MAX))
      frame->clampShiftX = text.find(" px left") != std::string::npos ? -pixels : pixels;
  }
  return true;
}

// A call entry's lines after its head: each InitializeTouchInjection and
// frame with theirs, in the order the module made them. False when a line
// is not one of them (Damaged or Incomplete said which).
bool ListingReader::TextCall(const std::vector<std::string>& lines, int first, long process, CallEntry& call) {
  InitializationEntry* init = nullptr;
  FrameEntry* frame = nullptr;
  size_t contactsLeft = 0;  // of the frame's, not listed yet
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int number = first + int(i);
    const bool contact = Starts(line, 0, phrase::kContact);
    if (contactsLeft && !contact) {
      Damaged(number, "frame " + std::to_string(frame->index) + " lists " + std::to_string(frame->contacts.size()) +
                          " of its " + std::to_string(frame->contacts.size() + contactsLeft) + " contacts");
      return false;
    }
    if (Starts(line, 0, phrase::kInitialize)) {
      if (!TextInitialization(line, number, call)) return false;
      init = &call.initializations.back();
      frame = nullptr;
    } else if (Starts(line, 0, "  warning: ") && Starts(line, 11, kGestureOverlap)) {
    size_t at = After(line, " while gesture ");
    if (at == std::string::npos || !ReadNumber(line, at, call.overlappedGesture, 1, INT32_MAX)) {
      Incomplete(number, "not a gesture-overlap warning");
      return false;
    }
    } else if (Starts(line, 0, phrase::kFrame)) {
      if (!TextFrame(line, number, process, call, contactsLeft)) return false;
      frame = &call.frames.back();
      init = nullptr;
    } else if (contact) {
      if (!frame || !contactsLeft) {
        Damaged(number, frame ? "more contact lines than frame " + std::to_string(frame->index) + " has"
                              : "a contact line outside a frame");
        return false;
      }
      if (!TextContact(line, number, *frame)) return false;
      --contactsLeft;
      call.platformCalls.back().a = long(frame->contacts.size());
    } else if (Starts(line, 0, "    warning: ") || Starts(line, 0, "    note: ")) {
      if (!TextFinding(line, number, frame, init)) return false;
    } else {
      Damaged(number, "not a line of a call entry: \"" + QuotedWord(line) + "\"");
      return false;
    }
  }
  if (contactsLeft) {
    Incomplete(first + int(lines.size()) - 1, "frame " + std::to_string(frame->index) + " lists " +
                                                  std::to_string(frame->contacts.size()) + " of its " +
                                                  std::to_string(frame->contacts.size() + contactsLeft) + " contacts");
    return false;
  }
  return true;
}

// The first line of a process's listing, which gives its layout:
// Morvana dry run (injects nothing) in process 32 (host.exe): virtual desktop (0, 0)-(1920, 1080), primary screen 1920 x 1080, monitors (0, 0)-(1920, 1080), clock: the real one, from the first call, expiry 100 ms
void ListingReader::TextProcess(const std::vector<std::string>& lines, int first, long process) {
  if (!Single(lines, first)) return;
  const std::string& head = lines[0];
  nextFrame_[process] = 0;
  Layout layout;
  layout.scriptedDesktop = false;
  size_t at = After(head, phrase::kVirtualDesktop);
  if (at != std::string::npos) ReadRect(head, at, layout.desktop);
  layout.screenWidth = layout.desktop.right - layout.desktop.left;
  layout.screenHeight = layout.desktop.bottom - layout.desktop.top;
  at = After(head, phrase::kPrimaryScreen);
  LONG w = 0, h = 0;
  if (at != std::string::npos && ReadInt32(head, at, w) && Skip(head, at, " x ") && ReadInt32(head, at, h)) {
    layout.screenWidth = int(w);
    layout.screenHeight = int(h);
  }
  // Each monitor's rectangle, then its scale where the listing gives it
  // (", scale 150 %"; listings before the scales were listed have none).
  at = After(head, (std::string(phrase::kMonitors) + " ").c_str());
  RECT m;
  bool scaled = true;
  while (at != std::string::npos && ReadRect(head, at, m)) {
    layout.monitors.push_back(m);
    LONG percent = 0;
    if (Skip(head, at, phrase::kScale) && ReadInt32(head, at, percent) && Skip(head, at, " %"))
      layout.monitorScales.push_back(int(percent));
    else
      scaled = false;
    if (!Starts(head, at, ", (")) break;
    at += 2;
  }
  if (!scaled) layout.monitorScales.clear();
  // "in process 32 (host.exe): ...", ending ", started 2026-12-25T12:34:56+01:00" when not paced.
  at = head.find(" (", After(head, phrase::kDryRunHeader));
  const size_t programEnd = head.find(std::string("): ") + phrase::kVirtualDesktop);
  if (at != std::string::npos && programEnd != std::string::npos && programEnd > at)
    layout.program = head.substr(at + 2, programEnd - at - 2);
  at = head.rfind(phrase::kStarted);
  if (at != std::string::npos) layout.startedAt = head.substr(at + std::strlen(phrase::kStarted));
  // Every start is a process of its own, whatever its id.
  if (processCount_ + 1 == wanted_) {
    layout_ = layout;
    Wanted(process, true);
    started_ = true;
    ListedEvent e;
    e.kind = ListedEvent::Kind::Start;
    e.layout = layout_;
    Emit(std::move(e));
  } else {
    Wanted(process, true);
  }
}

// A display change, with its warnings; the call after it says whose it is:
// display change: virtual desktop (0, 0)-(1280, 720)
void ListingReader::TextDisplayChange(const std::vector<std::string>& lines, int first) {
  for (size_t i = 1; i < lines.size(); ++i)
    if (!Starts(lines[i], 0, "  warning: ")) return Damaged(first + int(i), "not a warning of a display change");
  displayLines_ = lines;  // the call after it says whose it is

}

// The end of a process: its warnings (contacts left without an up) and totals:
// end of process 32:
//   39 frames, 1 refused, 1 warning; largest gap while contacts were active 60.0 ms
void ListingReader::TextEnd(const std::vector<std::string>& lines, int first, long process) {
  bool summary = false;
  EndEntry end;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    touch_model::Finding f;
    if (Starts(line, 0, "  warning: ")) {
      if (ReadFinding(line.substr(11), false, f)) end.warnings.push_back(f);
    } else if (line.size() > 2 && Starts(line, 0, "  ") && line[2] >= '0' && line[2] <= '9') {
      summary = true;
      size_t gap = After(line, phrase::kLargestGap);
      if (gap != std::string::npos && !(ReadTime(line, gap, end.largestGapMs) && ValidListingTime(end.largestGapMs))) {
        if (error_.empty())
          error_ = "line " + std::to_string(first + int(i)) + ": a largest gap that is not a time from 0 to 2^53 ms";
        return;
      }
    } else {
      return Damaged(first + int(i), "not a line of the end of a process");
    }
  }
  if (!summary) return Incomplete(first + int(lines.size()) - 1, "an end of process without its totals");
  if (!Wanted(process, false)) return;
  ended_ = true;
  Finish(true, std::move(end));
}

// The library's check that refused a gesture or setting call before any
// call, the one line an entry of either may have under it (`under` names
// the entry for the error):
//   warning: gesture-off-desktop (checked before any call): move 8 of 10 would put contact 0 at ...
bool ListingReader::TextProblem(const std::vector<std::string>& lines, int first, const char* under,
                                std::string& rule, std::string& text) {
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t checked = line.find(phrase::kCheckedBeforeAnyCall);
    if (!Starts(line, 0, "  warning: gesture-") || checked == std::string::npos) {
      Damaged(first + int(i), std::string("not a line under ") + under + ": \"" + QuotedWord(line) + "\"");
      return false;
    }
    const size_t at = std::strlen("  warning: ");
    rule = line.substr(at, checked - at);
    text = line.substr(checked + std::strlen(phrase::kCheckedBeforeAnyCall));
  }
  return true;
}

// A gesture call's line before its export calls, and after them with its answer
// (and under its end, the library's check that refused it before any call, if one did: TextProblem):
// gesture 1 (process 32): MorvanaHold(x=960, y=540, durationMs=600) begins, interval 10 ms, rest 0 ms
void ListingReader::TextGesture(const std::vector<std::string>& lines, int first, long process) {
  std::string problemRule, problemText;
  if (!TextProblem(lines, first, "a gesture call", problemRule, problemText)) return;
  const std::string& head = lines[0];
  ListedEvent e;
  size_t at = std::strlen(phrase::kGesture);
  ReadNumber(head, at, e.gesture.number, 0, INT32_MAX);
  size_t call = After(head, "): ");
  const size_t close = call == std::string::npos ? call : head.find(')', call);
  if (close == std::string::npos) return Incomplete(first, "not a gesture line");
  e.described = head.substr(call, close + 1 - call);
  const std::string name = e.described.substr(0, e.described.find('('));
  int gestureIndex = -1;
  for (int g = 0; g < kGestureCount; ++g)
    if (name == Gesture(g).name) gestureIndex = g;
  if (gestureIndex < 0) {
    if (error_.empty()) error_ = "line " + std::to_string(first) + ": an unknown gesture " + QuotedWord(name);
    return;
  }
  if (!Wanted(process, false)) return;
  e.gesture.gestureIndex = gestureIndex;
  const GestureInfo& info = Gesture(e.gesture.gestureIndex);
  ReadArguments(e.described, info.argumentNames, info.argumentCount, nullptr, e.gesture.arguments);
  if (info.pointStride) ReadWaypoints(e.described, info.pointStride, e.gesture);
  e.gesture.beginMs = e.gesture.endMs = totals_.timeMs;
  size_t interval = After(head, phrase::kBegins);
  if (interval != std::string::npos) {
    e.kind = ListedEvent::Kind::GestureBegin;
    ReadNumber(head, interval, e.gesture.intervalMs, 0, INT32_MAX);
    if (size_t rest = After(head, phrase::kRest); rest != std::string::npos)
      ReadNumber(head, rest, e.gesture.restMs, 0, INT32_MAX);
    openGesture_ = e.gesture.number;
    openGestureCalls_ = 0;
  } else {
    e.kind = ListedEvent::Kind::GestureEnd;
    if (!ReadResult(head, e.gesture.result, e.gesture.lastError)) return Incomplete(first, "not a gesture line");
    e.gesture.exportCalls = openGesture_ == e.gesture.number ? openGestureCalls_ : 0;
    openGesture_ = 0;
    e.gesture.problemRule = std::move(problemRule);
    e.gesture.problemText = std::move(problemText);
    CountGesture(e.gesture);
  }
  Emit(std::move(e));
}

// A setting call of the gesture library, with the value it returned (and
// under it the check that refused it, if one did: TextProblem):
// setting (process 32): MorvanaSetGestureInterval(intervalMs=200) -> 0, last error ERROR_INVALID_PARAMETER (87)
void ListingReader::TextSettingCall(const std::vector<std::string>& lines, int first, long process) {
  SettingCallEntry setting;
  if (!TextProblem(lines, first, "a setting call", setting.problemRule, setting.problemText)) return;
  const size_t call = After(lines[0], "): ");
  if (call == std::string::npos || !ReadSettingCall(lines[0].substr(call), setting))
    return Incomplete(first, "not a setting call");
  if (Wanted(process, false)) EmitSettingCall(std::move(setting));
}

// An export call, with what it made under it (TextCall), and the display
// change before it, if any:
// call 1 (process 32): OneFingerInjectionRelative(x=960, y=540, phase=down, mode=free) -> TRUE
void ListingReader::TextCallEntry(const std::vector<std::string>& lines, int first, long process,
                                  const std::vector<std::string>& display) {
  const std::string& head = lines[0];
  ListedEvent e;
  e.kind = ListedEvent::Kind::Call;
  CallEntry& call = e.call;
  size_t at = std::strlen(phrase::kCall);
  ReadNumber(head, at, call.number, 0, INT32_MAX);
  const size_t described = After(head, "): ");
  const size_t arrow = described == std::string::npos ? described : head.find(") -> ", described);
  if (described == std::string::npos || arrow == std::string::npos) return Incomplete(first, "not a call entry");
  call.described = head.substr(described, arrow + 1 - described);
  call.exportIndex = FindExport(call.described.substr(0, call.described.find('(')));
  if (call.exportIndex < 0) {
    if (error_.empty())
      error_ = "line " + std::to_string(first) + ": an unknown export: " + QuotedWord(call.described);
    return;
  }
  const ExportInfo& info = Export(call.exportIndex);
  if (!ReadArguments(call.described, info.argumentNames, info.argumentCount, &info, call.arguments) ||
      !ReadResult(head, call.result, call.lastError))
    return Incomplete(first, "not a call entry");
  call.timeMs = totals_.timeMs;
  if (!TextCall(lines, first, process, call)) return;
  if (!Wanted(process, false)) return;
  if (!display.empty()) {
    ListedEvent setting;
    setting.kind = ListedEvent::Kind::Setting;
    setting.text = display[0];
    size_t rect = After(display[0], phrase::kVirtualDesktop);
    ReadRect(display[0], rect, layout_.desktop);
    for (size_t i = 1; i < display.size(); ++i) {
      touch_model::Finding f;
      if (Starts(display[i], 0, "  warning: ") && ReadFinding(display[i].substr(11), false, f))
        setting.warnings.push_back(f);
    }
    totals_.warningCount += int(setting.warnings.size());
    setting.layout = layout_;
    Emit(std::move(setting));
  }
  call.submitted = !call.frames.empty();
  // Between a gesture's begin and its answer, a call without the overlap warning is the gesture's own.
  if (openGesture_ && !call.overlappedGesture) {
    call.gesture = openGesture_;
    ++openGestureCalls_;
  }
  Count(call);
  Emit(std::move(e));
}

// An entry line that has none under it; false (damaged) when it has.
bool ListingReader::Single(const std::vector<std::string>& lines, int first) {
  if (lines.size() == 1) return true;
  Damaged(first + 1, "an indented line under a line that has none");
  return false;
}

void ListingReader::TextEntry(const std::vector<std::string>& lines, int first, bool last) {
  lastEntry_ = last;
  const std::string& head = lines[0];
  long process = 0;
  const std::string header = std::string(phrase::kDryRunHeader) + phrase::kProcess;
  const std::string inProcess = std::string(" in ") + phrase::kProcess, ofProcess = std::string(" (") + phrase::kProcess;
  if (Starts(head, 0, header.c_str()) && ProcessOf(head, inProcess.c_str(), process)) return TextProcess(lines, first, process);
  if (Starts(head, 0, (std::string(phrase::kDisplayChange) + phrase::kVirtualDesktop).c_str()))
    return TextDisplayChange(lines, first);
  // A setting call leaves a display change before it to the call after it, whose it is.
  const std::string setting = std::string(phrase::kSetting) + "(" + phrase::kProcess;
  if (Starts(head, 0, setting.c_str()) && ProcessOf(head, setting.c_str(), process))
    return TextSettingCall(lines, first, process);
  const std::vector<std::string> display = std::move(displayLines_);
  displayLines_.clear();
  const std::string endOf = std::string(phrase::kEndOf) + phrase::kProcess;
  if (Starts(head, 0, endOf.c_str()) && ProcessOf(head, endOf.c_str(), process)) return TextEnd(lines, first, process);
  if (Starts(head, 0, phrase::kGesture) && ProcessOf(head, ofProcess.c_str(), process))
    return TextGesture(lines, first, process);
  // Not an entry of a dry run (a host's own output beside it): passed over.
  if (Starts(head, 0, phrase::kCall) && ProcessOf(head, ofProcess.c_str(), process))
    TextCallEntry(lines, first, process, display);
}

}  // namespace listing
