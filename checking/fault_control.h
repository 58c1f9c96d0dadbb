// The control block of the checking platform layer, shared by that layer (built
// into the test-only DLL) and the tests that drive it. The DLL hands it out
// through its one extra export; unloading the DLL resets it.
//
// Every control is off while it holds {}: std::nullopt, false or null; a
// test turns a fault on by giving its control a value, and off again by
// giving it {}. Positions count from 0: the first allocation, call, batch or
// made-up entry is number 0.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include "platform/system_function_list.h"

namespace checking {

// The functions of the platform's list, by their names there.
enum class SystemCall : int32_t {
#define FLZ_ENUMERATE(name, result, parameters, arguments, failed) name,
  FLZ_SYSTEM_FUNCTIONS(FLZ_ENUMERATE, FLZ_ENUMERATE)
#undef FLZ_ENUMERATE
};

constexpr const char* kSystemCallNames[] = {
#define FLZ_NAME(name, result, parameters, arguments, failed) #name,
    FLZ_SYSTEM_FUNCTIONS(FLZ_NAME, FLZ_NAME)
#undef FLZ_NAME
};
constexpr int kSystemCalls = static_cast<int>(std::size(kSystemCallNames));

// Calls of one system function that fail with this error, answering what the
// function answers on failure: only the one at position `at` among its calls
// when it is given, else every one.
struct CallFailure {
  DWORD error;
  std::optional<int32_t> at = {};
};

struct SystemCallControl {
  int32_t calls = 0;  // failed ones included; a function start-up did not find is not called
  std::optional<CallFailure> failure;
  // Start-up's lookup does not find it, as where KERNEL32 lacks it (for a
  // function the system may lack, the only ones looked up).
  bool missing = false;
};

enum AllocationKind : int32_t { kGlobalBlock = 1, kHeapBlock = 2 };

// What the layer saw of one allocation, as the plugin asked for it.
struct AllocationRecord {
  int32_t kind;            // AllocationKind
  uint32_t bytes;          // as asked for, guards not counted
  int32_t findFirstCalls;  // readings started (see FaultControl::readingsStarted) before it
  int32_t openSearches;    // search and folder handles open while it was made
  bool failed;             // made to fail
};

// Run before each find-first call and each folder open (call: its position
// among all three), before the layer decides whether that call fails: it may
// change the folder or this block.
using BeforeFindFirst = void(__cdecl*)(void* context, int32_t call, bool wide);

constexpr uint64_t kShiftedCreationBase = 126227808000000000ULL;  // 2001-01-01 as a FILETIME

// The longest name a made-up entry of the handle reading can carry, in units.
constexpr int32_t kLongestMadeUpName = 1024;

// How a batch of the handle reading breaks its bounds or its entries. The
// first three and the last move its last entry to the end of the buffer,
// which it then reaches past, or lie off the alignment; the next three spoil
// the last entry's name where it stands; kLinkPastData links it past the
// batch's data.
enum BatchBreach : int32_t {
  kNextHeaderPastEnd = 1,  // NextEntryOffset names a header that the end cuts
  kNamePastEnd = 2,        // FileNameLength runs 8 bytes past the end
  kMisalignedEntry = 3,    // the entry before it points 2 bytes into it
  kOddNameLength = 4,      // FileNameLength one byte short of the name
  kZeroUnitInName = 5,     // the name's second unit is 0
  kEmptyName = 6,          // FileNameLength 0
  // NextEntryOffset names where the previous batch's last entry began, when
  // that lies past this batch's data (counted in linksPastData).
  kLinkPastData = 7,
  // The name's units, none of them zero, fill the buffer to its end, and
  // FileNameLength runs 8 bytes past it.
  kNameRunsPastEnd = 8,
};

// Find-next ends each search after this many further entries, with this error.
struct FindNextEnd {
  int32_t after;
  DWORD error = ERROR_NO_MORE_FILES;  // the normal end
};

// The handle reading's made-up entry at this position gets a name of this many
// units of 'n' (at most kLongestMadeUpName), longer than find data hold.
struct LongName {
  int32_t at;
  int32_t units;
};

struct FaultControl {
  // The allocation at this position fails (global and heap allocations are
  // numbered together), and with failFromThenOn every later one too.
  std::optional<int32_t> failAt;
  bool failFromThenOn = false;

  int32_t allocations = 0;  // attempts of both kinds, failed ones included
  int32_t failedAllocations = 0;
  int32_t liveBlocks = 0;  // global blocks handed out and not freed
  uint64_t liveBytes = 0;
  int32_t liveHeapBlocks = 0;  // heap blocks; the plugin never gives them back
  static constexpr int kLogSize = 1024;
  AllocationRecord log[kLogSize] = {};  // the first kLogSize allocations, in order

