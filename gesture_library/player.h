// Plays a gesture's frames through the module's exports on a monotonic
// clock: the down, the moves at their deadlines, the up; retries a frame
// the platform was not ready for, and lifts cleanly after a refusal or a
// cancel.
#pragma once

#include <windows.h>

#include "path.h"

namespace gestures {

struct Outcome {
  BOOL result;
  DWORD error;  // the code to leave as the last error
};

class Player {
 public:
  Player(int intervalMs, int durationMs);

  // One stroke, down to up, starting at once or at `startMs` on the clock
  // (a double tap's second down). `upDueMs` receives the up's deadline.
  // The gesture can be cancelled (cancel.h) until the last stroke's up.
  Outcome Play(const Path& path, double startMs, bool lastStroke, double* upDueMs);

  // Milliseconds on the monotonic clock.
  double NowMs() const;

 private:
  void WaitUntil(double deadlineMs) const;
  // Waits for a frame's deadline, and at least a little past the last frame.
  void WaitForFrame(double deadlineMs) const;
  // Sends frame `at` in `phase`, again after ERROR_NOT_READY up to three times.
  bool Send(const Path& path, int phase, const Contacts& at, DWORD* error);
  // Makes the export call of one frame and notes when it returned.
  BOOL Call(const Path& path, int phase, const Contacts& at);
  BOOL CallExport(const Path& path, int phase, const Contacts& at) const;
  // A move back to the last accepted point, then the up, one interval apart
  // from `deadlineMs`; their answers do not count.
  void Lift(const Path& path, const Contacts& lastAccepted, double deadlineMs);
  // When move k of n is due after the down; past n, the rest's moves.
  double MoveDueMs(long long k, int n) const;
  // Ends the gesture with `refusal`, or with ERROR_CANCELLED when a cancel came first.
  static Outcome Refused(Outcome refusal);

  int intervalMs_;
  int durationMs_;
  LARGE_INTEGER frequency_{};
  Point64 start_{};  // the down point, which one-finger moves are offsets from
  double lastFrameMs_ = -1e300;  // when the last export call returned
};

}  // namespace gestures
