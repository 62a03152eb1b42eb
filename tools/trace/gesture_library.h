// MorvanaGestures.dll in the trace tool: loaded, its functions found, and
// its imports redirected, so that every export call a gesture makes is one
// call of the run (listed beneath the gesture, through the traced module
// whatever its file is called), its waits and clock are the run's timeline,
// and its screen queries read the scripted screen and monitors.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "dry_run_gesture.h"
#include "listing.h"

namespace trace {

// What the library's redirected imports answer from while a gesture plays.
class GestureHost {
 public:
  virtual ~GestureHost() = default;
  // One export call made by the gesture; the last error is the host's to leave as the export did.
  virtual BOOL CallExport(int exportIndex, const INT32* arguments) = 0;
  // Dry run: the timeline in milliseconds, which Sleep advances; null: the real clock and Sleep.
  virtual double* Timeline() = 0;
  // Dry run: the value of a screen metric; false: ask the platform.
  virtual bool ScreenMetric(int index, int* value) = 0;
  // What the library tells a dry run of each gesture and setting call (ordinal 7): the
  // library finds the tool here instead of the module, whichever module is traced.
  virtual void Told(const MorvanaDryRunGesture&) {}
};

struct GestureLibrary {
  HMODULE handle = nullptr;
  FARPROC gestures[listing::kGestureCount] = {};
  FARPROC setInterval = nullptr;
  FARPROC setRest = nullptr;
};

// False with the reason in `error`.
bool LoadGestureLibrary(const std::string& path, GestureLibrary& library, std::string* error);

// The host the redirected imports answer to; one run at a time.
void SetGestureHost(GestureHost* host);

// A path's `points` are its waypoints (Gesture(gestureIndex).pointStride INT32s each).
BOOL CallGesture(const GestureLibrary& library, int gestureIndex, const INT32* arguments,
                 const std::vector<INT32>& points);
INT32 SetGestureInterval(const GestureLibrary& library, INT32 intervalMs);
INT32 SetRestTime(const GestureLibrary& library, INT32 ms);

}  // namespace trace
