// Bytes a list holds per entry, measured in a process of its own: in the
// bench's own process, the memory that earlier lists gave back would be
// reused and hide part of the growth.
#pragma once

#include <string>

namespace bench {

// The probe constructs two lists of the folder and keeps both. The first
// construction also pays the memory that Wine keeps for the rest of the process
// once it has enumerated a folder, which no list holds; the second, made while
// the first still holds its blocks, is what one list holds.
struct MemoryFigures {
  bool measured = false;
  double firstGrowthPerEntry = 0;  // growth of the private memory / Count
  double growthPerEntry = 0;       // the same, second construction
  double requestedPerEntry = 0;    // the list's blocks as requested / Count
  int count = 0;
  std::string counter;  // which counter gave the growth
  std::string error;
};

// Runs this program again with --memory-probe on the folder.
MemoryFigures ProbeMemory(const std::wstring& dll, const std::wstring& folder);

// The child's side: loads the plugin, constructs the two lists, prints the figures.
int RunMemoryProbe(const std::wstring& dll, const std::wstring& folder);

}  // namespace bench
