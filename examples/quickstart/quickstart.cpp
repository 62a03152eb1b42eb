// A host of one's own: a tap and a pinch at the centre of the primary
// screen, each call checked. Built against the installed kit; beside the
// dry-run Morvana.dll it runs anywhere and lists what the platform would do.
#include <windows.h>

#include <morvana.h>

#include <cstdio>

namespace {

// A host loop's step between the calls of a gesture: the platform wants
// frames more than 0.1 ms and less than 100 ms apart while contacts touch.
constexpr DWORD kStepMs = 10;

int refused = 0;

void Step(const char* what, BOOL accepted) {
  if (!accepted) {
    std::printf("%s: refused, last error %lu\n", what, GetLastError());
    ++refused;
  }
  Sleep(kStepMs);
}

}  // namespace

int main() {
  // The exports work around the mouse cursor: put it where the gestures go.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
  SetCursorPos(x, y);

  // A tap done right: down, a move at the same point, up (an up lifts where
  // the last move was, so a tap without the move lifts elsewhere).
  Step("tap down", OneFingerInjection(0, 0, PhaseDown, 0));
  Step("tap move", OneFingerInjection(0, 0, PhaseMove, ModeFree));
  Step("tap up", OneFingerInjection(0, 0, PhaseUp, 0));

  // A pinch: two contacts 200 pixels apart around the cursor, spreading
  // 20 pixels a step, lifted where the last move put them.
  Step("pinch down", TwoFingerInjection(200, 0, 0, 0, PhaseDown, 0));
  for (int half = 110; half <= 150; half += 10)
    Step("pinch move", TwoFingerInjection(x - half, 0, x + half, 0, PhaseMove, ModeFree));
  Step("pinch up", TwoFingerInjection(0, 0, 0, 0, PhaseUp, ModeFree));

  std::printf("quickstart: a tap and a pinch at (%d, %d), %d frames refused\n", x, y, refused);
  return refused ? 1 : 0;
}
