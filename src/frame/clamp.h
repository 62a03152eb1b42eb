#pragma once

#include "contact.h"

// Shifts both contacts sideways by one amount so that the rightmost ends at
// least a twentieth of the screen width from the right edge, and brings the
// leftmost back to x = 0 when it started left of the screen. Only x changes.
void ClampPairHorizontally(ContactFrame<2>& frame);
