/* A pinch from C on the primary screen: the pair starts up to 200 pixels
 * apart on either side of the cursor and spreads 20 pixels a step, then
 * lifts where the last move left it. Near the screen's edge the pair starts
 * narrower and the contact on that side stays on the edge, so every frame
 * stays on the screen. */
#include <morvana.h>

#include "pinch.h"

enum { kStartHalf = 100, kSteps = 5, kSpreadPerStep = 20 };
/* A host loop's pace: the platform wants frames more than 0.1 ms and less
 * than 100 ms apart while contacts touch. */
enum { kStepMs = 10 };

static INT32 Smaller(INT32 a, INT32 b) { return a < b ? a : b; }
static INT32 Larger(INT32 a, INT32 b) { return a > b ? a : b; }

int PinchAroundCursor(void) {
  POINT cursor;
  int accepted = 1;
  int step;
  INT32 startHalf;
  const INT32 lastColumn = GetSystemMetrics(SM_CXSCREEN) - 1;
  if (!GetCursorPos(&cursor)) return 0;
  /* At least 1: a pair as tall as it is wide (0 by 0) would pinch vertically. */
  startHalf = Larger(1, Smaller(kStartHalf, Smaller(cursor.x, lastColumn - cursor.x)));

  /* Down: the arguments are the pair's separation, centred on the cursor. */
  accepted &= TwoFingerInjection(2 * startHalf, 0, 0, 0, PhaseDown, 0) != FALSE;
  for (step = 1; step <= kSteps; ++step) {
    /* A free move pinches along the axis the pair lies on: new x of each contact. */
    const INT32 half = startHalf + (kSpreadPerStep / 2) * step;
    Sleep(kStepMs);
    accepted &= TwoFingerInjection(Larger(cursor.x - half, 0), 0, Smaller(cursor.x + half, lastColumn), 0,
                                   PhaseMove, ModeFree) != FALSE;
  }
  Sleep(kStepMs);
  /* Up in the mode of the last move; the coordinates are not read. */
  accepted &= TwoFingerInjection(0, 0, 0, 0, PhaseUp, ModeFree) != FALSE;
  return accepted;
}
