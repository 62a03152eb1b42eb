// Timing helpers of the Windows benchmark hosts.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

inline double Nanoseconds(LONGLONG ticks) {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  // Ticks become a double before the multiplication, since ticks times a billion could overflow 64
  // bits.
  return static_cast<double>(ticks) * 1e9 / static_cast<double>(frequency);
}

inline LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

// Takes a copy because nth_element reorders it; an even count gives the upper middle, so {1, 2, 3,
// 4} gives 3.
inline double Median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}
