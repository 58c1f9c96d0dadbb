#include "filelist/entry_array.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace filelist {
namespace {

constexpr int32_t kSpareSlots = 10;
constexpr int32_t kLeastGrowth = 64;
constexpr size_t kRecordBlockBytes = 64 * 1024;

static_assert((uint64_t{kMaxEntries} + kSpareSlots + 1) * sizeof(FileEntry*) <= SIZE_MAX, "array size wraps");

// Records and their names are packed into large zero-filled blocks, chained
// from the newest; the array's block starts with that chain, before slot 0.
struct RecordBlock {
  RecordBlock* previous;
  size_t used;  // bytes from the block's start, this header included
};

constexpr size_t AlignedRecord(size_t bytes) { return (bytes + alignof(FileEntry) - 1) & ~(alignof(FileEntry) - 1); }

RecordBlock*& NewestBlock(EntryArray entries) { return reinterpret_cast<RecordBlock**>(entries)[-1]; }

EntryArray AllocateEntryArray(int32_t capacity) {
  auto* block = static_cast<FileEntry**>(
      platform::AllocZeroed((static_cast<size_t>(capacity) + kSpareSlots + 1) * sizeof(FileEntry*)));
  return block ? block + 1 : nullptr;
}

void FreeEntryArray(EntryArray entries) { platform::Free(entries - 1); }

// The array starts at kLeastGrowth slots when the first entry comes and then
// doubles, at most up to kMaxEntries, far below wrapping.
bool Grow(FileListData& list) {
  if (list.capacity >= kMaxEntries) return false;
  return Resize(list, std::min(list.capacity + std::max(list.capacity, kLeastGrowth), kMaxEntries));
}

// Room for one record in the newest block, or in a new one; null when memory is short.
FileEntry* TakeRecord(FileListData& list, size_t bytes) {
  RecordBlock*& newest = NewestBlock(list.entries);
  if (!newest || newest->used + bytes > kRecordBlockBytes) {
    auto* block = static_cast<RecordBlock*>(platform::AllocZeroed(kRecordBlockBytes));
    if (!block) return nullptr;
    block->previous = newest;
    block->used = AlignedRecord(sizeof(RecordBlock));
    newest = block;
  }
  auto* record = reinterpret_cast<FileEntry*>(reinterpret_cast<char*>(newest) + newest->used);
  newest->used += bytes;
  return record;
}

// How many leading slots an index may name: within Count, whatever a host
// program wrote there, and within the array's capacity.
int32_t SlotsInBounds(const FileListData& list) { return list.entries ? std::min(list.count, list.capacity) : 0; }

}  // namespace

bool Resize(FileListData& list, int32_t capacity) {
  EntryArray entries = AllocateEntryArray(capacity);
  if (!entries) return false;
  if (list.entries) {
    std::memcpy(entries - 1, list.entries - 1, (static_cast<size_t>(list.count) + 1) * sizeof(FileEntry*));
    FreeEntryArray(list.entries);
  }
  list.entries = entries;
  list.capacity = capacity;
  return true;
}

FileEntry* AddEntry(FileListData& list, size_t nameBytes) {
  if (list.count >= list.capacity && !Grow(list)) return nullptr;
  FileEntry* entry = TakeRecord(list, AlignedRecord(RecordBytes(nameBytes)));
  if (!entry) return nullptr;
  list.entries[list.count++] = entry;
  return entry;
}

FileEntry* EntryAt(const FileListData& list, int32_t index) {
  if (index < 0 || index >= SlotsInBounds(list)) return nullptr;
  return list.entries[index];
}

int32_t RecordedCount(const FileListData& list) {
  const int32_t bound = SlotsInBounds(list);
  int32_t n = 0;
  while (n < bound && list.entries[n]) ++n;
  return n;
}

void ReleaseEntries(FileListData& list) {
  if (!list.entries) return;
  for (RecordBlock* block = NewestBlock(list.entries); block;) {
    RecordBlock* previous = block->previous;
    platform::Free(block);
    block = previous;
  }
  FreeEntryArray(list.entries);
  list.entries = nullptr;
}

}  // namespace filelist
