// Rounds of the same work, with what the process's heaps hold
// (emu::heapBytesInUse) measured after each from the second on: a leak shows
// as growth with the rounds, while what the first rounds set up once (caches,
// buffers, the emulator's tables) does not.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace flzcli {

// Rounds needed for a growth figure: the first two may set things up once.
constexpr int kSoakRoundsForGrowth = 3;

struct SoakResult {
  // Bytes in use after the last round minus after the second; none below
  // kSoakRoundsForGrowth rounds.
  std::optional<int64_t> heapGrowthBytes;
};

// Runs round(last) `rounds` times, last true for the final one.
SoakResult soak(int rounds, const std::function<void(bool last)>& round);

}  // namespace flzcli
