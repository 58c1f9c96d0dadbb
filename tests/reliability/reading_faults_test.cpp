// The reading against a platform that fails it: find-first errors of either kind,
// no wide find function, find-next ending early or failing, a folder that
// changes just before it is read, an array that cannot grow; and creation
// times that differ from the last write, as Wine never reports them.
#include <algorithm>
#include <iterator>
#include <tuple>

#include "checked_run.h"
#include "emulator/utf8.h"

namespace reliability {
namespace {

using testsupport::ScratchFolder;

std::vector<std::wstring> namesOf(const std::vector<FsEntry>& entries, Reading reading) {
  std::vector<std::wstring> out;
  for (const FsEntry& e : entries) out.push_back(nameOf(e, reading));
  return out;
}

struct FindFailure {
  const char* label;
  std::vector<SystemCall> missing = {};  // at start-up
  std::vector<Failing> failing = {};
  bool nullHandle = false;
  // Outcome: OK, and whether the entries are all there (else Count 0), recorded by which reading.
  bool ok = false, entries = false;
  Reading recordedBy = Reading::Wide;
  bool ansiRuns = false;  // the ANSI reading stands in, or runs alone
};

void PrintTo(const FindFailure& f, std::ostream* os) { *os << f.label; }

class FindFailures : public ::testing::TestWithParam<FindFailure> {};

TEST_P(FindFailures, TheAnsiReadingStandsInOnlyForWideFunctionsNotThereAndAFolderWithNothingFoundIsEmpty) {
  const FindFailure& p = GetParam();
  ScratchFolder folder;
  folder.file(L"a.txt", 1);
  folder.folder(L"sub");
  const std::vector<FsEntry> truth = listFolder(folder.path(), p.recordedBy);
  CheckedRun run;
  FaultControl& c = run.control();
  c.of(SystemCall::GetFileInformationByHandleEx).missing = true;  // the find functions alone
  for (SystemCall f : p.missing) c.of(f).missing = true;
  for (const Failing& f : p.failing) c.of(f.function).failure = f.failure;
  c.failWithNullHandle = p.nullHandle;
  const bool wideFound = !c.of(SystemCall::LoadLibraryA).failure && !c.of(SystemCall::FindFirstFileW).missing;
  ASSERT_TRUE(run.start());
  HostObject item = run.folderItem(folder.path());
  HostObject l = run.construct({Value::Item(item)});
  EXPECT_EQ(run.ok(l), p.ok);
  EXPECT_EQ(run.hasEntryArray(l), p.ok);
  EXPECT_EQ(run.folderOf(l), item);
  if (p.entries) {
    ASSERT_EQ(run.count(l), 2);
    for (int32_t i = 0; i < 2; ++i) {
      uint32_t tag = 0;
      EXPECT_EQ(run.name(l, i, &tag), namesOf(truth, p.recordedBy)[static_cast<size_t>(i)]);
      EXPECT_EQ(tag, p.recordedBy != Reading::Ansi ? emu::kUtf8 : emu::kWindowsLatin1);
      EXPECT_EQ(run.itemPath(l, i), folder.join(namesOf(truth, p.recordedBy)[static_cast<size_t>(i)]));
    }
  } else {
    EXPECT_EQ(run.count(l), 0);
  }
  EXPECT_EQ(c.of(SystemCall::FindFirstFileW).calls, wideFound ? 1 : 0);
  EXPECT_EQ(c.of(SystemCall::FindFirstFileA).calls, p.ansiRuns ? 1 : 0);
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(
    Platform, FindFailures,
    ::testing::Values(
        FindFailure{.label = "noKernel32", .failing = {{SystemCall::LoadLibraryA, {ERROR_MOD_NOT_FOUND}}}, .ok = true,
                    .entries = true, .recordedBy = Reading::Ansi, .ansiRuns = true},
        FindFailure{.label = "noFindFirstFileW", .missing = {SystemCall::FindFirstFileW}, .ok = true, .entries = true,
                    .recordedBy = Reading::Ansi, .ansiRuns = true},
        FindFailure{.label = "wideNotImplemented", .failing = {{SystemCall::FindFirstFileW, {ERROR_CALL_NOT_IMPLEMENTED}}},
                    .ok = true, .entries = true, .recordedBy = Reading::Ansi, .ansiRuns = true},
        FindFailure{.label = "wideNotImplementedAsNullHandle",
                    .failing = {{SystemCall::FindFirstFileW, {ERROR_CALL_NOT_IMPLEMENTED}}}, .nullHandle = true,
                    .ok = true, .entries = true, .recordedBy = Reading::Ansi, .ansiRuns = true},
        // A folder the wide functions cannot read is not read another way: the
        // ANSI path of it may name another folder.
        FindFailure{.label = "widePathNotFound", .failing = {{SystemCall::FindFirstFileW, {ERROR_PATH_NOT_FOUND}}}},
        FindFailure{.label = "wideAccessDeniedAsNullHandle",
                    .failing = {{SystemCall::FindFirstFileW, {ERROR_ACCESS_DENIED}}}, .nullHandle = true},
        FindFailure{.label = "wideSharingViolation",
                    .failing = {{SystemCall::FindFirstFileW, {ERROR_SHARING_VIOLATION}}}},
        FindFailure{.label = "wideInvalidName", .failing = {{SystemCall::FindFirstFileW, {ERROR_INVALID_NAME}}}},
        // Nothing found at all, as in an empty drive root: an empty folder, not a failure.
        FindFailure{.label = "wideFileNotFound", .failing = {{SystemCall::FindFirstFileW, {ERROR_FILE_NOT_FOUND}}},
                    .ok = true},
        FindFailure{.label = "ansiFileNotFound", .missing = {SystemCall::FindFirstFileW},
                    .failing = {{SystemCall::FindFirstFileA, {ERROR_FILE_NOT_FOUND}}}, .ok = true,
                    .recordedBy = Reading::Ansi, .ansiRuns = true},
        FindFailure{.label = "ansiAccessDenied", .missing = {SystemCall::FindFirstFileW},
                    .failing = {{SystemCall::FindFirstFileA, {ERROR_ACCESS_DENIED}}}, .recordedBy = Reading::Ansi,
                    .ansiRuns = true},
        FindFailure{.label = "ansiInvalidNameAsNullHandle", .missing = {SystemCall::FindFirstFileW},
                    .failing = {{SystemCall::FindFirstFileA, {ERROR_INVALID_NAME}}}, .nullHandle = true,
                    .recordedBy = Reading::Ansi, .ansiRuns = true},
        // Short of memory is no reason for the other reading: the list is not OK.
        FindFailure{.label = "wideOutOfMemory", .failing = {{SystemCall::FindFirstFileW, {ERROR_NOT_ENOUGH_MEMORY}}}},
        FindFailure{.label = "wideOutOfMemoryAsNullHandle",
                    .failing = {{SystemCall::FindFirstFileW, {ERROR_OUTOFMEMORY}}}, .nullHandle = true},
        FindFailure{.label = "bothNotImplemented",
                    .failing = {{SystemCall::FindFirstFileW, {ERROR_CALL_NOT_IMPLEMENTED}},
                                {SystemCall::FindFirstFileA, {ERROR_CALL_NOT_IMPLEMENTED}}},
                    .recordedBy = Reading::Ansi, .ansiRuns = true}),
    byLabel);

// Find-next ending the search early (the normal end) gives the entries met up
// to there, OK; every slot after them is null.
class FindNextEndsEarly : public ::testing::TestWithParam<std::tuple<int, Reading>> {};

TEST_P(FindNextEndsEarly, TheEntriesTakenSoFarMakeTheList) {
  const auto& [limit, reading] = GetParam();
  ScratchFolder folder;
  for (const wchar_t* n : {L"a", L"b", L"c", L"d", L"e"}) folder.file(n);
  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  run.control().findNextEnd = checking::FindNextEnd{limit};
  HostObject l = run.list(folder.path());
  const std::vector<std::wstring> filled = namesOf(listFolder(folder.path(), reading, limit), reading);
  EXPECT_TRUE(run.ok(l));
  EXPECT_EQ(run.capacity(l), run.count(l)) << "trimmed";
  EXPECT_EQ(run.names(l), filled);
  EXPECT_EQ(run.filledSlotsFrom(l, run.count(l)), 0);
  run.call(l, "SortByModificationDate");
  EXPECT_EQ(run.count(l), static_cast<int32_t>(filled.size()));
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Platform, FindNextEndsEarly,
                         ::testing::Combine(::testing::Values(0, 2, 4), ::testing::ValuesIn(kEveryReading)));

// Find-next failing at each position of the reading: a read that fails
// (a share gone) leaves the list not OK with the entries before it readable;
// the normal end at the same place is a complete list.
class FindNextFails : public ::testing::TestWithParam<Reading> {};

TEST_P(FindNextFails, AtEveryPositionTheListIsNotOkAndKeepsTheEntriesBeforeIt) {
  const Reading reading = GetParam();
  ScratchFolder folder;
  for (const wchar_t* n : {L"a", L"b", L"c", L"d", L"e"}) folder.file(n);
  const int raw = 7;  // with "." and ".."
  for (const uint32_t error : {static_cast<uint32_t>(ERROR_NETNAME_DELETED), static_cast<uint32_t>(ERROR_NO_MORE_FILES)})
    for (int limit = 0; limit <= raw; ++limit) {
      SCOPED_TRACE("error " + std::to_string(error) + " at find-next " + std::to_string(limit + 1));
      CheckedRun run;
      run.readWith(reading);
      ASSERT_TRUE(run.start());
      run.control().findNextEnd = checking::FindNextEnd{limit, error};
      HostObject l = run.list(folder.path());
      const std::vector<std::wstring> before = namesOf(listFolder(folder.path(), reading, limit), reading);
      EXPECT_EQ(run.ok(l), error == ERROR_NO_MORE_FILES || limit >= raw);
      EXPECT_EQ(run.names(l), before);
      EXPECT_EQ(run.count(l), static_cast<int32_t>(before.size()));
      if (!before.empty()) {
        EXPECT_EQ(run.itemPath(l, 0), folder.join(before[0]));
      }
      EXPECT_TRUE(run.finish());  // nothing leaked, every search closed
    }
}

INSTANTIATE_TEST_SUITE_P(Platform, FindNextFails, ::testing::ValuesIn(kEveryReading), byLabel);

// The folder changes right before it is read, at the construction's request
// for the folder's path; an ANSI reading is made so there too. Both DLLs: the
// product's own platform layer under a live folder.
struct Change {
  const char* label;
  Reading atStart, reads;  // the reading there at start-up, and the one that reads
  std::vector<std::wstring> add, remove;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.label; }

std::vector<std::wstring> numbered(const wchar_t* prefix, int n) {
  std::vector<std::wstring> out;
  for (int k = 0; k < n; ++k) out.push_back(prefix + std::to_wstring(1000 + k));
  return out;
}

class FolderChangesBeforeTheReading : public ::testing::TestWithParam<std::tuple<Change, Dll>> {};

TEST_P(FolderChangesBeforeTheReading, EveryEntryTheReadingMeetsIsRecorded) {
  const auto& [p, dll] = GetParam();
  ScratchFolder folder;
  for (const wchar_t* n : {L"c1.txt", L"c2.txt", L"c3.txt", L"c4.txt"}) folder.file(n);
  CheckedRun run(dll);
  run.readWith(p.atStart);
  ASSERT_TRUE(run.start());
  HostObject item = run.folderItem(folder.path());
  ASSERT_NO_FATAL_FAILURE(run.atReading(item, [&] {
    for (const std::wstring& n : p.add) folder.file(n);
    for (const std::wstring& n : p.remove) DeleteFileW(folder.join(n).c_str());
    if (p.reads == Reading::Ansi) run.ansiFromNowOn();
  }));
  HostObject l = run.construct({Value::Item(item)});
  std::vector<std::wstring> expected = namesOf(listFolder(folder.path(), p.reads), p.reads);
  const int32_t capacity = run.capacity(l);
  EXPECT_TRUE(run.ok(l));
  EXPECT_EQ(capacity, static_cast<int32_t>(expected.size())) << "trimmed to the entries";
  EXPECT_EQ(run.names(l), expected);
  uint32_t tag = 0;
  if (!expected.empty()) {
    run.name(l, 0, &tag);
    EXPECT_EQ(tag, p.reads != Reading::Ansi ? emu::kUtf8 : emu::kWindowsLatin1);
  }
  // Slots the reading left empty are no entries, and null, the 10 spare ones too.
  EXPECT_EQ(run.filledSlotsFrom(l, run.count(l)), 0);
  for (int32_t i = run.count(l); i < capacity + 10; ++i) {
    EXPECT_EQ(run.name(l, i), std::nullopt) << i;
    EXPECT_EQ(run.itemPath(l, i), std::nullopt) << i;
  }
  run.call(l, "SortByCreationDate");
  EXPECT_EQ(run.count(l), static_cast<int32_t>(expected.size()));

  // A host program that writes Count up to the capacity: the empty slots stay
  // no entries, and the sorts do not reach them.
  run.host().setProperty(l, "Count", Value::Int(capacity));
  for (const char* sort : {"SortByModificationDate", "SortByCreationDate"}) run.call(l, sort);
  std::vector<std::wstring> sorted;
  for (int32_t i = 0; i < capacity; ++i) {
    std::optional<std::wstring> n = run.name(l, i);
    EXPECT_EQ(n.has_value(), i < static_cast<int32_t>(expected.size())) << i;
    if (n) sorted.push_back(*n);
  }
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(
    Platform, FolderChangesBeforeTheReading,
    ::testing::Combine(
        ::testing::Values(
            Change{"ansiMoreEntries", Reading::Ansi, Reading::Ansi, {L"a0.txt", L"c25.txt", L"z9.txt"}, {}},
            Change{"ansiFewerEntries", Reading::Ansi, Reading::Ansi, {}, {L"c2.txt", L"c4.txt"}},
            Change{"ansiAllGone", Reading::Ansi, Reading::Ansi, {}, {L"c1.txt", L"c2.txt", L"c3.txt", L"c4.txt"}},
            Change{"wideAtStartAnsiReadsMoreEntries", Reading::Wide, Reading::Ansi, {L"a0.txt", L"b0.txt"}, {}},
            Change{"wideAtStartAnsiReadsFewerEntries", Reading::Wide, Reading::Ansi, {}, {L"c1.txt"}},
            Change{"wideMoreEntries", Reading::Wide, Reading::Wide, {L"zz1.txt", L"zz2.txt"}, {}},
            Change{"wideFewerEntries", Reading::Wide, Reading::Wide, {}, {L"c2.txt", L"c3.txt", L"c4.txt"}},
            Change{"wideManyMoreThanTheSpareSlots", Reading::Wide, Reading::Wide, numbered(L"a", 15), {}},
            // Far more than the array holds, several times over: it grows again and again.
            Change{"wideFarMoreAndSomeGone", Reading::Wide, Reading::Wide, numbered(L"a", 300), {L"c2.txt"}},
            Change{"ansiFarMore", Reading::Ansi, Reading::Ansi, numbered(L"z", 300), {}},
            Change{"handleFarMoreAndSomeGone", Reading::Handle, Reading::Handle, numbered(L"a", 300), {L"c2.txt"}},
            Change{"handleAtStartAnsiReadsFewerEntries", Reading::Handle, Reading::Ansi, {}, {L"c1.txt"}}),
        ::testing::Values(Dll::Checked, Dll::Product)),
    byLabel);

// The array's growth fails: the list is not OK, and holds what it recorded,
// readable, and nothing leaks. Alone, that one growth fails and the entry it
// was for is left out; with every later allocation failing too, the list ends
// with the entries that fitted.
struct Growth {
  const char* label;
  bool fromThenOn;  // every later allocation fails too
};

class GrowthFails : public ::testing::TestWithParam<std::tuple<Reading, Growth>> {};

TEST_P(GrowthFails, TheListIsNotOkAndKeepsWhatItRecorded) {
  const auto& [reading, growthFails] = GetParam();
  const bool fromThenOn = growthFails.fromThenOn;
  ScratchFolder folder;
  for (const std::wstring& n : numbered(L"a", 70)) folder.file(n);
  std::vector<std::wstring> expected = namesOf(listFolder(folder.path(), reading), reading);
  // The allocation that grows the array past its first 64 slots, from a run
  // without faults: its position among the construction's allocations.
  std::optional<int> growth;
  {
    CheckedRun dry;
    dry.readWith(reading);
    ASSERT_TRUE(dry.start());
    const int before = dry.control().allocations;
    dry.list(folder.path());
    for (int k = before; k < dry.control().allocations && !growth; ++k)
      if (dry.control().log[k].bytes == (128 + 10 + 1) * sizeof(void*)) growth = k - before;
    EXPECT_TRUE(dry.finish());
  }
  ASSERT_TRUE(growth);
  CheckedRun run;
  FaultControl& c = run.control();
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  c.failAt = c.allocations + *growth;
  c.failFromThenOn = fromThenOn;
  HostObject l = run.list(folder.path());
  c.failAt = {};
  if (fromThenOn)
    expected.resize(64);
  else
    expected.erase(expected.begin() + 64);
  EXPECT_FALSE(run.ok(l));
  EXPECT_EQ(run.names(l), expected);
  EXPECT_EQ(run.itemPath(l, 3), folder.join(expected[3]));
  EXPECT_EQ(run.filledSlotsFrom(l, run.count(l)), 0);
  run.call(l, "SortByModificationDate");
  EXPECT_EQ(run.count(l), static_cast<int32_t>(expected.size()));
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Platform, GrowthFails,
                         ::testing::Combine(::testing::ValuesIn(kEveryReading),
                                            ::testing::Values(Growth{"alone", false},
                                                              Growth{"andEveryLaterAllocation", true})),
                         byLabel);

// A big folder (made up by the checking layer) is read once: the array starts
// small and doubles, the records come in few large blocks, and the array ends
// trimmed to the entries with its 10 null slots.
class OneReading : public ::testing::TestWithParam<Reading> {};

TEST_P(OneReading, TheArrayDoublesTheRecordsArePackedAndTheEndIsTrimmed) {
  constexpr int32_t kEntries = 100000;
  ScratchFolder folder;  // only "." and "..": every entry is made up
  CheckedRun run;
  FaultControl& c = run.control();
  run.readWith(GetParam());
  ASSERT_TRUE(run.start());
  c.syntheticEntries = kEntries;
  const int before = c.allocations;
  HostObject l = run.list(folder.path());
  ASSERT_TRUE(run.ok(l));
  ASSERT_EQ(run.count(l), kEntries);
  EXPECT_EQ(run.capacity(l), kEntries);
  EXPECT_EQ(run.filledSlotsFrom(l, kEntries), 0);
  EXPECT_EQ(c.readingsStarted(), 1) << "one reading";
  std::vector<uint32_t> arrays;
  int blocks = 0;
  for (int k = before; k < c.allocations; ++k) {
    const checking::AllocationRecord& r = c.log[k];
    if (r.bytes == 64 * 1024)
      ++blocks;
    else if (r.openSearches > 0)
      arrays.push_back(r.bytes);
  }
  if (GetParam() == Reading::Handle) --blocks;  // the batch, freed before the construction returns
  ASSERT_FALSE(arrays.empty());
  for (size_t k = 0; k < arrays.size(); ++k)
    EXPECT_EQ(arrays[k], ((64u << k) + 11) * sizeof(void*)) << "growth " << k;
  EXPECT_LT(blocks, kEntries / 500) << "records packed";
  EXPECT_EQ(c.liveBlocks, blocks + 1) << "the blocks and the trimmed array";
  run.call(l, "Close");
  EXPECT_EQ(c.liveBlocks, 0);
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Platform, OneReading, ::testing::Values(Reading::Wide, Reading::Handle), byLabel);

// The handle reading stands in for the find functions only where it can
// start, and fails the list where a batch after it began fails.
struct HandleFailure {
  const char* label;
  bool hidden = false;  // GetFileInformationByHandleEx missing at start-up
  std::vector<Failing> failing = {};
  std::optional<int32_t> batchEntries = {};
  // Outcome: OK, the entries taken, and whether the find functions read.
  bool ok = false;
  int32_t count = 0;
  bool findFunctionsRun = false;
};

void PrintTo(const HandleFailure& f, std::ostream* os) { *os << f.label; }

class HandleFailures : public ::testing::TestWithParam<HandleFailure> {};

TEST_P(HandleFailures, TheFindFunctionsStandInOnlyBeforeTheReadingBegins) {
  const HandleFailure& p = GetParam();
  ScratchFolder folder;
  folder.file(L"a.txt", 1);
  folder.folder(L"sub");
  const std::vector<FsEntry> truth = listFolder(folder.path());
  CheckedRun run;
  FaultControl& c = run.control();
  c.of(SystemCall::GetFileInformationByHandleEx).missing = p.hidden;
  for (const Failing& f : p.failing) c.of(f.function).failure = f.failure;
  c.batchEntries = p.batchEntries;
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder.path());
  EXPECT_EQ(run.ok(l), p.ok);
  ASSERT_EQ(run.count(l), p.count);
  for (int32_t i = 0; i < p.count; ++i) EXPECT_EQ(run.name(l, i), truth[static_cast<size_t>(i)].wide) << i;
  EXPECT_EQ(c.of(SystemCall::CreateFileW).calls, p.hidden ? 0 : 1);
  EXPECT_EQ(c.of(SystemCall::FindFirstFileW).calls, p.findFunctionsRun ? 1 : 0);
  EXPECT_EQ(c.of(SystemCall::FindFirstFileA).calls, 0);
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(
    Platform, HandleFailures,
    ::testing::Values(
        HandleFailure{.label = "hidden", .hidden = true, .ok = true, .count = 2, .findFunctionsRun = true},
        HandleFailure{.label = "openDenied", .failing = {{SystemCall::CreateFileW, {ERROR_ACCESS_DENIED}}}, .ok = true,
                      .count = 2, .findFunctionsRun = true},
        // A refusal stands: find functions that are not implemented leave it,
        // and the ANSI ones, which may read another folder, do not stand in.
        HandleFailure{.label = "openDeniedThenWideNotImplemented",
                      .failing = {{SystemCall::CreateFileW, {ERROR_ACCESS_DENIED}},
                                  {SystemCall::FindFirstFileW, {ERROR_CALL_NOT_IMPLEMENTED}}},
                      .findFunctionsRun = true},
        HandleFailure{.label = "openNotImplemented", .failing = {{SystemCall::CreateFileW, {ERROR_CALL_NOT_IMPLEMENTED}}},
                      .ok = true, .count = 2, .findFunctionsRun = true},
        HandleFailure{.label = "openOutOfMemory", .failing = {{SystemCall::CreateFileW, {ERROR_NOT_ENOUGH_MEMORY}}}},
        // The first batch refused: its call is number 0.
        HandleFailure{.label = "classInvalidParameter",
                      .failing = {{SystemCall::GetFileInformationByHandleEx, {ERROR_INVALID_PARAMETER, 0}}}, .ok = true,
                      .count = 2, .findFunctionsRun = true},
        HandleFailure{.label = "classNotSupported",
                      .failing = {{SystemCall::GetFileInformationByHandleEx, {ERROR_NOT_SUPPORTED, 0}}}, .ok = true,
                      .count = 2, .findFunctionsRun = true},
        HandleFailure{.label = "classInvalidFunction",
                      .failing = {{SystemCall::GetFileInformationByHandleEx, {ERROR_INVALID_FUNCTION, 0}}}, .ok = true,
                      .count = 2, .findFunctionsRun = true},
        HandleFailure{.label = "firstFileNotFound",
                      .failing = {{SystemCall::GetFileInformationByHandleEx, {ERROR_FILE_NOT_FOUND, 0}}}, .ok = true,
                      .count = 2, .findFunctionsRun = true},
        HandleFailure{.label = "firstNoMoreFilesIsAnEmptyFolder",
                      .failing = {{SystemCall::GetFileInformationByHandleEx, {ERROR_NO_MORE_FILES, 0}}}, .ok = true},
        HandleFailure{.label = "firstOutOfMemory",
                      .failing = {{SystemCall::GetFileInformationByHandleEx, {ERROR_OUTOFMEMORY, 0}}}},
        HandleFailure{.label = "oneEntryABatch", .batchEntries = 1, .ok = true, .count = 2},
        // Batches ".", "..", "a.txt", then the failure.
        HandleFailure{.label = "laterBatchNetnameDeleted",
                      .failing = {{SystemCall::GetFileInformationByHandleEx, {ERROR_NETNAME_DELETED, 3}}},
                      .batchEntries = 1, .count = 1},
        HandleFailure{.label = "laterBatchIoDevice",
                      .failing = {{SystemCall::GetFileInformationByHandleEx, {ERROR_IO_DEVICE, 3}}}, .batchEntries = 1,
                      .count = 1},
        HandleFailure{.label = "laterBatchInvalidParameter",
                      .failing = {{SystemCall::GetFileInformationByHandleEx, {ERROR_INVALID_PARAMETER, 3}}},
                      .batchEntries = 1, .count = 1},
        HandleFailure{.label = "laterBatchNoMoreFilesIsTheEnd",
                      .failing = {{SystemCall::GetFileInformationByHandleEx, {ERROR_NO_MORE_FILES, 3}}},
                      .batchEntries = 1, .ok = true, .count = 1}),
    byLabel);

// A batch comes from the file system and the filters on it: an entry whose
// header or name reaches past the batch's end, that lies off the alignment,
// or whose name is empty, cut inside a unit or holds a zero unit before
// others, fails the reading where it stands, and nothing past the batch is
// read (the checking layer's buffer ends at an unreadable page).
struct Breach {
  const char* label;
  checking::BatchBreach breach;
  size_t taken;  // of a.txt, b.txt and c.txt, the batch's last entry, which is moved to its end
};

void PrintTo(const Breach& b, std::ostream* os) { *os << b.label; }

class BatchOutOfBounds : public ::testing::TestWithParam<Breach> {};

TEST_P(BatchOutOfBounds, FailsTheListAtTheEntryThatLiesOutside) {
  ScratchFolder folder;
  for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.txt"}) folder.file(n, 1);
  CheckedRun run;
  FaultControl& c = run.control();
  c.batchBreach = GetParam().breach;
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder.path());
  EXPECT_FALSE(run.ok(l));
  const std::vector<std::wstring> all{L"a.txt", L"b.txt", L"c.txt"};
  EXPECT_EQ(run.names(l), std::vector<std::wstring>(all.begin(), all.begin() + GetParam().taken));
  EXPECT_EQ(c.of(SystemCall::CreateFileW).calls, 1);
  EXPECT_EQ(c.of(SystemCall::FindFirstFileW).calls, 0) << "a reading that began has no stand-in";
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Platform, BatchOutOfBounds,
                         ::testing::Values(Breach{"nextHeaderPastTheEnd", checking::kNextHeaderPastEnd, 3},
                                           Breach{"namePastTheEnd", checking::kNamePastEnd, 2},
                                           Breach{"nameUnitsRunPastTheEnd", checking::kNameRunsPastEnd, 2},
                                           Breach{"misalignedEntry", checking::kMisalignedEntry, 2},
                                           Breach{"nameOneByteShort", checking::kOddNameLength, 2},
                                           Breach{"zeroUnitInTheName", checking::kZeroUnitInName, 2},
                                           Breach{"emptyName", checking::kEmptyName, 2}),
                         byLabel);

// Some drivers count each name's terminating zero in its length: the zero
// is no part of the name, and every entry comes whole.
TEST(BatchNamesCountingTheirTerminator, AreReadWithTheirNamesExact) {
  ScratchFolder folder;
  for (const wchar_t* n : {L"a.txt", L"bb", L"\u65E5\u672C"}) folder.file(n, 1);
  folder.folder(L"sub");
  const std::vector<FsEntry> truth = listFolder(folder.path());
  for (const std::optional<int32_t> entries : {std::optional<int32_t>{}, std::optional<int32_t>{1}}) {
    CheckedRun run;
    FaultControl& c = run.control();
    c.namesCountTerminator = true;
    c.batchEntries = entries;
    ASSERT_TRUE(run.start());
    HostObject l = run.list(folder.path());
    EXPECT_TRUE(run.ok(l));
    EXPECT_EQ(run.names(l), namesOf(truth, Reading::Handle));
    EXPECT_EQ(c.of(SystemCall::FindFirstFileW).calls, 0) << "read by the batches";
    EXPECT_TRUE(run.finish());
  }
}

// The batch call does not say how many bytes it wrote: an entry linked past a
// batch's data, onto where a longer batch before it had an entry, must not
// take that entry again. Batches: ".", "..", a, b, then c, d, e, which links
// to where b began.
TEST(BatchLinkedPastItsData, NeverTakesAnEarlierBatchsEntryAgain) {
  ScratchFolder folder;
  for (const std::wstring& n : {std::wstring(100, L'a'), std::wstring(100, L'b'), std::wstring(L"c"),
                                std::wstring(L"d"), std::wstring(L"e")})
    folder.file(n);
  CheckedRun run;
  FaultControl& c = run.control();
  c.batchEntries = 4;
  c.batchBreach = checking::kLinkPastData;
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder.path());
  EXPECT_EQ(c.linksPastData, 1) << "the fixture links the second batch past its data";
  EXPECT_FALSE(run.ok(l));
  std::vector<std::wstring> names = run.names(l);
  EXPECT_EQ(names, (std::vector<std::wstring>{std::wstring(100, L'a'), std::wstring(100, L'b'), L"c", L"d", L"e"}));
  EXPECT_TRUE(run.finish());
}

// Creation moved apart from the last write, which Wine keeps equal to it:
// creation runs by name backwards, the last write in neither name order.
class CreationApartFromWrite : public ::testing::TestWithParam<Reading> {};

TEST_P(CreationApartFromWrite, CreationDateAndItsSortReadCreationAndTheModificationSortOnlyTheLastWrite) {
  using testsupport::kFileTimeDay;
  using testsupport::kYear2000;
  constexpr int64_t kSecond = testsupport::kFileTimeSecond;
  const std::wstring names[] = {L"a", L"b", L"c", L"d"};
  const uint64_t written[] = {3, 1, 4, 2};  // days after 2000-01-01
  ScratchFolder folder;
  for (size_t k = 0; k < std::size(names); ++k) {
    folder.file(names[k]);
    folder.setTimes(names[k], kYear2000 + written[k] * kFileTimeDay);
  }
  CheckedRun run;
  run.readWith(GetParam());
  run.control().creationTimeShift = kSecond;
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder.path());
  ASSERT_EQ(run.count(l), 4);

