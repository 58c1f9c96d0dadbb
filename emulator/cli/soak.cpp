#include "soak.h"

#include <windows.h>
#include <psapi.h>

namespace flzcli {

int64_t privateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
    return 0;
  }
  // Both are the commit charge of the process; Wine leaves PrivateUsage at 0.
  SIZE_T bytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
  return static_cast<int64_t>(bytes);
}

SoakResult soak(int rounds, const std::function<Listing()>& round) {
  SoakResult result;
  // Each measure is taken while holding one round's records, so that they
  // weigh the same in the first and the last.
  result.last = round();
  int64_t first = privateBytes();
  for (int k = 1; k < rounds; ++k) {
    result.last = Listing();  // freed first, so every round starts from the same heap
    result.last = round();
  }
  result.heapGrowthBytes = privateBytes() - first;
  return result;
}

}  // namespace flzcli
