// The gesture script of morvana-trace: one command a line, parsed whole
// before anything runs so that a malformed line injects nothing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "listing.h"

namespace trace {

enum class CommandKind { Cursor, Call, Pause, Pace, Screen, Monitor, Window, RealDesktop };

struct Command {
  CommandKind kind;
  int line = 0;
  int exportIndex = -1;    // Call
  INT32 arguments[6] = {};  // Call; Cursor and Screen use the first two, Pause and Pace the first
  std::wstring windowClass;  // Window
  RECT rect{};               // Window, Monitor
};

struct Script {
  std::vector<Command> commands;
  bool ok = true;
  std::string error;  // "line N: ..." when !ok
};

// Reads any bytes, without throwing or crashing, and promises:
// - all or nothing: either `ok`, every command and no error, or not `ok`, no
//   command and an error "line N: ..." that names a line of the text;
// - the commands in the order of their lines, at most one a line;
// - each command within what its kind allows: a Call names an export and
//   leaves the arguments past its count zero, a pause or pace is 0 or more,
//   a screen at least 1 x 1, a monitor not empty, and only a Window has a
//   class, in UTF-16 without a NUL, as the platform's window queries give it;
// - a word is read whole: a NUL byte outside a comment is an error;
// - `injecting` (the run plays on the real desktop) only refuses the dry-run
//   settings (screen, monitor, window): a script without them reads alike.
Script ParseScript(const std::string& text, bool injecting);

}  // namespace trace
