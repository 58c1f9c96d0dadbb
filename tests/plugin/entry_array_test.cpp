// The entry storage at its limit of kMaxEntries, over a platform layer of the
// test's own: the records of that many entries take 2 GiB, more than a 32-bit
// process has, so the record blocks are made up. The storage writes only a
// record block's header itself (its records are written by the reading), so
// the made-up blocks lie 16 bytes apart in one small arena, their headers
// apart and their records overlapping; the array is real memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "filelist/entry_array.h"
#include "platform/platform.h"

namespace {

constexpr size_t kRecordBlockBytes = 64 * 1024;  // what the storage asks for a record block
constexpr size_t kBlockStride = 16;              // a record block's header fits
constexpr size_t kMadeUpBlocks = 40000;          // 2047 records of 32 bytes each: 32,785 needed

struct FakeMemory {
  std::vector<char> arena = std::vector<char>(kMadeUpBlocks * kBlockStride + kRecordBlockBytes);
  std::vector<bool> madeUpLive = std::vector<bool>(kMadeUpBlocks);
  size_t madeUpNext = 0;
  std::set<void*> real;
  int allocations = 0, live = 0, badFrees = 0;
  size_t largestBytes = 0;
};

FakeMemory& memory() {
  static FakeMemory m;
  return m;
}

}  // namespace

namespace platform {

void* AllocZeroed(std::size_t bytes) {
  FakeMemory& m = memory();
  ++m.allocations;
  void* block = nullptr;
  if (bytes == kRecordBlockBytes) {
    if (m.madeUpNext == kMadeUpBlocks) return nullptr;
    block = &m.arena[m.madeUpNext * kBlockStride];
    std::fill_n(static_cast<char*>(block), kBlockStride, '\0');
    m.madeUpLive[m.madeUpNext++] = true;
  } else {
    block = std::calloc(bytes, 1);
    if (!block) return nullptr;
    m.real.insert(block);
    m.largestBytes = std::max(m.largestBytes, bytes);
  }
  ++m.live;
  return block;
}

void Free(void* block) {
  FakeMemory& m = memory();
  char* const at = static_cast<char*>(block);
  if (at >= m.arena.data() && at < m.arena.data() + m.madeUpNext * kBlockStride) {
    const size_t k = static_cast<size_t>(at - m.arena.data()) / kBlockStride;
    if (!m.madeUpLive[k]) {
      ++m.badFrees;
      return;
    }
    m.madeUpLive[k] = false;
  } else if (m.real.erase(block) == 1) {
    std::free(block);
  } else {
    ++m.badFrees;
    return;
  }
  --m.live;
}

}  // namespace platform

namespace {

using filelist::kMaxEntries;

TEST(EntryArray, HoldsKMaxEntriesAndRefusesTheNextWithoutTryingToGrow) {
  FakeMemory& m = memory();
  filelist::FileListData list{};
  filelist::FileEntry* last = nullptr;
  for (int32_t i = 0; i < kMaxEntries; ++i) {
    last = filelist::AddEntry(list, 1);
    if (!last) FAIL() << "entry " << i << " refused";
  }
  EXPECT_EQ(list.count, kMaxEntries);
  EXPECT_EQ(list.capacity, kMaxEntries);
  EXPECT_EQ(m.largestBytes, (kMaxEntries + 11) * sizeof(filelist::FileEntry*)) << "the array and its 10 null slots";

  const filelist::EntryArray entries = list.entries;
  const int allocations = m.allocations;
  EXPECT_EQ(filelist::AddEntry(list, 1), nullptr) << "an entry past the limit";
  EXPECT_EQ(m.allocations, allocations) << "no growth tried";
  EXPECT_EQ(list.count, kMaxEntries);
  EXPECT_EQ(list.capacity, kMaxEntries);
  EXPECT_EQ(list.entries, entries);
  EXPECT_EQ(filelist::EntryAt(list, kMaxEntries - 1), last) << "the entries taken stay";
  EXPECT_EQ(filelist::EntryAt(list, kMaxEntries), nullptr);
  EXPECT_EQ(filelist::RecordedCount(list), kMaxEntries);

  filelist::ReleaseEntries(list);
  EXPECT_EQ(list.entries, nullptr);
  EXPECT_EQ(m.live, 0) << "blocks left behind";
  EXPECT_EQ(m.badFrees, 0);
}

}  // namespace
