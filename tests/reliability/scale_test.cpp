// Scale and awkward folders through the checking build: a folder of 100,000
// entries, names as long as a file system allows, attributes and sizes through
// the ANSI reading, a folder of nothing but directories. Every record's guards
// are checked when it is freed, so a name copied one unit too far shows.
#include <algorithm>
#include <chrono>

#include "emulator/utf8.h"
#include "emulator/windows_path.h"
#include "filelist/file_entry.h"
#include "checked_run.h"
#include "made_up_entries.h"
#include "unix_side.h"

namespace reliability {
namespace {

using testsupport::ScratchFolder;

constexpr int32_t kScaleEntries = 100000;

class Scale : public ::testing::TestWithParam<Reading> {};

TEST_P(Scale, AHundredThousandEntriesAreRecordedSortedAndReleased) {
  const Reading reading = GetParam();
  const std::wstring folder = emu::fromUtf8(emu::windowsPath(FLZ_SCALE_FOLDER));
  const std::vector<FsEntry> truth = listFolder(folder, reading);
  ASSERT_EQ(truth.size(), static_cast<size_t>(kScaleEntries)) << "the fixture did not make the folder";
  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());

  const auto start = std::chrono::steady_clock::now();
  HostObject l = run.list(folder);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(run.ok(l));
  ASSERT_EQ(run.count(l), kScaleEntries);
  EXPECT_LT(run.control().liveBlocks, kScaleEntries / 100) << "records packed into large blocks";
  EXPECT_LT(seconds, 20.0) << "construction of " << kScaleEntries << " entries";

  // Every name in the platform's order; every 1000th entry's item.
  const uint32_t tag = reading != Reading::Ansi ? emu::kUtf8 : emu::kWindowsLatin1;
  for (int32_t i = 0; i < kScaleEntries; ++i) {
    uint32_t got = 0;
    std::optional<std::wstring> n = run.name(l, i, &got);
    ASSERT_EQ(n, nameOf(truth[static_cast<size_t>(i)], reading)) << i;
    ASSERT_EQ(got, tag) << i;
    if (i % 1000 == 0) {
      ASSERT_EQ(run.itemPath(l, i), joined(folder, *n)) << i;
    }
  }
  EXPECT_EQ(run.name(l, kScaleEntries), std::nullopt);

  // The dates of files made in one go are mostly equal: the sort must keep
  // every entry once and end in order, without running deep.
  run.call(l, "SortByModificationDate");
  std::vector<std::wstring> sorted;
  double previous = -1e300;
  for (int32_t i = 0; i < kScaleEntries; ++i) {
    const double d = run.at(l, "ModificationDate", i).d;
    ASSERT_GE(d, previous) << i;
    previous = d;
    sorted.push_back(run.name(l, i).value_or(L"<nil>"));
  }
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::wstring> expected;
  for (const FsEntry& e : truth) expected.push_back(nameOf(e, reading));
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(sorted == expected) << "the sort lost or doubled entries";

  run.call(l, "Close");
  EXPECT_EQ(run.control().liveBlocks, 0);
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Readings, Scale, ::testing::ValuesIn(kEveryReading), byLabel);

// Every answer for every entry against what the find functions of that kind report.
void expectSnapshot(CheckedRun& run, HostObject l, const std::wstring& folder, Reading reading) {
  const std::vector<FsEntry> truth = listFolder(folder, reading);
  ASSERT_TRUE(run.ok(l));
  ASSERT_EQ(run.count(l), static_cast<int32_t>(truth.size()));
  for (int32_t i = 0; i < run.count(l); ++i) {
    const FsEntry& e = truth[static_cast<size_t>(i)];
    SCOPED_TRACE(emu::toUtf8(nameOf(e, reading)));
    run.expectAnswers(l, i, entryIn(folder, e, reading));
  }
}

class AwkwardFolders : public ::testing::TestWithParam<Reading> {};

TEST_P(AwkwardFolders, NamesFromOneUnitToTheLongestTheFileSystemAllowsFitTheirRecords) {
  const Reading reading = GetParam();
  ScratchFolder folder;
  // 255 units is the longest name; the file system's limit of 255 bytes allows
  // 63 surrogate pairs, and 127 characters of two bytes.
  const std::wstring longest(255, L'n');
  std::wstring pairs;
  for (int k = 0; k < 63; ++k) pairs += L"\xD83D\xDE00";
  const std::wstring outside = std::wstring(127, L'\u0436');  // Cyrillic, not in code page 1252
  const std::wstring inside = std::wstring(127, L'\u00E9');   // in code page 1252, two bytes in UTF-8
  for (const std::wstring& n : {longest, pairs, outside, inside, std::wstring(L"x")}) folder.file(n, n.size() % 7);
  folder.folder(std::wstring(254, L'd') + L"D");
  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder.path());
  expectSnapshot(run, l, folder.path(), reading);
  // Records lie one after another in their blocks; a short name ("x") must not
  // make one smaller than the record itself.
  std::vector<uintptr_t> records = run.recordAddresses(l);
  ASSERT_EQ(records.size(), static_cast<size_t>(run.count(l)));
  std::sort(records.begin(), records.end());
  for (size_t k = 1; k < records.size(); ++k) {
    EXPECT_GE(records[k] - records[k - 1], sizeof(filelist::FileEntry)) << "record " << k;
    EXPECT_EQ(records[k] % alignof(filelist::FileEntry), 0u) << "record " << k;
  }
  if (reading != Reading::Ansi) {
    std::vector<std::wstring> names = run.names(l);
    for (const std::wstring& n : {longest, pairs, outside, inside})
      EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n.size() << " units";
  }
  EXPECT_TRUE(run.finish());
}

