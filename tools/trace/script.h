// The gesture script of morvana-trace: one command a line. A script file is
// checked whole before anything runs, so that a malformed line injects
// nothing; a script read from a pipe is checked line by line as it plays.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "line_reader.h"
#include "listing.h"

namespace trace {

using listing::LineReader;

enum class CommandKind { Cursor, Call, Pause, Pace, Expiry, Screen, Monitor, Window, RealDesktop, Gesture, Interval, Rest, Expect };

struct Command {
  CommandKind kind;
  int line = 0;
  int exportIndex = -1;    // Call
  int gestureIndex = -1;   // Gesture (listing::Gesture)
  // Call and Gesture; Cursor and Screen use the first two, Pause, Pace, Expiry and Interval the first
  INT32 arguments[6] = {};  // Rest: milliseconds
  std::string keyword;       // Expect: the rule expected, of the rule model or of the gesture library's checks
  std::vector<INT32> points;  // a path Gesture's waypoints, Gesture(gestureIndex).pointStride INT32s each
  std::wstring windowClass;  // Window
  RECT rect{};               // Window, Monitor
};

// One line read: a command, nothing (blank or comment), or what is wrong with it.
struct Line {
  enum { Command, Nothing, Error } kind = Nothing;
  trace::Command command;
  std::string error;  // "line N: ..."
  bool unknownCommand = false;  // the error is an unknown command (ErrorList lists the commands once)
};

// `injecting`: the run plays on the real desktop, so the dry-run settings are refused.
Line ParseLine(const std::string& text, int number, bool injecting);

// A script reported whole: at most this many errors, then a count of the rest.
constexpr int kMostErrors = 20;

struct Script {
  std::vector<Command> commands;
  bool ok = true;
  std::vector<std::string> errors;  // "line N: ...", in line order, at most kMostErrors
  int moreErrors = 0;               // errors past those
  std::string error;                // all of them, one a line, when !ok
};

// A short script kept whole (the tests' players; the trace tool reads line
// by line with ParseLine). Reads any bytes, without throwing or crashing,
// and promises:
// - all or nothing: either `ok`, every command and no error, or not `ok`, no
//   command and errors "line N: ..." that name lines of the text, in order;
// - the commands in the order of their lines, at most one a line;
// - each command within what its kind allows: a Call names an export and
//   leaves the arguments past its count zero, a Gesture likewise names a
//   gesture of the library (a path with at least one waypoint), an interval is 1 to 50 ms, a rest 0 to 1000, a pause or pace is
//   0 or more, an expiry 1 to 60000, a screen at least 1 x 1, a monitor not empty, and only a Window has a
//   class, in UTF-16 without a NUL, as the platform's window queries give it;
// - a word is read whole: a NUL byte outside a comment is an error;
// - `injecting` (the run plays on the real desktop) only refuses the dry-run
//   settings (screen, monitor, window): a script without them reads alike.
Script ParseScript(const std::string& text, bool injecting);

// Collects the errors of a script read line by line.
// "; did you mean "move"?" with the valid word nearest to `word` (letter case
// aside); empty for a word too long to be a misspelling, or no valid word.
std::string NearestOf(const std::string& word, const std::vector<std::string>& valid);

// "cursor, pause, ..., pan": every command a script knows.
std::string CommandNames();

class ErrorList {
 public:
  void Add(const Line& line);
  void Add(const std::string& error);
  // An unknown command was among them: the commands are listed once, after the errors.
  bool unknownCommand() const { return unknownCommand_; }
  std::string CommandsLine() const { return "the commands are " + CommandNames(); }
  bool empty() const { return errors_.empty(); }
  // Every error, one a line, with the count of those past the limit.
  std::string Text() const;
  const std::vector<std::string>& errors() const { return errors_; }
  int more() const { return more_; }

 private:
  std::vector<std::string> errors_;
  int more_ = 0;
  bool unknownCommand_ = false;
};

}  // namespace trace
