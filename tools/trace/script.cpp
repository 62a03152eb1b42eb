#include "script.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace trace {
namespace {

using listing::ExportInfo;

struct Failure {
  std::string message;
};

// Splits a line into words; a word in double quotes may hold spaces, and
// an unquoted '#' starts a comment.
bool Split(const std::string& line, std::vector<std::string>& words, std::string& error) {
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
        error = "expected a closing \" after " + line.substr(i);
        return false;
      }
      words.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#')
        ++end;
      words.push_back(line.substr(i, end - i));
      i = end;
    }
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
    throw Failure{std::string("expected a 32-bit integer for ") + what + ", got \"" + word + "\""};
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
  for (int i = 0; i < count; ++i) choices += std::string(nameOf(i)) + ", ";
  throw Failure{std::string("expected a ") + kind + " (" + choices + "or a number) for " + what + ", got \"" + word +
                "\""};
}

void ExpectCount(const std::vector<std::string>& words, size_t count, const char* usage) {
  if (words.size() - 1 != count)
    throw Failure{words[0] + " takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s") + " (" + usage +
                  "), got " + std::to_string(words.size() - 1)};
}

Command ParseCommand(const std::vector<std::string>& words, bool injecting) {
  Command command{};
  const std::string& name = words[0];
  if (const int e = listing::FindExport(name); e >= 0) {
    const ExportInfo& info = listing::Export(e);
    std::string usage;
    for (int a = 0; a < info.argumentCount; ++a) usage += std::string(a ? " " : "") + info.argumentNames[a];
    ExpectCount(words, info.argumentCount, usage.c_str());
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
  if (name == "cursor") {
    ExpectCount(words, 2, "x y");
    command.kind = CommandKind::Cursor;
    command.arguments[0] = Number(words[1], "x");
    command.arguments[1] = Number(words[2], "y");
  } else if (name == "pause" || name == "pace") {
    ExpectCount(words, 1, "milliseconds");
    command.kind = name == "pause" ? CommandKind::Pause : CommandKind::Pace;
    command.arguments[0] = Number(words[1], "milliseconds");
    if (command.arguments[0] < 0) throw Failure{"expected 0 or more milliseconds, got " + words[1]};
  } else if (name == "expiry") {
    ExpectCount(words, 1, "milliseconds");
    command.kind = CommandKind::Expiry;
    int ms = 0;
    if (!touch_model::ParseMilliseconds(words[1], 1, touch_model::kLongestExpiryMs, &ms))
      throw Failure{"expected 1 to 60000 whole milliseconds for expiry, got " + words[1]};
    command.arguments[0] = ms;
  } else if (name == "screen" || name == "window" || name == "monitor") {
    if (injecting) throw Failure{name + " sets up a dry run, and --inject plays on the real desktop"};
    if (name == "screen") {
      ExpectCount(words, 2, "width height");
      command.kind = CommandKind::Screen;
      command.arguments[0] = Number(words[1], "width");
      command.arguments[1] = Number(words[2], "height");
      if (command.arguments[0] < 1 || command.arguments[1] < 1)
        throw Failure{"expected a screen of at least 1 x 1 pixels, got " + words[1] + " x " + words[2]};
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
      command.windowClass.assign(words[1].begin(), words[1].end());
      command.rect = {Number(words[2], "left"), Number(words[3], "top"), Number(words[4], "right"),
                      Number(words[5], "bottom")};
    }
  } else if (name == "desktop") {
    if (words.size() != 2 || words[1] != "real") throw Failure{"expected \"desktop real\""};
    command.kind = CommandKind::RealDesktop;
  } else {
    std::string exports;
    for (int e = 0; e < listing::kExportCount; ++e) exports += std::string(", ") + listing::Export(e).name;
    throw Failure{"unknown command \"" + name + "\"; expected cursor, pause, pace, expiry, screen, monitor, window, desktop" + exports};
  }
  return command;
}

}  // namespace

Script ParseScript(const std::string& text, bool injecting) {
  Script script;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::vector<std::string> words;
    std::string error;
    if (Split(line, words, error)) {
      if (words.empty()) continue;
      try {
        Command command = ParseCommand(words, injecting);
        command.line = number;
        script.commands.push_back(command);
        continue;
      } catch (const Failure& failure) {
        error = failure.message;
      }
    }
    script.ok = false;
    script.error = "line " + std::to_string(number) + ": " + error;
    script.commands.clear();
    return script;
  }
  return script;
}

}  // namespace trace
