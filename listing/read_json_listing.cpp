// The JSON Lines listing read back: one function per type of object, each
// with an example (the writer: json_lines.cpp).
#include "read_listing.h"

#include <algorithm>
#include <cmath>

#include "json_value.h"
#include "shown_text.h"

namespace listing {

// The fields of one JSON line, each checked against the range its field
// allows; the first that is not says why.
class ListingReader::Fields {
 public:
  // A null value is 0 and skips the range check, so a call whose gesture is null gets gesture 0,
  // which JsonCall takes as a call made outside a gesture.
  long long Integer(const JsonValue& v, const char* name, long long lowest, long long highest) {
    if (v.IsNull()) return 0;
    // The number is judged while still a double, before any narrowing to 32 bits: 1.5 fails the
    // floor test, and 4294967296 fails the upper bound of an Unsigned field.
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
  // Unlike Integer, this accepts fractions of a millisecond; null is 0 here too.
  double Time(const JsonValue& v, const char* name) {
    if (v.IsNull()) return 0;
    if (v.kind != JsonValue::Kind::Number || !ValidListingTime(v.number)) {
      Problem(std::string(name) + " is not a time from 0 to 2^53 ms");
      return 0;
    }
    return v.number;
  }
  bool Bool(const JsonValue& v, const char* name) {
    if (!v.IsNull() && v.kind != JsonValue::Kind::Bool) Problem(std::string(name) + " is not true or false");
    return v.boolean;
  }
  // The reference points into the JsonValue, so it is good only while the parsed line is alive and
  // unchanged.
  const std::string& Text(const JsonValue& v, const char* name) {
    if (!v.IsNull() && v.kind != JsonValue::Kind::String) Problem(std::string(name) + " is not a string");
    return v.text;
  }
  const std::string& problem() const { return problem_; }

  touch_model::Finding FindingOf(const JsonValue& v, bool note) {
    touch_model::Finding f{};
    // A rule name that FindRule does not know is not a problem: the finding keeps its listed text
    // and code and is filed under FrameTime.
    const touch_model::RuleInfo* rule = touch_model::FindRule(Text(v["rule"], "rule"));
    f.rule = rule ? rule->rule : touch_model::Rule::FrameTime;
    // The lower bound is -1 rather than 0, so a listed -1 is kept as it is; null still becomes 0.
    f.record = int(Integer(v["record"], "record", -1, INT32_MAX));
    f.text = Text(v["text"], "text");
    f.error = Unsigned(v["code"], "code");
    f.note = note;
    if (!v["advice"].IsNull()) f.advice = Text(v["advice"], "advice");
    return f;
  }

  void FindingsOf(const JsonValue& list, bool note, std::vector<touch_model::Finding>& out) {
    for (const JsonValue& v : list.items) out.push_back(FindingOf(v, note));
  }

  // Anything but four items gives an all-zero rectangle without recording a problem. Four items
  // fill left, top, right and bottom, in the order RECT declares them.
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
    // Listings before the scales were listed have none.
    const JsonValue& scales = o["monitorScales"];
    // Scales are matched to monitors by position, so they are taken only when there are equally
    // many. With two monitors and one scale, monitorScales stays empty.
    if (scales.items.size() == layout.monitors.size())
      for (const JsonValue& percent : scales.items)
        layout.monitorScales.push_back(int(Integer(percent, "monitorScales", 1, 10000)));
    const JsonValue& window = o["window"];
    if (!window.IsNull()) {
      for (unsigned char c : Text(window["class"], "class")) layout.windowClass += wchar_t(c < 0x80 ? c : '?');
      layout.window = RectOf(window["rect"], "rect");
    }
    return layout;
  }

  // The names and count come from the ExportInfo or GestureInfo of the call, so the array passed
  // in must have room for that many values.
  void ArgumentsOf(const JsonValue& v, const char* const* names, int count, INT32* arguments) {
    for (int a = 0; a < count; ++a) arguments[a] = Int32(v[names[a]], names[a]);
  }

