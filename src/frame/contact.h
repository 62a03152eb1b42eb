// The frame every gesture builds: contact records from one template, the
// pointer flags of the phase, the start of injection and the submission.
#pragma once

#include <windows.h>

#include "morvana.h"

// The records of one submission, contact 0 first; local to one call.
template <UINT32 Count>
struct ContactFrame {
  POINTER_TOUCH_INFO contacts[Count];
};

enum class ContactForm {
  Full,  // contact area, orientation and pressure
  Bare,  // type, id, location and flags only
};

// Zeroes the record and fills the template of the given form.
void PrepareContact(POINTER_TOUCH_INFO& record, UINT32 pointerId, ContactForm form);

// The pointer flags of a phase; an undefined phase has none.
UINT32 PointerFlagsForPhase(INT32 phase);

// Starts injection for the export's contact count and waits for the
// platform to settle. Whether the start succeeded is not looked at.
void BeginTouchInjection(UINT32 contactCount, DWORD settleDelayMs);

// Completes the contact rectangles of full-form records from their final
// locations and injects the records as one frame; returns the platform's answer.
BOOL SubmitFrame(POINTER_TOUCH_INFO* records, UINT32 contactCount);

template <UINT32 Count>
void PrepareFrame(ContactFrame<Count>& frame, ContactForm form) {
  for (UINT32 i = 0; i < Count; ++i) PrepareContact(frame.contacts[i], i, form);
}

template <UINT32 Count>
void SetPhaseFlags(ContactFrame<Count>& frame, INT32 phase) {
  const UINT32 flags = PointerFlagsForPhase(phase);
  for (POINTER_TOUCH_INFO& record : frame.contacts) record.pointerInfo.pointerFlags = flags;
}

inline void PlaceContact(POINTER_TOUCH_INFO& record, INT32 x, INT32 y) {
  record.pointerInfo.ptPixelLocation.x = x;
  record.pointerInfo.ptPixelLocation.y = y;
}

// Where the two contacts of a pair go: contact 0 at (x0, y0), contact 1 at (x1, y1).
struct PairPositions {
  INT32 x0, y0, x1, y1;
};

inline void PlacePair(ContactFrame<2>& frame, const PairPositions& at) {
  PlaceContact(frame.contacts[0], at.x0, at.y0);
  PlaceContact(frame.contacts[1], at.x1, at.y1);
}

template <UINT32 Count>
BOOL SubmitFrame(ContactFrame<Count>& frame) {
  return SubmitFrame(frame.contacts, Count);
}
