// The platform layer of the checking test build. Every block carries guard
// bytes on both sides and is known by its address, so that an overrun, a double
// free or a free of a foreign block is recorded instead of corrupting the heap;
// allocations and every system call fail on request. Nothing here may crash or
// throw: a fault is counted in the control block and the call goes on.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <type_traits>
#include <utility>

#include "checking/fault_control.h"
#include "platform/optional_functions.h"
#include "platform/platform.h"

namespace {

using checking::FaultControl;
using checking::SystemCall;
namespace found = platform::found;

FaultControl g_control;

// ---- fault records -------------------------------------------------------

void noteFault(int32_t& counter, const char* what, const void* block) {
  ++counter;
  if (g_control.firstFault[0] == 0)
    std::snprintf(g_control.firstFault, sizeof g_control.firstFault, "%s (block %p, allocation %d)", what, block,
                  static_cast<int>(g_control.allocations));
}

// ---- the set of blocks handed out ------------------------------------------
// Open addressing on the block's address, so that any pointer can be looked up
// without reading the memory it points to.

struct PointerSet {
  uintptr_t* slots = nullptr;
  uint32_t capacity = 0;  // a power of two
  uint32_t size = 0;
};

PointerSet g_blocks;

uint32_t slotOf(uintptr_t p, uint32_t capacity) {
  return static_cast<uint32_t>((p >> 3) * 2654435761u) & (capacity - 1);
}

bool contains(uintptr_t p) {
  if (!g_blocks.slots) return false;
  for (uint32_t i = slotOf(p, g_blocks.capacity);; i = (i + 1) & (g_blocks.capacity - 1)) {
    if (g_blocks.slots[i] == p) return true;
    if (g_blocks.slots[i] == 0) return false;
  }
}

void placeIn(uintptr_t* slots, uint32_t capacity, uintptr_t p) {
  uint32_t i = slotOf(p, capacity);
  while (slots[i] != 0) i = (i + 1) & (capacity - 1);
  slots[i] = p;
}

bool insert(uintptr_t p) {
  if ((g_blocks.size + 1) * 2 > g_blocks.capacity) {
    const uint32_t capacity = g_blocks.capacity ? g_blocks.capacity * 2 : 1024;
    auto* slots = static_cast<uintptr_t*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, capacity * sizeof(uintptr_t)));
    if (!slots) return false;
    for (uint32_t i = 0; i < g_blocks.capacity; ++i)
      if (g_blocks.slots[i]) placeIn(slots, capacity, g_blocks.slots[i]);
    if (g_blocks.slots) ::HeapFree(::GetProcessHeap(), 0, g_blocks.slots);
    g_blocks.slots = slots;
    g_blocks.capacity = capacity;
  }
  placeIn(g_blocks.slots, g_blocks.capacity, p);
  ++g_blocks.size;
  return true;
}

// Linear probing keeps no tombstones: the entries after the hole move back.
void erase(uintptr_t p) {
  const uint32_t mask = g_blocks.capacity - 1;
  uint32_t hole = slotOf(p, g_blocks.capacity);
  while (g_blocks.slots[hole] != p) hole = (hole + 1) & mask;
  g_blocks.slots[hole] = 0;
  --g_blocks.size;
  for (uint32_t i = (hole + 1) & mask; g_blocks.slots[i] != 0; i = (i + 1) & mask) {
    const uint32_t home = slotOf(g_blocks.slots[i], g_blocks.capacity);
    // Move the entry back when its home does not lie cyclically in (hole, i].
    if (((i - home) & mask) >= ((i - hole) & mask)) {
      g_blocks.slots[hole] = g_blocks.slots[i];
      g_blocks.slots[i] = 0;
      hole = i;
    }
  }
}

// ---- guarded blocks -------------------------------------------------------
// Each block ends where a page the program cannot read begins, as page heaps
// place them: a read or write past its end faults at once. The few bytes a
// block's size leaves short of its 16-byte alignment, and 16 bytes before it,
// are guards, checked when it is freed.

constexpr uint32_t kLive = 0x4556494C;
constexpr uint32_t kFreed = 0x45455246;
constexpr size_t kGuardBytes = 16;
constexpr size_t kPage = 4096;
constexpr uint8_t kFrontGuard = 0xF1;
constexpr uint8_t kBackGuard = 0xF2;
constexpr uint8_t kFreedFill = 0xDD;
constexpr uint8_t kHeapFill = 0xCD;  // the heap promises no zeros; neither do we

struct Header {
  uint32_t state;
  uint32_t bytes;
  int32_t kind;
  uint32_t serial;
  uint32_t guardReported;
  void* mapping;  // the block's pages, the unreadable one after them included
  uint32_t unused[2];
};
static_assert(sizeof(Header) == 32, "keeps the caller's block 16-byte aligned");

