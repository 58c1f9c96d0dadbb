// The one clock of the bench, and the median that every figure is.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bench {

inline int64_t Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

// The frequency is fixed while the system runs, so it is asked for once. At 10,000,000 ticks a
// second, 25,000 ticks are 0.0025.
inline double Seconds(int64_t ticks) {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return static_cast<double>(ticks) / frequency;
}

inline double SecondsSince(int64_t start) { return Seconds(Now() - start); }

// Sorts its own copy, leaving the caller's order alone. {4, 1, 3, 2} gives 2.5.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench
