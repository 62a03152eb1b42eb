#include <windows.h>

// Nothing to set up: the library's state is zero-initialised storage, and
// no work may run under the loader lock.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
