/*
 * Runs the rounds back to back and subtracts two heap readings; below the minimum it takes none
 * and the growth stays empty.
 */
#include "soak.h"

#include "emulator/heap_use.h"

namespace flzcli {

SoakResult soak(int rounds, const std::function<void(bool last)>& round) {
  SoakResult result;
  int64_t afterSecond = 0;
  for (int k = 1; k <= rounds; ++k) {
    round(k == rounds);
    if (rounds < kSoakRoundsForGrowth) continue;
    // With 3 rounds the figure is what round 3 alone added.
    if (k == 2) afterSecond = emu::heapBytesInUse();
    if (k == rounds) result.heapGrowthBytes = emu::heapBytesInUse() - afterSecond;
  }
  return result;
}

}  // namespace flzcli
