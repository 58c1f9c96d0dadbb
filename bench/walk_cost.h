// What ./run list costs beyond the plugin's own work: its walk of a list
// already made (every method of every entry read, each line formatted), as a
// ratio to one raw find-function pass over the same folder.
#pragma once

#include <string>

#include "emulator/host.h"

namespace bench {

struct WalkCost {
  int entries = 0;
  double raw = 0, table = 0, json = 0;  // median seconds
  double tableRatio = 0, jsonRatio = 0;  // medians of the per-round ratios to raw
};

// Rounds of: a raw pass, a list made (not timed), the table walk; then the
// same with the JSON walk.
WalkCost MeasureWalkCost(emu::Host& host, const std::wstring& folder, int entries, int rounds);
void PrintWalkCosts(const std::vector<WalkCost>& costs);

}  // namespace bench
