// The date sorts: a quicksort of the entries by one of the two dates, run over
// a copy of (date, entry) pairs so that no comparison chases a pointer.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "filelist/entry_array.h"
#include "filelist/file_entry.h"
#include "filelist/file_list_methods.h"
#include "platform/owned_block.h"

namespace filelist {
namespace {

using DateField = double FileEntry::*;

struct Dated {
  double date;
  FileEntry* entry;
};

// A date as whole seconds after the list's earliest one: the same order and
// the same ties as the dates themselves, compared as one 32-bit word.
struct Offset {
  uint32_t seconds;
  FileEntry* entry;
};

// What the sort compares: the pairs' keys, or the entries' own field when
// there was no memory for the pairs.
struct PairKey {
  double operator()(const Dated& d) const { return d.date; }
  uint32_t operator()(const Offset& d) const { return d.seconds; }
};
struct FieldKey {
  DateField field;
  double operator()(const FileEntry* e) const { return e->*field; }
};

// How deep the quicksort partitions before a range goes to the heapsort:
// 4 log2 n + 8. Ordinary folders get there: two copies of one set of dates,
// listed one after the other, make the middle pivot split off a date or two
// at a time. The range still ends ascending, but its equal dates then take
// the heapsort's order, not the one the quicksort alone would give.
int32_t DepthBound(int32_t n) {
  int32_t log2 = 0;
  while ((int64_t{1} << (log2 + 1)) <= n) ++log2;
  return 4 * log2 + 8;
}

// Heapsort, whose worst case is n log n, for a range past the bound.
template <typename T, typename Key>
void HeapSort(T* a, int32_t first, int32_t last, const Key& key) {
  auto less = [&key](const T& x, const T& y) { return key(x) < key(y); };
  std::make_heap(a + first, a + last + 1, less);
  std::sort_heap(a + first, a + last + 1, less);
}

// Hoare partition around the middle element's date, strict comparisons on both
// sides, so equal dates stop both scans and are exchanged. The smaller side is
// sorted by recursion and the larger by the loop, which keeps the stack below
// log2 n; the sides are disjoint, so the order does not depend on which goes
// first. Within the depth bound the order, ties included, is the quicksort's.
template <typename T, typename Key>
void Quicksort(T* a, int32_t first, int32_t last, const Key& key, int32_t depth) {
  while (first < last) {
    if (depth-- == 0) {
      HeapSort(a, first, last, key);
      return;
    }
    const auto pivot = key(a[first + (last - first) / 2]);
    int32_t i = first;
    int32_t j = last;
    while (i <= j) {
      while (key(a[i]) < pivot) ++i;
      while (key(a[j]) > pivot) --j;
      if (i <= j) std::swap(a[i++], a[j--]);
    }
    if (j - first < last - i) {
      Quicksort(a, first, j, key, depth);
      first = i;
    } else {
      Quicksort(a, i, last, key, depth);
      last = j;
    }
  }
}

// The sort over a copy of (date, entry) pairs, written back to the array
// afterwards; false when there is no memory for the copy.
bool SortDated(EntryArray a, int32_t n, int32_t bound, DateField key) {
  const auto pairs = platform::AllocOwned<Dated>(static_cast<size_t>(n));
  if (!pairs) return false;
  for (int32_t k = 0; k < n; ++k) pairs[k] = {a[k]->*key, a[k]};
  Quicksort(pairs.get(), 0, n - 1, PairKey{}, bound);
  for (int32_t k = 0; k < n; ++k) a[k] = pairs[k].entry;
  return true;
}

// Whether every date is a whole number of seconds within 2^32 - 1 of the
// earliest, so that the 32-bit offsets keep the dates' order exactly.
bool FitsOffsets(EntryArray a, int32_t n, DateField key, double* earliest) {
  double low = a[0]->*key;
  for (int32_t k = 1; k < n; ++k) low = std::min(low, a[k]->*key);
  for (int32_t k = 0; k < n; ++k) {
    const double offset = a[k]->*key - low;
    if (!(offset <= double{UINT32_MAX}) || offset != static_cast<double>(static_cast<uint32_t>(offset))) return false;
  }
  *earliest = low;
  return true;
}

// Distinct dates have one ascending order, whatever the algorithm: a radix
// sort of the offsets finds it in four linear passes. Equal dates must end as
// the quicksort leaves them, so false when two are equal; the result is in
// *sorted (pairs or scratch).
bool RadixSortDistinct(Offset* pairs, Offset* scratch, int32_t n, Offset** sorted) {
  Offset* in = pairs;
  Offset* out = scratch;
  for (int shift = 0; shift < 32; shift += 8) {
    int32_t starts[256] = {};
    for (int32_t k = 0; k < n; ++k) ++starts[(in[k].seconds >> shift) & 0xFF];
    if (starts[(in[0].seconds >> shift) & 0xFF] == n) continue;  // one byte for all: nothing to move
    int32_t total = 0;
    for (int32_t& start : starts) total += std::exchange(start, total);
    for (int32_t k = 0; k < n; ++k) out[starts[(in[k].seconds >> shift) & 0xFF]++] = in[k];
    std::swap(in, out);
  }
  *sorted = in;
  for (int32_t k = 1; k < n; ++k)
    if (in[k].seconds == in[k - 1].seconds) return false;
  return true;
}

// Offsets in a block with room for a radix sort's scratch; false without memory for it.
bool SortOffsets(EntryArray a, int32_t n, int32_t bound, DateField key, double earliest) {
  const auto block = platform::AllocOwned<Offset>(2 * static_cast<size_t>(n));
  if (!block) return false;
  Offset* const pairs = block.get();
  auto fill = [&] {
    for (int32_t k = 0; k < n; ++k) pairs[k] = {static_cast<uint32_t>(a[k]->*key - earliest), a[k]};
  };
  fill();
  Offset* sorted = pairs;
  if (!RadixSortDistinct(pairs, pairs + n, n, &sorted)) {
    fill();  // the array is still in the order the quicksort starts from
    sorted = pairs;
    Quicksort(pairs, 0, n - 1, PairKey{}, bound);
  }
  for (int32_t k = 0; k < n; ++k) a[k] = sorted[k].entry;
  return true;
}

void SortEntriesByDate(EntryArray a, int32_t n, DateField key) {
  const int32_t bound = DepthBound(n);
  double earliest = 0;
  const bool sorted = FitsOffsets(a, n, key, &earliest)
                          ? SortOffsets(a, n, bound, key, earliest)
                          : SortDated(a, n, bound, key);
  if (!sorted) Quicksort(a, 0, n - 1, FieldKey{key}, bound);
}

void SortList(void* self, DateField key) {
  FileListData& list = DataOf(self);
  const int32_t n = RecordedCount(list);
  if (n > 1) SortEntriesByDate(list.entries, n, key);
}

}  // namespace

void __cdecl SortByModificationDate(void* self) { SortList(self, &FileEntry::modificationDate); }
void __cdecl SortByCreationDate(void* self) { SortList(self, &FileEntry::creationDate); }

}  // namespace filelist
