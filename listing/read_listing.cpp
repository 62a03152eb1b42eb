#include "read_listing.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "json_value.h"
#include "shown_text.h"

namespace listing {
namespace {

const char kInitializeLine[] = "  InitializeTouchInjection(maxCount=";

// The latest time a listing may give: the clock stays exact in a double up to 2^53.
constexpr double kLatestMs = 9007199254740992.0;

bool ValidTime(double ms) { return std::isfinite(ms) && ms >= 0 && ms <= kLatestMs; }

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
  size_t error = After(line, ", last error ");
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
      if (touch_model::Describe(f) != (note ? "note: " : "warning: ") + text) f.error = 0;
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

bool Blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// The fields of one JSON line, each checked against the range its field
// allows; the first that is not says why.
class Fields {
 public:
  long long Integer(const JsonValue& v, const char* name, long long lowest, long long highest) {
    if (v.IsNull()) return 0;
    if (v.kind != JsonValue::Kind::Number || v.number != std::floor(v.number) || v.number < double(lowest) ||
        v.number > double(highest)) {
      Problem(std::string(name) + " is not a whole number from " + std::to_string(lowest) + " to " +
              std::to_string(highest));
      return 0;
    }
    return static_cast<long long>(v.number);
  }
  INT32 Int32(const JsonValue& v, const char* name) { return INT32(Integer(v, name, INT32_MIN, INT32_MAX)); }
  UINT32 Unsigned(const JsonValue& v, const char* name) { return UINT32(Integer(v, name, 0, UINT32_MAX)); }
  double Time(const JsonValue& v, const char* name) {
    if (v.IsNull()) return 0;
    if (v.kind != JsonValue::Kind::Number || !ValidTime(v.number)) {
      Problem(std::string(name) + " is not a time from 0 to 2^53 ms");
      return 0;
    }
    return v.number;
  }
  bool Bool(const JsonValue& v, const char* name) {
    if (!v.IsNull() && v.kind != JsonValue::Kind::Bool) Problem(std::string(name) + " is not true or false");
    return v.boolean;
  }
  const std::string& Text(const JsonValue& v, const char* name) {
    if (!v.IsNull() && v.kind != JsonValue::Kind::String) Problem(std::string(name) + " is not a string");
    return v.text;
  }
  const std::string& problem() const { return problem_; }

  touch_model::Finding FindingOf(const JsonValue& v, bool note) {
    touch_model::Finding f{};
    const touch_model::RuleInfo* rule = touch_model::FindRule(Text(v["rule"], "rule"));
    f.rule = rule ? rule->rule : touch_model::Rule::FrameTime;
    f.record = int(Integer(v["record"], "record", -1, INT32_MAX));
    f.text = Text(v["text"], "text");
    f.error = Unsigned(v["code"], "code");
    f.note = note;
    return f;
  }

  void FindingsOf(const JsonValue& list, bool note, std::vector<touch_model::Finding>& out) {
    for (const JsonValue& v : list.items) out.push_back(FindingOf(v, note));
  }

  RECT RectOf(const JsonValue& v, const char* name) {
    if (v.items.size() != 4) return {};
    return {Int32(v.items[0], name), Int32(v.items[1], name), Int32(v.items[2], name), Int32(v.items[3], name)};
  }

  Layout LayoutOf(const JsonValue& o) {
    Layout layout;
    layout.scriptedDesktop = Bool(o["scriptedDesktop"], "scriptedDesktop");
    const JsonValue& screen = o["primaryScreen"];
    if (screen.items.size() == 2) {
      layout.screenWidth = Int32(screen.items[0], "primaryScreen");
      layout.screenHeight = Int32(screen.items[1], "primaryScreen");
    }
    layout.desktop = RectOf(o["desktop"], "desktop");
    for (const JsonValue& m : o["monitors"].items) layout.monitors.push_back(RectOf(m, "monitors"));
    const JsonValue& window = o["window"];
    if (!window.IsNull()) {
      for (unsigned char c : Text(window["class"], "class")) layout.windowClass += wchar_t(c < 0x80 ? c : '?');
      layout.window = RectOf(window["rect"], "rect");
    }
    return layout;
  }

  void ArgumentsOf(const JsonValue& v, const char* const* names, int count, INT32* arguments) {
    for (int a = 0; a < count; ++a) arguments[a] = Int32(v[names[a]], names[a]);
  }

