// The instance data the host reserves in every FileListZEK object. The layout is
// fixed: the host reads OK, Count and Folder here itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_types.h"

namespace filelist {

struct FileEntry;

// The list's array of entry pointers: capacity + 10 zero-filled slots, the
// recorded entries first, every slot after them null.
using EntryArray = FileEntry**;

struct FileListData {
  int32_t capacity;  // slots that may hold entries; the array grows as the reading meets more
  bool ok;           // the folder was read to its end and every entry met was recorded
  uint8_t unused[3];
  int32_t count;
  EntryArray entries;  // or null
  host::HostObject folder;  // a reference of the list's own, or nil
};

static_assert(sizeof(FileListData) == 20, "instance data layout");
static_assert(offsetof(FileListData, ok) == 4, "instance data layout");
static_assert(offsetof(FileListData, count) == 8, "instance data layout");
static_assert(offsetof(FileListData, entries) == 12, "instance data layout");
static_assert(offsetof(FileListData, folder) == 16, "instance data layout");

// The object's instance data, at the offset the host wrote at registration.
FileListData& DataOf(void* object);

}  // namespace filelist
