/* A MinGW host built against an installed Morvana tree with find_package.
 * With the argument "touch" it also calls an export, as a host would: under
 * Wine the real module then stops at its first touch-injection call. */
#include <stdio.h>
#include <string.h>

#include <morvana.h>

#include "imports.h"

int main(int argc, char** argv) {
  const int module = MorvanaImportsResolved(), gestures = MorvanaGestureImportsResolved();
  const int resolved = module && gestures;
  printf("imports from Morvana.dll %s\n", module ? "resolved" : "NOT resolved");
  printf("imports from MorvanaGestures.dll %s\n", gestures ? "resolved" : "NOT resolved");
  if (resolved && argc > 1 && strcmp(argv[1], "touch") == 0) {
    fflush(stdout);
    printf("OneFingerInjection down: %d\n", (int)OneFingerInjection(0, 0, PhaseDown, 0));
  }
  return resolved ? 0 : 1;
}
