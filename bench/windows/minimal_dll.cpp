// The smallest DLL built like Morvana.dll: one empty export, no imports.
// Loading it is what any module costs before its own content counts.
#include <windows.h>

extern "C" __declspec(dllexport) void WINAPI DoNothing() {}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
