// In-place quicksort of the entry pointers by one of the two dates.
#include <utility>

#include "file_entry.h"
#include "file_list_methods.h"

namespace filelist {
namespace {

using DateField = double FileEntry::*;

// Hoare partition around the middle entry's date, strict comparisons on both
// sides, so equal dates stop both scans and are exchanged. The smaller side is
// sorted by recursion and the larger by the loop, which keeps the depth below
// log2 n; the sides are disjoint, so the order does not depend on which goes first.
void SortEntriesByDate(EntryArray a, int32_t first, int32_t last, DateField key) {
  while (first < last) {
    const double pivot = a[first + (last - first) / 2]->*key;
    int32_t i = first;
    int32_t j = last;
    while (i <= j) {
      while (a[i]->*key < pivot) ++i;
      while (a[j]->*key > pivot) --j;
      if (i <= j) std::swap(a[i++], a[j--]);
    }
    if (j - first < last - i) {
      if (first < j) SortEntriesByDate(a, first, j, key);
      first = i;
    } else {
      if (i < last) SortEntriesByDate(a, i, last, key);
      last = j;
    }
  }
}

void SortList(void* self, DateField key) {
  FileListData& list = DataOf(self);
  const int32_t n = RecordedCount(list);
  if (n > 0) SortEntriesByDate(list.entries, 0, n - 1, key);
}

}  // namespace

void __cdecl SortByModificationDate(void* self) { SortList(self, &FileEntry::modificationDate); }
void __cdecl SortByCreationDate(void* self) { SortList(self, &FileEntry::creationDate); }

}  // namespace filelist
