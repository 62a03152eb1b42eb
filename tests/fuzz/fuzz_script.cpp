// Feeds arbitrary bytes to the trace tool's script reader, for a dry run and
// for --inject, and checks what its header promises for any text: all or
// nothing, commands in line order and within their kinds, words read whole,
// and --inject refusing only the dry-run settings. An accepted script is
// also written back in plain form, which must read as the same commands.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "listing.h"
#include "script.h"

namespace {

using trace::Command;
using trace::CommandKind;
using trace::Script;

// Lines as the reader counts them: a last line without its newline counts.
int LineCount(const std::string& text) {
  // "a\nb" has one newline and an unfinished last line, which makes 2. "a\n" makes 1 and an empty
  // text 0.
  const int newlines = int(std::count(text.begin(), text.end(), '\n'));
  return newlines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

int ErrorLine(const Script& script) {
  int line = 0;
  if (std::sscanf(script.error.c_str(), "line %d: ", &line) != 1) return 0;
  return script.error.rfind("line " + std::to_string(line) + ": ", 0) == 0 ? line : 0;
}

// The kinds that ParseScript must refuse for --inject. RealDesktop is not among them.
bool IsDryRunSetting(const Command& c) {
  return c.kind == CommandKind::Screen || c.kind == CommandKind::Monitor || c.kind == CommandKind::Window;
}

// The line number is part of the comparison, so PlainText has to put each command back on its own
// line. Comparing bytes is sound here because neither an array of INT32 nor a RECT has padding.
bool SameCommand(const Command& a, const Command& b) {
  return a.kind == b.kind && a.line == b.line && a.exportIndex == b.exportIndex &&
         std::memcmp(a.arguments, b.arguments, sizeof a.arguments) == 0 && a.windowClass == b.windowClass &&
         std::memcmp(&a.rect, &b.rect, sizeof a.rect) == 0;
}

bool SameCommands(const Script& a, const Script& b) {
  // The sizes come first because this form of std::equal reads as many elements from `b` as `a`
  // has.
  return a.commands.size() == b.commands.size() &&
         std::equal(a.commands.begin(), a.commands.end(), b.commands.begin(), SameCommand);
}

// Well-formed UTF-16 without a NUL; appends its UTF-8 to `utf8`.
bool NarrowUtf16(const std::wstring& wide, std::string& utf8) {
  for (size_t i = 0; i < wide.size(); ++i) {
    unsigned long code = static_cast<unsigned long>(wide[i]);
    // A low surrogate may only follow a high one, which the next branch consumes with it, so one
    // met here stands alone. Where wchar_t has 32 bits, values above 0xFFFF are no UTF-16 units
    // and fail too.
    if (code == 0 || code > 0xFFFF || (code >= 0xDC00 && code <= 0xDFFF)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 1 == wide.size()) return false;
      const unsigned long low = static_cast<unsigned long>(wide[++i]);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which becomes the bytes F0 9F 98 80
      // below.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (code < 0x80) {
      utf8 += char(code);
    } else if (code < 0x800) {
      // The shift binds tighter than the `|`: 0xE9 gives C0 | 3 = C3, then 80 | 29 = A9.
      utf8 += char(0xC0 | code >> 6), utf8 += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      utf8 += char(0xE0 | code >> 12), utf8 += char(0x80 | (code >> 6 & 0x3F)), utf8 += char(0x80 | (code & 0x3F));
    } else {
      utf8 += char(0xF0 | code >> 18), utf8 += char(0x80 | (code >> 12 & 0x3F));
      utf8 += char(0x80 | (code >> 6 & 0x3F)), utf8 += char(0x80 | (code & 0x3F));
    }
  }
  return true;
}

// The kind decides which fields may be set. The others must hold their neutral value: -1 for an
// index, zero for surplus arguments, empty for waypoints and class.
void CheckCommand(const Command& c) {
  if (c.kind == CommandKind::Call) {
    FUZZ_CHECK(c.exportIndex >= 0 && c.exportIndex < listing::kExportCount, "a call names an export");
    // An export with four arguments must leave the last two of the six at zero. PlainLine writes
    // only the counted ones, so a leftover value would be lost on the way back.
    for (int a = listing::Export(c.exportIndex).argumentCount; a < 6; ++a)
      FUZZ_CHECK(c.arguments[a] == 0, "arguments past the export's count are zero");
  } else {
    FUZZ_CHECK(c.exportIndex == -1, "only a call names an export");
  }
  if (c.kind == CommandKind::Gesture) {
    FUZZ_CHECK(c.gestureIndex >= 0 && c.gestureIndex < listing::kGestureCount, "a gesture names one");
    for (int a = listing::Gesture(c.gestureIndex).argumentCount; a < 6; ++a)
      FUZZ_CHECK(c.arguments[a] == 0, "arguments past the gesture's count are zero");
  } else {
    FUZZ_CHECK(c.gestureIndex == -1, "only a gesture names one");
  }
  if (c.kind == CommandKind::Interval) FUZZ_CHECK(c.arguments[0] >= 1 && c.arguments[0] <= 50, "interval of 1 to 50");
  if (c.kind == CommandKind::Rest) FUZZ_CHECK(c.arguments[0] >= 0 && c.arguments[0] <= 1000, "rest of 0 to 1000");
  // The stride is the number of values in one waypoint: with 3, six values are two waypoints and
  // seven are an error. Testing it for zero first keeps the remainder below from dividing by zero.
  if (c.kind == CommandKind::Gesture && listing::Gesture(c.gestureIndex).pointStride) {
    const size_t stride = size_t(listing::Gesture(c.gestureIndex).pointStride);
    FUZZ_CHECK(!c.points.empty() && c.points.size() % stride == 0, "a path has whole waypoints");
  } else {
    FUZZ_CHECK(c.points.empty(), "only a path has waypoints");
  }
  if (c.kind == CommandKind::Pause || c.kind == CommandKind::Pace) FUZZ_CHECK(c.arguments[0] >= 0, "time of 0 or more");
  if (c.kind == CommandKind::Expiry)
    FUZZ_CHECK(c.arguments[0] >= 1 && c.arguments[0] <= 60000, "expiry of 1 to 60000");
  if (c.kind == CommandKind::Screen) FUZZ_CHECK(c.arguments[0] >= 1 && c.arguments[1] >= 1, "screen of 1 x 1 or more");
  if (c.kind == CommandKind::Monitor)
    FUZZ_CHECK(c.rect.right > c.rect.left && c.rect.bottom > c.rect.top, "monitor not empty");
  if (c.kind != CommandKind::Window) FUZZ_CHECK(c.windowClass.empty(), "only a window has a class");
  std::string ignored;
  FUZZ_CHECK(NarrowUtf16(c.windowClass, ignored), "the class is UTF-16 without a NUL");
}

// The plain form of one command: numbers in decimal, the class in UTF-8.
std::string PlainLine(const Command& c) {
  // Each number brings its own leading blank, so 3 and 4 give " 3 4", ready to follow a name, and
  // a count of 0 adds nothing.
  auto numbers = [](const INT32* values, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += " " + std::to_string(values[i]);
    return out;
  };
  const INT32 rect[] = {INT32(c.rect.left), INT32(c.rect.top), INT32(c.rect.right), INT32(c.rect.bottom)};
  switch (c.kind) {
    case CommandKind::Call: {
      const listing::ExportInfo& e = listing::Export(c.exportIndex);
      return e.name + numbers(c.arguments, e.argumentCount);
    }
    case CommandKind::Gesture: {
      const listing::GestureInfo& g = listing::Gesture(c.gestureIndex);
      std::string line = g.scriptName + numbers(c.arguments, g.argumentCount);
      // A stride of zero ends the loop at once, as `p` would never advance.
      for (size_t p = 0; g.pointStride && p < c.points.size(); p += size_t(g.pointStride))
        line += " " + listing::WaypointText(c.points.data() + p, g.pointStride);
      return line;
    }
    case CommandKind::Interval: return "interval" + numbers(c.arguments, 1);
    case CommandKind::Rest: return "rest" + numbers(c.arguments, 1);
    case CommandKind::Cursor: return "cursor" + numbers(c.arguments, 2);
    case CommandKind::Pause: return "pause" + numbers(c.arguments, 1);
    case CommandKind::Pace: return "pace" + numbers(c.arguments, 1);
    case CommandKind::Expiry: return "expiry" + numbers(c.arguments, 1);
    case CommandKind::Expect: return "expect " + c.keyword;
    case CommandKind::Screen: return "screen" + numbers(c.arguments, 2);
    case CommandKind::Monitor: return "monitor" + numbers(rect, 4);
    case CommandKind::RealDesktop: return "desktop real";
    case CommandKind::Window: {
      std::string name;
      // The result can be ignored because CheckCommand has already shown that the class converts.
      NarrowUtf16(c.windowClass, name);
      // A word read bare may hold a '"' but then no blank or '#'; any other goes in quotes.
      const bool bare = name.find('"') != std::string::npos;
      return "window " + (bare ? name : "\"" + name + "\"") + numbers(rect, 4);
    }
  }
  return "";
}

// The commands again, each on the line it came from.
std::string PlainText(const Script& script) {
  std::string text;
  int line = 1;
  for (const Command& c : script.commands) {
    for (; line < c.line; ++line) text += "\n";
    text += PlainLine(c) + "\n";
    ++line;
  }
  return text;
}

// Lines holding a NUL byte with no '#' before it on the line.
bool HasNulOutsideComments(const std::string& text) {
  // A newline ends the comment. A '#' inside quotes counts as well, which can only make the check
  // more lenient.
  bool comment = false;
  for (char c : text) {
    if (c == '\n') comment = false;
    else if (c == '#') comment = true;
    else if (c == '\0' && !comment) return true;
  }
  return false;
}

void CheckScript(const std::string& text, const Script& script) {
  const int lines = LineCount(text);
  if (script.ok) {
    FUZZ_CHECK(script.error.empty(), "an accepted script has no error");
    FUZZ_CHECK(!HasNulOutsideComments(text), "a NUL byte outside a comment is an error");
  } else {
    FUZZ_CHECK(script.commands.empty(), "a refused script has no commands");
    const int line = ErrorLine(script);
    FUZZ_CHECK(line >= 1 && line <= lines, "the error names a line of the text");
  }
  // Starting from 0 and demanding a strictly higher line each time gives both promises at once: no
  // line below 1, and no two commands on one line.
  int previous = 0;
  for (const Command& c : script.commands) {
    FUZZ_CHECK(c.line > previous && c.line <= lines, "commands in line order, one a line");
    previous = c.line;
    CheckCommand(c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // With -1 libFuzzer keeps the input out of its corpus.
  if (size > 4096) return -1;  // a few dozen lines say all a longer script would
  // Built from pointer and size, so that NUL bytes inside the data reach the reader.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Script dryRun = trace::ParseScript(text, false);
  const Script injecting = trace::ParseScript(text, true);
  CheckScript(text, dryRun);
  CheckScript(text, injecting);

  // Finds the first setting in line order, which is the one that --inject has to name.
  const auto setting = std::find_if(dryRun.commands.begin(), dryRun.commands.end(), IsDryRunSetting);
  if (dryRun.ok && setting == dryRun.commands.end()) {
    FUZZ_CHECK(injecting.ok && SameCommands(dryRun, injecting), "without dry-run settings --inject reads alike");
  } else if (dryRun.ok) {
    FUZZ_CHECK(!injecting.ok && ErrorLine(injecting) == setting->line, "--inject refuses the first dry-run setting");
  } else {
    FUZZ_CHECK(!injecting.ok && ErrorLine(injecting) <= ErrorLine(dryRun), "--inject reads no further than a dry run");
  }

  if (dryRun.ok) {
    // Read as a dry run, since the text may contain the settings that --inject refuses.
    const Script again = trace::ParseScript(PlainText(dryRun), false);
    FUZZ_CHECK(again.ok && SameCommands(dryRun, again), "the plain form reads as the same commands");
  }
  return 0;
}
