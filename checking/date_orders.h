// Orders of dates for the checking build's made-up entries, in the sort tests
// and the bench: one that drives the date sort's quicksort (middle pivot,
// strict comparisons) to its worst case, and a copy of that sort, its depth
// bound and heapsort included, to tell the order it gives, ties included.
#pragma once

#include <algorithm>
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

// How deep the list's quicksort partitions before a range goes to a heapsort:
// 4 log2 n + 8.
inline int32_t QuicksortDepthBound(int32_t n) {
  int32_t log2 = 0;
  while ((int64_t{1} << (log2 + 1)) <= n) ++log2;
  return 4 * log2 + 8;
}

// The order the list's sort gives: Hoare's partition around the middle key,
// both comparisons strict, the two sides disjoint, and a range still unsorted
// `depth` partitions down left to the standard library's heapsort. `a` holds
// positions, `key` their dates.
template <typename Key>
void ReferenceQuicksort(std::vector<int32_t>& a, const Key& key, int32_t first, int32_t last, int32_t depth) {
  while (first < last) {
    if (depth-- == 0) {
      const auto less = [&key](int32_t x, int32_t y) { return key(x) < key(y); };
      std::make_heap(a.begin() + first, a.begin() + last + 1, less);
      std::sort_heap(a.begin() + first, a.begin() + last + 1, less);
      return;
    }
    const double pivot = key(a[static_cast<size_t>(first + (last - first) / 2)]);
    int32_t i = first, j = last;
    while (i <= j) {
      while (key(a[static_cast<size_t>(i)]) < pivot) ++i;
      while (key(a[static_cast<size_t>(j)]) > pivot) --j;
      if (i <= j) std::swap(a[static_cast<size_t>(i++)], a[static_cast<size_t>(j--)]);
    }
    if (j - first < last - i) {
      ReferenceQuicksort(a, key, first, j, depth);
      first = i;
    } else {
      ReferenceQuicksort(a, key, i, last, depth);
      last = j;
    }
  }
}

}  // namespace checking