constexpr size_t kFront = sizeof(Header) + kGuardBytes;

constexpr size_t alignedSize(size_t bytes) { return (bytes + 15) & ~size_t{15}; }

uint8_t* userOf(Header* h) { return reinterpret_cast<uint8_t*>(h) + kFront; }
Header* headerOf(void* user) { return reinterpret_cast<Header*>(static_cast<uint8_t*>(user) - kFront); }

// Readable pages for the header, the front guard and the block, then one that is not.
Header* mapBlock(size_t bytes) {
  const size_t pages = (kFront + alignedSize(bytes) + kPage - 1) / kPage;
  auto* mapping = static_cast<uint8_t*>(::VirtualAlloc(nullptr, (pages + 1) * kPage, MEM_RESERVE, PAGE_NOACCESS));
  if (!mapping) return nullptr;
  if (!::VirtualAlloc(mapping, pages * kPage, MEM_COMMIT, PAGE_READWRITE)) {
    ::VirtualFree(mapping, 0, MEM_RELEASE);
    return nullptr;
  }
  auto* h = reinterpret_cast<Header*>(mapping + pages * kPage - alignedSize(bytes) - kFront);
  h->mapping = mapping;
  return h;
}

void unmapBlock(Header* h) { ::VirtualFree(h->mapping, 0, MEM_RELEASE); }

bool guardsIntact(Header* h) {
  const uint8_t* user = userOf(h);
  for (size_t i = 1; i <= kGuardBytes; ++i)
    if (user[-static_cast<ptrdiff_t>(i)] != kFrontGuard) return false;
  for (size_t i = h->bytes; i < alignedSize(h->bytes); ++i)
    if (user[i] != kBackGuard) return false;
  return true;
}

void checkGuards(Header* h) {
  if (h->guardReported || guardsIntact(h)) return;
  h->guardReported = 1;
  noteFault(g_control.brokenGuards, h->kind == checking::kHeapBlock ? "broken guard of a heap block"
                                                                  : "broken guard of a global block",
            userOf(h));
}

// Freed blocks stay mapped, poisoned, for a while: a second free of them is
// recognised, and a read of them gives garbage rather than the old data.
constexpr uint32_t kQuarantine = 4096;
Header* g_quarantine[kQuarantine];
uint32_t g_quarantineNext = 0;

void quarantine(Header* h) {
  Header*& slot = g_quarantine[g_quarantineNext];
  g_quarantineNext = (g_quarantineNext + 1) % kQuarantine;
  if (slot) {
    erase(reinterpret_cast<uintptr_t>(userOf(slot)));
    unmapBlock(slot);
  }
  slot = h;
}

bool failsNow(int32_t kind, size_t bytes) {
  const int32_t at = g_control.allocations++;
  const std::optional<int32_t>& failAt = g_control.failAt;
  const bool fail = failAt && (at == *failAt || (g_control.failFromThenOn && at > *failAt));
  if (at < FaultControl::kLogSize)
    g_control.log[at] = {kind, static_cast<uint32_t>(bytes),
                            g_control.readingsStarted(),
                            g_control.openSearches + g_control.openFolders, fail};
  if (fail) ++g_control.failedAllocations;
  return fail;
}

void* allocateGuarded(int32_t kind, size_t bytes) {
  if (failsNow(kind, bytes)) return nullptr;
  Header* h = mapBlock(bytes);
  if (!h) return nullptr;
  uint8_t* user = userOf(h);
  if (!insert(reinterpret_cast<uintptr_t>(user))) {
    unmapBlock(h);
    return nullptr;
  }
  void* const mapping = h->mapping;
  *h = Header{kLive, static_cast<uint32_t>(bytes), kind, static_cast<uint32_t>(g_control.allocations), 0, mapping, {}};
  std::memset(user - kGuardBytes, kFrontGuard, kGuardBytes);
  std::memset(user + bytes, kBackGuard, alignedSize(bytes) - bytes);
  if (kind == checking::kGlobalBlock) {
    ++g_control.liveBlocks;
    g_control.liveBytes += bytes;
  } else {
    std::memset(user, kHeapFill, bytes);
    ++g_control.liveHeapBlocks;
  }
  return user;
}

