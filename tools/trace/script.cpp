#include "script.h"

#include "gesture_rules.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "shown_text.h"

namespace trace {
namespace {

using listing::ExportInfo;

// The commands besides the exports' names.
const char* const kSettings[] = {"cursor", "pause", "pace", "expiry", "screen", "monitor", "window", "desktop",
                                 "interval", "rest", "expect"};

// The gesture library's interval, as MorvanaSetGestureInterval takes it.
constexpr INT32 kShortestIntervalMs = 1;
constexpr INT32 kLongestIntervalMs = 50;
// And its rest time, as MorvanaSetRestTime takes it.
constexpr INT32 kLongestRestMs = 1000;

struct Failure {
  std::string message;
  bool unknownCommand = false;  // the list of commands is said once, by the reader of all the lines
};

std::vector<std::string> Commands() {
  std::vector<std::string> commands(std::begin(kSettings), std::end(kSettings));
  for (int e = 0; e < listing::kExportCount; ++e) commands.push_back(listing::Export(e).name);
  for (int g = 0; g < listing::kGestureCount; ++g) commands.push_back(listing::Gesture(g).scriptName);
  return commands;
}

// A word for a message: at most 80 characters of it, a NUL byte or another
// control character shown as \xNN, so that the text goes on past it.
std::string Shown(const std::string& word) { return listing::QuotedWord(word); }

// Past this length no word is taken for a misspelling of a command or a name.
constexpr size_t kLongestMisspelt = 64;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Edits (insert, delete, replace, swap of neighbours) from one word to the
// other, letter case aside: "TwoFingerInjektion" is one from "TwoFingerInjection".
size_t Distance(const std::string& a, const std::string& b) {
  // Three rows of the table (the swap looks two back), reused: a long
  // unknown word costs no allocation per letter.
  std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + change});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, previous);
    std::swap(previous, row);
  }
  return previous[b.size()];
}


// Splits a line into words; a word in double quotes may hold spaces, and
// an unquoted '#' starts a comment. A NUL byte would end the word for every
// reader of C strings after it, so it is refused wherever it sits in one.
// `spare`: strings whose buffers the words take.
bool Split(const std::string& line, std::vector<std::string>& words, std::vector<std::string>& spare,
           std::string& error) {
  const auto add = [&](size_t from, size_t length) {
    words.emplace_back();
    if (!spare.empty()) {
      words.back().swap(spare.back());
      spare.pop_back();
    }
    words.back().assign(line, from, length);
  };
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        error = "expected a closing \" after " + Shown(line.substr(i));
        return false;
      }
      add(i + 1, end - i - 1);
      i = end + 1;
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#')
        ++end;
      add(i, end - i);
      i = end;
    }
    if (!words.empty() && words.back().find('\0') != std::string::npos) {
      error = "expected text, got a NUL byte in \"" + Shown(words.back()) + "\"";
      return false;
    }
  }
  return true;
}

// The platform's window queries give class names in UTF-16; the script is
// UTF-8. False for bytes that are not UTF-8 (a stray or missing continuation
// byte, an overlong form, a surrogate, beyond U+10FFFF).
bool WidenUtf8(const std::string& text, std::wstring& wide) {
  wide.clear();
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    UINT32 code = lead;
    UINT32 least = 0;
    if (lead >= 0xF8 || (lead >= 0x80 && lead < 0xC0)) return false;
    if (lead >= 0xF0) {
      length = 4;
      code = lead & 0x07;
      least = 0x10000;
    } else if (lead >= 0xE0) {
      length = 3;
      code = lead & 0x0F;
      least = 0x800;
    } else if (lead >= 0xC0) {
      length = 2;
      code = lead & 0x1F;
      least = 0x80;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code >= 0x10000) {
      wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(code);
    }
    i += length;
  }
  return true;
}

