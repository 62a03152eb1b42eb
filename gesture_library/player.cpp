#include "player.h"

#include "cancel.h"
#include "morvana.h"

namespace gestures {
namespace {

constexpr int kRetries = 3;
// A deadline this close counts as reached: the clock's rounding is not a wait.
constexpr double kDueToleranceMs = 1e-6;
// No frame goes out sooner than this after the previous call returned, even
// when a late step finds the next deadline already near or past: frames
// closer than 0.1 ms may be refused as not ready.
constexpr double kLeastGapMs = 1;
constexpr Outcome kCancelled{FALSE, ERROR_CANCELLED};

}  // namespace

Player::Player(int intervalMs, int durationMs) : intervalMs_(intervalMs), durationMs_(durationMs) {
  QueryPerformanceFrequency(&frequency_);
}

double Player::NowMs() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency_.QuadPart);
}

void Player::WaitUntil(double deadlineMs) const {
  // Sleep the whole remaining time, rounded up: no spinning, and no Sleep(0).
  for (double remaining = deadlineMs - NowMs(); remaining > kDueToleranceMs; remaining = deadlineMs - NowMs()) {
    DWORD ms = remaining >= 2147483647.0 ? 2147483647u : static_cast<DWORD>(static_cast<int>(remaining));
    if (ms < remaining) ++ms;
    Sleep(ms);
  }
}

void Player::WaitForFrame(double deadlineMs) const {
  const double earliest = lastFrameMs_ + kLeastGapMs;
  WaitUntil(deadlineMs > earliest ? deadlineMs : earliest);
}

double Player::MoveDueMs(long long k, int n) const {
  // Rest moves (k past n) follow move n one interval apart.
  if (k > n) return MoveDueMs(n, n) + static_cast<double>(intervalMs_) * (k - n);
  if (durationMs_ == 0) return intervalMs_;
  return static_cast<double>(durationMs_) * k / n;
}

BOOL Player::Call(const Path& path, int phase, const Contacts& at) {
  const BOOL accepted = CallExport(path, phase, at);
  const DWORD error = GetLastError();
  lastFrameMs_ = NowMs();
  SetLastError(error);  // the clock's query leaves the platform's answer alone
  return accepted;
}

BOOL Player::CallExport(const Path& path, int phase, const Contacts& at) const {
  const Point64* p = at.at;
  if (TwoFingers(path.shape)) {
    if (phase == PhaseUp) return TwoFingerInjectionAbsolute(0, 0, 0, 0, PhaseUp, ModeFree);
    return TwoFingerInjectionAbsolute(INT32(p[0].x), INT32(p[0].y), INT32(p[1].x), INT32(p[1].y), phase, ModeFree);
  }
  switch (phase) {
    case PhaseDown: return OneFingerInjectionRelative(INT32(p[0].x), INT32(p[0].y), PhaseDown, ModeFree);
    case PhaseMove:
      return OneFingerInjectionRelative(INT32(p[0].x - start_.x), INT32(p[0].y - start_.y), PhaseMove, ModeFree);
    default: return OneFingerInjectionRelative(0, 0, PhaseUp, ModeFree);
  }
}

bool Player::Send(const Path& path, int phase, const Contacts& at, DWORD* error) {
  for (int attempt = 0;; ++attempt) {
    if (Call(path, phase, at)) return true;
    *error = GetLastError();
    // The frame came too soon after the last one; the injection is still valid.
    if (*error != ERROR_NOT_READY || attempt == kRetries) return false;
    Sleep(1);
  }
}

void Player::Lift(const Path& path, const Contacts& lastAccepted, double deadlineMs) {
  // The exports keep a refused move's position and lift where the last move
  // was: a move back to the last accepted point first makes the up land there.
  WaitForFrame(deadlineMs);
  Call(path, PhaseMove, lastAccepted);
  WaitForFrame(deadlineMs + intervalMs_);
  Call(path, PhaseUp, lastAccepted);
}

Outcome Player::Refused(Outcome refusal) { return StopCancel() ? kCancelled : refusal; }

Outcome Player::Play(const Path& path, double startMs, bool lastStroke, double* upDueMs) {
  DWORD error = 0;
  WaitForFrame(startMs);
  if (CancelRequested()) return kCancelled;
  Contacts accepted = FrameAt(path, 0);
  start_ = accepted.at[0];
  if (!Send(path, PhaseDown, accepted, &error)) return Refused({FALSE, error});  // nothing is down

  // Move k is due durationMs * k / n after the down returned; the rest's
  // moves (n + 1 .. n + m) stay at move n's point.
  const double downMs = NowMs();
  // A duration of INT32_MAX ms at 1 ms has n = INT32_MAX: the count of moves is counted wider.
  const int n = path.moves;
  const long long last = static_cast<long long>(path.moves) + path.restMoves;
  for (long long k = 0; k < last;) {
    WaitForFrame(downMs + MoveDueMs(k + 1, n));
    if (CancelRequested()) {
      Lift(path, accepted, NowMs());
      return kCancelled;
    }
    // Late: only the latest move that is due, never the missed ones back to back.
    const double elapsed = NowMs() - downMs;
    long long next = k + 1;
    while (next < last && MoveDueMs(next + 1, n) <= elapsed + kDueToleranceMs) ++next;
    const Contacts at = FrameAt(path, next < n ? int(next) : n);
    if (!Send(path, PhaseMove, at, &error)) {
      const Outcome outcome = Refused({FALSE, error});
      Lift(path, accepted, NowMs() + intervalMs_);
      return outcome;
    }
    accepted = at;
    k = next;
  }

  *upDueMs = downMs + MoveDueMs(last, n) + intervalMs_;
  WaitForFrame(*upDueMs);
  // The last up goes out only once no cancel can come any more.
  if (lastStroke ? StopCancel() : CancelRequested()) {
    Lift(path, accepted, NowMs());
    return kCancelled;
  }
  if (!Send(path, PhaseUp, accepted, &error)) return Refused({FALSE, error});
  // Accepted: the host reads the last error as the platform left it.
  return {TRUE, GetLastError()};
}

}  // namespace gestures
