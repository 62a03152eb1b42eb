// Puts the real cursor at a point and waits, with a bound, until the cursor
// query reports it there. Under Wine on Xvfb SetCursorPos returns before the
// position reads back: a gesture that reads the cursor right away may still
// get where an earlier program left it.
#pragma once

#include <windows.h>

namespace host {

// False when the cursor query has not reported the point within about two
// seconds (a point off the screen, which the platform clamps, never is).
inline bool PutCursorAt(int x, int y) {
  SetCursorPos(x, y);
  for (int attempt = 0; attempt < 200; ++attempt) {
    POINT at;
    if (GetCursorPos(&at) && at.x == x && at.y == y) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace host