 private:
  // Only the first problem is kept, since later ones must not replace the one that error() will
  // show.
  void Problem(const std::string& why) {
    if (problem_.empty()) problem_ = why;
  }
  std::string problem_;
};


// A process begins: its layout (the first line of its listing):
// {"type":"process","process":32,"tool":"dry run","program":"host.exe","scriptedDesktop":false,...}
void ListingReader::JsonProcess(const JsonValue& o, Fields& fields, long process, int number) {
  // Every start is a process of its own, whatever its id.
  const bool first = processCount_ + 1 == wanted_;
  Layout layout = fields.LayoutOf(o);
  // This comes before Wanted, so a line with a bad field neither raises the process count nor
  // changes layout_.
  if (!Checked(fields, number)) return;
  layout.program = o["program"].text;
  layout.startedAt = o["startedAt"].text;  // not in a paced listing
  if (first) layout_ = layout;
  // Called for its effect, not its answer: it raises processCount_ and points this id at the new
  // start. With wanted_ 2 and one start read, `first` was true and the count now becomes 2, which
  // is why `first` had to be worked out earlier.
  Wanted(process, true);
  // Wanted emits a Start by itself only for a process whose start line is absent, so a listed
  // start has to be emitted here.
  if (first) {
    started_ = true;
    ListedEvent e;
    e.kind = ListedEvent::Kind::Start;
    e.layout = layout_;
    Emit(std::move(e));
  }
}

// A display change (the dry run) or a script line that is not a call:
// {"type":"setting","process":32,"line":0,"text":"display change",...,"warnings":[]}
// or a setting call of the gesture library (the dry run), with the check that refused it if one did:
// {"type":"setting","process":32,"line":0,"text":"MorvanaSetGestureInterval(intervalMs=200) -> 0, ...",
//  ...,"problemRule":"gesture-interval","problemText":"intervalMs 200 is outside 1 to 50 ms, ..."}
void ListingReader::JsonSetting(const JsonValue& o, Fields& fields, int number) {
  ListedEvent e;
  e.kind = ListedEvent::Kind::Setting;
  e.text = fields.Text(o["text"], "text");
  e.layout = fields.LayoutOf(o);
  fields.FindingsOf(o["warnings"], false, e.warnings);
  SettingCallEntry setting;
  // The refusal is read before ReadSettingCall runs; that function fills in only the call, value
  // and last error, so these two fields survive it.
  setting.problemRule = fields.Text(o["problemRule"], "problemRule");
  setting.problemText = fields.Text(o["problemText"], "problemText");
  const bool scriptLine = fields.Int32(o["line"], "line") != 0;
  if (!Checked(fields, number)) return;
  // From here on, setting calls and the End event carry this layout. It is replaced only after
  // Checked, so a bad line leaves the old one.
  layout_ = e.layout;
  // A script line or an entry with warnings stays a plain Setting even if its text looks like a
  // call. A text that ReadSettingCall turns down, such as a display change, falls through as well.
  if (!scriptLine && e.warnings.empty() && ReadSettingCall(e.text, setting))
    return EmitSettingCall(std::move(setting));
  totals_.warningCount += int(e.warnings.size());
  Emit(std::move(e));
}

// An export call with everything it made; a gesture's calls wait for its object:
// {"type":"call","process":32,"call":1,"line":0,"gesture":null,"timeMs":0,"export":"OneFingerInjectionRelative",...}
void ListingReader::JsonCall(const JsonValue& o, Fields& fields, int number) {
  CallEntry call;
  call.number = fields.Int32(o["call"], "call");
  call.line = fields.Int32(o["line"], "line");
  call.gesture = fields.Int32(o["gesture"], "gesture");
  call.overlappedGesture = fields.Int32(o["overlappedGesture"], "overlappedGesture");
  call.timeMs = fields.Time(o["timeMs"], "timeMs");
  call.exportIndex = FindExport(fields.Text(o["export"], "export"));
  // The index has to be valid before Export uses it. An unknown name is no problem of Fields, so
  // the error is set here, again without replacing an earlier one.
  if (call.exportIndex < 0) {
    if (error_.empty()) error_ = "line " + std::to_string(number) + ": an unknown export " + QuotedWord(o["export"].text);
    return;
  }
  const ExportInfo& info = Export(call.exportIndex);
  fields.ArgumentsOf(o["arguments"], info.argumentNames, info.argumentCount, call.arguments);
  // The description is built again from the export and its arguments, not taken from the line.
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
    // A note without a rule is left out here, whereas a frame keeps such a note as an explanation.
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
      // Zeroed first, so that members the listing does not give stay 0; rcContact stays empty when
      // the rect is null.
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
      // The rule decides where a note goes: with one it is a finding of the predicted answer,
      // without one it is plain text explaining the frame.
      if (n["rule"].IsNull())
        frame.explanations.push_back(fields.Text(n["text"], "text"));
      else
        frame.predicted.notes.push_back(fields.FindingOf(n, true));
    }
    call.frames.push_back(std::move(frame));
  }
  // Only these two functions are kept, and other names are passed over. The two numbers are
  // maxCount and feedback for the first, the contact count and 0 for the second.
  for (const JsonValue& p : o["platformCalls"].items) {
    const std::string& name = fields.Text(p["function"], "function");
    if (name == "InitializeTouchInjection")
      call.platformCalls.push_back({platform_calls::Api::InitializeTouchInjection,
                                    long(fields.Unsigned(p["maxCount"], "maxCount")),
                                    long(fields.Unsigned(p["feedback"], "feedback"))});
    else if (name == "InjectTouchInput")
      call.platformCalls.push_back({platform_calls::Api::InjectTouchInput, long(fields.Unsigned(p["count"], "count")), 0});
  }
  // Everything above fills only the local call, so one bad field anywhere in it means nothing is
  // counted or emitted.
  if (!Checked(fields, number)) return;
  // Counting comes before the moves below, which empty the call. A gesture's calls are counted
  // here too, so EmitGestureCalls must not count them again.
  Count(call);
  // The listing gives a gesture's object after its calls, but GestureBegin has to be emitted
  // before them, so they are held back. Other calls go out at once.
  if (call.gesture) {
    gestureCalls_.push_back(std::move(call));  // until the gesture call's object
    return;
  }
  ListedEvent e;
  e.kind = ListedEvent::Kind::Call;
  e.call = std::move(call);
  Emit(std::move(e));
}

