// The irreducible work of one gesture step: zero the records, set type, id,
// location and flags, submit. Every benchmark figure is a ratio to this.
#pragma once

#include <windows.h>

BOOL BaselineOneContact(INT32 x, INT32 y, UINT32 pointerFlags);
BOOL BaselineTwoContacts(INT32 x0, INT32 y0, INT32 x1, INT32 y1, UINT32 pointerFlags);
