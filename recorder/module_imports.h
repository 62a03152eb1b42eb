// The platform functions Morvana.dll imports, one row each. Everything that
// names them expands this table: the call log's names (platform_calls.h),
// the recorder's hooks, the stand-in's declarations, the benchmarks'
// do-nothing fakes and the JSON Lines listing's argument names, so an import
// is added here once (and then answered in the recorder and the stand-in,
// whose definitions the linker asks for). tests/artifact/check_dll.py keeps
// its own list of the imports the module may have, and a test holds this
// table to it, so that no import gets in by the table alone.
//
// X(library, result, function, parameters, required, first, second, noOp)
//   library     the DLL it comes from: USER32 or KERNEL32
//   parameters  the declaration's, with names
//   required    a host that redirects the module's imports must find it:
//               touch injection, which Wine does not have (calling it aborts)
//   first, second  the listing's names for the two numbers the call log
//               keeps of a call (nullptr: not kept)
//   noOp        what a do-nothing stand-in answers (may use the parameters);
//               the screen has a size so that TwoFingerInjectionTovi reaches
//               its submission
#pragma once

#define MORVANA_MODULE_IMPORTS(X)                                                                                 \
  X(USER32, BOOL, InitializeTouchInjection, (UINT32 maxCount, DWORD mode), true, "maxCount", "feedback", TRUE)    \
  X(USER32, BOOL, InjectTouchInput, (UINT32 count, const POINTER_TOUCH_INFO* contacts), true, "count", nullptr,   \
    TRUE)                                                                                                         \
  X(USER32, BOOL, GetCursorPos, (LPPOINT point), false, nullptr, nullptr, TRUE)                                  \
  X(USER32, HWND, WindowFromPoint, (POINT point), false, "x", "y", nullptr)                                      \
  X(USER32, HWND, GetAncestor, (HWND window, UINT flags), false, "window", "flags", nullptr)                     \
  X(USER32, int, GetClassNameW, (HWND window, LPWSTR name, int capacity), false, "window", "capacity", 0)        \
  X(USER32, BOOL, GetWindowRect, (HWND window, LPRECT rect), false, "window", nullptr, FALSE)                    \
  X(USER32, int, GetSystemMetrics, (int index), false, "index", nullptr, index == SM_CXSCREEN ? 1920 : 1080)     \
  X(KERNEL32, void, Sleep, (DWORD milliseconds), false, "milliseconds", nullptr, void())                         \
  X(KERNEL32, int, lstrcmpW, (LPCWSTR a, LPCWSTR b), false, nullptr, nullptr, 1)
