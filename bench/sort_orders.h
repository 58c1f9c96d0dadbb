// The date sort on made-up entries, through the checking build: an order
// crafted against the quicksort beside a random one, each against std::sort,
// and the sort over pairs against the in-place form it falls back to.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Median seconds of one size: the sort, the sort in place, std::sort.
struct SortFigures {
  int entries = 0;
  double randomSort = 0, randomInPlace = 0, randomStdSort = 0;
  double craftedSort = 0, craftedInPlace = 0, craftedStdSort = 0;
};

// Prints one block and one summary line per size, and hands each size's
// figures to *figures; false (with a line on stderr) when the DLL does not
// load or a sort ends out of order.
bool RunSortOrders(const std::wstring& checkedDll, const std::vector<int>& sizes, std::vector<SortFigures>* figures);

}  // namespace bench
