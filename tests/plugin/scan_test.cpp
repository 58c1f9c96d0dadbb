// The two scan passes: what ends up in the list when the folder changes between
// them, empty folders and drive roots, folders that cannot be listed.
#include <windows.h>

#include <cstring>

#include "plugin_test.h"

namespace plugintest {
namespace {

using testsupport::ScratchFolder;

// The capacity is the first field of the instance data. It is not a declared property, so the test
// reads it from memory.
int32_t capacityOf(emu::Host& host, HostObject l) {
  int32_t v;
  std::memcpy(&v, host.instanceData(l), 4);
  return v;
}

// The entry array's pointer lies at byte 12 of the instance data. Four bytes are copied because
// the plugin and its host are 32-bit.
void* entriesOf(emu::Host& host, HostObject l) {
  void* p;
  std::memcpy(&p, host.instanceData(l) + 12, 4);
  return p;
}

// What happens to a folder of a.txt, b.txt and c.txt between the passes, and the names the list
// must then have.
struct Change {
  const char* label;
  std::vector<std::wstring> add, remove;
  std::vector<std::wstring> expected;
};

class PluginFolderChangesBetweenPasses : public PluginTest, public ::testing::WithParamInterface<Change> {};

TEST_P(PluginFolderChangesBetweenPasses, FillRecordsEveryEntryItMeets) {
  const Change& c = GetParam();
  ScratchFolder folder;
  for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.txt"}) folder.file(n);
  ASSERT_TRUE(load());
  HostObject item = folderItem(folder.path());
  // The change has to be arranged before the constructor runs. The first pass then counts three
  // entries, and the second meets the altered folder.
  ASSERT_NO_FATAL_FAILURE(atFillPass(item, [&] {
    for (const std::wstring& n : c.add) folder.file(n);
    for (const std::wstring& n : c.remove) DeleteFileW(folder.join(n).c_str());
  }));
  HostObject l = construct({Value::Item(item)});
  const int32_t capacity = capacityOf(host(), l);
  EXPECT_TRUE(ok(l));
  // Checks both directions. Five names do not fit the three slots counted, so the capacity must
  // have changed; with one name left it must still be 3, as the array is not shrunk.
  EXPECT_EQ(capacity == 3, c.expected.size() <= 3) << "grown only when needed";
  EXPECT_EQ(names(l), c.expected);
  // Slots the fill left empty are no entries.
  for (int32_t i = count(l); i < capacity + 10; ++i) {
    EXPECT_EQ(name(l, i), std::nullopt);
    EXPECT_EQ(itemPath(l, i), std::nullopt);
  }
  // A sort that ran over the capacity instead of the count would draw unfilled slots in among the
  // entries.
  call(l, "SortByModificationDate");
  EXPECT_EQ(static_cast<size_t>(count(l)), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PluginFolderChangesBetweenPasses,
    ::testing::Values(Change{"moreEntries", {L"zz1.txt", L"zz2.txt"}, {},
                             {L"a.txt", L"b.txt", L"c.txt", L"zz1.txt", L"zz2.txt"}},
                      Change{"fewerEntries", {}, {L"b.txt", L"c.txt"}, {L"a.txt"}}),
    [](const auto& p) { return std::string(p.param.label); });

// The parameter tells whether the empty folder is reached as a drive's root or by its ordinary
// path.
class PluginNothingToList : public PluginTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PluginNothingToList, AnEmptyFolderOrEmptyDriveRootIsOkWithoutEntries) {
  bool driveRoot = GetParam();
  ScratchFolder scratch;
  std::wstring empty = scratch.folder(L"empty");
  std::unique_ptr<LinkedDrive> drive;
  if (driveRoot) {
    drive = std::make_unique<LinkedDrive>(empty);
    ASSERT_TRUE(drive->ok()) << "no drive letter could be linked";
    // Such a root has not even "." and "..": find-first fails outright.
    WIN32_FIND_DATAW d;
    EXPECT_EQ(FindFirstFileW((drive->root() + L"*.*").c_str(), &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  // Both scans run within one test, so the same linked drive serves both and each pass loads a new
  // host.
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI scan" : "wide scan");
    config.conversionsFail = ansi;
    ASSERT_TRUE(load());
    HostObject item = folderItem(driveRoot ? drive->root() : empty);
    HostObject l = construct({Value::Item(item)});
    EXPECT_TRUE(ok(l));
    EXPECT_EQ(count(l), 0);
    EXPECT_EQ(capacityOf(host(), l), 0);
    // An empty folder still gets an array, while a folder that cannot be listed gets a null
    // pointer.
    EXPECT_NE(entriesOf(host(), l), nullptr);
    EXPECT_EQ(folderOf(l), item);
    EXPECT_EQ(name(l, 0), std::nullopt);
    call(l, "SortByCreationDate");
    EXPECT_EQ(count(l), 0);
    // Releases the handles, audits and closes this host so that the next pass can load another
    // with the changed configuration. The early return in TearDown covers the framework's own call
    // afterwards.
    TearDown();
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, PluginNothingToList, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "emptyDriveRoot" : "onlyDotEntries"; });

using PluginScan = PluginTest;

TEST_F(PluginScan, AFolderThatCannotBeListedLeavesTheListNotOk) {
  ScratchFolder folder;
  std::wstring file = folder.file(L"plain.txt");
  ASSERT_TRUE(load());
  // No value stands for a nil folder item. The other two are a path with nothing there and a path
  // to a plain file.
  const std::optional<std::wstring> folders[] = {std::nullopt, folder.join(L"missing"), file};
  for (const auto& path : folders) {
    SCOPED_TRACE(path ? testsupport::narrow(*path) : "nil folder item");
    HostObject item = path ? folderItem(*path) : nullptr;
    HostObject l = construct({Value::Item(item)});
    EXPECT_FALSE(ok(l));
    EXPECT_EQ(count(l), 0);
    EXPECT_EQ(entriesOf(host(), l), nullptr);
    // Failing to list does not clear the folder; the list still refers to the item it was given.
    EXPECT_EQ(folderOf(l), item);
    EXPECT_EQ(name(l, 0), std::nullopt);
  }
}

TEST_F(PluginScan, AFolderWhosePathLeavesTheSystemCodePageIsListedByTheWideScan) {
  ScratchFolder scratch;
  std::wstring odd = scratch.folder(L"\u65E5\u672C\xD83D\xDE00");
  scratch.file(L"\u65E5\u672C\xD83D\xDE00\\a.txt");
  // Latin-1 has no codes for the folder's name, so a path passed through the system encoding could
  // not lead back to it.
  config.systemEncoding = emu::kWindowsLatin1;
  ASSERT_TRUE(load());
  HostObject l = list(odd);
  EXPECT_TRUE(ok(l));
  EXPECT_EQ(names(l), std::vector<std::wstring>{L"a.txt"});
  EXPECT_EQ(itemPath(l, 0), odd + L"\\a.txt");
}

}  // namespace
}  // namespace plugintest