bool ParseNumber(const std::string& word, INT32& value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(word.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<INT32>(parsed);
  return true;
}

INT32 Number(const std::string& word, const char* what) {
  INT32 value = 0;
  if (!ParseNumber(word, value))
    throw Failure{std::string("expected a 32-bit integer for ") + what + ", got \"" + Shown(word) + "\""};
  return value;
}

// A phase or mode given by name (`nameOf` its names, 0 to count - 1) or by number.
template <typename NameOf>
INT32 Named(const std::string& word, const char* what, NameOf nameOf, int count, const char* kind) {
  for (int i = 0; i < count; ++i)
    if (word == nameOf(i)) return i;
  INT32 value = 0;
  if (ParseNumber(word, value)) return value;
  std::string choices;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    choices += std::string(nameOf(i)) + ", ";
    names.push_back(nameOf(i));
  }
  throw Failure{std::string("expected a ") + kind + " (" + choices + "or a number) for " + what + ", got \"" +
                Shown(word) + "\"" + NearestOf(word, names)};
}

void ExpectCount(const std::vector<std::string>& words, size_t count, const char* usage) {
  if (words.size() - 1 != count) [[unlikely]]
    throw Failure{words[0] + " takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s") + " (" + usage +
                  "), got " + std::to_string(words.size() - 1)};
}

// The same for a call, whose usage is its argument names.
void ExpectCount(const std::vector<std::string>& words, int count, const char* const* argumentNames) {
  if (words.size() - 1 == size_t(count)) return;
  std::string usage;
  for (int a = 0; a < count; ++a) usage += std::string(a ? " " : "") + argumentNames[a];
  ExpectCount(words, size_t(count), usage.c_str());
}

// A call of one of the module's exports: its arguments by name, phases and modes by name too.
Command ParseExportCall(const std::vector<std::string>& words, int e) {
  Command command{};
  const ExportInfo& info = listing::Export(e);
  ExpectCount(words, info.argumentCount, info.argumentNames);
  command.kind = CommandKind::Call;
  command.exportIndex = e;
  for (int a = 0; a < info.argumentCount; ++a) {
    const std::string& word = words[a + 1];
    const char* what = info.argumentNames[a];
    if (a == info.phaseIndex)
      command.arguments[a] = Named(word, what, listing::PhaseName, 3, "phase");
    else if (a == info.modeIndex)
      command.arguments[a] = Named(
          word, what, [&info](INT32 mode) { return listing::ModeName(info, mode); }, info.namedModes, "mode");
    else
      command.arguments[a] = Number(word, what);
  }
  return command;
}

// A gesture library call: its arguments, or its waypoints for a path.
Command ParseGestureCall(const std::vector<std::string>& words, int g) {
  Command command{};
  const std::string& name = words[0];
  const listing::GestureInfo& info = listing::Gesture(g);
  if (info.pointStride) {
    const char* form = info.pointStride == 3 ? "x,y@ms" : "x0,y0,x1,y1@ms";
    if (words.size() < 2) throw Failure{name + " takes waypoints (" + form + " ...), got none"};
    command.kind = CommandKind::Gesture;
    command.gestureIndex = g;
    INT32 point[5];
    for (size_t w = 1; w < words.size(); ++w) {
      if (!listing::ParseWaypoint(words[w], info.pointStride, point))
        throw Failure{std::string("expected a waypoint ") + form + " of 32-bit integers for " + name + ", got \"" +
                      Shown(words[w]) + "\""};
      command.points.insert(command.points.end(), point, point + info.pointStride);
    }
    return command;
  }
  ExpectCount(words, info.argumentCount, info.argumentNames);
  command.kind = CommandKind::Gesture;
  command.gestureIndex = g;
  for (int a = 0; a < info.argumentCount; ++a) command.arguments[a] = Number(words[a + 1], info.argumentNames[a]);
  return command;
}

