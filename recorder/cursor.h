// Puts the real cursor at a point and waits, with a bound, until the cursor
// query has reported it there for a while. Under Wine on Xvfb a loaded
// machine may report the point late, or report where an earlier program left
// the cursor after it first read right; a gesture that reads the cursor
// would then start elsewhere.
#pragma once

#include <windows.h>

namespace host {

// False when the point has not held for kSteadyMs within about three seconds
// (a point off the screen, which the platform clamps, never does).
inline bool PutCursorAt(int x, int y) {
  constexpr int kPollMs = 5;
  constexpr int kSteadyMs = 150;
  constexpr int kMostMs = 3000;
  SetCursorPos(x, y);
  int steadyMs = 0;
  for (int waitedMs = 0; waitedMs < kMostMs; waitedMs += kPollMs) {
    POINT at;
    if (GetCursorPos(&at) && at.x == x && at.y == y) {
      if (steadyMs >= kSteadyMs) return true;
      steadyMs += kPollMs;
    } else {
      steadyMs = 0;
      SetCursorPos(x, y);  // moved back: set it again
    }
    Sleep(kPollMs);
  }
  return false;
}

}  // namespace host
