/* The few declarations of the platform's API that the MSVC-style consumer
 * uses: these machines have no SDK for the MSVC target, and MinGW's headers
 * do not compile in that mode. */
#ifndef MORVANA_MSVC_CONSUMER_WINDOWS_H
#define MORVANA_MSVC_CONSUMER_WINDOWS_H

#include <stddef.h>

#define WINAPI __stdcall
#define FALSE 0
typedef int BOOL;
typedef int INT32;
typedef wchar_t WCHAR;
typedef struct HINSTANCE__* HMODULE;
typedef int(WINAPI* FARPROC)(void);

__declspec(dllimport) HMODULE WINAPI GetModuleHandleA(const char* name);
__declspec(dllimport) FARPROC WINAPI GetProcAddress(HMODULE module, const char* name);

#endif
