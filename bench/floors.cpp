#include "floors.h"

// Every helper is inlined: a floor is one function whose only calls are the
// platform's.
#define FLOOR_PART [[gnu::always_inline]] inline

namespace {

constexpr UINT32 kDownFlags = POINTER_FLAG_DOWN | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT;
constexpr UINT32 kMoveFlags = POINTER_FLAG_UPDATE | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT;

// The bytes from `from` up to `to`, zeroed once.
FLOOR_PART void Zero(void* from, void* to) {
  __builtin_memset(from, 0, static_cast<char*>(to) - static_cast<char*>(from));
}

// Type, id, frame id and flags; zeros up to the location; the location.
FLOOR_PART void Head(POINTER_TOUCH_INFO& r, UINT32 id, UINT32 flags, INT32 x, INT32 y) {
  r.pointerInfo.pointerType = PT_TOUCH;
  r.pointerInfo.pointerId = id;
  r.pointerInfo.frameId = 0;
  r.pointerInfo.pointerFlags = flags;
  Zero(&r.pointerInfo.sourceDevice, &r.pointerInfo.ptPixelLocation);
  r.pointerInfo.ptPixelLocation = {x, y};
}

FLOOR_PART void Full(POINTER_TOUCH_INFO& r, UINT32 id, UINT32 flags, INT32 x, INT32 y) {
  Head(r, id, flags, x, y);
  Zero(&r.pointerInfo.ptHimetricLocation, &r.touchMask);  // padding included
  r.touchMask = TOUCH_MASK_CONTACTAREA | TOUCH_MASK_ORIENTATION | TOUCH_MASK_PRESSURE;
  r.rcContact = {x - 2, y - 2, x + 2, y + 2};
  r.rcContactRaw = {0, 0, 0, 0};
  r.orientation = 90;
  r.pressure = 32000;
}

FLOOR_PART void Bare(POINTER_TOUCH_INFO& r, UINT32 id, UINT32 flags, INT32 x, INT32 y) {
  Head(r, id, flags, x, y);
  Zero(&r.pointerInfo.ptHimetricLocation, &r.touchMask);
  Zero(&r.touchMask, &r + 1);  // as two blocks, like the module (contact.h)
}

FLOOR_PART BOOL SubmitOne(UINT32 flags, INT32 x, INT32 y) {
  POINTER_TOUCH_INFO records[1];
  Full(records[0], 0, flags, x, y);
  return InjectTouchInput(1, records);
}

template <void (*Write)(POINTER_TOUCH_INFO&, UINT32, UINT32, INT32, INT32)>
FLOOR_PART BOOL SubmitTwo(UINT32 flags, INT32 x0, INT32 y0, INT32 x1, INT32 y1) {
  POINTER_TOUCH_INFO records[2];
  Write(records[0], 0, flags, x0, y0);
  Write(records[1], 1, flags, x1, y1);
  return InjectTouchInput(2, records);
}

FLOOR_PART void Start(UINT32 contacts, DWORD settleMs) {
  InitializeTouchInjection(contacts, TOUCH_FEEDBACK_NONE);
  Sleep(settleMs);
}

FLOOR_PART POINT ReadCursor() {
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  return cursor;
}

FLOOR_PART HWND RootUnderCursor() { return GetAncestor(WindowFromPoint(ReadCursor()), GA_ROOT); }

}  // namespace

BOOL WINAPI FloorContact(INT32 x, INT32 y, INT32, INT32) { return SubmitOne(kMoveFlags, x, y); }

BOOL WINAPI FloorContactAfterCursorRead(INT32 x, INT32 y, INT32, INT32) {
  ReadCursor();
  return SubmitOne(kMoveFlags, x, y);
}

BOOL WINAPI FloorOneFingerDown(INT32 x, INT32 y, INT32, INT32) {
  Start(1, 40);
  ReadCursor();
  return SubmitOne(kDownFlags, x, y);
}

BOOL WINAPI FloorRelativeDown(INT32 x, INT32 y, INT32, INT32) {
  Start(1, 20);
  return SubmitOne(kDownFlags, x, y);
}

BOOL WINAPI FloorPair(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32, INT32) {
  return SubmitTwo<Full>(kMoveFlags, x0, y0, x1, y1);
}

BOOL WINAPI FloorPairAfterWidthRead(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32, INT32) {
  GetSystemMetrics(SM_CXSCREEN);
  return SubmitTwo<Full>(kMoveFlags, x0, y0, x1, y1);
}

BOOL WINAPI FloorAbsoluteDown(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32, INT32) {
  Start(2, 20);
  GetSystemMetrics(SM_CXSCREEN);
  return SubmitTwo<Full>(kDownFlags, x0, y0, x1, y1);
}

BOOL WINAPI FloorTwoFingerDown(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32, INT32) {
  Start(2, 20);
  ReadCursor();
  WCHAR className[260];
  className[0] = 0;  // an empty name if the query delivers none
  GetClassNameW(RootUnderCursor(), className, 260);
  lstrcmpW(className, L"Direct3DWindowClass");
  GetSystemMetrics(SM_CXSCREEN);
  return SubmitTwo<Full>(kDownFlags, x0, y0, x1, y1);
}

BOOL WINAPI FloorBarePairAfterScreenRead(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32, INT32) {
  GetSystemMetrics(SM_CXSCREEN);
  GetSystemMetrics(SM_CYSCREEN);
  return SubmitTwo<Bare>(kMoveFlags, x0, y0, x1, y1);
}

BOOL WINAPI FloorToviDown(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32, INT32) {
  GetSystemMetrics(SM_CXSCREEN);
  GetSystemMetrics(SM_CYSCREEN);
  Start(2, 20);
  RECT rect{0, 0, 0, 0};
  GetWindowRect(RootUnderCursor(), &rect);
  return SubmitTwo<Bare>(kDownFlags, x0, y0, x1, y1);
}

// Not const, so that every call goes through the pointer.
Floors floors{FloorContact,       FloorContactAfterCursorRead, FloorOneFingerDown,
              FloorRelativeDown,  FloorPair,                   FloorPairAfterWidthRead,
              FloorAbsoluteDown,  FloorTwoFingerDown,          FloorBarePairAfterScreenRead,
              FloorToviDown};
