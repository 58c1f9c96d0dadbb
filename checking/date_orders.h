// Orders of dates for the checking build's made-up entries, in the sort tests
// and the bench. The one piece of the date sort's quicksort repeated outside
// it: its choice of pivot (the middle of the range), which the order that
// drives it to its worst case must follow to be built; a sort test and the
// bench need that order. The orders a sort should give are not worked out
// here: the tests write them down, or check what every right order has.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace checking {

// A rank (0 .. n-1, all distinct) for each position in the order the entries
// are listed. Each partition then finds the largest date of its range in the
// middle: the pivot goes to the end and the range shrinks by one.
inline std::vector<int32_t> QuicksortKillerRanks(int32_t n) {
  std::vector<int32_t> slot(static_cast<size_t>(n)), rank(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) slot[static_cast<size_t>(k)] = k;  // which position each slot holds
  for (int32_t last = n - 1; last > 0; --last) {
    const size_t middle = static_cast<size_t>(last / 2);
    rank[static_cast<size_t>(slot[middle])] = last;
    std::swap(slot[middle], slot[static_cast<size_t>(last)]);
  }
  if (n > 0) rank[static_cast<size_t>(slot[0])] = 0;
  return rank;
}

// The same ranks with the lowest two made equal: a tie, so that the sort cannot
// take its way for distinct dates and runs the quicksort on them.
inline std::vector<int32_t> WithATie(std::vector<int32_t> ranks) {
  for (int32_t& r : ranks)
    if (r == 1) r = 0;
  return ranks;
}

}  // namespace checking
