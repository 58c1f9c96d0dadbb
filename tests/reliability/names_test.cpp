// Names through every reading, as made-up entries: every length a file system
// allows, each record followed by another, names too long for any reading,
// and "." and ".." where they are no folder; and real names at the edges.
#include <windows.h>

#include <algorithm>

#include "checked_run.h"
#include "emulator/utf8.h"
#include "made_up_entries.h"
#include "unix_side.h"

namespace reliability {
namespace {

using testsupport::LinkedDrive;
using testsupport::ScratchFolder;

// Every byte of this size's double is non-zero: a name that runs past its
// record reads on into the next record's length instead of stopping.
constexpr uint64_t kSizeWithoutZeroBytes = (uint64_t{1} << 53) - 1;

class Names : public ::testing::TestWithParam<Reading> {};

TEST_P(Names, OfEveryLengthFromOneUnitTo255ComeWholeEachBeforeAnotherRecord) {
  const Reading reading = GetParam();
  MadeUpEntries made;
  for (size_t units = 1; units <= 255; ++units)
    made.entries.push_back({std::wstring(units, static_cast<wchar_t>(L'a' + units % 26)), kSizeWithoutZeroBytes});
  ScratchFolder empty;
  CheckedRun run;
  HostObject l = made.listByReading(run, reading, empty.path());
  ASSERT_TRUE(run.ok(l));
  ASSERT_EQ(run.count(l), 255);
  for (int32_t i = 0; i < 255; ++i) {
    SCOPED_TRACE(std::to_string(i + 1) + " units");
    const FsEntry e = made.record(static_cast<size_t>(i), reading);
    run.expectAnswers(l, i, entryIn(empty.path(), e, reading));
  }
  EXPECT_TRUE(run.finish());
}

// A name longer than any reading takes would be cut to another entry's name:
// the entry is left out, the others kept, and the list is not complete. The
// find data hold 260 units without a terminator; a batch holds a name of 300.
TEST_P(Names, LongerThan259UnitsLeaveTheirEntryOutAndTheListNotOk) {
  const Reading reading = GetParam();
  MadeUpEntries made;
  made.entries = {{L"a", 1}, {std::wstring(259, L'm'), 2}, {std::wstring(MAX_PATH, L'n'), 3}, {L"b", 4}};
  ScratchFolder empty;
  CheckedRun run;
  if (reading == Reading::Handle) {
    run.control().longName = checking::LongName{2, 300};
  }
  HostObject l = made.listByReading(run, reading, empty.path());
  EXPECT_FALSE(run.ok(l));
  ASSERT_EQ(run.count(l), 3);
  for (size_t k : {0, 1, 3}) {
    const int32_t i = static_cast<int32_t>(k < 2 ? k : k - 1);
    run.expectAnswers(l, i, entryIn(empty.path(), made.record(k, reading), reading));
  }
  EXPECT_TRUE(run.finish());
}

// Only "." and ".." directories met before any other entry are the folder
// itself and its parent, and a root has neither: any other entry of those
// names is one the reading could not give as it is, and the list is not
// complete. The made-up entries come after the folder's own "." and "..", or
// before both; at a drive root they follow its first entry (Wine's handle
// reading gives a drive root a "." and "..", its find functions none).
TEST_P(Names, DotAndDotDotPastTheFolderAndItsParentLeaveTheListNotOk) {
  const Reading reading = GetParam();
  const struct {
    const char* label;
    const wchar_t* name;
    uint32_t attributes;
    bool first;  // before the folder's own "."
  } cases[] = {
      {"another . directory", L".", FILE_ATTRIBUTE_DIRECTORY, false},
      {"another .. directory", L"..", FILE_ATTRIBUTE_DIRECTORY, false},
      {"a file named .", L".", FILE_ATTRIBUTE_NORMAL, false},
      {"a file named ..", L"..", FILE_ATTRIBUTE_ARCHIVE, false},
      {"a . directory before the folder's own", L".", FILE_ATTRIBUTE_DIRECTORY, true},
      {"a file named . before the folder's own", L".", FILE_ATTRIBUTE_NORMAL, true},
      {"a .. directory before the folder's own", L"..", FILE_ATTRIBUTE_DIRECTORY, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    MadeUpEntries made;
    made.entries = {{L"a", 1}, {k.name, 2}, {L"b", 3}};
    made.entries[1].attributes = k.attributes;
    ScratchFolder empty;
    CheckedRun run;
    run.control().madeUpFirst = k.first;
    HostObject l = made.listByReading(run, reading, empty.path());
    EXPECT_FALSE(run.ok(l));
    ASSERT_EQ(run.count(l), 2);
    run.expectAnswers(l, 0, entryIn(empty.path(), made.record(0, reading), reading));
    run.expectAnswers(l, 1, entryIn(empty.path(), made.record(2, reading), reading));
    EXPECT_TRUE(run.finish());
  }
  for (const uint32_t attributes : {FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_NORMAL})
    for (const wchar_t* name : {L".", L".."}) {
      SCOPED_TRACE(emu::toUtf8(name) + (attributes == FILE_ATTRIBUTE_DIRECTORY ? " directory" : " file") +
                   " at a drive root");
      ScratchFolder folder;
      folder.file(L"f.txt", 1);
      LinkedDrive drive(folder.path());
      ASSERT_TRUE(drive.ok()) << "no drive letter could be linked";
      MadeUpEntries made;
      made.entries = {{name, 2}, {L"b", 3}};
      made.entries[0].attributes = attributes;
      CheckedRun run;
      HostObject l = made.listByReading(run, reading, drive.root());
      EXPECT_FALSE(run.ok(l));
      std::vector<std::wstring> names = run.names(l);
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::wstring>{L"b", L"f.txt"}));
      EXPECT_TRUE(run.finish());
    }
}

INSTANTIATE_TEST_SUITE_P(Readings, Names, ::testing::ValuesIn(kEveryReading), byLabel);

// Real names through each reading of both DLLs, against what the find
// functions of that kind give.
class RealNames : public ::testing::TestWithParam<std::tuple<Reading, Dll>> {};

// A UTF-16 name whose units all lie below U+0100 is kept one byte a unit:
// U+00FF is the last such unit, U+0100 the first that is not.
TEST_P(RealNames, AtTheEdgeOfOneByteAUnitComeExactWithTheirItems) {
  const auto& [reading, dll] = GetParam();
  ScratchFolder folder;
  for (const wchar_t* n : {L"\u00FF", L"a\u00FF", L"\u0100", L"a\u0100", L"\u00FF\u0100z"}) folder.file(n);
  std::vector<std::wstring> truth;
  for (const FsEntry& e : listFolder(folder.path(), reading)) truth.push_back(nameOf(e, reading));
  ASSERT_EQ(truth.size(), 5u);
  CheckedRun run(dll);
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder.path());
  EXPECT_TRUE(run.ok(l));
  EXPECT_EQ(run.names(l), truth);
  for (int32_t i = 0; i < run.count(l); ++i)
    EXPECT_EQ(run.itemPath(l, i), folder.join(truth[static_cast<size_t>(i)])) << i;
  EXPECT_TRUE(run.finish());
}

