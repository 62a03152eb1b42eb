#include "read_listing.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "json_value.h"

namespace listing {
namespace {

const char kInitializeLine[] = "  InitializeTouchInjection(maxCount=";

// Reads a number at `at` in `text`, moving past it; false when there is none.
bool ReadNumber(const std::string& text, size_t& at, long long& value) {
  const char* start = text.c_str() + at;
  char* end = nullptr;
  value = std::strtoll(start, &end, 10);
  if (end == start) return false;
  at += size_t(end - start);
  return true;
}

bool Starts(const std::string& text, size_t at, const char* prefix) {
  return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// "(l, t)-(r, b)" at `at`.
bool ReadRect(const std::string& text, size_t& at, RECT& r) {
  long long v[4];
  const char* separators[] = {"(", ", ", ")-(", ", "};
  for (int i = 0; i < 4; ++i) {
    if (!Starts(text, at, separators[i])) return false;
    at += std::strlen(separators[i]);
    if (!ReadNumber(text, at, v[i])) return false;
  }
  if (!Starts(text, at, ")")) return false;
  ++at;
  r = {LONG(v[0]), LONG(v[1]), LONG(v[2]), LONG(v[3])};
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
    if (!ReadNumber(call, at, value)) {
      // A phase or mode by name.
      const size_t end = call.find_first_of(",)", at);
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
void ReadResult(const std::string& line, BOOL& result, DWORD& lastError) {
  const size_t at = After(line, ") -> ");
  result = at != std::string::npos && Starts(line, at, "TRUE");
  lastError = 0;
  size_t error = After(line, ", last error ");
  long long code = 0;
  if (!result && error != std::string::npos && ReadNumber(line, error, code)) lastError = DWORD(code);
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
    long long code = 0;
    if (at != std::string::npos && (at += 2, ReadNumber(rest, at, code))) {
      f.error = DWORD(code);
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

touch_model::Finding FindingOf(const JsonValue& v, bool note) {
  touch_model::Finding f{};
  const touch_model::RuleInfo* rule = touch_model::FindRule(v["rule"].text);
  f.rule = rule ? rule->rule : touch_model::Rule::FrameTime;
  f.record = int(v["record"].Integer());
  f.text = v["text"].text;
  f.error = DWORD(v["code"].Integer());
  f.note = note;
  return f;
}

void FindingsOf(const JsonValue& list, bool note, std::vector<touch_model::Finding>& out) {
  for (const JsonValue& v : list.items) out.push_back(FindingOf(v, note));
}

RECT RectOf(const JsonValue& v) {
  if (v.items.size() != 4) return {};
  return {LONG(v.items[0].Integer()), LONG(v.items[1].Integer()), LONG(v.items[2].Integer()),
          LONG(v.items[3].Integer())};
}

Layout LayoutOf(const JsonValue& o) {
  Layout layout;
  layout.dryRun = o["scriptedDesktop"].boolean;
  const JsonValue& screen = o["primaryScreen"];
  if (screen.items.size() == 2) {
    layout.screenWidth = int(screen.items[0].Integer());
    layout.screenHeight = int(screen.items[1].Integer());
  }
  layout.desktop = RectOf(o["desktop"]);
  for (const JsonValue& m : o["monitors"].items) layout.monitors.push_back(RectOf(m));
  const JsonValue& window = o["window"];
  if (!window.IsNull()) {
    for (unsigned char c : window["class"].text) layout.windowClass += wchar_t(c < 0x80 ? c : '?');
    layout.window = RectOf(window["rect"]);
  }
  return layout;
}

// "MorvanaPath(count=2: 500,500@0 900,700@500)": the count, and the waypoints that read whole.
void ReadWaypoints(const std::string& described, int stride, GestureEntry& gesture) {
  const size_t count = After(described, "(count=");
  if (count == std::string::npos) return;
  gesture.pointCount = std::atoi(described.c_str() + count);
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

void ArgumentsOf(const JsonValue& v, const char* const* names, int count, INT32* arguments) {
  for (int a = 0; a < count; ++a) arguments[a] = INT32(v[names[a]].Integer());
}

}  // namespace

bool ListingReader::ReadLine(std::string& line) {
  if (!lines_.Next(line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++lineNumber_;
  return true;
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

void ListingReader::TextEntry(const std::vector<std::string>& lines) {
  const std::string& head = lines[0];
  auto processOf = [&](const char* marker, long* process) {
    size_t at = After(head, marker);
    long long id = 0;
    if (at == std::string::npos || !ReadNumber(head, at, id)) return false;
    *process = long(id);
    return true;
  };
  long process = 0;
  if (Starts(head, 0, "Morvana dry run (injects nothing) in process ") && processOf(" in process ", &process)) {
    Layout layout;
    layout.dryRun = false;
    size_t at = After(head, "virtual desktop ");
    if (at != std::string::npos) ReadRect(head, at, layout.desktop);
    layout.screenWidth = layout.desktop.right - layout.desktop.left;
    layout.screenHeight = layout.desktop.bottom - layout.desktop.top;
    at = After(head, "primary screen ");
    long long w = 0, h = 0;
    if (at != std::string::npos && ReadNumber(head, at, w) && Starts(head, at, " x ") && (at += 3, ReadNumber(head, at, h))) {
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
    displayLines_ = lines;  // the call after it says whose it is
    return;
  }
  std::vector<std::string> display = std::move(displayLines_);
  displayLines_.clear();
  if (Starts(head, 0, "end of process ") && processOf("end of process ", &process)) {
    if (!Wanted(process, false)) return;
    EndEntry end;
    for (size_t i = 1; i < lines.size(); ++i) {
      touch_model::Finding f;
      if (Starts(lines[i], 0, "  warning: ") && ReadFinding(lines[i].substr(11), false, f)) end.warnings.push_back(f);
      const size_t gap = After(lines[i], "; largest gap while contacts were active ");
      if (gap != std::string::npos) end.largestGapMs = std::strtod(lines[i].c_str() + gap, nullptr);
    }
    ended_ = true;
    Finish(true, std::move(end));
    return;
  }
  if (Starts(head, 0, "gesture ") && processOf(" (process ", &process)) {
    if (!Wanted(process, false)) return;
    ListedEvent e;
    size_t at = 8;
    long long number = 0;
    ReadNumber(head, at, number);
    size_t call = After(head, "): ");
    const size_t close = call == std::string::npos ? call : head.find(')', call);
    e.described = call == std::string::npos ? head : head.substr(call, close + 1 - call);
    e.gesture.number = int(number);
    const std::string name = e.described.substr(0, e.described.find('('));
    for (int g = 0; g < kGestureCount; ++g)
      if (name == Gesture(g).name) e.gesture.gestureIndex = g;
    const GestureInfo& info = Gesture(e.gesture.gestureIndex);
    ReadArguments(e.described, info.argumentNames, info.argumentCount, nullptr, e.gesture.arguments);
    if (info.pointStride) ReadWaypoints(e.described, info.pointStride, e.gesture);
    e.gesture.beginMs = e.gesture.endMs = totals_.timeMs;
    const size_t interval = After(head, " begins, interval ");
    if (interval != std::string::npos) {
      e.kind = ListedEvent::Kind::GestureBegin;
      e.gesture.intervalMs = std::atoi(head.c_str() + interval);
      const size_t rest = After(head, " ms, rest ");
      if (rest != std::string::npos) e.gesture.restMs = std::atoi(head.c_str() + rest);
    } else {
      e.kind = ListedEvent::Kind::GestureEnd;
      ReadResult(head, e.gesture.result, e.gesture.lastError);
    }
    Emit(std::move(e));
    return;
  }
  if (!(Starts(head, 0, "call ") && processOf(" (process ", &process))) return;  // not an entry of a dry run
  if (!Wanted(process, false)) return;
  if (!display.empty()) {
    ListedEvent e;
    e.kind = ListedEvent::Kind::Setting;
    e.text = display[0];
    size_t at = After(display[0], "virtual desktop ");
    ReadRect(display[0], at, layout_.desktop);
    for (size_t i = 1; i < display.size(); ++i) {
      touch_model::Finding f;
      if (Starts(display[i], 0, "  warning: ") && ReadFinding(display[i].substr(11), false, f)) e.warnings.push_back(f);
    }
    totals_.warningCount += int(e.warnings.size());
    e.layout = layout_;
    Emit(std::move(e));
  }
  ListedEvent e;
  e.kind = ListedEvent::Kind::Call;
  CallEntry& call = e.call;
  size_t at = 5;
  long long number = 0;
  ReadNumber(head, at, number);
  call.number = int(number);
  const size_t described = After(head, "): ");
  const size_t arrow = head.find(") -> ", described);
  if (described == std::string::npos || arrow == std::string::npos) {
    error_ = "line " + std::to_string(lineNumber_ - int(lines.size())) + ": not a call entry: " + head;
    return;
  }
  call.described = head.substr(described, arrow + 1 - described);
  call.exportIndex = FindExport(call.described.substr(0, call.described.find('(')));
  if (call.exportIndex < 0) {
    error_ = "line " + std::to_string(lineNumber_ - int(lines.size())) + ": an unknown export: " + head;
    return;
  }
  const ExportInfo& info = Export(call.exportIndex);
  ReadArguments(call.described, info.argumentNames, info.argumentCount, &info, call.arguments);
  ReadResult(head, call.result, call.lastError);
  call.timeMs = totals_.timeMs;
  InitializationEntry* init = nullptr;
  FrameEntry* frame = nullptr;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t p = 0;
    if (Starts(line, 0, kInitializeLine)) {
      call.initializations.emplace_back();
      init = &call.initializations.back();
      frame = nullptr;
      p = std::strlen(kInitializeLine);
      long long v = 0;
      ReadNumber(line, p, v);
      init->maxCount = UINT32(v);
      p = After(line, "feedback=");
      init->mode = Starts(line, p, "NONE") ? TOUCH_FEEDBACK_NONE : DWORD(std::atol(line.c_str() + p));
      const size_t refused = After(line, ") -> FALSE, ");
      init->answer.result = refused == std::string::npos;
      if (refused != std::string::npos) {
        size_t code = line.find(" (", refused);
        long long c = 0;
        if (code != std::string::npos && (code += 2, ReadNumber(line, code, c))) init->answer.error = DWORD(c);
      }
      init->timeMs = call.timeMs;
      call.platformCalls.push_back({platform_calls::Api::InitializeTouchInjection, init->maxCount, init->mode});
    } else if (Starts(line, 0, "  frame ")) {
      call.frames.emplace_back();
      frame = &call.frames.back();
      init = nullptr;
      p = 8;
      long long index = 0;
      ReadNumber(line, p, index);
      frame->index = int(index);
      p = After(line, " at t=");
      if (p != std::string::npos) frame->timeMs = std::strtod(line.c_str() + p, nullptr);
      const size_t refused = After(line, ", refused: ");
      const size_t platform = After(line, ", the platform ");
      frame->predicted.result = refused == std::string::npos && (platform == std::string::npos || Starts(line, platform, "accepted"));
      const size_t code = frame->predicted.result ? std::string::npos : line.rfind(" (");
      if (code != std::string::npos) frame->predicted.error = DWORD(std::atol(line.c_str() + code + 2));
      if (call.initializations.empty() || init == nullptr) {
        if (!call.initializations.empty() && call.initializations.back().timeMs == call.timeMs)
          call.initializations.back().timeMs = frame->timeMs;
      }
      if (call.frames.size() == 1) call.timeMs = frame->timeMs;
      call.platformCalls.push_back({platform_calls::Api::InjectTouchInput, 0, 0});
    } else if (Starts(line, 0, "    contact ") && frame) {
      POINTER_TOUCH_INFO c{};
      p = 12;
      long long id = 0;
      ReadNumber(line, p, id);
      while (p < line.size() && line[p] == ' ') ++p;
      const size_t flagsEnd = line.find(' ', p);
      c.pointerInfo.pointerType = PT_TOUCH;
      c.pointerInfo.pointerId = UINT32(id);
      c.pointerInfo.pointerFlags = FlagBits(line.substr(p, flagsEnd - p));
      p = After(line, " at (");
      long long x = 0, y = 0;
      if (p != std::string::npos && ReadNumber(line, p, x) && Starts(line, p, ", ") && (p += 2, ReadNumber(line, p, y)))
        c.pointerInfo.ptPixelLocation = {LONG(x), LONG(y)};
      p = After(line, " rect ");
      if (p != std::string::npos && ReadRect(line, p, c.rcContact)) c.touchMask = TOUCH_MASK_CONTACTAREA;
      frame->contacts.push_back(c);
      call.platformCalls.back().a = long(frame->contacts.size());
    } else if (Starts(line, 0, "    warning: ") || Starts(line, 0, "    note: ")) {
      const bool note = line[4] == 'n';
      const std::string text = line.substr(note ? 10 : 13);
      touch_model::Finding f;
      touch_model::Answer* answer = frame ? &frame->predicted : init ? &init->answer : nullptr;
      if (!answer) continue;
      if (ReadFinding(text, note, f)) {
        if (frame) f.record = RecordOf(f.text, frame->contacts);
        (note ? answer->notes : answer->warnings).push_back(f);
      } else if (frame && note) {
        frame->explanations.push_back(text);
        if (Starts(text, 0, "shifted ")) {
          const int pixels = std::atoi(text.c_str() + 8);
          frame->clampShiftX = text.find(" px left") != std::string::npos ? -pixels : pixels;
        }
      }
    }
  }
  call.submitted = !call.frames.empty();
  Count(call);
  Emit(std::move(e));
}

void ListingReader::JsonLine(const std::string& line, int number) {
  JsonValue o;
  std::string why;
  if (!ParseJson(line, o, &why)) {
    error_ = "line " + std::to_string(number) + ": " + why;
    return;
  }
  const std::string& type = o["type"].text;
  const long process = long(o["process"].Integer());
  if (type == "process") {
    const bool first = order_.count(process) == 0 && int(order_.size()) + 1 == wanted_;
    if (first) layout_ = LayoutOf(o);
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
    e.text = o["text"].text;
    layout_ = LayoutOf(o);
    e.layout = layout_;
    FindingsOf(o["warnings"], false, e.warnings);
    totals_.warningCount += int(e.warnings.size());
    Emit(std::move(e));
  } else if (type == "call") {
    CallEntry call;
    call.number = int(o["call"].Integer());
    call.line = int(o["line"].Integer());
    call.gesture = int(o["gesture"].Integer());
    call.timeMs = o["timeMs"].number;
    call.exportIndex = FindExport(o["export"].text);
    if (call.exportIndex < 0) {
      error_ = "line " + std::to_string(number) + ": an unknown export " + o["export"].text;
      return;
    }
    const ExportInfo& info = Export(call.exportIndex);
    ArgumentsOf(o["arguments"], info.argumentNames, info.argumentCount, call.arguments);
    call.described = DescribeCall(call.exportIndex, call.arguments);
    call.result = o["result"].boolean;
    call.lastError = DWORD(o["lastError"].Integer());
    call.submitted = o["submitted"].boolean;
    for (const JsonValue& i : o["initializations"].items) {
      InitializationEntry init;
      init.maxCount = UINT32(i["maxCount"].Integer());
      init.mode = DWORD(i["feedback"].Integer());
      init.timeMs = i["timeMs"].number;
      init.answer.result = i["result"].boolean;
      init.answer.error = DWORD(i["error"].Integer());
      FindingsOf(i["warnings"], false, init.answer.warnings);
      for (const JsonValue& n : i["notes"].items)
        if (!n["rule"].IsNull()) init.answer.notes.push_back(FindingOf(n, true));
      call.initializations.push_back(std::move(init));
    }
    for (const JsonValue& f : o["frames"].items) {
      FrameEntry frame;
      frame.index = int(f["frame"].Integer());
      frame.timeMs = f["timeMs"].number;
      frame.predicted.result = f["result"].boolean;
      frame.predicted.error = DWORD(f["error"].Integer());
      frame.clampShiftX = int(f["clampShiftX"].Integer());
      for (const JsonValue& c : f["contacts"].items) {
        POINTER_TOUCH_INFO t{};
        t.pointerInfo.pointerType = PT_TOUCH;
        t.pointerInfo.pointerId = UINT32(c["id"].Integer());
        t.pointerInfo.pointerFlags = UINT32(c["pointerFlags"].Integer());
        t.pointerInfo.ptPixelLocation = {LONG(c["x"].Integer()), LONG(c["y"].Integer())};
        t.touchMask = UINT32(c["touchMask"].Integer());
        if (!c["rect"].IsNull()) t.rcContact = RectOf(c["rect"]);
        t.orientation = UINT32(c["orientation"].Integer());
        t.pressure = UINT32(c["pressure"].Integer());
        frame.contacts.push_back(t);
      }
      FindingsOf(f["warnings"], false, frame.predicted.warnings);
      for (const JsonValue& n : f["notes"].items) {
        if (n["rule"].IsNull())
          frame.explanations.push_back(n["text"].text);
        else
          frame.predicted.notes.push_back(FindingOf(n, true));
      }
      call.frames.push_back(std::move(frame));
    }
    for (const JsonValue& p : o["platformCalls"].items) {
      const std::string& name = p["function"].text;
      if (name == "InitializeTouchInjection")
        call.platformCalls.push_back({platform_calls::Api::InitializeTouchInjection, p["maxCount"].Integer(),
                                      p["feedback"].Integer()});
      else if (name == "InjectTouchInput")
        call.platformCalls.push_back({platform_calls::Api::InjectTouchInput, p["count"].Integer(), 0});
    }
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
    g.number = int(o["gesture"].Integer());
    for (int i = 0; i < kGestureCount; ++i)
      if (o["name"].text == Gesture(i).name) g.gestureIndex = i;
    const GestureInfo& info = Gesture(g.gestureIndex);
    ArgumentsOf(o["arguments"], info.argumentNames, info.argumentCount, g.arguments);
    if (info.pointStride) {
      g.pointCount = int(o["count"].Integer());
      for (const JsonValue& point : o["points"].items) {
        if (point.items.size() != size_t(info.pointStride)) break;
        for (const JsonValue& value : point.items) g.points.push_back(INT32(value.Integer()));
      }
    }
    g.intervalMs = int(o["intervalMs"].Integer());
    g.restMs = int(o["restMs"].Integer());
    g.beginMs = o["beginMs"].number;
    g.endMs = o["endMs"].number;
    g.result = o["result"].boolean;
    g.lastError = DWORD(o["lastError"].Integer());
    g.exportCalls = int(o["exportCalls"].Integer());
    begin.described = DescribeGestureCall(g.gestureIndex, g.arguments, g.points.empty() ? nullptr : g.points.data(),
                                          int(g.points.size()) / (info.pointStride ? info.pointStride : 1));
    ListedEvent end = begin;
    end.kind = ListedEvent::Kind::GestureEnd;
    Emit(std::move(begin));
    for (CallEntry& call : gestureCalls_) {
      ListedEvent e;
      e.kind = ListedEvent::Kind::Call;
      e.call = std::move(call);
      Emit(std::move(e));
    }
    gestureCalls_.clear();
    Emit(std::move(end));
  } else if (type == "end") {
    EndEntry end;
    FindingsOf(o["warnings"], false, end.warnings);
    for (const JsonValue& a : o["active"].items)
      end.active.push_back({UINT32(a["id"].Integer()),
                            a["state"].text == "touching"   ? touch_model::ContactState::Touching
                            : a["state"].text == "hovering" ? touch_model::ContactState::Hovering
                                                            : touch_model::ContactState::None,
                            {LONG(a["x"].Integer()), LONG(a["y"].Integer())}});
    end.largestGapMs = o["largestGapMs"].IsNull() ? -1 : o["largestGapMs"].number;
    end.timeMs = o["timeMs"].number;
    ended_ = true;
    Finish(true, std::move(end));
  }
}

bool ListingReader::Next(ListedEvent& event) {
  while (ready_.empty() && error_.empty() && !finished_) {
    std::string line;
    if (havePending_) {
      line = std::move(pendingLine_);
      havePending_ = false;
    } else if (!ReadLine(line)) {
      if (!started_) {
        error_ = processCount_ ? "the listing has " + std::to_string(processCount_) + " process" +
                                     (processCount_ == 1 ? "" : "es") + ", not " + std::to_string(wanted_)
                               : "no process in the listing";
        break;
      }
      for (CallEntry& call : gestureCalls_) {  // a gesture call cut short
        ListedEvent e;
        e.kind = ListedEvent::Kind::Call;
        e.call = std::move(call);
        Emit(std::move(e));
      }
      gestureCalls_.clear();
      Finish(false, {});
      break;
    }
    if (lineNumber_ == 1 || (!json_ && !started_ && processCount_ == 0)) {
      const size_t first = line.find_first_not_of(" \t");
      if (lineNumber_ == 1) json_ = first != std::string::npos && line[first] == '{';
    }
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (json_) {
      JsonLine(line, lineNumber_);
      continue;
    }
    // Text: an entry is its line and the indented lines under it.
    std::vector<std::string> lines{std::move(line)};
    std::string next;
    while (ReadLine(next)) {
      if (!next.empty() && next[0] == ' ') {
        lines.push_back(std::move(next));
        continue;
      }
      pendingLine_ = std::move(next);
      havePending_ = true;
      break;
    }
    TextEntry(lines);
  }
  if (ready_.empty()) return false;
  event = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

}  // namespace listing
