/* A host built with an MSVC-style toolchain (clang, lld-link) against
 * Morvana.lib and MorvanaGestures.lib, without a C runtime: its entry point reports through the exit code. */
#include "../consumer/imports.h"

__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

void MorvanaConsumerStart(void) { ExitProcess(MorvanaImportsResolved() && MorvanaGestureImportsResolved() ? 0 : 1); }
