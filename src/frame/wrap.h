// Two's-complement wrap-around arithmetic on 32-bit coordinates.
//
// Coordinates come straight from the host and may be anywhere in the INT32
// range; sums and differences must wrap as the hardware does, which plain
// signed arithmetic in C++ does not promise. The unsigned detour is defined
// behaviour, and the conversion back is modular since C++20.
#pragma once

#include <windows.h>

constexpr INT32 WrapAdd(INT32 a, INT32 b) {
  return static_cast<INT32>(static_cast<UINT32>(a) + static_cast<UINT32>(b));
}

constexpr INT32 WrapSub(INT32 a, INT32 b) {
  return static_cast<INT32>(static_cast<UINT32>(a) - static_cast<UINT32>(b));
}

constexpr INT32 WrapMul(INT32 a, INT32 b) {
  return static_cast<INT32>(static_cast<UINT32>(a) * static_cast<UINT32>(b));
}

constexpr INT32 WrapNeg(INT32 a) { return WrapSub(0, a); }

// The absolute value of INT32_MIN stays INT32_MIN, as on the hardware.
constexpr INT32 WrapAbs(INT32 a) { return a < 0 ? WrapNeg(a) : a; }

// Signed halving toward zero (201 gives 100, -3 gives -1); never overflows.
constexpr INT32 Halve(INT32 a) { return a / 2; }

static_assert(WrapAdd(2147483647, 1) == -2147483647 - 1);
static_assert(WrapSub(-2147483647 - 1, 1) == 2147483647);
static_assert(WrapAbs(-2147483647 - 1) == -2147483647 - 1);
static_assert(Halve(-3) == -1 && Halve(201) == 100);