// A gesture call, after the export calls it made:
// {"type":"gesture","process":32,"gesture":1,"line":0,"name":"MorvanaHold","arguments":{...},...}
void ListingReader::JsonGesture(const JsonValue& o, Fields& fields, int number) {
  ListedEvent begin;
  begin.kind = ListedEvent::Kind::GestureBegin;
  GestureEntry& g = begin.gesture;
  g.number = fields.Int32(o["gesture"], "gesture");
  // -1 marks a name not found; it must be ruled out before Gesture is asked for the argument
  // names.
  g.gestureIndex = -1;
  for (int i = 0; i < kGestureCount; ++i)
    if (fields.Text(o["name"], "name") == Gesture(i).name) g.gestureIndex = i;
  if (g.gestureIndex < 0) {
    if (error_.empty()) error_ = "line " + std::to_string(number) + ": an unknown gesture " + QuotedWord(o["name"].text);
    return;
  }
  const GestureInfo& info = Gesture(g.gestureIndex);
  fields.ArgumentsOf(o["arguments"], info.argumentNames, info.argumentCount, g.arguments);
  // A nonzero stride means the gesture takes a list of points, each of that many values.
  if (info.pointStride) {
    g.pointCount = fields.Int32(o["count"], "count");
    for (const JsonValue& point : o["points"].items) {
      // The first point of another size ends the list. With a stride of 2, [[1,2],[3],[5,6]]
      // leaves only 1 and 2 in g.points, while pointCount keeps the listed count.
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
  if (!Checked(fields, number)) return;
  if (!o["problemRule"].IsNull()) {
    g.problemRule = o["problemRule"].text;
    g.problemText = o["problemText"].text;
  }
  // A setting call has no time of its own and is given latestMs_, so one listed after this gesture
  // is placed no earlier than the gesture's end.
  latestMs_ = std::max(latestMs_, g.endMs);
  CountGesture(g);
  // The values are stored flat, so the number of points is the size divided by the stride: 6
  // values with a stride of 3 are 2 points. A gesture without points has stride 0, and dividing by
  // 1 instead avoids a division by zero.
  begin.described = DescribeGestureCall(g.gestureIndex, g.arguments, g.points.empty() ? nullptr : g.points.data(),
                                        int(g.points.size()) / (info.pointStride ? info.pointStride : 1));
  // Copied before `begin` is moved away, so both events carry the complete gesture, its result
  // included.
  ListedEvent end = begin;
  end.kind = ListedEvent::Kind::GestureEnd;
  // The order matters: begin, the calls held back, then end, so a consumer sees the calls inside
  // their gesture.
  Emit(std::move(begin));
  EmitGestureCalls();
  Emit(std::move(end));
}

// The end of a process:
// {"type":"end","process":32,"calls":3,"frames":3,"refused":0,...,"active":[],"warnings":[]}
void ListingReader::JsonEnd(const JsonValue& o, Fields& fields, int number) {
  // The line's own totals, such as calls and frames, are not read: Finish takes those counted from
  // the entries and adds only what is read here.
  EndEntry end;
  fields.FindingsOf(o["warnings"], false, end.warnings);
  for (const JsonValue& a : o["active"].items) {
    const std::string& state = fields.Text(a["state"], "state");
    // A state other than these two words becomes None, without a problem.
    end.active.push_back({fields.Unsigned(a["id"], "id"),
                          state == "touching"   ? touch_model::ContactState::Touching
                          : state == "hovering" ? touch_model::ContactState::Hovering
                                                : touch_model::ContactState::None,
                          {fields.Int32(a["x"], "x"), fields.Int32(a["y"], "y")}});
  }
  // Time would turn null into 0, so null is caught first and becomes -1, which keeps "no gap
  // listed" apart from a gap of 0 ms.
  end.largestGapMs = o["largestGapMs"].IsNull() ? -1 : fields.Time(o["largestGapMs"], "largestGapMs");
  end.timeMs = fields.Time(o["timeMs"], "timeMs");
  if (!Checked(fields, number)) return;
  ended_ = true;
  Finish(true, std::move(end));
}

// What is wrong with a line's fields: an error naming the line.
bool ListingReader::Checked(const Fields& fields, int number) {
  // Callers ask this once their fields are read and before they change the reader's state; on
  // false they must drop the entry. The error set here also ends the loop in Next.
  if (fields.problem().empty()) return true;
  if (error_.empty()) error_ = "line " + std::to_string(number) + ": " + fields.problem();
  return false;
}

void ListingReader::JsonLine(const std::string& line, int number) {
  JsonValue o;
  std::string why;
  // Next has already set lastEntry_, so a line that does not parse is a cut when nothing follows
  // it and damage otherwise.
  if (!ParseJson(line, o, &why)) return Incomplete(number, why);
  // This is damage even on the last line: a value such as [1] parsed whole, so it was not cut
  // short.
  if (o.kind != JsonValue::Kind::Object) return Damaged(number, "not an object");
  // A new Fields for each line, so its problem always belongs to this line number.
  Fields fields;
  const std::string& type = fields.Text(o["type"], "type");
  const long process = long(fields.Unsigned(o["process"], "process"));
  if (!Checked(fields, number)) return;
  // Starts are handled before the Wanted below, which would count a new id as a process without a
  // start line, and the start would then be counted a second time.
  if (type == "process") return JsonProcess(o, fields, process, number);
  // Entries of other processes stop here, so their remaining fields are never checked and cannot
  // cause an error.
  if (!Wanted(process, false)) return;
  // An object of another type matches no branch and is skipped without an error.
  if (type == "setting")
    JsonSetting(o, fields, number);
  else if (type == "call")
    JsonCall(o, fields, number);
  else if (type == "gesture")
    JsonGesture(o, fields, number);
  else if (type == "end")
    JsonEnd(o, fields, number);
}

}  // namespace listing
