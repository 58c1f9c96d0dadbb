#include <cstdlib>

#include "platform/optional_functions.h"
#include "platform/platform.h"

namespace platform {

void* AllocZeroed(std::size_t bytes) { return ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes); }
void Free(void* block) { ::GlobalFree(block); }
void* HeapAllocate(std::size_t bytes) { return std::malloc(bytes); }

// Each function every system has, called as it stands; each one it may lack,
// as start-up found it.
#define FLZ_FORWARD(name, result, parameters, arguments, failed) \
  result name parameters { return ::name arguments; }
#define FLZ_FORWARD_FOUND(name, result, parameters, arguments, failed) \
  result name parameters {                                             \
    if (!found::name) return found::NotImplemented<result>(failed);    \
    return found::name arguments;                                      \
  }
FLZ_SYSTEM_FUNCTIONS(FLZ_FORWARD, FLZ_FORWARD_FOUND)
#undef FLZ_FORWARD
#undef FLZ_FORWARD_FOUND

}  // namespace platform
