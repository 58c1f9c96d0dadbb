#include "emulator/heap_use.h"

#include <windows.h>

#include <iterator>

namespace emu {

namespace {

int64_t busyBytes(HANDLE heap) {
  if (!HeapLock(heap)) return 0;
  PROCESS_HEAP_ENTRY entry{};
  int64_t bytes = 0;
  while (HeapWalk(heap, &entry))
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
  HeapUnlock(heap);
  return bytes;
}

}  // namespace

int64_t heapBytesInUse() {
  // On the stack: a vector here would be part of what it measures.
  HANDLE heaps[256];
  DWORD count = GetProcessHeaps(std::size(heaps), heaps);
  if (count > std::size(heaps)) count = std::size(heaps);
  int64_t bytes = 0;
  for (DWORD k = 0; k < count; ++k) bytes += busyBytes(heaps[k]);
  return bytes;
}

int64_t processHeapBytesInUse() { return busyBytes(GetProcessHeap()); }

}  // namespace emu
