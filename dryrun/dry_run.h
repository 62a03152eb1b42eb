// The dry run of one process: every export call of the host played through
// the module's own gesture code, each frame answered by the platform's rule
// model (result and last error), and the whole listed (calls, frames,
// times, warnings, notes) in the listing that MORVANA_DRY_RUN_LISTING names.
#pragma once

#include <windows.h>

#include "dry_run_gesture.h"

namespace dry_run {

// One export of the module, as the listing numbers them (listing::Export).
using Gesture = BOOL (*)(const INT32* arguments);

// Plays one export call: lists it with its frames, and as its very last act
// leaves the thread's last error as the model's answer left it.
BOOL Play(int exportIndex, const INT32* arguments, Gesture gesture);

// The gestures that ordinal 6 numbers: the library's first eight (listing::Gesture).
constexpr int kFirstLibraryGestures = 8;

// A gesture call of MorvanaGestures.dll begins (stage 0) or has ended
// (stage 1, with its answer): listed around the export calls it makes; or a
// setting call of it (stage 2), listed on its own. `call` holds every field
// of the struct (those past the library's size zero).
void ListGesture(const MorvanaDryRunGesture& call);

// The module's touch-injection calls, answered by the rule model.
BOOL WINAPI AnswerInitializeTouchInjection(UINT32 maxCount, DWORD feedbackMode);
BOOL WINAPI AnswerInjectTouchInput(UINT32 count, const POINTER_TOUCH_INFO* contacts);

// The module is unloaded: lists the contacts still active and the totals.
// `processExiting`: the process ends, and other threads are already gone.
void EndOfProcess(bool processExiting);

}  // namespace dry_run
