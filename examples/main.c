/* A stand-alone host for a touch-capable Windows 8 or later machine: runs the
 * pinch once at the cursor and says how it went. */
#include <stdio.h>

#include "pinch.h"

int main(void) {
  const int accepted = PinchAroundCursor();
  printf("pinch %s\n", accepted ? "accepted" : "refused");
  return accepted ? 0 : 1;
}
