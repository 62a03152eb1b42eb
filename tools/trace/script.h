// The gesture script of morvana-trace: one command a line, parsed whole
// before anything runs so that a malformed line injects nothing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace trace {

// The five exports with their argument names, in ordinal order.
struct ExportInfo {
  const char* name;
  int ordinal;
  int argumentCount;
  const char* argumentNames[6];
  int modeIndex;           // which argument is the mode, -1: none (Tovi)
  int namedModes;          // modes 0..namedModes-1 have names for this export
};

constexpr int kExportCount = 5;
const ExportInfo& Export(int index);

const char* PhaseName(INT32 phase);                  // null: undefined phase
const char* ModeName(const ExportInfo& e, INT32 mode);  // null: undefined for this export

enum class CommandKind { Cursor, Call, Pause, Screen, Window, RealDesktop };

struct Command {
  CommandKind kind;
  int line = 0;
  int exportIndex = -1;    // Call
  INT32 arguments[6] = {};  // Call; Cursor and Screen use the first two, Pause the first
  std::wstring windowClass;  // Window
  RECT rect{};               // Window
};

struct Script {
  std::vector<Command> commands;
  bool ok = true;
  std::string error;  // "line N: ..." when !ok
};

// `injecting`: the run plays on the real desktop, so the dry-run settings are refused.
Script ParseScript(const std::string& text, bool injecting);

// "TwoFingerInjection(x0=200, y0=0, ..., phase=down, mode=free)"
std::string DescribeCall(const Command& call);

}  // namespace trace
