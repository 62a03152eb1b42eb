// The gesture script of morvana-trace: one command a line, parsed whole
// before anything runs so that a malformed line injects nothing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "listing.h"

namespace trace {

enum class CommandKind { Cursor, Call, Pause, Pace, Expiry, Screen, Monitor, Window, RealDesktop };

struct Command {
  CommandKind kind;
  int line = 0;
  int exportIndex = -1;    // Call
  INT32 arguments[6] = {};  // Call; Cursor and Screen use the first two, Pause, Pace and Expiry the first
  std::wstring windowClass;  // Window
  RECT rect{};               // Window, Monitor
};

struct Script {
  std::vector<Command> commands;
  bool ok = true;
  std::string error;  // "line N: ..." when !ok
};

// `injecting`: the run plays on the real desktop, so the dry-run settings are refused.
Script ParseScript(const std::string& text, bool injecting);


}  // namespace trace
