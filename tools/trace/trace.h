// What morvana-trace keeps of each injected frame, and the picture it draws.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "listing.h"

namespace trace {

struct TracedFrame {
  listing::FrameEntry entry;  // the frame, its time and the rule model's answer
  int line;                   // script line of the call that injected it
  std::string call;           // that call, described
};

// Draws the primary screen (and the virtual desktop where it is larger) and
// each contact's path, down to up.
bool WriteSvg(const std::string& path, const std::vector<TracedFrame>& frames, int screenWidth, int screenHeight,
              const RECT& desktop, std::string* error);

}  // namespace trace
