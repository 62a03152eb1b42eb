// The running gesture's cancel state, shared by the gesture's thread and the
// threads that call MorvanaCancelGesture. One compare-exchange on it decides
// each race between a cancel and the gesture's end, so a cancel answered TRUE
// always stops its gesture, and one answered FALSE never does.
#pragma once

namespace gestures {

// The gesture's checks before any call passed: from now on a cancel stops it.
void AllowCancel();
// A cancel came: the gesture lifts at this step and ends with ERROR_CANCELLED.
bool CancelRequested();
// The gesture is about to send its last up or to return for another reason:
// no cancel from now on. True: a cancel came first and the gesture must end
// with ERROR_CANCELLED. Asking again gives the same answer.
bool StopCancel();
// The gesture returns: no gesture can be cancelled until the next one allows
// it. True: a cancel had come.
bool EndCancel();
// MorvanaCancelGesture: true exactly when it stopped a gesture that allowed it.
bool Cancel();

}  // namespace gestures
