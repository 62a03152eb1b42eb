#include "cancel.h"

#include <windows.h>

namespace gestures {
namespace {

enum : LONG { kNotCancellable, kCancellable, kCancelled };
LONG state = kNotCancellable;

// From kCancellable to `to`; false, with the state it found, when it was not kCancellable.
bool Leave(LONG to, LONG* found) {
  *found = kCancellable;
  return __atomic_compare_exchange_n(&state, found, to, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

}  // namespace

void AllowCancel() { __atomic_store_n(&state, kCancellable, __ATOMIC_RELEASE); }

bool CancelRequested() { return __atomic_load_n(&state, __ATOMIC_ACQUIRE) == kCancelled; }

bool StopCancel() {
  LONG found;
  return !Leave(kNotCancellable, &found) && found == kCancelled;
}

bool EndCancel() { return __atomic_exchange_n(&state, kNotCancellable, __ATOMIC_ACQ_REL) == kCancelled; }

bool Cancel() {
  LONG found;
  return Leave(kCancelled, &found);
}

}  // namespace gestures