// The ANSI functions give folders named with the fullwidth full stops as "."
// and ".." by best fit: the list cannot be complete, in a folder and at a
// drive root, which has no "." and ".." of its own. The wide readings give
// them as they are.
TEST_P(RealNames, FullwidthFullStopsAreNoFolderItselfOrParent) {
  const auto& [reading, dll] = GetParam();
  ScratchFolder folder;
  for (const wchar_t* n : {L"\uFF0E", L"\uFF0E\uFF0E", L"sub"}) folder.folder(n);
  folder.file(L"a.txt");
  LinkedDrive drive(folder.path());
  ASSERT_TRUE(drive.ok()) << "no drive letter could be linked";
  CheckedRun run(dll);
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  for (const std::wstring& path : {folder.path(), drive.root()}) {
    SCOPED_TRACE(emu::toUtf8(path));
    HostObject l = run.list(path);
    if (reading == Reading::Ansi) {
      EXPECT_FALSE(run.ok(l));
      EXPECT_EQ(run.names(l), (std::vector<std::wstring>{L"a.txt", L"sub"}));
    } else {
      std::vector<std::wstring> truth;
      for (const FsEntry& e : listFolder(folder.path(), reading)) truth.push_back(e.wide);
      EXPECT_TRUE(run.ok(l));
      EXPECT_EQ(run.count(l), 4);
      EXPECT_EQ(run.names(l), truth);
    }
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Readings, RealNames, ::testing::ValuesIn(kReadingsOfBothDlls), byLabel);

}  // namespace
}  // namespace reliability
