// Rounds of the same work, with the growth of the process's private memory
// between the first round and the last: a leak shows as steady growth.
#pragma once

#include <cstdint>
#include <functional>

#include "listing.h"

namespace flzcli {

struct SoakResult {
  Listing last;  // what the last round read
  int64_t heapGrowthBytes = 0;  // private bytes after the last round minus after the first
};

SoakResult soak(int rounds, const std::function<Listing()>& round);

// Committed private memory of this process (its commit charge).
int64_t privateBytes();

}  // namespace flzcli