// A name is kept in one byte per unit when every unit is below U+0100, else
// in UTF-16; either way it reads back exactly, and its record takes the bytes
// of its kind, one record after another.
TEST_P(AwkwardFolders, ANameOfEveryKindReadsBackExactlyWithItsItemAndTakesTheBytesOfItsKind) {
  const Reading reading = GetParam();
  const std::wstring ascii = L"plain.txt", latin1 = L"caf\u00E9 \u00FF\u00A0x", longest(255, L'w');
  const std::wstring greek = L"\u03B1\u03B2\u03B3.txt", pair = L"pair-\xD83D\xDE00";
  ScratchFolder folder;
  for (const std::wstring& n : {ascii, latin1, longest, greek, pair}) folder.file(n, 1);
  folder.folder(L"d\u00E9r");
  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder.path());
  expectSnapshot(run, l, folder.path(), reading);

  // The ANSI reading keeps exactly only what its code page holds.
  std::vector<std::wstring> exact{ascii, latin1, longest};
  if (reading != Reading::Ansi) exact.insert(exact.end(), {greek, pair});
  const std::vector<std::wstring> names = run.names(l);
  for (const std::wstring& n : exact) {
    const auto at = std::find(names.begin(), names.end(), n);
    ASSERT_NE(at, names.end()) << emu::toUtf8(n);
    EXPECT_EQ(run.itemPath(l, static_cast<int32_t>(at - names.begin())), joined(folder.path(), n)) << emu::toUtf8(n);
  }

  // Each record but the last is followed at once by the next: its size shows
  // how its name is kept.
  const std::vector<FsEntry> truth = listFolder(folder.path(), reading);
  const std::vector<uintptr_t> records = run.recordAddresses(l);
  ASSERT_EQ(records.size(), truth.size());
  for (size_t k = 0; k + 1 < records.size(); ++k) {
    const std::wstring& n = truth[k].wide;
    const bool narrow = std::all_of(n.begin(), n.end(), [](wchar_t c) { return c < 0x100; });
    const size_t nameBytes = reading == Reading::Ansi ? truth[k].ansi.size() + 1 : (n.size() + 1) * (narrow ? 1 : 2);
    const size_t least = filelist::RecordBytes(nameBytes);
    EXPECT_GE(records[k + 1] - records[k], least) << emu::toUtf8(nameOf(truth[k], reading));
    EXPECT_LT(records[k + 1] - records[k], least + alignof(filelist::FileEntry)) << emu::toUtf8(nameOf(truth[k], reading));
  }
  EXPECT_TRUE(run.finish());
}

// The longest name a reading takes, 259 units of U+00E9: kept in one byte
// per unit and widened whole, terminator included, into MAX_PATH units.
TEST_P(AwkwardFolders, TheLongestLatin1NameAReadingTakesReadsBackWhole) {
  const Reading reading = GetParam();
  MadeUpEntries made;
  made.entries.push_back({std::wstring(MAX_PATH - 1, L'\u00E9')});
  ScratchFolder empty;
  CheckedRun run;
  HostObject l = made.listByReading(run, reading, empty.path());
  ASSERT_TRUE(run.ok(l));
  ASSERT_EQ(run.count(l), 1);
  run.expectAnswers(l, 0, entryIn(empty.path(), made.record(0, reading), reading));
  EXPECT_EQ(run.name(l, 0), made.entries[0].name);
  EXPECT_TRUE(run.finish());
}