void freeGuarded(void* block) {
  if (!block) return;
  if (!contains(reinterpret_cast<uintptr_t>(block))) {
    noteFault(g_control.unknownFrees, "free of a block this layer never handed out", block);
    return;
  }
  Header* h = headerOf(block);
  if (h->kind != checking::kGlobalBlock) {
    noteFault(g_control.unknownFrees, "global free of a heap block", block);
    return;
  }
  if (h->state == kFreed) {
    noteFault(g_control.doubleFrees, "second free of a block", block);
    return;
  }
  checkGuards(h);
  h->state = kFreed;
  --g_control.liveBlocks;
  g_control.liveBytes -= h->bytes;
  std::memset(block, kFreedFill, h->bytes);
  quarantine(h);
}

int32_t checkLiveBlocks() {
  const int32_t before = g_control.brokenGuards;
  for (uint32_t i = 0; i < g_blocks.capacity; ++i)
    if (g_blocks.slots[i]) {
      Header* h = headerOf(reinterpret_cast<void*>(g_blocks.slots[i]));
      if (h->state == kLive) checkGuards(h);
    }
  return g_control.brokenGuards - before;
}

void* __cdecl testAllocate(size_t bytes) { return allocateGuarded(checking::kGlobalBlock, bytes); }
void __cdecl testRelease(void* block) { freeGuarded(block); }
int32_t __cdecl testCheckLiveBlocks() { return checkLiveBlocks(); }

// ---- searches ---------------------------------------------------------------

struct Search {
  HANDLE handle;
  int32_t nexts;    // find-next calls answered
  int32_t madeUps;  // made-up entries given, find-first's included
  // The entries given so far are all "." or ".." directories, which a folder
  // gives first: the made-up entries come after them.
  bool leadingDots;
  // A real entry kept until the made-up ones are all given (the first one
  // with madeUpFirst, else the first after the leading dots), or the end met.
  bool held;
  DWORD heldEnd;  // the real end's error, when it came instead
  alignas(WIN32_FIND_DATAW) unsigned char heldData[sizeof(WIN32_FIND_DATAW)];
};
constexpr int kMaxSearches = 64;
Search g_searches[kMaxSearches];

Search* searchOf(HANDLE handle) {
  for (Search& s : g_searches)
    if (s.handle == handle && handle) return &s;
  return nullptr;
}

bool validHandle(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

Search* opened(HANDLE handle) {
  ++g_control.openSearches;  // more searches open at once than any pass needs: still counted
  for (Search& s : g_searches)
    if (!s.handle) {
      s = Search{};
      s.handle = handle;
      return &s;
    }
  return nullptr;
}

template <typename Char>
void noteOpened(const Char* path) {
  size_t i = 0;
  for (; path[i] && i + 1 < std::size(g_control.lastOpened); ++i)
    g_control.lastOpened[i] = static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(path[i]));
  g_control.lastOpened[i] = 0;
}

// The first call of a reading (a find-first or a folder open), once counted:
// notes the path it opens and runs the test's callback, at a position one
// less than the count.
template <typename Char>
void startReading(const Char* path, bool wide) {
  noteOpened(path);
  if (g_control.beforeFindFirst) g_control.beforeFindFirst(g_control.context, g_control.readingsStarted() - 1, wide);
}

// A failing find-first or folder open answers 0 where the control asks.
HANDLE failedHandle(HANDLE handle) { return g_control.failWithNullHandle ? nullptr : handle; }

// Wine keeps creation equal to last write; this tells the two apart.
template <typename Data>
void rewriteCreation(Data* data) {
  if (!g_control.creationTimeShift) return;
  using Unit = std::make_unsigned_t<std::remove_reference_t<decltype(data->cFileName[0])>>;
  const uint64_t t = checking::kShiftedCreationBase -
                     static_cast<uint64_t>(*g_control.creationTimeShift) * static_cast<Unit>(data->cFileName[0]);
  data->ftCreationTime.dwLowDateTime = static_cast<DWORD>(t);
  data->ftCreationTime.dwHighDateTime = static_cast<DWORD>(t >> 32);
}

// Made-up entry k of a search, in find data of either kind.
template <typename Data>
void madeUp(Data* data, int32_t k) {
  data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  data->cFileName[0] = 's';
  data->cFileName[1] = 0;
  if (g_control.describeSynthetic)
    g_control.describeSynthetic(g_control.syntheticContext, k, std::is_same_v<Data, WIN32_FIND_DATAW>, data);
}

template <typename Char>
bool isDotDirectory(uint32_t attributes, const Char* name) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

template <typename Data>
HANDLE afterFindFirst(HANDLE handle, Data* data) {
  if (validHandle(handle)) {
    Search* s = opened(handle);
    rewriteCreation(data);
    if (!s) return handle;
    s->leadingDots = isDotDirectory(data->dwFileAttributes, data->cFileName);
    if (g_control.madeUpFirst && g_control.syntheticEntries.value_or(0) > 0) {
      std::memcpy(s->heldData, data, sizeof(Data));
      s->held = true;
      s->leadingDots = false;
      madeUp(data, s->madeUps++);
    }
    return handle;
  }
  return failedHandle(handle);
}

