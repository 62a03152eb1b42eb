/* A MinGW host built against an installed Morvana tree with find_package. */
#include <stdio.h>

#include "imports.h"

int main(void) {
  const int resolved = MorvanaImportsResolved();
  printf("imports from Morvana.dll %s\n", resolved ? "resolved" : "NOT resolved");
  return resolved ? 0 : 1;
}
