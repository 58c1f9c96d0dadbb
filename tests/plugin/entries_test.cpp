// The per-index methods: what each answers for an entry, out of range and after
// Close; names in each encoding; folder items for entries.
#include <windows.h>

#include <climits>

#include "emulator/utf8.h"
#include "plugin_test.h"

namespace plugintest {
namespace {

using testsupport::ScratchFolder;

using PluginEntries = PluginTest;

// Checks what the plugin's per-index methods answer for an entry, largely against the tests' own
// listing of the same scratch folder, matched by position. A list reads its folder when it is
// constructed, so whether conversions fail at that moment decides between the wide and the ANSI
// reading. Tests therefore set config before load(), or change host().config() around the
// construction; a change made afterwards affects only later calls. Strings and items that a method
// returns belong to the caller, who releases them.
TEST_F(PluginEntries, EveryPerIndexMethodIsEmptyOutOfRangeOnAnEmptyListAndAfterClose) {
  ScratchFolder folder;
  folder.file(L"a.txt", 3);
  folder.folder(L"sub");
  ASSERT_TRUE(load());
  HostObject l = list(folder.path());
  HostObject blank = construct();
  ASSERT_EQ(count(l), 2);
  EXPECT_FALSE(ok(blank));
  EXPECT_EQ(count(blank), 0);
  EXPECT_EQ(folderOf(blank), nullptr);

  auto expectAllEmpty = [&](HostObject target, std::initializer_list<int32_t> indexes) {
    for (int32_t i : indexes) expectAnswers(target, i, Expected{});
  };
  // 2 is the first index past the end. In 32-bit arithmetic INT_MIN times 4 wraps to 0, so an
  // index scaled before it is checked could pass for the first entry.
  expectAllEmpty(l, {-1, 2, INT_MAX, INT_MIN});
  expectAllEmpty(blank, {0, -1, 1});
  for (const char* sort : {"SortByModificationDate", "SortByCreationDate", "Close", "Close"}) call(blank, sort);
  EXPECT_EQ(count(blank), 0);

  call(l, "Close");
  EXPECT_EQ(count(l), 2);  // Close keeps Count and OK
  EXPECT_TRUE(ok(l));
  EXPECT_EQ(folderOf(l), nullptr);
  // 0 and 1 lie below the Count that Close leaves at 2, so a range check against Count alone would
  // not make them empty.
  expectAllEmpty(l, {0, 1, -1, 2});
  for (const char* again : {"SortByModificationDate", "SortByCreationDate", "Close"}) call(l, again);
  EXPECT_EQ(count(l), 2);
  expectAllEmpty(l, {0, 1});
}

TEST_F(PluginEntries, SnapshotAnswersWhatTheFileSystemHolds) {
  ScratchFolder folder;
  const std::wstring longName = std::wstring(196, L'n') + L".txt";
  folder.file(L"a.txt", 3);
  folder.file(L"hidden.txt", 1);
  folder.setAttributes(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  folder.file(L".profile", 2);
  folder.folder(L".git");
  folder.folder(L"sub");
  folder.file(L"sub\\inner.txt", 10);
  folder.file(longName);
  folder.file(L"\u65E5\u672C\u8A9E.txt", 4);
  folder.file(L"\xD83D\xDE00.txt", 5);  // a surrogate pair
  folder.file(L"caf\u00E9.txt");
  folder.longFile(L"big.bin", 5368709120ULL);
  const std::vector<FsEntry> fs = listFolder(folder.path());
  // Eleven files and folders were made, but inner.txt lies one level down in sub and is not
  // listed, which leaves 10.
  ASSERT_EQ(fs.size(), 10u);

  ASSERT_TRUE(load());
  HostObject l = list(folder.path());
  ASSERT_TRUE(ok(l));
  ASSERT_EQ(count(l), 10);
  for (int32_t i = 0; i < count(l); ++i) {
    const FsEntry& e = fs[static_cast<size_t>(i)];
    SCOPED_TRACE(emu::toUtf8(e.wide));
    expectAnswers(l, i, entryIn(folder.path(), e, Reading::Wide));
    Value n = at(l, "Name", i), d = at(l, "DisplayName", i);
    EXPECT_NE(d.p, n.p);  // a new string each time
    host().release(n.p);
    host().release(d.p);
  }

  // What the folder holds, spelled out: dot-named entries are kept and hidden,
  // "." and ".." are none, directories carry no length.
  auto find = [&](const std::wstring& n) {
    for (size_t i = 0; i < fs.size(); ++i)
      if (fs[i].wide == n) return static_cast<int32_t>(i);
    // ADD_FAILURE records the failure but goes on; the -1 returned is out of range, so the calls
    // that follow get empty answers.
    ADD_FAILURE() << "no entry " << emu::toUtf8(n);
    return -1;
  };
  for (const wchar_t* hidden : {L".git", L".profile", L"hidden.txt"}) {
    int32_t i = find(hidden);
    EXPECT_EQ(at(l, "Visible", i).i, 0) << emu::toUtf8(hidden);
    // The test sets the attribute on hidden.txt alone; the dot names are expected to report it as
    // well.
    EXPECT_TRUE(at(l, "WinFileAttributes", i).i & FILE_ATTRIBUTE_HIDDEN) << emu::toUtf8(hidden);
  }
  for (const wchar_t* dir : {L".git", L"sub"}) {
    int32_t i = find(dir);
    EXPECT_EQ(at(l, "Directory", i).i, 1);
    EXPECT_TRUE(at(l, "WinFileAttributes", i).i & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(at(l, "LogicalDataLength", i).d, 0.0);
  }
  // 5 GiB is 4294967296 plus 1073741824, so a length that lost its high 32 bits would come out as
  // 1073741824.
  EXPECT_EQ(at(l, "PhysicalDataLength", find(L"big.bin")).d, 5368709120.0);
  EXPECT_EQ(name(l, find(longName))->size(), 200u);
  for (const std::wstring& n : names(l)) EXPECT_TRUE(n != L"." && n != L"..");
}

enum class ConversionsFail { Never, Always };

struct Encoding {
  const char* label;
  // Holds while the folder is read; Always forces the ANSI reading.
  ConversionsFail readingConversions;
  // Holds later, when the names are asked for.
  bool nameConversionsFail;
  uint32_t tag;
};

class PluginNameEncoding : public PluginTest, public ::testing::WithParamInterface<Encoding> {};

TEST_P(PluginNameEncoding, NamesCarryTheTextTheReadingRecordedTaggedWithItsEncoding) {
  const Encoding& p = GetParam();
  ScratchFolder folder;
  for (const wchar_t* n : {L"caf\u00E9.txt", L"plain.txt", L"\u65E5\u672C.txt", L"\xD83D\xDE00.txt"}) folder.file(n);
  const std::vector<FsEntry> wide = listFolder(folder.path());
  const std::vector<FsEntry> ansi = listFolder(folder.path(), Reading::Ansi);
  ASSERT_EQ(wide.size(), 4u);
  ASSERT_EQ(ansi.size(), 4u);

  config.conversionsFail = p.readingConversions == ConversionsFail::Always;
  ASSERT_TRUE(load());
  HostObject item = folderItem(folder.path());
  HostObject l = construct({Value::Item(item)});
  ASSERT_TRUE(ok(l));
  ASSERT_EQ(count(l), 4);
  // The entries are recorded by now, so this touches only the conversion of their names on the way
  // out.
  host().config().conversionsFail = p.nameConversionsFail;

  for (int32_t i = 0; i < 4; ++i) {
    const size_t k = static_cast<size_t>(i);
    // The tag tells which reading to compare with. The é is E9 in Windows Latin-1, C3 A9 in UTF-8
    // and E9 00 in UTF-16, so bytes under the wrong tag would not match.
    const testsupport::RecordedName expected = p.tag == emu::kWindowsLatin1
                                                   ? testsupport::recordedName(ansi[k], Reading::Ansi)
                                                   : testsupport::recordedName(wide[k], Reading::Wide, p.tag == emu::kUtf8);
    ASSERT_EQ(expected.tag, p.tag);
    for (const char* method : {"Name", "DisplayName"}) {
      Value v = at(l, method, i);
      ASSERT_NE(v.p, nullptr) << method << "(" << i << ")";
      EXPECT_EQ(host().encoding(v.p), p.tag) << method << "(" << i << ")";
      EXPECT_EQ(host().bytes(v.p), expected.bytes) << method << "(" << i << ")";
      host().release(v.p);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readings, PluginNameEncoding,
    ::testing::Values(Encoding{"wideReadingConvertedToUtf8", ConversionsFail::Never, false, emu::kUtf8},
                      Encoding{"wideReadingWhenTheHostCannotConvert", ConversionsFail::Never, true, emu::kUtf16},
                      Encoding{"ansiReadingWhenConversionsFail", ConversionsFail::Always, false, emu::kWindowsLatin1}),
    byLabel);

struct ItemCase {
  const char* label;
  bool driveRoot;
  bool ansiReading;
};

class PluginItemPath : public PluginTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(PluginItemPath, ItemJoinsTheFolderAndTheNameWithOneBackslash) {
  const ItemCase& p = GetParam();
  ScratchFolder scratch;
  std::wstring content = scratch.folder(L"content");
  scratch.file(L"content\\a.txt");
  scratch.folder(L"content\\sub");
  scratch.file(L"content\\\u65E5\u672C.txt");
  // Declared after scratch, so it is destroyed first and the drive goes before the folder it
  // points to.
  std::unique_ptr<LinkedDrive> drive;
  if (p.driveRoot) {
    drive = std::make_unique<LinkedDrive>(content);
    ASSERT_TRUE(drive->ok()) << "no drive letter could be linked";
  }
  const std::wstring base = p.driveRoot ? drive->root() : content;

  config.conversionsFail = p.ansiReading;
  ASSERT_TRUE(load());
  HostObject l = list(base);
  ASSERT_TRUE(ok(l));
  ASSERT_EQ(count(l), 3);
  // The ANSI reading has no place for the Japanese characters, so the exact names are compared for
  // the wide one only.
  if (!p.ansiReading) {
    EXPECT_EQ(names(l), (std::vector<std::wstring>{L"a.txt", L"sub", L"\u65E5\u672C.txt"}));
  }
  // The expected path is built from the name the list itself reports, so the check holds for both
  // readings.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(itemPath(l, i), testsupport::itemOf(base, *name(l, i)));

  // Each call asks the host anew and hands over its own reference.
  Value first = at(l, "Item", 1), second = at(l, "Item", 1);
  EXPECT_NE(first.p, nullptr);
  EXPECT_NE(first.p, second.p);
  host().release(first.p);
  host().release(second.p);
  EXPECT_EQ(itemPath(l, 1), joined(base, L"sub"));
}

INSTANTIATE_TEST_SUITE_P(Folders, PluginItemPath,
                         ::testing::Values(ItemCase{"folderWide", false, false}, ItemCase{"folderAnsi", false, true},
                                           ItemCase{"driveRootWide", true, false},
                                           ItemCase{"driveRootAnsi", true, true}),
                         byLabel);

struct GetFolderItem {
  const char* label;
  bool present;  // REALLoadGlobalMethod knows it
};

class PluginGetFolderItem : public PluginTest, public ::testing::WithParamInterface<GetFolderItem> {};

TEST_P(PluginGetFolderItem, GetFolderItemIsLookedUpOnceAndOnlyWideEntriesNeedIt) {
  const bool present = GetParam().present;
  ScratchFolder folder;
  folder.file(L"a.txt");
  config.hasGetFolderItem = present;
  ASSERT_TRUE(load());
  HostObject wide = list(folder.path());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(itemPath(wide, 0), present ? std::optional<std::wstring>(folder.join(L"a.txt")) : std::nullopt);
  // Three calls share one lookup, and that holds for the absent case too: a miss is remembered
  // like a hit.
  EXPECT_EQ(host().callCount("REALLoadGlobalMethod"), 1);
  EXPECT_EQ(host().callCount("GetFolderItem"), present ? 3 : 0);

  // Failing conversions are on only while this list is constructed, so its entry is read as ANSI.
  host().config().conversionsFail = true;
  HostObject ansi = list(folder.path());
  host().config().conversionsFail = false;
  // An ANSI entry goes through FolderItemFromPath, so it gets its item even when GetFolderItem is
  // absent.
  EXPECT_EQ(itemPath(ansi, 0), folder.join(L"a.txt"));
  EXPECT_EQ(host().callCount("FolderItemFromPath"), 1);
  EXPECT_EQ(host().callCount("REALLoadGlobalMethod"), 1);
}

INSTANTIATE_TEST_SUITE_P(Host, PluginGetFolderItem,
                         ::testing::Values(GetFolderItem{"absent", false}, GetFolderItem{"present", true}), byLabel);

}  // namespace
}  // namespace plugintest
