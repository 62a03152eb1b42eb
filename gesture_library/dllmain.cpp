#include <windows.h>

#include "problem.h"

// Nothing to set up: the library's state is zero-initialised storage, and
// no work may run under the loader lock beyond freeing what a thread's
// gesture problem took (the documented way to keep TLS in a DLL).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_THREAD_DETACH) gestures::ForgetThreadProblem();
  // At process exit (reserved set) the heap goes with the process.
  if (reason == DLL_PROCESS_DETACH && !reserved) gestures::ForgetProblems();
  return TRUE;
}