template <typename Data, typename Next>
BOOL findNext(HANDLE search, Data* data, Next next) {
  Search* s = searchOf(search);
  if (!s) {
    noteFault(g_control.badSearchHandles, "find-next on a handle that is not an open search", search);
    return FALSE;
  }
  if (g_control.findNextEnd && s->nexts >= g_control.findNextEnd->after) {
    ::SetLastError(g_control.findNextEnd->error);
    return FALSE;
  }
  if (s->madeUps < g_control.syntheticEntries.value_or(0)) {
    if (s->leadingDots) {
      if (next(search, data)) {
        rewriteCreation(data);
        if (isDotDirectory(data->dwFileAttributes, data->cFileName)) {
          ++s->nexts;
          return TRUE;
        }
        std::memcpy(s->heldData, data, sizeof(Data));
        s->held = true;
      } else {
        s->heldEnd = ::GetLastError();
      }
      s->leadingDots = false;
    }
    ++s->nexts;
    madeUp(data, s->madeUps++);
    return TRUE;
  }
  if (s->held) {
    ++s->nexts;
    s->held = false;
    std::memcpy(data, s->heldData, sizeof(Data));
    return TRUE;
  }
  if (s->heldEnd) {
    ::SetLastError(s->heldEnd);
    return FALSE;
  }
  const BOOL more = next(search, data);
  if (more) {
    ++s->nexts;
    rewriteCreation(data);
  }
  return more;
}

// ---- the handle reading ------------------------------------------------------
// The real batches are read into a stash of the layer's own and handed on
// entry by entry, so that the faults and made-up entries of the find
// functions fall at the same entries here, and batches can be made small.

struct Listing {
  HANDLE handle;
  int32_t delivered;  // entries handed on, the first one included
  int32_t synthetic;  // made-up ones among them
  DWORD endError;     // non-zero once the listing has ended
  uint8_t* stash;     // the latest real batch
  DWORD stashNext;    // offset of its next entry not handed on; kNone when used up
  FILE_FULL_DIR_INFO last;  // the fixed fields of the entry last handed on
  DWORD previousLast;  // offset of the previous batch's last entry in the caller's buffer; kNone before
  DWORD realEnd;       // non-zero once the real entries have ended
  bool leadingDots;    // as for a search: the made-up entries come after them
};
constexpr DWORD kNone = 0xFFFFFFFF;
constexpr DWORD kStashBytes = 64 * 1024;
Listing g_listings[kMaxSearches];

Listing* listingOf(HANDLE handle) {
  for (Listing& l : g_listings)
    if (l.handle == handle && handle) return &l;
  return nullptr;
}

// A made-up entry, with room for a name a test chose.
struct MadeUp {
  FILE_FULL_DIR_INFO info;
  wchar_t room[checking::kLongestMadeUpName];
};

LONGLONG ticksOf(const FILETIME& t) {
  return static_cast<LONGLONG>((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
}

// What the test's describeSynthetic makes of made-up entry k, as the find
// functions would have delivered it.
void describe(FILE_FULL_DIR_INFO& e, int32_t k) {
  WIN32_FIND_DATAW d{};
  d.dwFileAttributes = e.FileAttributes;
  d.ftCreationTime = {static_cast<DWORD>(e.CreationTime.QuadPart), static_cast<DWORD>(e.CreationTime.QuadPart >> 32)};
  d.ftLastWriteTime = {static_cast<DWORD>(e.LastWriteTime.QuadPart), static_cast<DWORD>(e.LastWriteTime.QuadPart >> 32)};
  d.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(e.EndOfFile.QuadPart) >> 32);
  d.nFileSizeLow = static_cast<DWORD>(e.EndOfFile.QuadPart);
  d.cFileName[0] = L's';
  g_control.describeSynthetic(g_control.syntheticContext, k, true, &d);
  e.FileAttributes = d.dwFileAttributes;
  e.CreationTime.QuadPart = ticksOf(d.ftCreationTime);
  e.LastWriteTime.QuadPart = ticksOf(d.ftLastWriteTime);
  e.EndOfFile.QuadPart = static_cast<LONGLONG>((uint64_t{d.nFileSizeHigh} << 32) | d.nFileSizeLow);
  const size_t units = wcsnlen(d.cFileName, MAX_PATH);
  e.FileNameLength = static_cast<ULONG>(units * sizeof(wchar_t));
  std::memcpy(reinterpret_cast<char*>(&e) + offsetof(FILE_FULL_DIR_INFO, FileName), d.cFileName, e.FileNameLength);
}

// A name past what find data hold, for the made-up entry the test chose.
void stretchName(FILE_FULL_DIR_INFO& e, int32_t k) {
  if (!g_control.longName || k != g_control.longName->at) return;
  const int32_t units = std::min(g_control.longName->units, checking::kLongestMadeUpName);
  e.FileNameLength = static_cast<ULONG>(units * sizeof(wchar_t));
  std::fill_n(reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(&e) + offsetof(FILE_FULL_DIR_INFO, FileName)), units, L'n');
}

