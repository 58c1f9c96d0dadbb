// Dates as the host counts them, from the file system's.
#pragma once

#include <cstdint>

namespace emu {

// A FILETIME (a signed count of 100 ns ticks since 1601-01-01 UTC, negative
// before it) as the plugin dates entries: whole seconds since 1904-01-01
// 00:00:00 UTC, rounded down, negative before 1904.
constexpr int64_t kSeconds1601To1904 = 9561628800;  // 303 years, 73 of them leap years
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr double seconds1904(uint64_t fileTime) {
  const auto ticks = static_cast<int64_t>(fileTime);
  const auto perSecond = static_cast<int64_t>(kTicksPerSecond);
  return static_cast<double>(ticks / perSecond - (ticks % perSecond < 0) - kSeconds1601To1904);
}

}  // namespace emu
