// One recorded folder entry. Only the list's own code reads or writes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "filelist/file_list_data.h"

namespace filelist {

// Only what differs between entries is kept: the logical length is the
// physical one, the resource lengths and Finder flags are always 0, and the
// visible and directory flags are bits of the attributes.
struct FileEntry {
  double dataLength;  // 0 for a directory
  double creationDate;  // seconds since 1904-01-01
  double modificationDate;
  uint32_t attributes;  // raw Win32 attribute bits
  bool nameIsWide;
  // The name follows the record in the same block: zero-terminated UTF-16
  // units when nameIsWide, else zero-terminated bytes.
};

inline bool IsVisible(const FileEntry& entry) { return !(entry.attributes & FILE_ATTRIBUTE_HIDDEN); }
inline bool IsDirectory(const FileEntry& entry) { return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

constexpr size_t kNameOffset = (offsetof(FileEntry, nameIsWide) + 2) & ~size_t{1};

inline wchar_t* WideNameOf(FileEntry* entry) {
  return reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(entry) + kNameOffset);
}
inline char* AnsiNameOf(FileEntry* entry) { return reinterpret_cast<char*>(entry) + kNameOffset; }

// No 32-bit process can hold records for more entries than this, so a list of
// more cannot be complete; the count stays far from wrapping, and so does the
// size of the array.
constexpr int32_t kMaxEntries = 67108864;
static_assert(uint64_t{kMaxEntries} * sizeof(FileEntry) >= uint64_t{1} << 31, "more than half the address space");

// A new zero-filled record with room for nameBytes after it, held in the next
// slot of the list, which grows when it is full; null when memory is short or
// the list holds kMaxEntries.
FileEntry* AddEntry(FileListData& list, size_t nameBytes);

// The entry an index names, or null: only recorded entries, whatever a host
// program may have written into Count.
FileEntry* EntryAt(const FileListData& list, int32_t index);

// How many leading slots hold recorded entries, within Count and capacity.
int32_t RecordedCount(const FileListData& list);

}  // namespace filelist