// The next real entry, in the stash (read anew when used up); null once they
// have ended, their error in realEnd.
const FILE_FULL_DIR_INFO* peekReal(Listing& l) {
  if (l.realEnd) return nullptr;
  if (l.stashNext == kNone) {
    if (!l.stash) l.stash = static_cast<uint8_t*>(::HeapAlloc(::GetProcessHeap(), 0, kStashBytes));
    if (!l.stash) {
      l.realEnd = ERROR_NOT_ENOUGH_MEMORY;
      return nullptr;
    }
    if (!found::GetFileInformationByHandleEx(l.handle, FileFullDirectoryInfo, l.stash, kStashBytes)) {
      l.realEnd = ::GetLastError();
      return nullptr;
    }
    l.stashNext = 0;
  }
  return reinterpret_cast<const FILE_FULL_DIR_INFO*>(l.stash + l.stashNext);
}

bool isDotDirectory(const FILE_FULL_DIR_INFO& e) {
  const wchar_t* name = e.FileName;
  return (e.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (e.FileNameLength == 2 || e.FileNameLength == 4) && name[0] == L'.' && name[e.FileNameLength / 2 - 1] == L'.';
}

// The next entry of the stream: a real one, or a made-up one after the first
// entry and the leading dots (or before them all, with madeUpFirst); null once
// the stream has ended, its error in endError. The entry is taken only by take().
const FILE_FULL_DIR_INFO* peek(Listing& l, MadeUp& made) {
  FILE_FULL_DIR_INFO& madeUp = made.info;
  if (l.endError) return nullptr;
  if (g_control.findNextEnd && l.delivered >= 1 + g_control.findNextEnd->after) {
    l.endError = g_control.findNextEnd->error;
    return nullptr;
  }
  if (l.delivered >= (g_control.madeUpFirst ? 0 : 1) && l.synthetic < g_control.syntheticEntries.value_or(0)) {
    if (l.leadingDots) {
      const FILE_FULL_DIR_INFO* real = peekReal(l);
      if (real && isDotDirectory(*real)) return real;
      l.leadingDots = false;
    }
    madeUp = l.last;
    madeUp.NextEntryOffset = 0;
    madeUp.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    madeUp.FileNameLength = sizeof(wchar_t);
    madeUp.FileName[0] = L's';
    if (g_control.describeSynthetic) describe(madeUp, l.synthetic);
    stretchName(madeUp, l.synthetic);
    return &madeUp;
  }
  const FILE_FULL_DIR_INFO* real = peekReal(l);
  if (!real) l.endError = l.realEnd;
  return real;
}

void take(Listing& l, const FILE_FULL_DIR_INFO* e, const FILE_FULL_DIR_INFO& madeUp) {
  if (e == &madeUp) {
    ++l.synthetic;
  } else {
    l.stashNext = e->NextEntryOffset ? l.stashNext + e->NextEntryOffset : kNone;
    if (l.delivered == 0) l.leadingDots = isDotDirectory(*e);
  }
  l.last = *e;
  ++l.delivered;
}

void rewriteCreation(FILE_FULL_DIR_INFO* e) {
  if (!g_control.creationTimeShift) return;
  e->CreationTime.QuadPart = static_cast<LONGLONG>(
      checking::kShiftedCreationBase - static_cast<uint64_t>(*g_control.creationTimeShift) * static_cast<uint16_t>(e->FileName[0]));
}

// Breaks a batch of `used` bytes of data as the control asks: most kinds move
// its last entry (the one after `before`) to the end of the buffer first.
void breakBounds(Listing& l, uint8_t* out, DWORD bytes, DWORD used, FILE_FULL_DIR_INFO* before,
                 FILE_FULL_DIR_INFO* last) {
  wchar_t* name = reinterpret_cast<wchar_t*>(reinterpret_cast<uint8_t*>(last) + offsetof(FILE_FULL_DIR_INFO, FileName));
  switch (*g_control.batchBreach) {
    case checking::kOddNameLength:
      --last->FileNameLength;
      return;
    case checking::kZeroUnitInName:
      if (last->FileNameLength >= 2 * sizeof(wchar_t)) name[1] = 0;
      return;
    case checking::kEmptyName:
      last->FileNameLength = 0;
      return;
    case checking::kLinkPastData:
      if (l.previousLast != kNone && l.previousLast >= used) {
        last->NextEntryOffset = static_cast<ULONG>(l.previousLast - (reinterpret_cast<uint8_t*>(last) - out));
        ++g_control.linksPastData;
      }
      return;
    default:
      break;
  }
  const size_t size = offsetof(FILE_FULL_DIR_INFO, FileName) + last->FileNameLength;
  const size_t at = (bytes - size) & ~size_t{7};
  auto* moved = reinterpret_cast<FILE_FULL_DIR_INFO*>(out + at);
  std::memmove(moved, last, size);
  before->NextEntryOffset = static_cast<ULONG>(out + at - reinterpret_cast<uint8_t*>(before));
  switch (*g_control.batchBreach) {
    case checking::kNextHeaderPastEnd:
      moved->NextEntryOffset = static_cast<ULONG>(bytes - 8 - at);
      break;
    case checking::kNamePastEnd:
      moved->FileNameLength += 8;
      break;
    case checking::kMisalignedEntry:
      before->NextEntryOffset += 2;
      break;
    case checking::kNameRunsPastEnd: {
      auto* end = reinterpret_cast<wchar_t*>(out + bytes);
      std::fill(reinterpret_cast<wchar_t*>(reinterpret_cast<uint8_t*>(moved) + size), end, L'x');
      moved->FileNameLength = static_cast<ULONG>(bytes - at - offsetof(FILE_FULL_DIR_INFO, FileName) + 8);
      break;
    }
    default:
      break;
  }
}

BOOL checkedReadByHandle(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD bytes) {
  if (kind != FileFullDirectoryInfo) return found::GetFileInformationByHandleEx(handle, kind, buffer, bytes);
  Listing* l = listingOf(handle);
  if (!l) {
    noteFault(g_control.badFolderHandles, "a batch read on a handle that is not an open folder", handle);
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  DWORD used = 0;
  FILE_FULL_DIR_INFO* previous = nullptr;
  FILE_FULL_DIR_INFO* beforePrevious = nullptr;
  int32_t taken = 0;
  MadeUp made{};
  const FILE_FULL_DIR_INFO& madeUp = made.info;
  while (!g_control.batchEntries || taken < *g_control.batchEntries) {
    const FILE_FULL_DIR_INFO* e = peek(*l, made);
    if (!e) break;
    // A driver that counts the name's terminator: one zero unit more.
    const ULONG nameBytes = e->FileNameLength + (g_control.namesCountTerminator ? sizeof(wchar_t) : 0);
    const size_t size = (offsetof(FILE_FULL_DIR_INFO, FileName) + nameBytes + 7) & ~size_t{7};
    if (used + offsetof(FILE_FULL_DIR_INFO, FileName) + nameBytes > bytes) break;
    auto* copy = reinterpret_cast<FILE_FULL_DIR_INFO*>(out + used);
    std::memcpy(copy, e, offsetof(FILE_FULL_DIR_INFO, FileName) + e->FileNameLength);
    std::memset(reinterpret_cast<uint8_t*>(copy) + offsetof(FILE_FULL_DIR_INFO, FileName) + e->FileNameLength, 0,
                nameBytes - e->FileNameLength);
    copy->FileNameLength = nameBytes;
    copy->NextEntryOffset = 0;
    if (e != &madeUp) rewriteCreation(copy);
    take(*l, e, madeUp);
    l->last.CreationTime = copy->CreationTime;
    if (previous) previous->NextEntryOffset = static_cast<ULONG>(reinterpret_cast<uint8_t*>(copy) - reinterpret_cast<uint8_t*>(previous));
    beforePrevious = std::exchange(previous, copy);
    used += static_cast<DWORD>(size);
    ++taken;
  }
  const DWORD lastAt = previous ? static_cast<DWORD>(reinterpret_cast<uint8_t*>(previous) - out) : kNone;
  if (g_control.batchBreach && beforePrevious)
    breakBounds(*l, out, bytes, used, beforePrevious, previous);
  l->previousLast = lastAt;
  if (taken > 0) return TRUE;
  ::SetLastError(l->endError ? l->endError : ERROR_MORE_DATA);
  return FALSE;
}

// ---- the ANSI code page ---------------------------------------------------

bool fileApisAnsi() { return !g_control.fileApisOem && ::AreFileApisANSI(); }

UINT codePageOf(UINT page) {
  if (page == CP_ACP && g_control.codePage) return *g_control.codePage;
  if (page == CP_OEMCP && g_control.oemCodePage) return *g_control.oemCodePage;
  return page;
}

// The code page the ANSI find functions read and give bytes in.
UINT fileApiPage() { return codePageOf(fileApisAnsi() ? CP_ACP : CP_OEMCP); }

// The system's own ANSI find functions, unless a code page or the switch is
// chosen: then the wide ones, with the pattern and the names converted as the
// system converts them.
bool ansiEmulated() { return g_control.codePage || g_control.oemCodePage || g_control.fileApisOem; }

void toAnsi(const WIN32_FIND_DATAW& w, WIN32_FIND_DATAA* a) {
  a->dwFileAttributes = w.dwFileAttributes;
  a->ftCreationTime = w.ftCreationTime;
  a->ftLastAccessTime = w.ftLastAccessTime;
  a->ftLastWriteTime = w.ftLastWriteTime;
  a->nFileSizeHigh = w.nFileSizeHigh;
  a->nFileSizeLow = w.nFileSizeLow;
  if (!::WideCharToMultiByte(fileApiPage(), 0, w.cFileName, -1, a->cFileName, MAX_PATH, nullptr, nullptr))
    a->cFileName[0] = 0;
  a->cAlternateFileName[0] = 0;
}

HANDLE ansiFindFirst(const char* pattern, WIN32_FIND_DATAA* data) {
  if (!ansiEmulated()) return ::FindFirstFileA(pattern, data);
  wchar_t wide[MAX_PATH];  // as the system's own: no longer path
  if (!::MultiByteToWideChar(fileApiPage(), 0, pattern, -1, wide, MAX_PATH)) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  WIN32_FIND_DATAW w;
  HANDLE h = ::FindFirstFileW(wide, &w);
  if (validHandle(h)) toAnsi(w, data);
  return h;
}

BOOL WINAPI ansiFindNext(HANDLE search, WIN32_FIND_DATAA* data) {
  if (!ansiEmulated()) return ::FindNextFileA(search, data);
  WIN32_FIND_DATAW w;
  if (!::FindNextFileW(search, &w)) return FALSE;
  toAnsi(w, data);
  return TRUE;
}

// ---- the system functions --------------------------------------------------
// Each function of the platform's list is counted and fails on request the
// same way; a call that is not to fail goes to the layer's stand-in, which
// takes the system's own parameters.

// Whether the call at this position fails; if so, with its error set.
bool failsAt(SystemCall function, int32_t call) {
  const std::optional<checking::CallFailure>& failure = g_control.of(function).failure;
  if (!failure || (failure->at && *failure->at != call)) return false;
  ::SetLastError(failure->error);
  return true;
}

// What a call made to fail answers: its failure value, a handle as the control asks.
template <typename Result>
Result failedAnswer(Result failed) {
  return failed;
}
HANDLE failedAnswer(HANDLE failed) { return failedHandle(failed); }

// What comes before the decision: nothing, but for the first call of a reading.
template <SystemCall>
struct Before {
  template <typename... Arguments>
  static void call(const Arguments&...) {}
};
template <>
struct Before<SystemCall::FindFirstFileW> {
  static void call(const wchar_t* pattern, const WIN32_FIND_DATAW*) { startReading(pattern, true); }
};
template <>
struct Before<SystemCall::FindFirstFileA> {
  static void call(const char* pattern, const WIN32_FIND_DATAA*) { startReading(pattern, false); }
};
template <>
struct Before<SystemCall::CreateFileW> {
  template <typename... Rest>
  static void call(const wchar_t* path, const Rest&...) { startReading(path, true); }
};

// The stand-ins; those of functions the system may lack are called only where
// start-up found them.
namespace standins {

using ::GetLastError;
using ::LoadLibraryA;

FARPROC GetProcAddress(HMODULE module, const char* name) {
  for (int f = 0; f < checking::kSystemCalls; ++f)
    if (g_control.systemCalls[f].missing && std::strcmp(checking::kSystemCallNames[f], name) == 0) {
      ::SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
  return ::GetProcAddress(module, name);
}

HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
  return afterFindFirst(found::FindFirstFileW(pattern, data), data);
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  return afterFindFirst(ansiFindFirst(pattern, data), data);
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data) { return findNext(search, data, ansiFindNext); }
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data) { return findNext(search, data, ::FindNextFileW); }

BOOL FindClose(HANDLE search) {
  Search* s = searchOf(search);
  if (!s) {
    noteFault(g_control.badSearchHandles, "FindClose of a handle that is not an open search", search);
    return FALSE;
  }
  *s = Search{};
  --g_control.openSearches;
  return ::FindClose(search);
}

HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile) {
  HANDLE handle = ::CreateFileW(path, access, share, security, disposition, flags, templateFile);
  if (!validHandle(handle)) return failedHandle(handle);
  ++g_control.openFolders;
  for (Listing& l : g_listings)
    if (!l.handle) {
      l = Listing{};
      l.handle = handle;
      l.stashNext = kNone;
      l.previousLast = kNone;
      break;
    }
  return handle;
}

BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD bytes) {
  return checkedReadByHandle(file, kind, buffer, bytes);
}