// screen, monitor and window: the dry run's scripted desktop, which --inject has no use for.
Command ParseDesktopCommand(const std::vector<std::string>& words, bool injecting) {
  Command command{};
  const std::string& name = words[0];
  if (injecting) throw Failure{name + " sets up a dry run, and --inject plays on the real desktop"};
  if (name == "screen") {
    ExpectCount(words, 2, "width height");
    command.kind = CommandKind::Screen;
    command.arguments[0] = Number(words[1], "width");
    command.arguments[1] = Number(words[2], "height");
    if (command.arguments[0] < 1 || command.arguments[1] < 1)
      throw Failure{"expected a screen of at least 1 x 1 pixels, got " + Shown(words[1]) + " x " + Shown(words[2])};
  } else if (name == "monitor") {
    ExpectCount(words, 4, "left top right bottom");
    command.kind = CommandKind::Monitor;
    command.rect = {Number(words[1], "left"), Number(words[2], "top"), Number(words[3], "right"),
                    Number(words[4], "bottom")};
    if (command.rect.right <= command.rect.left || command.rect.bottom <= command.rect.top)
      throw Failure{"expected a monitor with right beyond left and bottom below top"};
  } else {
    ExpectCount(words, 5, "class left top right bottom");
    command.kind = CommandKind::Window;
    if (!WidenUtf8(words[1], command.windowClass))
      throw Failure{"expected a window class in UTF-8, got \"" + Shown(words[1]) + "\""};
    // A real window's class holds no control character, and the listings show such text escaped.
    if (std::any_of(command.windowClass.begin(), command.windowClass.end(),
                    [](wchar_t c) { return listing::IsShownEscaped(UINT32(c)); }))
      throw Failure{"expected a window class without control characters or U+FFFE/U+FFFF, got \"" +
                    Shown(words[1]) + "\""};
    command.rect = {Number(words[2], "left"), Number(words[3], "top"), Number(words[4], "right"),
                    Number(words[5], "bottom")};
  }
  return command;
}

Command ParseCommand(const std::vector<std::string>& words, bool injecting) {
  const std::string& name = words[0];
  if (const int e = listing::FindExport(name); e >= 0) return ParseExportCall(words, e);
  if (const int g = listing::FindGesture(name); g >= 0) return ParseGestureCall(words, g);
  if (name == "screen" || name == "window" || name == "monitor") return ParseDesktopCommand(words, injecting);
  Command command{};
  if (name == "interval") {
    ExpectCount(words, 1, "milliseconds");
    command.kind = CommandKind::Interval;
    command.arguments[0] = Number(words[1], "milliseconds");
    if (command.arguments[0] < kShortestIntervalMs || command.arguments[0] > kLongestIntervalMs)
      throw Failure{"expected an interval of 1 to 50 milliseconds, got " + Shown(words[1])};
  } else if (name == "rest") {
    ExpectCount(words, 1, "milliseconds");
    command.kind = CommandKind::Rest;
    command.arguments[0] = Number(words[1], "milliseconds");
    if (command.arguments[0] < 0 || command.arguments[0] > kLongestRestMs)
      throw Failure{"expected a rest of 0 to 1000 milliseconds, got " + Shown(words[1])};
  } else if (name == "cursor") {
    ExpectCount(words, 2, "x y");
    command.kind = CommandKind::Cursor;
    command.arguments[0] = Number(words[1], "x");
    command.arguments[1] = Number(words[2], "y");
  } else if (name == "pause" || name == "pace") {
    ExpectCount(words, 1, "milliseconds");
    command.kind = name == "pause" ? CommandKind::Pause : CommandKind::Pace;
    command.arguments[0] = Number(words[1], "milliseconds");
    if (command.arguments[0] < 0) throw Failure{"expected 0 or more milliseconds, got " + Shown(words[1])};
  } else if (name == "expect") {
    ExpectCount(words, 1, "rule keyword");
    command.kind = CommandKind::Expect;
    // The platform's rules, then the gesture library's checks before any call.
    if (!touch_model::FindRule(words[1]) && !gesture_rules::FindGestureRule(words[1].data(), words[1].size())) {
      std::vector<std::string> keywords;
      for (const touch_model::RuleInfo& r : touch_model::Rules()) keywords.push_back(r.keyword);
      for (const gesture_rules::GestureRuleInfo& r : gesture_rules::kGestureRules) keywords.push_back(r.keyword);
      throw Failure{"expected a rule keyword for expect, got \"" + Shown(words[1]) + "\"" + NearestOf(words[1], keywords)};
    }
    command.keyword = words[1];
  } else if (name == "expiry") {
    ExpectCount(words, 1, "milliseconds");
    command.kind = CommandKind::Expiry;
    int ms = 0;
    if (!touch_model::ParseMilliseconds(words[1], 1, touch_model::kLongestExpiryMs, &ms))
      throw Failure{"expected 1 to 60000 whole milliseconds for expiry, got " + Shown(words[1])};
    command.arguments[0] = ms;
  } else if (name == "desktop") {
    if (words.size() != 2 || words[1] != "real") throw Failure{"expected \"desktop real\""};
    command.kind = CommandKind::RealDesktop;
  } else {
    Failure unknown{"unknown command \"" + Shown(name) + "\"", true};
    unknown.message += NearestOf(name, Commands());
    throw unknown;
  }
  return command;
}

}  // namespace

