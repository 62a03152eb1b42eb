/*
 * Builds each line of the listing by appending to a single string. Line makes that string, opens
 * an Object on it, writes the type and the process, and hands the Object to a lambda that adds the
 * remaining fields. Object writes braces, names and commas, while the helpers append nested values
 * straight after the name. Order is therefore everything: a value must be finished before the next
 * name is asked for, and an inner Object must be destroyed before the outer one goes on.
 */
#include "json_lines.h"

#include <cmath>
#include <cstdio>

#include "json_value.h"
#include "shown_text.h"

namespace listing {
namespace {

// Each piece is appended to the line being built (which also keeps GCC 12's
// false -Wrestrict on chains of string additions away).
// Any bytes come out as valid UTF-8: U+FFFD for each invalid sequence,
// and U+FFFE and U+FFFF escaped, so that the page can hold the string too.
void AppendString(std::string& out, const std::string& text) {
  out += '"';
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      // NextCodePoint moves `at` past what it read, so the start is kept to copy the original
      // bytes from. The two bytes C3 A9 go out as the same two bytes.
      const size_t start = at;
      const std::uint32_t code = NextCodePoint(text, at);
      if (code == kInvalidUtf8)
        out += "\xEF\xBF\xBD";
      else if (code >= 0xFFFE && code <= 0xFFFF)
        out += code == 0xFFFE ? "\\ufffe" : "\\uffff";
      else
        out.append(text, start, at - start);
      // `at` has already moved on; falling through to the `++at` below would skip a byte.
      continue;
    }
    ++at;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          // Six characters and the terminating zero need seven bytes, so eight are enough.
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}

// One object: `{` then fields, each with its comma, then `}`.
class Object {
 public:
  // The string is held by reference and must outlive the object.
  explicit Object(std::string& out) : out_(out) { out_ += '{'; }
  // The closing brace is written when the scope ends, so the scope of an Object decides where its
  // JSON ends.
  ~Object() { out_ += '}'; }
  // The name and colon; the caller appends the value.
  std::string& Name(const char* name) {
    // The comma goes before each field but the first, so a field can be left out without leaving a
    // stray comma behind.
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    // The name is not escaped, unlike a string value, so it must hold no quote, backslash or
    // control character.
    out_ += name;
    out_ += "\":";
    return out_;
  }
  void Number(const char* name, long long value) { Name(name) += std::to_string(value); }
  void Bool(const char* name, bool value) { Name(name) += value ? "true" : "false"; }
  void String(const char* name, const std::string& value) { AppendString(Name(name), value); }
  void Null(const char* name) { Name(name) += "null"; }
  // A number where 0 means none (a gesture's), as null.
  void NumberOrNull(const char* name, long long value) {
    if (value)
      Number(name, value);
    else
      Null(name);
  }
  // Milliseconds with three decimals: 1234.5 is written as 1234.500. JSON has no form for NaN or
  // an infinity, so those become null.
  void Time(const char* name, double ms) {
    std::string& out = Name(name);
    if (!std::isfinite(ms)) {
      out += "null";
      return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", ms);
    out += text;
  }

 private:
  std::string& out_;
  bool first_ = true;
};

// `each` writes one element to the string it is given and must add no comma itself. An empty
// vector gives [].
template <typename T, typename Each>
void AppendArray(std::string& out, const std::vector<T>& items, Each each) {
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    each(out, items[i]);
  }
  out += ']';
}

// The four edges, not a position and a size: a rectangle at (10, 20) that is 100 wide and 50 high
// gives [10,20,110,70].
void AppendRect(std::string& out, const RECT& r) {
  // Four 32-bit numbers take at most 11 characters each; with three commas, two brackets and the
  // terminating zero that is 50 bytes.
  char text[64];
  std::snprintf(text, sizeof text, "[%ld,%ld,%ld,%ld]", long(r.left), long(r.top), long(r.right), long(r.bottom));
  out += text;
}

// UTF-16 (a window class) as UTF-8.
std::string Utf8(const std::wstring& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned long c = static_cast<unsigned short>(text[i]);
    // A high surrogate counts as half of a pair only when a low one follows; otherwise it is
    // passed on alone and AppendUtf8 gives it three bytes.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      const unsigned long low = static_cast<unsigned short>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        // The low half is used up here, and the loop's own step then passes the high one.
        ++i;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

// A warning or a note of the rule model.
void AppendFinding(std::string& out, const touch_model::Finding& f) {
  const touch_model::RuleInfo& rule = touch_model::Info(f.rule);
  Object o(out);
  o.String("rule", rule.keyword);
  o.String("evidence", rule.evidence);
  o.Number("code", f.error);
  o.Number("record", f.record);
  o.String("text", f.text);
  // An empty advice leaves the field out, so a reader must not count on it being there.
  if (!f.advice.empty()) o.String("advice", f.advice);
  o.String("message", touch_model::Describe(f));
}

void AppendFindings(std::string& out, const std::vector<touch_model::Finding>& findings) {
  AppendArray(out, findings, AppendFinding);
}

// The model's notes, then the module's own (worked out from the call).
void AppendNotes(std::string& out, const touch_model::Answer& answer, const std::vector<std::string>& explanations) {
  // Written by hand and not with AppendArray, because two lists of different types share one
  // array. `first` carries over from one loop to the next, so the first explanation gets a comma
  // only if a note came before it.
  out += '[';
  bool first = true;
  for (const touch_model::Finding& n : answer.notes) {
    if (!first) out += ',';
    first = false;
    AppendFinding(out, n);
  }
  for (const std::string& e : explanations) {
    if (!first) out += ',';
    first = false;
    Object o(out);
    // The null rule tells an explanation from a finding of the model; evidence, code and record
    // are left out here.
    o.Null("rule");
    o.String("text", e);
    o.String("message", "note: " + e);
  }
  out += ']';
}

void AppendContact(std::string& out, const POINTER_TOUCH_INFO& c) {
  const POINTER_INFO& p = c.pointerInfo;
  Object o(out);
  o.Number("id", p.pointerId);
  o.String("flags", touch_model::FlagNames(p.pointerFlags));
  o.Number("pointerFlags", p.pointerFlags);
  o.Number("x", p.ptPixelLocation.x);
  o.Number("y", p.ptPixelLocation.y);
  o.Number("touchMask", c.touchMask);
  // The contact area holds a meaning only when its mask bit is set. The field is written either
  // way, as null without the bit, whereas orientation and pressure below are left out.
  if (c.touchMask & TOUCH_MASK_CONTACTAREA)
    AppendRect(o.Name("rect"), c.rcContact);
  else
    o.Null("rect");
  if (c.touchMask & TOUCH_MASK_ORIENTATION) o.Number("orientation", c.orientation);
  if (c.touchMask & TOUCH_MASK_PRESSURE) o.Number("pressure", c.pressure);
}

void AppendFrame(std::string& out, const FrameEntry& f) {
  Object o(out);
  o.Number("frame", f.index);
  o.Time("timeMs", f.timeMs);
  // The result and error here are the predicted ones; the platform's own follow only if it
  // answered.
  o.Bool("result", f.predicted.result);
  o.Number("error", f.predicted.error);
  if (f.platformAnswered) {
    o.Bool("platformResult", f.platformResult);
    o.Number("platformError", f.platformError);
  }
  // Left out when there was no shift, so a missing field reads as 0.
  if (f.clampShiftX) o.Number("clampShiftX", f.clampShiftX);
  AppendArray(o.Name("contacts"), f.contacts, AppendContact);
  AppendFindings(o.Name("warnings"), f.predicted.warnings);
  AppendNotes(o.Name("notes"), f.predicted, f.explanations);
}

void AppendInitialization(std::string& out, const InitializationEntry& i) {
  Object o(out);
  o.Number("maxCount", i.maxCount);
  o.Number("feedback", i.mode);
  o.Time("timeMs", i.timeMs);
  o.Bool("result", i.answer.result);
  o.Number("error", i.answer.error);
  AppendFindings(o.Name("warnings"), i.answer.warnings);
  // An initialization has no explanations of its own, so the array holds the model's notes alone.
  AppendNotes(o.Name("notes"), i.answer, {});
}

// A platform call with the arguments it was recorded with, by name.
void AppendPlatformCall(std::string& out, const platform_calls::Call& c) {
  Object o(out);
  o.String("function", platform_calls::ApiName(c.api));
  const platform_calls::ArgumentNames names = platform_calls::ArgumentsOf(c.api);
  // A null name means there is no such argument to show, and its value is dropped.
  if (names.a) o.Number(names.a, c.a);
  if (names.b) o.Number(names.b, c.b);
}

// `names` and `values` run in parallel, and both must hold at least `count` entries. A count of 0
// gives {}.
void AppendArguments(std::string& out, const char* const* names, int count, const INT32* values) {
  Object o(out);
  for (int a = 0; a < count; ++a) o.Number(names[a], values[a]);
}

// Takes the open Object and not the string, so the layout's fields stand directly in the line's
// own object and are not nested.
void AppendLayout(Object& o, const Layout& layout) {
  o.Bool("scriptedDesktop", layout.scriptedDesktop);
  // This is the line's own string, so no other field may be started until the closing bracket is
  // in.
  std::string& out = o.Name("primaryScreen");
  out += '[';
  out += std::to_string(layout.screenWidth);
  out += ',';
  out += std::to_string(layout.screenHeight);
  out += ']';
  AppendRect(o.Name("desktop"), layout.desktop);
  AppendArray(o.Name("monitors"), layout.monitors, AppendRect);
  if (!layout.monitorScales.empty())
    AppendArray(o.Name("monitorScales"), layout.monitorScales,
                [](std::string& out, int percent) { out += std::to_string(percent); });
  if (!layout.windowClass.empty()) {
    // Ends with this block, which closes its brace before the caller adds more fields.
    Object window(o.Name("window"));
    window.String("class", Utf8(layout.windowClass));
    AppendRect(window.Name("rect"), layout.window);
  }
}

void AppendExpectation(Object& o, const Expectation& e) {
  // Without a keyword nothing was expected, and the whole field is left out.
  if (e.keyword.empty()) return;
  Object expected(o.Name("expected"));
  expected.String("rule", e.keyword);
  expected.Number("line", e.line);
  expected.Bool("met", e.met);
}

// One line of the listing: an object of its type and process, then the fields `fill` adds.
template <typename Fill>
std::string Line(const char* type, long process, Fill fill) {
  std::string out;
  {
    // The inner block destroys the Object before the return below reads `out`; without it the
    // closing brace would be missing from the returned line.
    Object o(out);
    o.String("type", type);
    o.Number("process", process);
    fill(o);
  }
  // AppendString escapes line breaks inside strings, so this one is the only raw line break and
  // ends the record.
  return out + "\n";
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out;
  AppendString(out, text);
  return out;
}

std::string JsonProcess(long process, const std::string& tool, const std::string& program, const Layout& layout,
                        const std::string& clock, int expiryMs, const std::string& startedAt,
                        const std::string& flush) {
  // Capturing by reference is fine because Line runs the lambda before it returns; the same holds
  // for the other writers below.
  return Line("process", process, [&](Object& o) {
    o.String("tool", tool);
    o.String("program", program);
    AppendLayout(o, layout);
    o.String("clock", clock);
    o.Number("expiryMs", expiryMs);
    if (!startedAt.empty()) o.String("startedAt", startedAt);
    if (!flush.empty()) o.String("flush", flush);
  });
}

std::string JsonSetting(long process, int line, const std::string& text, const Layout& layout,
                        const std::vector<touch_model::Finding>& warnings, const std::string& problemRule,
                        const std::string& problemText) {
  return Line("setting", process, [&](Object& o) {
    o.Number("line", line);
    o.String("text", text);
    AppendLayout(o, layout);
    AppendFindings(o.Name("warnings"), warnings);
    // Both problem fields are left out when there is no problem, while a gesture line writes them
    // as null.
    if (!problemRule.empty()) {
      o.String("problemRule", problemRule);
      o.String("problemText", problemText);
    }
  });
}

std::string JsonSettingCall(long process, const SettingCallEntry& setting, const Layout& layout) {
  return JsonSetting(process, 0, SettingCallText(setting), layout, {}, setting.problemRule, setting.problemText);
}

std::string JsonCall(long process, const CallEntry& call) {
  // The export's entry supplies the name and the argument names; the call itself holds only the
  // values.
  const ExportInfo& e = Export(call.exportIndex);
  return Line("call", process, [&](Object& o) {
    o.Number("call", call.number);
    o.Number("line", call.line);
    o.NumberOrNull("gesture", call.gesture);
    o.NumberOrNull("overlappedGesture", call.overlappedGesture);
    o.Time("timeMs", call.timeMs);
    o.String("export", e.name);
    AppendArguments(o.Name("arguments"), e.argumentNames, e.argumentCount, call.arguments);
    o.String("described", call.described);
    o.Bool("result", call.result);
    o.Number("lastError", call.lastError);
    o.Bool("submitted", call.submitted);
    AppendExpectation(o, call.expectation);
    AppendArray(o.Name("platformCalls"), call.platformCalls, AppendPlatformCall);
    AppendArray(o.Name("initializations"), call.initializations, AppendInitialization);
    AppendArray(o.Name("frames"), call.frames, AppendFrame);
  });
}

std::string JsonGesture(long process, const GestureEntry& g) {
  const GestureInfo& info = Gesture(g.gestureIndex);
  return Line("gesture", process, [&](Object& o) {
    o.Number("gesture", g.number);
    o.Number("line", g.line);
    o.String("name", info.name);
    AppendArguments(o.Name("arguments"), info.argumentNames, info.argumentCount, g.arguments);
    // A stride of 0 means the gesture takes no points, and then both count and points are left
    // out.
    if (info.pointStride) {
      o.Number("count", g.pointCount);
      // [[x, y, atMs], ...] or [[x0, y0, x1, y1, atMs], ...]
      std::string& points = o.Name("points");
      points += '[';
      // Only whole points are written: with a stride of 3 and 7 values, the points at 0 and 3 are
      // written and the last value is not.
      for (size_t p = 0; p + info.pointStride <= g.points.size(); p += info.pointStride) {
        points += p ? ",[" : "[";
        for (int i = 0; i < info.pointStride; ++i) {
          if (i) points += ',';
          points += std::to_string(g.points[p + i]);
        }
        points += ']';
      }
      points += ']';
    }
    o.Number("intervalMs", g.intervalMs);
    o.Number("restMs", g.restMs);
    o.Time("beginMs", g.beginMs);
    o.Time("endMs", g.endMs);
    o.Bool("result", g.result);
    o.Number("lastError", g.lastError);
    o.Number("exportCalls", g.exportCalls);
    if (g.problemRule.empty()) {
      o.Null("problemRule");
      o.Null("problemText");
    } else {
      o.String("problemRule", g.problemRule);
      o.String("problemText", g.problemText);
    }
    // The error alone is not enough: a gesture that succeeded is not cancelled, whatever its last
    // error holds.
    o.Bool("cancelled", !g.result && g.lastError == kErrorCancelled);
    AppendExpectation(o, g.expectation);
  });
}

std::string JsonEnd(long process, const EndEntry& end) {
  return Line("end", process, [&](Object& o) {
    o.Number("calls", end.calls);
    o.Number("frames", end.frames);
    o.Number("refused", end.refused);
    o.Number("warningCount", end.warningCount);
    o.Number("expectedCount", end.expectedCount);
    o.Number("gestures", end.gestures.gestures);
    o.Number("failedGestures", end.gestures.failed());
    o.Number("failedBeforeAnyFrame", end.gestures.beforeAnyFrame);
    o.Number("refusedByPlatform", end.gestures.refusedByPlatform);
    o.Number("cancelledGestures", end.gestures.cancelled);
    AppendExpectation(o, end.expectation);
    o.Time("timeMs", end.timeMs);
    // A negative gap stands for none and becomes null, while 0 is written as a real gap.
    if (end.largestGapMs >= 0)
      o.Time("largestGapMs", end.largestGapMs);
    else
      o.Null("largestGapMs");
    // `text` is the line's own string again; each contact closes its brace at the end of the
    // lambda, before AppendArray adds the next comma.
    AppendArray(o.Name("active"), end.active, [](std::string& text, const touch_model::ActiveContact& a) {
      Object contact(text);
      contact.Number("id", a.pointerId);
      contact.String("state", a.state == touch_model::ContactState::Touching   ? "touching"
                              : a.state == touch_model::ContactState::Hovering ? "hovering"
                                                                               : "none");
      contact.Number("x", a.at.x);
      contact.Number("y", a.at.y);
    });
    AppendFindings(o.Name("warnings"), end.warnings);
  });
}

}  // namespace listing