  auto expectDates = [&] {
    for (int32_t i = 0; i < 4; ++i) {
      const std::wstring n = run.name(l, i).value_or(L"?");
      const int k = n[0] - L'a';
      ASSERT_TRUE(n.size() == 1 && k >= 0 && k < 4) << i;
      EXPECT_EQ(run.at(l, "CreationDate", i).d, seconds1904(checking::kShiftedCreationBase - kSecond * n[0])) << i;
      EXPECT_EQ(run.at(l, "ModificationDate", i).d, seconds1904(kYear2000 + written[k] * kFileTimeDay)) << i;
    }
  };
  expectDates();
  run.call(l, "SortByCreationDate");
  EXPECT_EQ(run.names(l), (std::vector<std::wstring>{L"d", L"c", L"b", L"a"}));
  expectDates();
  run.call(l, "SortByModificationDate");
  EXPECT_EQ(run.names(l), (std::vector<std::wstring>{L"b", L"d", L"a", L"c"}));
  expectDates();
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Platform, CreationApartFromWrite, ::testing::ValuesIn(kEveryReading), byLabel);

// A folder path from 248 characters on is opened in its \\?\ form, which the
// file functions need past MAX_PATH; Folder and Item keep the host's own path.
// (Each form here is already tidy.)
// A folder, or an empty file, at a full path, made in the \\?\ form: past
// MAX_PATH, and with the name as it stands.
void makeAt(const std::wstring& path, bool folder) {
  const std::wstring verbatim = L"\\\\?\\" + path;
  if (folder) {
    ASSERT_TRUE(CreateDirectoryW(verbatim.c_str(), nullptr)) << emu::toUtf8(path);
    return;
  }
  HANDLE f = CreateFileW(verbatim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << emu::toUtf8(path);
  CloseHandle(f);
}

class LongPaths : public ::testing::TestWithParam<Reading> {};

TEST_P(LongPaths, AFolderPastMaxPathIsOpenedInItsLongFormAndKeepsItsOwnPath) {
  const Reading reading = GetParam();
  const std::wstring tail = reading == Reading::Handle ? L"\\" : L"\\*.*";
  ScratchFolder folder;
  std::wstring deep = folder.path();
  for (wchar_t c : {L'a', L'b', L'c'}) {
    deep = joined(deep, std::wstring(100, c));
    ASSERT_NO_FATAL_FAILURE(makeAt(deep, true));
  }
  ASSERT_GT(deep.size(), 300u);
  ASSERT_NO_FATAL_FAILURE(makeAt(deep + L"\\f.txt", false));

  CheckedRun run;
  FaultControl& c = run.control();
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  std::vector<std::wstring> opened;
  run.beforeFindFirst([&](int32_t, bool) { opened.push_back(c.lastOpened); });
  HostObject l = run.list(deep);
  if (reading == Reading::Ansi) {  // the ANSI functions take no path past MAX_PATH
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(run.ok(l));
  } else {
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.front(), L"\\\\?\\" + deep + tail);
    EXPECT_TRUE(run.ok(l));
    EXPECT_EQ(run.names(l), std::vector<std::wstring>{L"f.txt"});
    EXPECT_EQ(run.folderPath(l), deep);
    EXPECT_EQ(run.itemPath(l, 0), deep + L"\\f.txt");
  }

  // Which paths take the long form, seen through readings that fail at once.
  wchar_t current[MAX_PATH];
  ASSERT_EQ(GetCurrentDirectoryW(MAX_PATH, current) > 2 && current[1] == L':', true);
  const std::wstring currentDrive(current, 2);
  for (SystemCall f : {SystemCall::CreateFileW, SystemCall::FindFirstFileW, SystemCall::FindFirstFileA})
    c.of(f).failure = CallFailure{ERROR_BAD_NETPATH};
  const std::wstring name(250, L'u');
  const std::pair<std::wstring, std::wstring> forms[] = {
      {folder.path(), folder.path()},
      {L"\\\\server\\share\\" + name.substr(0, 240), L"\\\\?\\UNC\\server\\share\\" + name.substr(0, 240)},
      {L"\\\\?\\C:\\" + name, L"\\\\?\\C:\\" + name},
      {L"\\\\.\\C:\\" + name, L"\\\\.\\C:\\" + name},
      {L"C:\\" + name.substr(0, 244), L"C:\\" + name.substr(0, 244)},  // 247 characters
      {L"C:\\" + name.substr(0, 245), L"\\\\?\\C:\\" + name.substr(0, 245)},
      // Tidied into a device path, which the system would tidy again.
      {L"//./C:/" + name.substr(0, 245), L"\\\\?\\C:\\" + name.substr(0, 245)},
      // A rooted path, on the current drive.
      {L"\\" + name.substr(0, 250), L"\\\\?\\" + currentDrive + L"\\" + name.substr(0, 250)},
  };
  for (const auto& [path, form] : forms) {
    opened.clear();
    run.list(path);
    // The ANSI functions take the plain pattern alone, and only up to MAX_PATH.
    const std::wstring plain = path + tail;
    if (reading != Reading::Ansi) {
      ASSERT_FALSE(opened.empty());
      EXPECT_EQ(opened.front(), form + tail) << emu::toUtf8(path);
    } else if (plain.size() < MAX_PATH) {
      EXPECT_EQ(opened, std::vector<std::wstring>{plain}) << emu::toUtf8(path);
    } else {
      EXPECT_TRUE(opened.empty()) << emu::toUtf8(path);
    }
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Platform, LongPaths, ::testing::ValuesIn(kEveryReading), byLabel);

// The \\?\ form reads a path as it stands, where the system tidies a plain
// one: a long path is tidied first, and then goes in that form. Each spelling
// of one real folder lists that folder, below and above 248 units.
// (A trailing dot goes wherever it stands: "name.\*.*" is "name\*.*".)
struct Spelling {
  const char* label;
  const wchar_t* before;  // between the scratch folder and the last name
  const wchar_t* after;   // after the last name
};

void PrintTo(const Spelling& s, std::ostream* os) { *os << s.label; }

const Spelling kSpellings[] = {
    {"slash", L"/", L""},
    {"dot", L"\\.\\", L""},
    {"dotDot", L"\\x\\..\\", L""},
    {"doubledBackslash", L"\\\\", L""},
    {"trailingDot", L"\\", L"."},
};

class TidiedLongPaths : public ::testing::TestWithParam<std::tuple<Spelling, Reading>> {};

TEST_P(TidiedLongPaths, EachSpellingListsItsFolderAndKeepsTheHostsPath) {
  const auto& [spelling, reading] = GetParam();
  const std::wstring tail = reading == Reading::Handle ? L"\\" : L"\\*.*";
  ScratchFolder folder;
  const size_t extra = std::wcslen(spelling.before) + std::wcslen(spelling.after) - 1;
  for (const size_t length : {240u, 250u}) {
    SCOPED_TRACE(std::to_string(length) + " units");
    const std::wstring name(length - extra - folder.path().size() - 1, L'a' + (length & 15));
    const std::wstring tidy = folder.join(name);
    ASSERT_NO_FATAL_FAILURE(makeAt(tidy, true));
    ASSERT_NO_FATAL_FAILURE(makeAt(tidy + L"\\f.txt", false));
    const std::wstring spelled = folder.path() + spelling.before + name + spelling.after;
    ASSERT_EQ(spelled.size(), length);
    // The ANSI functions read the plain pattern, which the system tidies itself.
    const std::wstring form = length < 248 || reading == Reading::Ansi ? spelled : L"\\\\?\\" + tidy;
    CheckedRun run;
    run.readWith(reading);
    ASSERT_TRUE(run.start());
    std::vector<std::wstring> opened;
    run.beforeFindFirst([&](int32_t, bool) { opened.push_back(run.control().lastOpened); });
    HostObject l = run.list(spelled);
    EXPECT_EQ(opened, std::vector<std::wstring>{form + tail});
    EXPECT_TRUE(run.ok(l));
    EXPECT_EQ(run.names(l), std::vector<std::wstring>{L"f.txt"});
    EXPECT_EQ(run.folderPath(l), spelled);
    EXPECT_EQ(run.itemPath(l, 0), spelled + L"\\f.txt");
    EXPECT_TRUE(run.finish());
  }
}

INSTANTIATE_TEST_SUITE_P(Platform, TidiedLongPaths,
                         ::testing::Combine(::testing::ValuesIn(kSpellings),
                                            ::testing::ValuesIn(kEveryReading)),
                         byLabel);

// Folders whose last name the system tidies only at the end of a path: it
// drops trailing spaces and dots and reads a device name as the device, so a
// long path tidied alone would name a sibling, or a device. Tidied with its
// tail, each lists what its short form lists: itself, except that the system
// drops a name's single trailing dot wherever it stands ("q." names q, "q.."
// names "q."), in the plain form at any length too. The ANSI reading takes
// the plain pattern while it fits, else nothing.
struct TrimmedName {
  const char* label;
  const wchar_t* name;
  const wchar_t* listed;  // whose file the folder's list holds
};

const TrimmedName kTrimmedNames[] = {
    {"space", L"q ", L"q "},      {"dot", L"q.", L"q"},          {"dotDot", L"q..", L"q."},
    {"dotSpace", L"q. ", L"q. "}, {"device", L"CON", L"CON"},   {"deviceWithExtension", L"nul.txt", L"nul.txt"},
};

// Whether the ANSI functions cannot take the folder's pattern: then its list
// is not OK and empty.
bool TooLongForTheAnsiReading(CheckedRun& run, HostObject l, Reading reading, const std::wstring& folder) {
  if (reading != Reading::Ansi || folder.size() + 4 < MAX_PATH) return false;
  EXPECT_FALSE(run.ok(l));
  EXPECT_EQ(run.count(l), 0);
  return true;
}

class TrimmedLastNames : public ::testing::TestWithParam<std::tuple<Reading, Dll>> {};

TEST_P(TrimmedLastNames, ListWhatTheirShortFormListsAndNeverASibling) {
  const auto& [reading, dll] = GetParam();
  ScratchFolder folder;
  for (const size_t length : {240u, 249u, 260u}) {
    // Each folder sits in one parent, beside q, and holds a file of its own name.
    const std::wstring parent = folder.join(std::wstring(length - folder.path().size() - 5, L'p' + length % 8));
    ASSERT_NO_FATAL_FAILURE(makeAt(parent, true));
    std::vector<std::wstring> names{L"q"};
    for (const TrimmedName& t : kTrimmedNames) names.push_back(t.name);
    for (const std::wstring& n : names) {
      ASSERT_NO_FATAL_FAILURE(makeAt(joined(parent, n), true));
      ASSERT_NO_FATAL_FAILURE(makeAt(joined(joined(parent, n), L"in " + n + L"!"), false));
    }
    CheckedRun run(dll);
    run.readWith(reading);
    ASSERT_TRUE(run.start());
    for (const TrimmedName& t : kTrimmedNames) {
      const std::wstring spelled = joined(parent, t.name);
      SCOPED_TRACE(std::string(t.label) + ", " + std::to_string(spelled.size()) + " units");
      ASSERT_EQ(spelled.size(), length - 3 + std::wcslen(t.name));
      HostObject l = run.list(spelled);
      if (TooLongForTheAnsiReading(run, l, reading, spelled)) continue;
      EXPECT_TRUE(run.ok(l));
      EXPECT_EQ(run.names(l), std::vector<std::wstring>{L"in " + std::wstring(t.listed) + L"!"});
      EXPECT_EQ(run.folderPath(l), spelled);
    }
    EXPECT_TRUE(run.finish());
  }
}

INSTANTIATE_TEST_SUITE_P(Platform, TrimmedLastNames,
                         ::testing::ValuesIn(kReadingsOfBothDlls), byLabel);

// Tidied once: each tidying drops one trailing dot of a name, so q. names q
// and q.. names q. (whose two files these are). Spelled with x\..\ or with /
// past 248 units, a path is tidied by the plugin (to a short or a long text)
// and must not be tidied again: it lists what the short spelling lists. The
// ANSI reading's plain pattern is the system's to tidy, while it fits.
class TidiedOnce : public ::testing::TestWithParam<std::tuple<Reading, Dll>> {};

TEST_P(TidiedOnce, ALongSpellingListsWhatItsShortSpellingLists) {
  const auto& [reading, dll] = GetParam();
  ScratchFolder folder;
  const std::vector<std::wstring> inQ{L"in q"}, inQDot{L"in q. 1", L"in q. 2"};
  const struct {
    const wchar_t* name;
    std::vector<std::wstring> holds;
    const std::vector<std::wstring>& listed;
  } names[] = {{L"q", inQ, inQ}, {L"q.", inQDot, inQ}, {L"q..", {L"in q.."}, inQDot}};
  // A short parent, and one whose children's tidy paths pass 248 units.
  for (const std::wstring& parent : {folder.join(L"d"), folder.join(std::wstring(244 - folder.path().size() - 1, L'p'))}) {
    ASSERT_NO_FATAL_FAILURE(makeAt(parent, true));
    ASSERT_NO_FATAL_FAILURE(makeAt(joined(parent, L"x"), true));
    for (const auto& n : names) {
      ASSERT_NO_FATAL_FAILURE(makeAt(joined(parent, n.name), true));
      for (const std::wstring& f : n.holds) ASSERT_NO_FATAL_FAILURE(makeAt(joined(joined(parent, n.name), f), false));
    }
    CheckedRun run(dll);
    run.readWith(reading);
    ASSERT_TRUE(run.start());
    for (const auto& n : names) {
      std::wstring climbs;
      while (parent.size() + climbs.size() + 1 + std::wcslen(n.name) < 249) climbs += L"\\x\\..";
      std::wstring slashed = parent + climbs + L"\\" + n.name;
      std::replace(slashed.begin() + 3, slashed.end(), L'\\', L'/');
      for (const std::wstring& spelled : {joined(parent, n.name), parent + climbs + L"\\" + n.name, slashed}) {
        SCOPED_TRACE(emu::toUtf8(spelled) + ", " + std::to_string(spelled.size()) + " units");
        HostObject l = run.list(spelled);
        if (TooLongForTheAnsiReading(run, l, reading, spelled)) continue;
        EXPECT_TRUE(run.ok(l));
        std::vector<std::wstring> listed = run.names(l);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, n.listed);
        EXPECT_EQ(run.folderPath(l), spelled);
      }
    }
    EXPECT_TRUE(run.finish());
  }
}

INSTANTIATE_TEST_SUITE_P(Platform, TidiedOnce,
                         ::testing::ValuesIn(kReadingsOfBothDlls), byLabel);

// The ANSI functions take a pattern of at most MAX_PATH characters with its
// terminator: a folder of up to 255 characters, "\*.*" after it, or 256 that
// end in a backslash, "*.*" after them. Past that the list is not OK and
// nothing is opened.
class AnsiPatternLengths : public ::testing::TestWithParam<Dll> {};

TEST_P(AnsiPatternLengths, FitMaxPathOrGiveNoList) {
  ScratchFolder folder;
  CheckedRun run(GetParam());
  run.readWith(Reading::Ansi);
  ASSERT_TRUE(run.start());
  for (size_t length = 247; length <= 256; ++length) {
    SCOPED_TRACE(std::to_string(length) + " units");
    const std::wstring path = folder.join(std::wstring(length - folder.path().size() - 1, L'a' + length % 26));
    ASSERT_NO_FATAL_FAILURE(makeAt(path, true));
    ASSERT_NO_FATAL_FAILURE(makeAt(joined(path, L"f.txt"), false));
    for (const std::wstring& given : {path, path + L"\\"}) {
      std::vector<std::wstring> opened;
      if (run.checking()) run.beforeFindFirst([&](int32_t, bool) { opened.push_back(run.control().lastOpened); });
      HostObject l = run.list(given);
      const bool fits = length + 4 < MAX_PATH;
      EXPECT_EQ(run.ok(l), fits) << given.size() << " units given";
      EXPECT_EQ(run.names(l), fits ? std::vector<std::wstring>{L"f.txt"} : std::vector<std::wstring>{});
      if (fits) {
        EXPECT_EQ(run.itemPath(l, 0), path + L"\\f.txt");
      }
      if (run.checking()) {
        EXPECT_EQ(opened, fits ? std::vector<std::wstring>{path + L"\\*.*"} : std::vector<std::wstring>{});
      }
    }
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Platform, AnsiPatternLengths, ::testing::Values(Dll::Checked, Dll::Product), byLabel);

// A long path the system cannot tidy, or no memory to tidy it in: not OK, and
// no other form or reading is tried. (The ANSI reading tidies nothing: its
// plain pattern is the system's to tidy.)
class UntidiedLongPath : public ::testing::TestWithParam<Reading> {};

TEST_P(UntidiedLongPath, IsNoListAndLeavesNothingBehind) {
  ScratchFolder folder;
  const std::wstring spelled = folder.path() + L"/" + std::wstring(250 - folder.path().size() - 1, L'b');
  ASSERT_TRUE(CreateDirectoryW(spelled.c_str(), nullptr));
  int tidyAllocations = 0;
  {
    CheckedRun dry;
    dry.readWith(GetParam());
    ASSERT_TRUE(dry.start());
    const int before = dry.control().allocations;
    ASSERT_TRUE(dry.ok(dry.list(spelled)));
    for (int k = before; k < dry.control().allocations && dry.control().log[k].findFirstCalls == 0; ++k)
      ++tidyAllocations;
    EXPECT_EQ(dry.control().of(SystemCall::GetFullPathNameW).calls, 2);
    EXPECT_TRUE(dry.finish());
  }
  ASSERT_GE(tidyAllocations, 2);
  for (const bool byAllocation : {false, true})
    for (int k = 0; k < (byAllocation ? tidyAllocations : 2); ++k) {
      SCOPED_TRACE((byAllocation ? "allocation " : "GetFullPathName call ") + std::to_string(k) + " failing");
      CheckedRun run;
      FaultControl& c = run.control();
      run.readWith(GetParam());
      ASSERT_TRUE(run.start());
      if (byAllocation)
        c.failAt = c.allocations + k;
      else
        c.of(SystemCall::GetFullPathNameW).failure = CallFailure{ERROR_FILENAME_EXCED_RANGE, k};
      HostObject l = run.list(spelled);
      c.failAt = {};
      EXPECT_FALSE(run.ok(l));
      EXPECT_EQ(run.count(l), 0);
      EXPECT_EQ(c.readingsStarted(), 0);
      EXPECT_TRUE(run.finish());
    }
}

INSTANTIATE_TEST_SUITE_P(Platform, UntidiedLongPath, ::testing::Values(Reading::Wide, Reading::Handle), byLabel);

// A tidy text that lost what the reading put after the folder's path names
// the folder itself, or its parent: no list, and nothing is read.
TEST_P(UntidiedLongPath, ATidiedTextThatLostItsTailIsNoList) {
  ScratchFolder folder;
  const std::wstring spelled = folder.path() + L"/" + std::wstring(250 - folder.path().size() - 1, L'b');
  ASSERT_TRUE(CreateDirectoryW(spelled.c_str(), nullptr));
  CheckedRun run;
  FaultControl& c = run.control();
  run.readWith(GetParam());
  ASSERT_TRUE(run.start());
  c.fullPathLosesTail = true;
  HostObject l = run.list(spelled);
  EXPECT_FALSE(run.ok(l));
  EXPECT_EQ(run.count(l), 0);
  EXPECT_EQ(c.readingsStarted(), 0);
  EXPECT_TRUE(run.finish());
}

}  // namespace
}  // namespace reliability
