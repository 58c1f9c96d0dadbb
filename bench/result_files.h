// The run's figures kept beside the printed table: bench.json, every figure
// the run printed, and bench.svg, the costs per entry by size at a glance.
#pragma once

#include <string>
#include <vector>

#include "report.h"
#include "sort_orders.h"
#include "walk_cost.h"

namespace bench {

struct RunInfo {
  std::string machine;  // the processor, the memory, the system
  std::string commit;   // as ./run bench names it
  std::string plugin;
};

struct RunFigures {
  RunInfo info;
  std::vector<SizeResult> sizes;
  std::vector<WalkCost> walks;  // one per size
  FixedCosts fixed;
  std::vector<SortFigures> sorts;
  std::vector<std::string> skipped;
};

// What this machine is, for the picture's title and the JSON.
std::string DescribeMachine();

// Every figure, keyed; a figure not measured is null. Each size's object
// holds the keys the picture's series name (microsecondsPerEntry.construct, ...).
std::string ResultsJson(const RunFigures& run);

// Two panels on log scales by size: microseconds per entry of the
// construction, a raw find pass, a raw handle pass and the peer; bytes per
// entry of a list. Each series is a group labelled with its name, whose key
// in the JSON (data-key) and points (data-entries, data-value) it carries.
std::string ResultsSvg(const RunFigures& run);

// Writes the bytes to the file; false with *error set when it cannot.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes, std::string* error);

}  // namespace bench
