// Real windows for the scenarios whose exports look up the root window under
// the cursor.
#pragma once

#include <string>

#include "e2e.h"

namespace e2e {

// A handle as the recorder writes it into a call.
inline long long HandleNumber(HWND window) {
  return static_cast<long long>(reinterpret_cast<ULONG_PTR>(window));
}

// A fresh window is not found by WindowFromPoint until the display has taken
// it in, so wait for it; false (and a failed check) when it never shows up.
inline bool AwaitWindowAt(POINT at, HWND expected) {
  HWND found = nullptr;
  for (int i = 0; i < 200; ++i) {
    found = WindowFromPoint(at);
    if (found == expected) return true;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(10);
  }
  Fail(__FILE__, __LINE__,
       "no test window at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + "): WindowFromPoint gave " +
           std::to_string(HandleNumber(found)) + ", the test window's child is " +
           std::to_string(HandleNumber(expected)));
  return false;
}

// The window under a cursor placed at `cursor`, ready for an export's down call.
inline bool PlaceCursorOver(const TestWindow& window, POINT cursor) {
  SetCursor(cursor.x, cursor.y);
  return AwaitWindowAt(cursor, window.child);
}

}  // namespace e2e
