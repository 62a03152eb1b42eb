// The platform functions the module imports, doing nothing, for timing the
// module's own work. The screen has a size so that TwoFingerInjectionTovi
// reaches its submission; every other query delivers nothing.
#include <windows.h>

extern "C" {

BOOL WINAPI InitializeTouchInjection(UINT32, DWORD) { return TRUE; }
BOOL WINAPI InjectTouchInput(UINT32, const POINTER_TOUCH_INFO*) { return TRUE; }
BOOL WINAPI GetCursorPos(LPPOINT) { return TRUE; }
HWND WINAPI WindowFromPoint(POINT) { return nullptr; }
HWND WINAPI GetAncestor(HWND, UINT) { return nullptr; }
int WINAPI GetClassNameW(HWND, LPWSTR, int) { return 0; }
BOOL WINAPI GetWindowRect(HWND, LPRECT) { return FALSE; }
int WINAPI GetSystemMetrics(int index) { return index == SM_CXSCREEN ? 1920 : 1080; }
void WINAPI Sleep(DWORD) {}
int WINAPI lstrcmpW(LPCWSTR, LPCWSTR) { return 1; }

}
