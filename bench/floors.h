// The least work a gesture step can do: the platform calls that step makes,
// in its order, to the same do-nothing fakes; its records written from the
// arguments, every byte once (the template's nonzero fields and the
// location, zeros elsewhere, padding included), then submitted. A floor
// reads no state. Built with the module's code generation options, and
// every step's figure is a ratio to its own floor.
//
// A floor takes the arguments of the export whose steps it stands under and
// is reached the same way, stdcall through a pointer (`floors` below), so
// that the call into either costs the same; it does not look at them beyond
// the coordinates.
#pragma once

#include <windows.h>

using OneContactFloor = BOOL(WINAPI*)(INT32 x, INT32 y, INT32 phase, INT32 mode);
using PairFloor = BOOL(WINAPI*)(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase, INT32 mode);

// One full-form contact.
BOOL WINAPI FloorContact(INT32 x, INT32 y, INT32 phase, INT32 mode);
// One full-form contact after a cursor read (OneFingerInjection).
BOOL WINAPI FloorContactAfterCursorRead(INT32 x, INT32 y, INT32 phase, INT32 mode);
// Touch injection started and settled (1 contact, 40 ms), a cursor read, one contact.
BOOL WINAPI FloorOneFingerDown(INT32 x, INT32 y, INT32 phase, INT32 mode);
// Touch injection started and settled (1 contact, 20 ms), one contact.
BOOL WINAPI FloorRelativeDown(INT32 x, INT32 y, INT32 phase, INT32 mode);

// Two full-form contacts.
BOOL WINAPI FloorPair(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase, INT32 mode);
// Two full-form contacts after a read of the screen width (the horizontal clamp).
BOOL WINAPI FloorPairAfterWidthRead(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase, INT32 mode);
// Touch injection started and settled (2 contacts, 20 ms), the width read, the pair.
BOOL WINAPI FloorAbsoluteDown(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase, INT32 mode);
// Started and settled, two cursor reads, the root window under the cursor
// and its class name compared, the width read, the pair.
BOOL WINAPI FloorTwoFingerDown(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase, INT32 mode);

// Two bare contacts after reads of the screen width and height.
BOOL WINAPI FloorBarePairAfterScreenRead(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase, INT32 mode);
// The screen read, started and settled, the cursor, the root window under it
// and its rectangle, two bare contacts.
BOOL WINAPI FloorToviDown(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 phase, INT32 mode);

// The floors, reached through these pointers as the exports are through theirs.
struct Floors {
  OneContactFloor contact, contactAfterCursorRead, oneFingerDown, relativeDown;
  PairFloor pair, pairAfterWidthRead, absoluteDown, twoFingerDown, barePairAfterScreenRead, toviDown;
};
extern Floors floors;