std::string NearestOf(const std::string& word, const std::vector<std::string>& valid) {
  if (valid.empty() || word.size() > kLongestMisspelt) return {};
  size_t best = 0;
  size_t bestDistance = Distance(word, valid[0]);
  for (size_t i = 1; i < valid.size(); ++i) {
    // The lengths' difference is a floor of the distance: a long unknown word skips the table.
    const size_t floor = word.size() > valid[i].size() ? word.size() - valid[i].size() : valid[i].size() - word.size();
    if (floor >= bestDistance) continue;
    const size_t distance = Distance(word, valid[i]);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return "; did you mean \"" + valid[best] + "\"?";
}

Line ParseLine(const std::string& text, int number, bool injecting) {
  Line line;
  // Kept from line to line, so that a long script is read without allocating.
  thread_local std::vector<std::string> words, spare;
  for (std::string& word : words) spare.push_back(std::move(word));
  words.clear();
  std::string error;
  if (text.size() > listing::kLongestLine) {
    error = "longer than " + std::to_string(listing::kLongestLine) + " bytes (4 MiB)";
  } else if (Split(text, words, spare, error)) {
    if (words.empty()) return line;
    try {
      line.command = ParseCommand(words, injecting);
      line.command.line = number;
      line.kind = Line::Command;
      return line;
    } catch (const Failure& failure) {
      error = failure.message;
      line.unknownCommand = failure.unknownCommand;
    }
  }
  line.kind = Line::Error;
  line.error = "line " + std::to_string(number) + ": " + error;
  return line;
}

std::string CommandNames() {
  std::string names;
  for (const std::string& c : Commands()) names += (names.empty() ? "" : ", ") + c;
  return names;
}

void ErrorList::Add(const Line& line) {
  unknownCommand_ |= line.unknownCommand;
  Add(line.error);
}

void ErrorList::Add(const std::string& error) {
  if (errors_.size() < size_t(kMostErrors))
    errors_.push_back(error);
  else
    ++more_;
}

std::string ErrorList::Text() const {
  std::string text;
  for (const std::string& e : errors_) text += (text.empty() ? "" : "\n") + e;
  if (more_) text += "\nand " + std::to_string(more_) + " more " + (more_ == 1 ? "error" : "errors") + " after those";
  if (unknownCommand_) {
    text += '\n';
    text += CommandsLine();
  }
  return text;
}

Script ParseScript(const std::string& text, bool injecting) {
  Script script;
  ErrorList errors;
  std::istringstream lines(text);
  std::string text_line;
  for (int number = 1; std::getline(lines, text_line); ++number) {
    Line line = ParseLine(text_line, number, injecting);
    if (line.kind == Line::Command) script.commands.push_back(std::move(line.command));
    if (line.kind == Line::Error) errors.Add(line);
  }
  if (!errors.empty()) {
    script.ok = false;
    script.commands.clear();
    script.errors = errors.errors();
    script.moreErrors = errors.more();
    script.error = errors.Text();
  }
  return script;
}

}  // namespace trace
