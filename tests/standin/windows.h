// Native stand-in for the slice of the Windows API that Morvana uses.
//
// The module's sources include <windows.h>; the native test build puts this
// folder first on the include path and links standin.cpp, whose functions
// record every call and answer from a scripted desktop. Types keep the
// Windows widths (LONG, DWORD, BOOL are 32 bits even on LP64 Linux); the
// layouts are checked against the platform's published ones below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module_imports.h"

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef int32_t LONG;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint64_t UINT64;
typedef uint16_t WORD;
typedef wchar_t WCHAR;  // 32-bit here; only compared as text, never laid out
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef void* HANDLE;
typedef intptr_t INT_PTR;
typedef intptr_t LPARAM;

struct HWND__ { int unused; };
typedef HWND__* HWND;
struct HINSTANCE__ { int unused; };
typedef HINSTANCE__* HINSTANCE;

#define TRUE 1
#define FALSE 0

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

struct POINT {
  LONG x;
  LONG y;
};
typedef POINT* LPPOINT;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

typedef DWORD POINTER_INPUT_TYPE;
typedef UINT32 POINTER_FLAGS;
typedef UINT32 TOUCH_FLAGS;
typedef UINT32 TOUCH_MASK;
typedef int POINTER_BUTTON_CHANGE_TYPE;

struct POINTER_INFO {
  POINTER_INPUT_TYPE pointerType;
  UINT32 pointerId;
  UINT32 frameId;
  POINTER_FLAGS pointerFlags;
  HANDLE sourceDevice;
  HWND hwndTarget;
  POINT ptPixelLocation;
  POINT ptHimetricLocation;
  POINT ptPixelLocationRaw;
  POINT ptHimetricLocationRaw;
  DWORD dwTime;
  UINT32 historyCount;
  INT32 InputData;
  DWORD dwKeyStates;
  UINT64 PerformanceCount;
  POINTER_BUTTON_CHANGE_TYPE ButtonChangeType;
};

struct POINTER_TOUCH_INFO {
  POINTER_INFO pointerInfo;
  TOUCH_FLAGS touchFlags;
  TOUCH_MASK touchMask;
  RECT rcContact;
  RECT rcContactRaw;
  UINT32 orientation;
  UINT32 pressure;
};

#define PT_TOUCH 2

#define POINTER_FLAG_NONE 0x00000000
#define POINTER_FLAG_NEW 0x00000001
#define POINTER_FLAG_INRANGE 0x00000002
#define POINTER_FLAG_INCONTACT 0x00000004
#define POINTER_FLAG_CANCELED 0x00008000
#define POINTER_FLAG_DOWN 0x00010000
#define POINTER_FLAG_UPDATE 0x00020000
#define POINTER_FLAG_UP 0x00040000

#define TOUCH_FLAG_NONE 0x00000000
#define TOUCH_MASK_NONE 0x00000000
#define TOUCH_MASK_CONTACTAREA 0x00000001
#define TOUCH_MASK_ORIENTATION 0x00000002
#define TOUCH_MASK_PRESSURE 0x00000004

#define TOUCH_FEEDBACK_DEFAULT 0x1
#define TOUCH_FEEDBACK_INDIRECT 0x2
#define TOUCH_FEEDBACK_NONE 0x3

#define MAX_TOUCH_COUNT 256

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79

#define ERROR_ACCESS_DENIED 5L
#define ERROR_NOT_READY 21L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_CANCELLED 1223L
#define ERROR_TIMEOUT 1460L

// What the gesture library uses beside the module's exports.
typedef int64_t LONGLONG;
union LARGE_INTEGER {
  LONGLONG QuadPart;
};
struct SRWLOCK {
  void* Ptr;
};
#define SRWLOCK_INIT {nullptr}
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
struct HMODULE__ { int unused; };
typedef HMODULE__* HMODULE;
typedef int(WINAPI* FARPROC)();
typedef UINT MMRESULT;

// Monitors (USER32); the awareness-context functions, newer than Windows 8,
// are only reached through GetProcAddress, as the gesture library does.
struct HMONITOR__ { int unused; };
typedef HMONITOR__* HMONITOR;
struct HDC__ { int unused; };
typedef HDC__* HDC;
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR, HDC, LPRECT, LPARAM);
struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
typedef MONITORINFO* LPMONITORINFO;

#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// x64 layout of the platform's records (the native build is 64-bit).
static_assert(sizeof(void*) == 8, "the stand-in models the x64 layout");
static_assert(sizeof(POINTER_INFO) == 96);
static_assert(sizeof(POINTER_TOUCH_INFO) == 144);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.pointerType) == 0);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.pointerId) == 4);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.frameId) == 8);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.pointerFlags) == 12);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.sourceDevice) == 16);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.hwndTarget) == 24);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.ptPixelLocation) == 32);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.ptHimetricLocation) == 40);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.ptPixelLocationRaw) == 48);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.ptHimetricLocationRaw) == 56);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.dwTime) == 64);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.historyCount) == 68);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.InputData) == 72);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.dwKeyStates) == 76);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.PerformanceCount) == 80);
static_assert(offsetof(POINTER_TOUCH_INFO, pointerInfo.ButtonChangeType) == 88);
static_assert(offsetof(POINTER_TOUCH_INFO, touchFlags) == 96);
static_assert(offsetof(POINTER_TOUCH_INFO, touchMask) == 100);
static_assert(offsetof(POINTER_TOUCH_INFO, rcContact) == 104);
static_assert(offsetof(POINTER_TOUCH_INFO, rcContactRaw) == 120);
static_assert(offsetof(POINTER_TOUCH_INFO, orientation) == 136);
static_assert(offsetof(POINTER_TOUCH_INFO, pressure) == 140);

extern "C" {
// The module's imports (module_imports.h), then what the gesture library
// and the tests use besides.
#define MORVANA_STANDIN_DECLARATION(library, result, function, parameters, ...) result WINAPI function parameters;
MORVANA_MODULE_IMPORTS(MORVANA_STANDIN_DECLARATION)
#undef MORVANA_STANDIN_DECLARATION
// USER32: the monitors the gesture library maps points through
BOOL WINAPI EnumDisplayMonitors(HDC hdc, const RECT* clip, MONITORENUMPROC callback, LPARAM data);
BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
// KERNEL32
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);
void WINAPI AcquireSRWLockExclusive(SRWLOCK* lock);
void WINAPI ReleaseSRWLockExclusive(SRWLOCK* lock);
HMODULE WINAPI GetModuleHandleW(LPCWSTR name);
FARPROC WINAPI GetProcAddress(HMODULE module, const char* name);
DWORD WINAPI GetCurrentProcessId();  // the trace tool's JSON Lines name their process
// Thread-local storage and the process heap: the gesture library's per-thread problem text.
DWORD WINAPI TlsAlloc();
BOOL WINAPI TlsFree(DWORD index);
LPVOID WINAPI TlsGetValue(DWORD index);
BOOL WINAPI TlsSetValue(DWORD index, LPVOID value);
HANDLE WINAPI GetProcessHeap();
LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);
BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// WINMM
MMRESULT WINAPI timeBeginPeriod(UINT period);
MMRESULT WINAPI timeEndPeriod(UINT period);
}
