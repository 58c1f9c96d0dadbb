// What this process holds on its heaps, for leak checks.
#pragma once

#include <cstdint>

namespace emu {

// Bytes in the busy blocks of every heap of this process (the C runtime's,
// the process heap that GlobalAlloc draws on, ...), or of the process heap
// alone: exact, where the commit charge moves by whole pages and regions.
// Neither allocates: they may measure a leak of one small block.
int64_t heapBytesInUse();
int64_t processHeapBytesInUse();

}  // namespace emu