  // Faults seen; any of them fails the test that caused it.
  int32_t brokenGuards = 0;   // found at free, or by checkLiveBlocks
  int32_t doubleFrees = 0;
  int32_t unknownFrees = 0;   // a block this layer never handed out as a global block
  int32_t badSearchHandles = 0;  // find-next or FindClose on a handle not open
  int32_t badFolderHandles = 0;  // a batch read or CloseHandle on a handle not open
  char firstFault[240] = {};

  // Every function of the platform's list, by SystemCall: its calls, its
  // failure and whether start-up finds it.
  SystemCallControl systemCalls[kSystemCalls] = {};
  SystemCallControl& of(SystemCall f) { return systemCalls[static_cast<int>(f)]; }
  const SystemCallControl& of(SystemCall f) const { return systemCalls[static_cast<int>(f)]; }
  // The readings started: find-first calls of both kinds and folder opens.
  int32_t readingsStarted() const {
    return of(SystemCall::FindFirstFileW).calls + of(SystemCall::FindFirstFileA).calls +
           of(SystemCall::CreateFileW).calls;
  }

  // The find functions and the handle reading.
  // A failing find-first or folder open answers 0, not INVALID_HANDLE_VALUE.
  bool failWithNullHandle = false;
  int32_t openSearches = 0;  // searches open
  // Holds for the handle reading too, counted in entries after its first.
  std::optional<FindNextEnd> findNextEnd;
  // Find-next delivers this many made-up files ("s") in each search after the
  // first entry, and so does the handle reading: a folder far bigger than any
  // that can be made in a test.
  std::optional<int32_t> syntheticEntries;
  // The made-up entries come before the first real one (find-first gives the
  // first of them), as a root's listing, which has no "." to lead, may give them.
  bool madeUpFirst = false;
  // Every entry the find functions deliver gets the creation time
  // kShiftedCreationBase - creationTimeShift * (first unit of its name), so that
  // creation orders entries by name backwards; the last-write time stays.
  std::optional<int64_t> creationTimeShift;
  BeforeFindFirst beforeFindFirst = nullptr;
  void* context = nullptr;

  // The handle reading (CreateFileW, then batches of GetFileInformationByHandleEx).
  std::optional<int32_t> batchEntries;       // at most this many entries in a batch
  std::optional<BatchBreach> batchBreach;    // for each batch of two entries or more
  // Each name's FileNameLength counts a zero unit after it, as some network
  // file system drivers write it.
  bool namesCountTerminator = false;
  int32_t linksPastData = 0;     // batches that kLinkPastData linked past their data
  std::optional<LongName> longName;
  int32_t openFolders = 0;       // folder handles open
  // The path of the latest find-first or folder open, bytes widened one by one.
  wchar_t lastOpened[1100] = {};

  // GetFullPathNameW: a tidy text answered ends before its last backslash.
  bool fullPathLosesTail = false;

  // The system's ANSI and OEM code pages; code-page conversions and lead-byte
  // tests of CP_ACP and CP_OEMCP follow them (Wine's own are 1252 and 437
  // whatever the host says). fileApisOem: the file functions are switched to
  // the OEM page, as by SetFileApisToOEM. With any of them the ANSI find
  // functions read and give bytes in the page the file functions use.
  std::optional<UINT> codePage;
  std::optional<UINT> oemCodePage;
  bool fileApisOem = false;

  // The layer's own allocation and free, as the plugin reaches them: lets a
  // test show that each fault above is caught and recorded.
  void*(__cdecl* allocate)(size_t bytes) = nullptr;
  void(__cdecl* release)(void* block) = nullptr;
  // Checks the guards of every live block, heap blocks included; answers how
  // many are broken (also counted in brokenGuards).
  int32_t(__cdecl* checkLiveBlocks)() = nullptr;

  // Each made-up entry's find data passes through it once the layer has filled
  // it (index: its position in its search; a WIN32_FIND_DATAW when wide, else
  // a WIN32_FIND_DATAA), so that a test can choose its name and dates.
  void(__cdecl* describeSynthetic)(void* context, int32_t index, bool wide, void* data) = nullptr;
  void* syntheticContext = nullptr;

  int32_t faults() const { return brokenGuards + doubleFrees + unknownFrees + badSearchHandles + badFolderHandles; }
};

constexpr char kControlExport[] = "FaultControlBlock";
using ControlBlockFunction = FaultControl*(__cdecl*)();

}  // namespace checking
