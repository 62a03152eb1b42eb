// The dry run of one process: every export call of the host played through
// the module's own gesture code, each frame answered by the platform's rule
// model (result and last error), and the whole listed (calls, frames,
// times, warnings, notes) in the listing that MORVANA_DRY_RUN_LISTING names.
#pragma once

#include <windows.h>

namespace dry_run {

// One export of the module, as the listing numbers them (listing::Export).
using Gesture = BOOL (*)(const INT32* arguments);

// Plays one export call: lists it with its frames, and as its very last act
// leaves the thread's last error as the model's answer left it.
BOOL Play(int exportIndex, const INT32* arguments, Gesture gesture);

// A gesture call of MorvanaGestures.dll begins (stage 0) or has ended
// (stage 1, with its answer): listed around the export calls it makes.
void ListGestureCall(INT32 stage, INT32 gesture, const INT32* arguments, INT32 intervalMs, BOOL result,
                     DWORD lastError);

// The module's touch-injection calls, answered by the rule model.
BOOL WINAPI AnswerInitializeTouchInjection(UINT32 maxCount, DWORD feedbackMode);
BOOL WINAPI AnswerInjectTouchInput(UINT32 count, const POINTER_TOUCH_INFO* contacts);

// The module is unloaded: lists the contacts still active and the totals.
// `processExiting`: the process ends, and other threads are already gone.
void EndOfProcess(bool processExiting);

}  // namespace dry_run
