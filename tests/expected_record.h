// The record the tests hold each one Morvana.dll sends to: one statement of
// the template for the native tests (unit/fixture.cpp) and the end-to-end
// program under Wine (e2e/main.cpp) alike.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

constexpr UINT32 kDownFlags = 0x10006;
constexpr UINT32 kMoveFlags = 0x20006;
constexpr UINT32 kUpFlags = 0x40000;

// What a test states about one record: the rest must be the template of its form.
struct ExpectedContact {
  UINT32 flags;
  INT32 x;
  INT32 y;
};

// A touch pointer with this id, flags and location, every other field zero;
// the full form adds the contact area 2 pixels around the location,
// orientation 90 and pressure 32000.
inline POINTER_TOUCH_INFO ExpectedRecord(UINT32 pointerId, const ExpectedContact& expected, bool full) {
  POINTER_TOUCH_INFO want;
  std::memset(&want, 0, sizeof want);
  want.pointerInfo.pointerType = PT_TOUCH;
  want.pointerInfo.pointerId = pointerId;
  want.pointerInfo.pointerFlags = expected.flags;
  want.pointerInfo.ptPixelLocation = {expected.x, expected.y};
  if (full) {
    want.touchMask = TOUCH_MASK_CONTACTAREA | TOUCH_MASK_ORIENTATION | TOUCH_MASK_PRESSURE;
    want.orientation = 90;
    want.pressure = 32000;
    // Computed in 64 bits and truncated: the rectangle wraps like the location.
    want.rcContact = {static_cast<LONG>(static_cast<int64_t>(expected.x) - 2),
                      static_cast<LONG>(static_cast<int64_t>(expected.y) - 2),
                      static_cast<LONG>(static_cast<int64_t>(expected.x) + 2),
                      static_cast<LONG>(static_cast<int64_t>(expected.y) + 2)};
  }
  return want;
}
