/* A pinch from C: the pair starts 200 pixels apart on either side of the
 * cursor and spreads 20 pixels a step, then lifts where the last move left it. */
#include <morvana.h>

#include "pinch.h"

enum { kStartSeparation = 200, kSteps = 5, kSpreadPerStep = 20 };

int PinchAroundCursor(void) {
  POINT cursor;
  int accepted = 1;
  int step;
  if (!GetCursorPos(&cursor)) return 0;

  /* Down: the arguments are the pair's separation, centred on the cursor. */
  accepted &= TwoFingerInjection(kStartSeparation, 0, 0, 0, PhaseDown, 0) != FALSE;
  for (step = 1; step <= kSteps; ++step) {
    /* A free move pinches along the axis the pair lies on: new x of each contact. */
    const INT32 half = kStartSeparation / 2 + (kSpreadPerStep / 2) * step;
    accepted &= TwoFingerInjection(cursor.x - half, 0, cursor.x + half, 0, PhaseMove, ModeFree) != FALSE;
  }
  /* Up in the mode of the last move; the coordinates are not read. */
  accepted &= TwoFingerInjection(0, 0, 0, 0, PhaseUp, ModeFree) != FALSE;
  return accepted;
}
