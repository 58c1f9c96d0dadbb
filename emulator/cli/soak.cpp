#include "soak.h"

#include <windows.h>

namespace flzcli {

int64_t heapBytesInUse() {
  // On the stack: a vector here would be part of what it measures.
  HANDLE heaps[256];
  DWORD count = GetProcessHeaps(256, heaps);
  if (count > 256) count = 256;
  int64_t bytes = 0;
  for (DWORD k = 0; k < count; ++k) {
    if (!HeapLock(heaps[k])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[k], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    HeapUnlock(heaps[k]);
  }
  return bytes;
}

SoakResult soak(int rounds, const std::function<void(bool last)>& round) {
  SoakResult result;
  int64_t afterSecond = 0;
  for (int k = 1; k <= rounds; ++k) {
    round(k == rounds);
    if (rounds < kSoakRoundsForGrowth) continue;
    if (k == 2) afterSecond = heapBytesInUse();
    if (k == rounds) result.heapGrowthBytes = heapBytesInUse() - afterSecond;
  }
  return result;
}

}  // namespace flzcli