BOOL CloseHandle(HANDLE handle) {
  Listing* l = listingOf(handle);
  if (!l) {
    noteFault(g_control.badFolderHandles, "CloseHandle of a handle that is not an open folder", handle);
    return FALSE;
  }
  if (l->stash) ::HeapFree(::GetProcessHeap(), 0, l->stash);
  *l = Listing{};
  --g_control.openFolders;
  return ::CloseHandle(handle);
}

DWORD GetFullPathNameW(const wchar_t* path, DWORD chars, wchar_t* buffer, wchar_t** filePart) {
  const DWORD written = ::GetFullPathNameW(path, chars, buffer, filePart);
  if (!g_control.fullPathLosesTail || !buffer || written == 0 || written >= chars) return written;
  // The text up to its last backslash, as if the tidying ate what follows.
  const wchar_t* cut = std::wcsrchr(buffer, L'\\');
  if (!cut) return written;
  buffer[cut - buffer] = 0;
  return static_cast<DWORD>(cut - buffer);
}

BOOL AreFileApisANSI() { return fileApisAnsi(); }
UINT GetACP() { return g_control.codePage.value_or(::GetACP()); }
UINT GetOEMCP() { return g_control.oemCodePage.value_or(::GetOEMCP()); }
int MultiByteToWideChar(UINT page, DWORD flags, const char* text, int bytes, wchar_t* out, int units) {
  return ::MultiByteToWideChar(codePageOf(page), flags, text, bytes, out, units);
}
int WideCharToMultiByte(UINT page, DWORD flags, const wchar_t* text, int units, char* out, int bytes,
                        const char* defaultChar, BOOL* usedDefault) {
  return ::WideCharToMultiByte(codePageOf(page), flags, text, units, out, bytes, defaultChar, usedDefault);
}
BOOL IsDBCSLeadByteEx(UINT page, BYTE byte) { return ::IsDBCSLeadByteEx(codePageOf(page), byte); }

}  // namespace standins

}  // namespace

