// Bytes a list holds per entry, measured in a process of its own: in the
// bench's own process, the memory that earlier lists gave back would be
// reused and hide part of the growth.
#pragma once

#include <string>

namespace bench {

// Once a process has enumerated a folder, Wine keeps memory of its own for the
// rest of the process, which later enumerations reuse and no list holds. The
// probe therefore enumerates the folder once first, then constructs two lists
// and keeps both: the growth across either is what one list holds.
struct MemoryFigures {
  bool measured = false;
  double enumerationPerEntry = 0;   // growth of the private memory across the raw pass / Count
  double growthPerEntry = 0;        // the same across the first construction
  double secondGrowthPerEntry = 0;  // across the second, the first list still held
  double requestedPerEntry = 0;     // the first list's blocks as requested / Count
  int count = 0;
  std::string counter;  // which counter gave the growth
  std::string error;
};

// Runs this program again with --memory-probe on the folder.
MemoryFigures ProbeMemory(const std::wstring& dll, const std::wstring& folder);

// The child's side: loads the plugin, constructs the two lists, prints the figures.
int RunMemoryProbe(const std::wstring& dll, const std::wstring& folder);

}  // namespace bench
