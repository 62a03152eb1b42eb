// What morvana-trace keeps of each injected frame, the platform rules it
// checks them against, and how it writes them down.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace trace {

struct Warning {
  int contact;  // index in the frame of the contact it is about; -1: the whole frame
  std::string text;
};

struct TracedFrame {
  int index;
  int line;          // script line of the call that injected it
  std::string call;  // that call, described
  std::vector<POINTER_TOUCH_INFO> contacts;
  BOOL result;
  std::vector<Warning> warnings;
};

// The platform's documented rules for injected touch frames, as far as a
// sequence of InitializeTouchInjection and InjectTouchInput calls shows them.
struct RuleState {
  bool started = false;             // an InitializeTouchInjection came first
  UINT32 allowedContacts = 0;       // the maxCount of the last one
  std::map<UINT32, POINT> lastAt;   // pointer id -> location in its last frame, while held
};

void NoteInitialize(RuleState& state, UINT32 maxCount);
// `desktop`: where locations may lie (right and bottom exclusive).
std::vector<Warning> CheckFrame(RuleState& state, const std::vector<POINTER_TOUCH_INFO>& contacts,
                                const RECT& desktop);

// "DOWN|INRANGE|INCONTACT"; "NONE" for no flag.
std::string FlagNames(UINT32 flags);

// The frame's lines of the listing: a header, one line per contact, one per warning.
std::string DescribeFrame(const TracedFrame& frame);

// Draws the primary screen and each contact's path, down to up.
bool WriteSvg(const std::string& path, const std::vector<TracedFrame>& frames, int screenWidth, int screenHeight,
              std::string* error);

}  // namespace trace
