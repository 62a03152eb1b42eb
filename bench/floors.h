// The least work a gesture step can do: the platform calls that step makes,
// in its order, to the same do-nothing fakes; its records written from the
// arguments, every byte once (the template's nonzero fields and the
// location, zeros elsewhere, padding included), then submitted. A floor
// reads no state. Built with the module's code generation options, and
// every step's figure is a ratio to its own floor.
#pragma once

#include <windows.h>

// One full-form contact.
BOOL FloorContact(INT32 x, INT32 y);
// One full-form contact after a cursor read (OneFingerInjection).
BOOL FloorContactAfterCursorRead(INT32 x, INT32 y);
// Touch injection started and settled (1 contact, 40 ms), a cursor read, one contact.
BOOL FloorOneFingerDown(INT32 x, INT32 y);
// Touch injection started and settled (1 contact, 20 ms), one contact.
BOOL FloorRelativeDown(INT32 x, INT32 y);

// Two full-form contacts.
BOOL FloorPair(INT32 x0, INT32 y0, INT32 x1, INT32 y1);
// Two full-form contacts after a read of the screen width (the horizontal clamp).
BOOL FloorPairAfterWidthRead(INT32 x0, INT32 y0, INT32 x1, INT32 y1);
// Touch injection started and settled (2 contacts, 20 ms), the width read, the pair.
BOOL FloorAbsoluteDown(INT32 x0, INT32 y0, INT32 x1, INT32 y1);
// Started and settled, two cursor reads, the root window under the cursor
// and its class name compared, the width read, the pair.
BOOL FloorTwoFingerDown(INT32 x0, INT32 y0, INT32 x1, INT32 y1);

// Two bare contacts after reads of the screen width and height.
BOOL FloorBarePairAfterScreenRead(INT32 x0, INT32 y0, INT32 x1, INT32 y1);
// The screen read, started and settled, the cursor, the root window under it
// and its rectangle, two bare contacts.
BOOL FloorToviDown(INT32 x0, INT32 y0, INT32 x1, INT32 y1);
