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
  // Set again only after a while: under Wine a set point may take some
  // 100 ms to read back (after a program of another prefix on the same
  // display, always), and setting it again at every poll would restart that wait.
  constexpr int kSetAgainMs = 250;
  SetCursorPos(x, y);
  int steadyMs = 0, wrongMs = 0;
  for (int waitedMs = 0; waitedMs < kMostMs; waitedMs += kPollMs) {
    POINT at;
    if (GetCursorPos(&at) && at.x == x && at.y == y) {
      if (steadyMs >= kSteadyMs) return true;
      steadyMs += kPollMs;
      wrongMs = 0;
    } else {
      steadyMs = 0;
      wrongMs += kPollMs;
      if (wrongMs >= kSetAgainMs) {
        SetCursorPos(x, y);  // moved back: set it again
        wrongMs = 0;
      }
    }
    Sleep(kPollMs);
  }
  return false;
}

}  // namespace host
