// A zero-filled block that goes back to the allocator when its owner goes.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/platform.h"

namespace platform {

struct BlockRelease {
  void operator()(void* block) const { Free(block); }
};

template <typename T>
using OwnedBlock = std::unique_ptr<T[], BlockRelease>;

// Room for count zero-filled elements; empty when memory is short.
template <typename T>
OwnedBlock<T> AllocOwned(std::size_t count) {
  return OwnedBlock<T>(static_cast<T*>(AllocZeroed(count * sizeof(T))));
}

}  // namespace platform
