// Rounding shared by the gesture library's geometry (path.cpp) and its
// trigonometry (trigonometry.cpp).
#pragma once

namespace gestures {

// Where a rounded value beyond 2^31 lands: off any desktop.
constexpr long long kOffDesktop = 1LL << 40;

// Nearest integer, ties away from zero. Values beyond 2^31 come back as a
// value that lies off any desktop.
inline long long RoundHalfAway(double value) {
  if (!(value < 2147483647.0 && value > -2147483647.0)) return value < 0 ? -kOffDesktop : kOffDesktop;
  const int truncated = static_cast<int>(value);
  const double rest = value - truncated;
  if (rest >= 0.5) return truncated + 1LL;
  if (rest <= -0.5) return truncated - 1LL;
  return truncated;
}

}  // namespace gestures
