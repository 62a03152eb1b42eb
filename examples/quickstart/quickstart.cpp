// A host of one's own: a press held for half a second and a pinch at the
// centre of the primary screen, each one call of the gesture library, then
// the same kind of work step by step: a tap through the module's exports.
// Built against the installed kit; beside the dry-run Morvana.dll it runs
// anywhere and lists what the platform would do.
#include <windows.h>

#include <morvana.h>
#include <morvana_gestures.h>

#include <cstdio>

namespace {

// A host loop's step between the calls of a gesture: the platform wants
// frames more than 0.1 ms and less than 100 ms apart while contacts touch.
constexpr DWORD kStepMs = 10;

int refused = 0;

void Check(const char* what, BOOL accepted) {
  if (!accepted) {
    std::printf("%s: refused, last error %lu\n", what, GetLastError());
    ++refused;
  }
}

void Step(const char* what, BOOL accepted) {
  Check(what, accepted);
  Sleep(kStepMs);
}

}  // namespace

int main() {
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;

  // Whole gestures: the library paces the frames, keeps the press alive and
  // lifts where the last move was.
  Check("hold", MorvanaHold(x, y, 500));
  Check("pinch", MorvanaPinch(x, y, 100, 300, 0, 200));  // from 100 to 300 pixels apart, side by side

  // Step by step: OneFingerInjection works around the mouse cursor. A tap
  // done right is a down, a move at the same point and an up (an up lifts
  // where the last move was, so a tap without the move lifts elsewhere).
  SetCursorPos(x, y);
  Step("tap down", OneFingerInjection(0, 0, PhaseDown, 0));
  Step("tap move", OneFingerInjection(0, 0, PhaseMove, ModeFree));
  Step("tap up", OneFingerInjection(0, 0, PhaseUp, 0));

  std::printf("quickstart: a hold, a pinch and a tap at (%d, %d), %d refused\n", x, y, refused);
  return refused ? 1 : 0;
}