TEST_P(AwkwardFolders, HiddenSystemReadOnlyEntriesAndAFiveGibibyteFileReadAsTheFileSystemHoldsThem) {
  const Reading reading = GetParam();
  ScratchFolder folder;
  folder.file(L"hidden.txt", 1);
  folder.file(L"system.txt", 2);
  folder.file(L"readonly.txt", 3);
  folder.file(L"all.txt", 4);
  folder.file(L".dotfile", 5);
  folder.folder(L"hiddendir");
  folder.setAttributes(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  folder.setAttributes(L"system.txt", FILE_ATTRIBUTE_SYSTEM);
  folder.setAttributes(L"readonly.txt", FILE_ATTRIBUTE_READONLY);
  folder.setAttributes(L"all.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  folder.setAttributes(L"hiddendir", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
  folder.longFile(L"big.bin", 5368709120ULL);
  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder.path());
  expectSnapshot(run, l, folder.path(), reading);
  bool sawBig = false;
  for (int32_t i = 0; i < run.count(l); ++i)
    if (run.name(l, i) == L"big.bin") {
      sawBig = true;
      EXPECT_EQ(run.at(l, "PhysicalDataLength", i).d, 5368709120.0);
    }
  EXPECT_TRUE(sawBig);
  for (const wchar_t* n : {L"readonly.txt", L"all.txt"}) SetFileAttributesW(folder.join(n).c_str(), 0);
  EXPECT_TRUE(run.finish());
}

TEST_P(AwkwardFolders, AFolderOfOnlyDirectoriesKeepsEveryOneButDotAndDotDot) {
  const Reading reading = GetParam();
  ScratchFolder folder;
  // "..a" and ".x" are names like any other; only "." and ".." are no entries.
  for (const wchar_t* n : {L"..a", L".x", L"a", L"b b", L"c.d.e"}) folder.folder(n);
  folder.file(L"a\\inner.txt", 9);
  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder.path());
  expectSnapshot(run, l, folder.path(), reading);
  EXPECT_EQ(run.count(l), 5);
  for (int32_t i = 0; i < run.count(l); ++i) {
    HostObject sub = run.construct({Value::Obj(l), Value::Int(i)});
    const std::wstring n = *run.name(l, i);
    SCOPED_TRACE(emu::toUtf8(n));
    EXPECT_TRUE(run.ok(sub));
    EXPECT_EQ(run.folderPath(sub), folder.join(n));
    EXPECT_EQ(run.names(sub), n == L"a" ? std::vector<std::wstring>{L"inner.txt"} : std::vector<std::wstring>{});
  }
  EXPECT_TRUE(run.finish());
}

// Every reading answers as the find functions do: dates before 1904 and after
// 2100, links to a file and to a folder; an empty drive root is OK and empty;
// a file or a missing folder is no list.
TEST_P(AwkwardFolders, DatesLinksDriveRootsAndWhatIsNoFolderAnswerAsTheFindFunctions) {
  const Reading reading = GetParam();
  auto folder = testsupport::scratchKeepingTimes();
  const std::pair<const wchar_t*, uint64_t> dated[] = {
      {L"t1850", 78706944000000000ULL}, {L"t2000", testsupport::kYear2000}, {L"t2150", 173247552000000000ULL}};
  for (const auto& [name, time] : dated) {
    folder->file(name, 3);
    folder->setTimes(name, time);
  }
  folder->folder(L"sub");
  ASSERT_TRUE(testsupport::makeUnixLink(folder->join(L"t2000"), folder->join(L"link-file")));
  ASSERT_TRUE(testsupport::makeUnixLink(folder->join(L"sub"), folder->join(L"link-sub")));
  ScratchFolder empty;
  testsupport::LinkedDrive drive(empty.path());
  ASSERT_TRUE(drive.ok()) << "no drive letter could be linked";

  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder->path());
  expectSnapshot(run, l, folder->path(), reading);
  EXPECT_EQ(run.count(l), 6);
  HostObject root = run.list(drive.root());
  EXPECT_TRUE(run.ok(root));
  EXPECT_EQ(run.count(root), 0);
  for (const std::wstring& none : {folder->join(L"t2000"), folder->join(L"missing")}) {
    HostObject n = run.list(none);
    EXPECT_FALSE(run.ok(n)) << emu::toUtf8(none);
    EXPECT_EQ(run.count(n), 0);
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Readings, AwkwardFolders, ::testing::ValuesIn(kEveryReading), byLabel);

}  // namespace
}  // namespace reliability
