// The list's entry storage: the array of entry pointers, the blocks that hold
// the records and their names, its growth and its bounds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filelist/file_entry.h"
#include "filelist/file_list_data.h"

namespace filelist {

// No 32-bit process can hold records for more entries than this, so a list of
// more cannot be complete; the count stays far from wrapping, and so does the
// size of the array.
constexpr int32_t kMaxEntries = 67108864;
static_assert(uint64_t{kMaxEntries} * sizeof(FileEntry) >= uint64_t{1} << 31, "more than half the address space");

// A new zero-filled record with room for a name of nameBytes, held in the next
// slot of the list, which grows when it is full; null when memory is short or
// the list holds kMaxEntries.
FileEntry* AddEntry(FileListData& list, size_t nameBytes);

// The entry an index names, or null: only recorded entries, whatever a host
// program may have written into Count.
FileEntry* EntryAt(const FileListData& list, int32_t index);

// How many leading slots hold recorded entries, within Count and capacity.
int32_t RecordedCount(const FileListData& list);

// The array at a new capacity (at least Count), the recorded entries and the
// block chain moved over. False when it cannot be allocated; the list stays as it was.
bool Resize(FileListData& list, int32_t capacity);

// Frees the record blocks and the array; Count keeps its value.
void ReleaseEntries(FileListData& list);

}  // namespace filelist
