#include <windows.h>

// Nothing to set up or tear down: the state records are zero-initialised
// module storage, and no work may run under the loader lock.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