 private:
  void Problem(const std::string& why) {
    if (problem_.empty()) problem_ = why;
  }
  std::string problem_;
};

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

bool ListingReader::ReadLine(std::string& line, int& number, bool& ended) {
  if (havePending_) {
    havePending_ = false;
    line = std::move(pendingLine_);
    number = pendingNumber_;
    ended = pendingEnded_;
    return true;
  }
  while (lines_.Next(line)) {
    number = ++lineNumber_;
    ended = lines_.lineEnded();
    if (line.size() > kLongestLine) {
      error_ = "line " + std::to_string(number) + ": longer than " + std::to_string(kLongestLine) + " bytes (4 MiB)";
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!Blank(line)) return true;
  }
  return false;
}

void ListingReader::EmitGestureCalls() {
  for (CallEntry& call : gestureCalls_) {
    ListedEvent e;
    e.kind = ListedEvent::Kind::Call;
    e.call = std::move(call);
    Emit(std::move(e));
  }
  gestureCalls_.clear();
}

void ListingReader::Damaged(int number, const std::string& why) {
  if (error_.empty()) error_ = "line " + std::to_string(number) + ": damaged: " + why;
}

void ListingReader::Incomplete(int number, const std::string& why) {
  if (lastEntry_)
    Cut(number);
  else
    Damaged(number, why);
}

void ListingReader::Cut(int number) {
  if (cut_.empty()) cut_ = "ends early at line " + std::to_string(number);
}

bool ListingReader::Wanted(long process, bool starts) {
  auto found = order_.find(process);
  if (found == order_.end()) {
    if (!starts && order_.size() >= size_t(wanted_)) return false;
    found = order_.emplace(process, int(order_.size()) + 1).first;
    processCount_ = int(order_.size());
    if (found->second == wanted_ && !started_) {
      started_ = true;
      if (!starts) {
        ListedEvent e;
        e.kind = ListedEvent::Kind::Start;
        e.layout = layout_;
        Emit(std::move(e));
      }
    }
  }
  return found->second == wanted_;
}

void ListingReader::Count(const CallEntry& call) {
  ++totals_.calls;
  if (call.overlappedGesture) ++totals_.warningCount;
  for (const InitializationEntry& i : call.initializations) totals_.warningCount += int(i.answer.warnings.size());
  for (const FrameEntry& f : call.frames) {
    ++totals_.frames;
    if (!f.predicted.result) ++totals_.refused;
    totals_.warningCount += int(f.predicted.warnings.size());
  }
  totals_.timeMs = call.frames.empty() ? call.timeMs : call.frames.back().timeMs;
}

void ListingReader::Finish(bool listed, EndEntry end) {
  if (finished_) return;
  finished_ = true;
  ListedEvent e;
  e.kind = ListedEvent::Kind::End;
  e.endListed = listed;
  e.end = totals_;
  e.end.warnings = std::move(end.warnings);
  e.end.warningCount += int(e.end.warnings.size());
  e.end.active = std::move(end.active);
  e.end.largestGapMs = end.largestGapMs;
  if (end.timeMs > e.end.timeMs) e.end.timeMs = end.timeMs;
  e.end.layout = layout_;
  Emit(std::move(e));
}

// A call entry's lines after its head: each InitializeTouchInjection and
// frame with theirs, in the order the module made them. False when a line
// is not one of them (Damaged or Incomplete said which).
bool ListingReader::TextCall(const std::vector<std::string>& lines, int first, long process, CallEntry& call) {
  int& nextFrame = nextFrame_[process];
  InitializationEntry* init = nullptr;
  FrameEntry* frame = nullptr;
  size_t contactsLeft = 0;  // of the frame's, not listed yet
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int number = first + int(i);
    size_t p = 0;
    const bool contact = Starts(line, 0, "    contact ");
    if (contactsLeft && !contact) {
      Damaged(number, "frame " + std::to_string(frame->index) + " lists " + std::to_string(frame->contacts.size()) +
                          " of its " + std::to_string(frame->contacts.size() + contactsLeft) + " contacts");
      return false;
    }
    if (Skip(line, p, kInitializeLine)) {
      call.initializations.emplace_back();
      init = &call.initializations.back();
      frame = nullptr;
      const bool read = ReadNumber(line, p, init->maxCount, 0, UINT32_MAX) && Skip(line, p, ", feedback=") &&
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
    } else if (Starts(line, 0, "  warning: ") && Starts(line, 11, kGestureOverlap)) {
      size_t at = After(line, " while gesture ");
      if (at == std::string::npos || !ReadNumber(line, at, call.overlappedGesture, 1, INT32_MAX)) {
        Incomplete(number, "not a gesture-overlap warning");
        return false;
      }
    } else if (Skip(line, p, "  frame ")) {
      call.frames.emplace_back();
      frame = &call.frames.back();
      init = nullptr;
      size_t count = 0;
      const size_t timeAt = After(line, " at t=");
      if (!ReadNumber(line, p, frame->index, 0, INT32_MAX) || !Skip(line, p, " at t=") || !ReadTime(line, p, frame->timeMs) ||
          !Skip(line, p, " ms: ") || !ReadNumber(line, p, count, 0, INT32_MAX) ||
          !(Skip(line, p, count == 1 ? " contact, " : " contacts, "))) {
        Incomplete(number, "not a frame line");
        return false;
      }
      if (!ValidTime(frame->timeMs)) {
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
      const size_t refused = Starts(line, p, "refused: ") ? p : std::string::npos;
      const size_t platform = Starts(line, p, "the platform ") ? p + 13 : std::string::npos;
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
    } else if (contact) {
      if (!frame || !contactsLeft) {
        Damaged(number, frame ? "more contact lines than frame " + std::to_string(frame->index) + " has"
                              : "a contact line outside a frame");
        return false;
      }
      POINTER_TOUCH_INFO c{};
      p = 12;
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
      } else if (line.find(" no contact area", flagsEnd == std::string::npos ? 0 : flagsEnd) == std::string::npos) {
        Incomplete(number, "not a contact line");
        return false;
      }
      frame->contacts.push_back(c);
      --contactsLeft;
      call.platformCalls.back().a = long(frame->contacts.size());
    } else if (Starts(line, 0, "    warning: ") || Starts(line, 0, "    note: ")) {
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
        if (Starts(text, 0, "shifted ") && ReadNumber(text, at, pixels, 0, INT32_MAX))
          frame->clampShiftX = text.find(" px left") != std::string::npos ? -pixels : pixels;
      }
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

void ListingReader::TextEntry(const std::vector<std::string>& lines, int first, bool last) {
  lastEntry_ = last;
  const std::string& head = lines[0];
  auto processOf = [&](const char* marker, long* process) {
    size_t at = After(head, marker);
    return at != std::string::npos && ReadNumber(head, at, *process, 0, UINT32_MAX);
  };
  // An entry line that has none under it.
  auto single = [&]() {
    if (lines.size() == 1) return true;
    Damaged(first + 1, "an indented line under a line that has none");
    return false;
  };
  long process = 0;
  if (Starts(head, 0, "Morvana dry run (injects nothing) in process ") && processOf(" in process ", &process)) {
    if (!single()) return;
    nextFrame_[process] = 0;
    Layout layout;
    layout.scriptedDesktop = false;
    size_t at = After(head, "virtual desktop ");
    if (at != std::string::npos) ReadRect(head, at, layout.desktop);
    layout.screenWidth = layout.desktop.right - layout.desktop.left;
    layout.screenHeight = layout.desktop.bottom - layout.desktop.top;
    at = After(head, "primary screen ");
    LONG w = 0, h = 0;
    if (at != std::string::npos && ReadInt32(head, at, w) && Skip(head, at, " x ") && ReadInt32(head, at, h)) {
      layout.screenWidth = int(w);
      layout.screenHeight = int(h);
    }
    at = After(head, ", monitors ");
    RECT m;
    while (at != std::string::npos && ReadRect(head, at, m)) {
      layout.monitors.push_back(m);
      if (!Starts(head, at, ", (")) break;
      at += 2;
    }
    if (order_.count(process) == 0 && int(order_.size()) + 1 == wanted_) {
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
    return;
  }
  if (Starts(head, 0, "display change: virtual desktop ")) {
    for (size_t i = 1; i < lines.size(); ++i)
      if (!Starts(lines[i], 0, "  warning: ")) return Damaged(first + int(i), "not a warning of a display change");
    displayLines_ = lines;  // the call after it says whose it is
    return;
  }
  std::vector<std::string> display = std::move(displayLines_);
  displayLines_.clear();
  if (Starts(head, 0, "end of process ") && processOf("end of process ", &process)) {
    bool summary = false;
    EndEntry end;
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      touch_model::Finding f;
      if (Starts(line, 0, "  warning: ")) {
        if (ReadFinding(line.substr(11), false, f)) end.warnings.push_back(f);
      } else if (line.size() > 2 && Starts(line, 0, "  ") && line[2] >= '0' && line[2] <= '9') {
        summary = true;
        size_t gap = After(line, "; largest gap while contacts were active ");
        if (gap != std::string::npos && !(ReadTime(line, gap, end.largestGapMs) && ValidTime(end.largestGapMs))) {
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
    return;
  }
  if (Starts(head, 0, "gesture ") && processOf(" (process ", &process)) {
    if (!single()) return;
    ListedEvent e;
    size_t at = 8;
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
    size_t interval = After(head, " begins, interval ");
    if (interval != std::string::npos) {
      e.kind = ListedEvent::Kind::GestureBegin;
      ReadNumber(head, interval, e.gesture.intervalMs, 0, INT32_MAX);
      if (size_t rest = After(head, " ms, rest "); rest != std::string::npos)
        ReadNumber(head, rest, e.gesture.restMs, 0, INT32_MAX);
    } else {
      e.kind = ListedEvent::Kind::GestureEnd;
      if (!ReadResult(head, e.gesture.result, e.gesture.lastError)) return Incomplete(first, "not a gesture line");
    }
    Emit(std::move(e));
    return;
  }
  // Not an entry of a dry run (a host's own output beside it): passed over.
  if (!(Starts(head, 0, "call ") && processOf(" (process ", &process))) return;
  ListedEvent e;
  e.kind = ListedEvent::Kind::Call;
  CallEntry& call = e.call;
  size_t at = 5;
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
    size_t rect = After(display[0], "virtual desktop ");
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
  Count(call);
  Emit(std::move(e));
}

void ListingReader::JsonLine(const std::string& line, int number) {
  JsonValue o;
  std::string why;
  if (!ParseJson(line, o, &why)) return Incomplete(number, why);
  if (o.kind != JsonValue::Kind::Object) return Damaged(number, "not an object");
  Fields fields;
  const std::string& type = fields.Text(o["type"], "type");
  const long process = long(fields.Unsigned(o["process"], "process"));
  auto checked = [&] {
    if (fields.problem().empty()) return true;
    if (error_.empty()) error_ = "line " + std::to_string(number) + ": " + fields.problem();
    return false;
  };
  if (!checked()) return;
  if (type == "process") {
    const bool first = order_.count(process) == 0 && int(order_.size()) + 1 == wanted_;
    const Layout layout = fields.LayoutOf(o);
    if (!checked()) return;
    if (first) layout_ = layout;
    Wanted(process, true);
    if (first) {
      started_ = true;
      ListedEvent e;
      e.kind = ListedEvent::Kind::Start;
      e.layout = layout_;
      Emit(std::move(e));
    }
    return;
  }
  if (!Wanted(process, false)) return;
  if (type == "setting") {
    ListedEvent e;
    e.kind = ListedEvent::Kind::Setting;
    e.text = fields.Text(o["text"], "text");
    e.layout = fields.LayoutOf(o);
    fields.FindingsOf(o["warnings"], false, e.warnings);
    if (!checked()) return;
    layout_ = e.layout;
    totals_.warningCount += int(e.warnings.size());
    Emit(std::move(e));
  } else if (type == "call") {
    CallEntry call;
    call.number = fields.Int32(o["call"], "call");
    call.line = fields.Int32(o["line"], "line");
    call.gesture = fields.Int32(o["gesture"], "gesture");
    call.overlappedGesture = fields.Int32(o["overlappedGesture"], "overlappedGesture");
    call.timeMs = fields.Time(o["timeMs"], "timeMs");
    call.exportIndex = FindExport(fields.Text(o["export"], "export"));
    if (call.exportIndex < 0) {
      if (error_.empty()) error_ = "line " + std::to_string(number) + ": an unknown export " + QuotedWord(o["export"].text);
      return;
    }
    const ExportInfo& info = Export(call.exportIndex);
    fields.ArgumentsOf(o["arguments"], info.argumentNames, info.argumentCount, call.arguments);
    call.described = DescribeCall(call.exportIndex, call.arguments);
    call.result = fields.Bool(o["result"], "result");
    call.lastError = fields.Unsigned(o["lastError"], "lastError");
    call.submitted = fields.Bool(o["submitted"], "submitted");
    for (const JsonValue& i : o["initializations"].items) {
      InitializationEntry init;
      init.maxCount = fields.Unsigned(i["maxCount"], "maxCount");
      init.mode = fields.Unsigned(i["feedback"], "feedback");
      init.timeMs = fields.Time(i["timeMs"], "timeMs");
      init.answer.result = fields.Bool(i["result"], "result");
      init.answer.error = fields.Unsigned(i["error"], "error");
      fields.FindingsOf(i["warnings"], false, init.answer.warnings);
      for (const JsonValue& n : i["notes"].items)
        if (!n["rule"].IsNull()) init.answer.notes.push_back(fields.FindingOf(n, true));
      call.initializations.push_back(std::move(init));
    }
    for (const JsonValue& f : o["frames"].items) {
      FrameEntry frame;
      frame.index = fields.Int32(f["frame"], "frame");
      frame.timeMs = fields.Time(f["timeMs"], "timeMs");
      frame.predicted.result = fields.Bool(f["result"], "result");
      frame.predicted.error = fields.Unsigned(f["error"], "error");
      frame.clampShiftX = fields.Int32(f["clampShiftX"], "clampShiftX");
      for (const JsonValue& c : f["contacts"].items) {
        POINTER_TOUCH_INFO t{};
        t.pointerInfo.pointerType = PT_TOUCH;
        t.pointerInfo.pointerId = fields.Unsigned(c["id"], "id");
        t.pointerInfo.pointerFlags = fields.Unsigned(c["pointerFlags"], "pointerFlags");
        t.pointerInfo.ptPixelLocation = {fields.Int32(c["x"], "x"), fields.Int32(c["y"], "y")};
        t.touchMask = fields.Unsigned(c["touchMask"], "touchMask");
        if (!c["rect"].IsNull()) t.rcContact = fields.RectOf(c["rect"], "rect");
        t.orientation = fields.Unsigned(c["orientation"], "orientation");
        t.pressure = fields.Unsigned(c["pressure"], "pressure");
        frame.contacts.push_back(t);
      }
      fields.FindingsOf(f["warnings"], false, frame.predicted.warnings);
      for (const JsonValue& n : f["notes"].items) {
        if (n["rule"].IsNull())
          frame.explanations.push_back(fields.Text(n["text"], "text"));
        else
          frame.predicted.notes.push_back(fields.FindingOf(n, true));
      }
      call.frames.push_back(std::move(frame));
    }
    for (const JsonValue& p : o["platformCalls"].items) {
      const std::string& name = fields.Text(p["function"], "function");
      if (name == "InitializeTouchInjection")
        call.platformCalls.push_back({platform_calls::Api::InitializeTouchInjection,
                                      long(fields.Unsigned(p["maxCount"], "maxCount")),
                                      long(fields.Unsigned(p["feedback"], "feedback"))});
      else if (name == "InjectTouchInput")
        call.platformCalls.push_back({platform_calls::Api::InjectTouchInput, long(fields.Unsigned(p["count"], "count")), 0});
    }
    if (!checked()) return;
    Count(call);
    if (call.gesture) {
      gestureCalls_.push_back(std::move(call));  // until the gesture call's object
      return;
    }
    ListedEvent e;
    e.kind = ListedEvent::Kind::Call;
    e.call = std::move(call);
    Emit(std::move(e));
  } else if (type == "gesture") {
    ListedEvent begin;
    begin.kind = ListedEvent::Kind::GestureBegin;
    GestureEntry& g = begin.gesture;
    g.number = fields.Int32(o["gesture"], "gesture");
    g.gestureIndex = -1;
    for (int i = 0; i < kGestureCount; ++i)
      if (fields.Text(o["name"], "name") == Gesture(i).name) g.gestureIndex = i;
    if (g.gestureIndex < 0) {
      if (error_.empty()) error_ = "line " + std::to_string(number) + ": an unknown gesture " + QuotedWord(o["name"].text);
      return;
    }
    const GestureInfo& info = Gesture(g.gestureIndex);
    fields.ArgumentsOf(o["arguments"], info.argumentNames, info.argumentCount, g.arguments);
    if (info.pointStride) {
      g.pointCount = fields.Int32(o["count"], "count");
      for (const JsonValue& point : o["points"].items) {
        if (point.items.size() != size_t(info.pointStride)) break;
        for (const JsonValue& value : point.items) g.points.push_back(fields.Int32(value, "points"));
      }
    }
    g.intervalMs = fields.Int32(o["intervalMs"], "intervalMs");
    g.restMs = fields.Int32(o["restMs"], "restMs");
    g.beginMs = fields.Time(o["beginMs"], "beginMs");
    g.endMs = fields.Time(o["endMs"], "endMs");
    g.result = fields.Bool(o["result"], "result");
    g.lastError = fields.Unsigned(o["lastError"], "lastError");
    g.exportCalls = fields.Int32(o["exportCalls"], "exportCalls");
    if (!checked()) return;
    begin.described = DescribeGestureCall(g.gestureIndex, g.arguments, g.points.empty() ? nullptr : g.points.data(),
                                          int(g.points.size()) / (info.pointStride ? info.pointStride : 1));
    ListedEvent end = begin;
    end.kind = ListedEvent::Kind::GestureEnd;
    Emit(std::move(begin));
    EmitGestureCalls();
    Emit(std::move(end));
  } else if (type == "end") {
    EndEntry end;
    fields.FindingsOf(o["warnings"], false, end.warnings);
    for (const JsonValue& a : o["active"].items) {
      const std::string& state = fields.Text(a["state"], "state");
      end.active.push_back({fields.Unsigned(a["id"], "id"),
                            state == "touching"   ? touch_model::ContactState::Touching
                            : state == "hovering" ? touch_model::ContactState::Hovering
                                                  : touch_model::ContactState::None,
                            {fields.Int32(a["x"], "x"), fields.Int32(a["y"], "y")}});
    }
    end.largestGapMs = o["largestGapMs"].IsNull() ? -1 : fields.Time(o["largestGapMs"], "largestGapMs");
    end.timeMs = fields.Time(o["timeMs"], "timeMs");
    if (!checked()) return;
    ended_ = true;
    Finish(true, std::move(end));
  }
}

bool ListingReader::Next(ListedEvent& event) {
  while (ready_.empty() && error_.empty() && cut_.empty() && !finished_) {
    std::string line;
    int number = 0;
    bool ended = true;
    if (!ReadLine(line, number, ended)) {
      if (error_.empty() && started_) Cut(lineNumber_);  // no end of the process: the host stopped before it
      break;
    }
    if (!formatKnown_) {  // the first line that is not blank says which format
      formatKnown_ = true;
      json_ = line[line.find_first_not_of(" \t")] == '{';
    }
    // An entry whose last line lacks its newline is cut there.
    if (!ended) {
      Cut(number);
      break;
    }
    std::string next;
    int nextNumber = 0;
    bool nextEnded = true;
    if (json_) {
      // A line that is not JSON is where the listing is cut when no line follows it.
      const bool more = ReadLine(next, nextNumber, nextEnded);
      if (!error_.empty()) break;
      lastEntry_ = !more;
      if (more) {
        pendingLine_ = std::move(next), pendingNumber_ = nextNumber, pendingEnded_ = nextEnded;
        havePending_ = true;
      }
      JsonLine(line, number);
      continue;
    }
    // Text: an entry is its line and the indented lines under it, within
    // the bound of a line (a call's entry is a few hundred bytes).
    std::vector<std::string> lines{std::move(line)};
    size_t bytes = lines[0].size();
    bool more = false;
    while ((more = ReadLine(next, nextNumber, nextEnded)) && next[0] == ' ') {
      if (!nextEnded) {
        Cut(nextNumber);
        break;
      }
      bytes += next.size() + 1;
      if (bytes > kLongestLine) {
        Damaged(nextNumber, "an entry longer than " + std::to_string(kLongestLine) + " bytes (4 MiB)");
        break;
      }
      lines.push_back(std::move(next));
    }
    if (!error_.empty() || !cut_.empty()) break;
    if (more) {
      pendingLine_ = std::move(next), pendingNumber_ = nextNumber, pendingEnded_ = nextEnded;
      havePending_ = true;
    }
    TextEntry(lines, number, !more);
  }
  if (ready_.empty() && error_.empty() && !started_) {
    error_ = processCount_ ? "the listing has " + std::to_string(processCount_) + " process" +
                                 (processCount_ == 1 ? "" : "es") + ", not " + std::to_string(wanted_)
                           : "no process in the listing";
  }
  // Cut short: what the listing has of a gesture call is drawn all the same.
  if (!cut_.empty() && error_.empty() && started_ && !finished_) {
    EmitGestureCalls();
    Finish(false, {});
  }
  if (ready_.empty()) return false;
  event = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

}  // namespace listing