namespace platform {

void* AllocZeroed(std::size_t bytes) { return allocateGuarded(checking::kGlobalBlock, bytes); }
void Free(void* block) { freeGuarded(block); }
void* HeapAllocate(std::size_t bytes) { return allocateGuarded(checking::kHeapBlock, bytes); }

// Each call counted, then what comes before the decision, then failed on
// request or handed to the stand-in; one the system may lack, as start-up
// found it.
#define FLZ_CHECKED_CALL(name, result, arguments, failed)                                 \
  const int32_t call = g_control.of(SystemCall::name).calls++;                            \
  Before<SystemCall::name>::call arguments;                                               \
  if (failsAt(SystemCall::name, call)) return failedAnswer(static_cast<result>(failed)); \
  return standins::name arguments;
#define FLZ_CHECKED(name, result, parameters, arguments, failed) \
  result name parameters { FLZ_CHECKED_CALL(name, result, arguments, failed) }
#define FLZ_CHECKED_FOUND(name, result, parameters, arguments, failed) \
  result name parameters {                                             \
    if (!found::name) return found::NotImplemented<result>(failed);    \
    FLZ_CHECKED_CALL(name, result, arguments, failed)                  \
  }
FLZ_SYSTEM_FUNCTIONS(FLZ_CHECKED, FLZ_CHECKED_FOUND)
#undef FLZ_CHECKED_CALL
#undef FLZ_CHECKED
#undef FLZ_CHECKED_FOUND

}  // namespace platform

extern "C" __declspec(dllexport) checking::FaultControl* __cdecl FaultControlBlock() {
  g_control.allocate = testAllocate;
  g_control.release = testRelease;
  g_control.checkLiveBlocks = testCheckLiveBlocks;
  return &g_control;
}

// At FreeLibrary the blocks still quarantined go back; leaked ones stay, as
// they would in the host.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason != DLL_PROCESS_DETACH || reserved) return TRUE;
  for (Header*& slot : g_quarantine)
    if (slot) {
      unmapBlock(slot);
      slot = nullptr;
    }
  if (g_blocks.slots) ::HeapFree(::GetProcessHeap(), 0, g_blocks.slots);
  g_blocks = PointerSet{};
  return TRUE;
}
