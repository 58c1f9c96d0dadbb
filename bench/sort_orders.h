// The date sort on made-up entries, through the checking build: an order
// crafted against the quicksort beside a random one, each against std::sort,
// and the sort over pairs against the in-place form it falls back to.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Prints one block and one summary line per size; false (with a line on
// stderr) when the DLL does not load or a sort ends out of order.
bool RunSortOrders(const std::wstring& checkedDll, const std::vector<int>& sizes);

}  // namespace bench
