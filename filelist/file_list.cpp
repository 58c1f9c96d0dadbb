// The list object: its instance data, its entries and its lifecycle.
#include <algorithm>
#include <cstring>

#include "../host/file_list_class.h"
#include "../host/host_functions.h"
#include "../platform/platform.h"
#include "file_entry.h"
#include "file_list_methods.h"
#include "folder_scan.h"

namespace filelist {
namespace {

constexpr int32_t kSpareSlots = 10;
constexpr int32_t kLeastGrowth = 64;

static_assert((uint64_t{kMaxEntries} + kSpareSlots) * sizeof(FileEntry*) <= SIZE_MAX, "array size wraps");

EntryArray AllocateEntryArray(int32_t capacity) {
  return static_cast<EntryArray>(
      platform::AllocZeroed((static_cast<size_t>(capacity) + kSpareSlots) * sizeof(FileEntry*)));
}

// A folder that gained entries since the count pass: the array doubles (by at
// least kLeastGrowth slots, at most up to kMaxEntries, far below wrapping) and
// the recorded entries move over. False when it cannot grow; the list stays as it was.
bool Grow(FileListData& list) {
  if (list.capacity >= kMaxEntries) return false;
  const int32_t grown = std::min(list.capacity + std::max(list.capacity, kLeastGrowth), kMaxEntries);
  EntryArray entries = AllocateEntryArray(grown);
  if (!entries) return false;
  std::memcpy(entries, list.entries, static_cast<size_t>(list.count) * sizeof(FileEntry*));
  platform::Free(list.entries);
  list.entries = entries;
  list.capacity = grown;
  return true;
}

// Frees every recorded entry and the array; Count keeps its value.
void ReleaseEntries(FileListData& list) {
  if (!list.entries) return;
  for (int32_t i = 0; i < list.capacity; ++i)
    if (list.entries[i]) platform::Free(list.entries[i]);
  platform::Free(list.entries);
  list.entries = nullptr;
}

void ReleaseFolder(FileListData& list) {
  if (list.folder) host::REALUnlockObject(list.folder);
  list.folder = nullptr;
}

// A constructor run again on a list that holds entries lets them go first.
void Reset(FileListData& list) {
  ReleaseEntries(list);
  ReleaseFolder(list);
  list.ok = false;
  list.capacity = 0;
  list.count = 0;
}

// The list's own reference to the folder, or nil when the host could not take
// it back: then the list keeps no folder item.
HostObject Hold(HostObject folder) {
  if (!folder || !host::CanHoldObjects()) return nullptr;
  host::REALLockObject(folder);
  return folder;
}

}  // namespace

FileListData& DataOf(void* object) {
  return *reinterpret_cast<FileListData*>(static_cast<char*>(object) + host::FileListDataOffset());
}

FileEntry* AddEntry(FileListData& list, size_t nameBytes) {
  if (list.count >= list.capacity && !Grow(list)) return nullptr;
  auto* entry = static_cast<FileEntry*>(platform::AllocZeroed(std::max(sizeof(FileEntry), kNameOffset + nameBytes)));
  if (!entry) return nullptr;
  list.entries[list.count++] = entry;
  return entry;
}

FileEntry* EntryAt(const FileListData& list, int32_t index) {
  if (!list.entries || index < 0 || index >= list.count || index >= list.capacity) return nullptr;
  return list.entries[index];
}

int32_t RecordedCount(const FileListData& list) {
  if (!list.entries) return 0;
  const int32_t limit = list.count < list.capacity ? list.count : list.capacity;
  int32_t n = 0;
  while (n < limit && list.entries[n]) ++n;
  return n;
}

void __cdecl ConstructEmpty(void* self) { Reset(DataOf(self)); }

// The new folder's reference is taken before the old one goes: the two may be
// the same object, held by nothing but this list. The scan runs on the
// caller's folder, which stays alive for the call.
void __cdecl ConstructFromFolder(void* self, HostObject folder) {
  FileListData& list = DataOf(self);
  HostObject kept = Hold(folder);
  Reset(list);
  list.folder = kept;
  if (!CountPass(list.capacity, folder) || list.capacity > kMaxEntries) return;
  list.entries = AllocateEntryArray(list.capacity);
  if (!list.entries) return;
  list.ok = FillPass(list, folder);
}

void __cdecl Close(void* self) {
  FileListData& list = DataOf(self);
  ReleaseFolder(list);
  ReleaseEntries(list);
}

}  // namespace filelist
