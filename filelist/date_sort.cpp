// The date sorts: a quicksort of the entries by one of the two dates, run over
// a copy of (date, entry) pairs so that no comparison chases a pointer.
#include <algorithm>
#include <utility>

#include "../platform/platform.h"
#include "file_entry.h"
#include "file_list_methods.h"

namespace filelist {
namespace {

using DateField = double FileEntry::*;

struct Dated {
  double date;
  FileEntry* entry;
};

// What the sort compares: the pairs' dates, or the entries' own field when
// there was no memory for the pairs.
struct PairKey {
  double operator()(const Dated& d) const { return d.date; }
};
struct FieldKey {
  DateField field;
  double operator()(const FileEntry* e) const { return e->*field; }
};

// Partitions deeper than this no folder's dates reach by chance, only dates
// chosen against the pivot rule: 4 log2 n + 8.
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
    const double pivot = key(a[first + (last - first) / 2]);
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

void SortEntriesByDate(EntryArray a, int32_t n, DateField key) {
  const int32_t bound = DepthBound(n);
  auto* pairs = static_cast<Dated*>(platform::AllocZeroed(static_cast<size_t>(n) * sizeof(Dated)));
  if (!pairs) {
    Quicksort(a, 0, n - 1, FieldKey{key}, bound);
    return;
  }
  for (int32_t k = 0; k < n; ++k) pairs[k] = {a[k]->*key, a[k]};
  Quicksort(pairs, 0, n - 1, PairKey{}, bound);
  for (int32_t k = 0; k < n; ++k) a[k] = pairs[k].entry;
  platform::Free(pairs);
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
