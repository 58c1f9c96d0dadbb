// Empty folders and drive roots, folders that cannot be listed, and folders
// whose path leaves the system code page.
#include <windows.h>

#include <tuple>

#include "emulator/utf8.h"
#include "plugin_test.h"

namespace plugintest {
namespace {

using testsupport::ScratchFolder;

// One kind of folder with nothing to list. The label becomes part of the test's name.
struct Root {
  const char* label;
  bool driveRoot;  // an empty folder linked as a drive's root, else an empty folder
};

class PluginNothingToList : public PluginTest, public ::testing::WithParamInterface<std::tuple<Root, Reading>> {};

TEST_P(PluginNothingToList, AnEmptyFolderOrEmptyDriveRootIsOkWithoutEntries) {
  const auto& [root, reading] = GetParam();
  ScratchFolder scratch;
  std::wstring empty = scratch.folder(L"empty");
  // Declared outside the if so that the link lasts until the test body ends.
  std::unique_ptr<LinkedDrive> drive;
  if (root.driveRoot) {
    drive = std::make_unique<LinkedDrive>(empty);
    ASSERT_TRUE(drive->ok()) << "no drive letter could be linked";
    // Such a root has not even "." and "..": find-first fails outright.
    WIN32_FIND_DATAW d;
    EXPECT_EQ(FindFirstFileW((drive->root() + L"*.*").c_str(), &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  // When the host's conversions fail, the plugin turns to the ANSI reading, so the same checks
  // cover both readings.
  config.conversionsFail = reading == Reading::Ansi;
  ASSERT_TRUE(load());
  HostObject item = folderItem(root.driveRoot ? drive->root() : empty);
  HostObject l = construct({Value::Item(item)});
  EXPECT_TRUE(ok(l));
  EXPECT_EQ(count(l), 0);
  EXPECT_EQ(capacity(l), 0);
  // An allocated array with capacity 0 is what tells a folder read and found empty from one that
  // could not be read, where there is no array.
  EXPECT_TRUE(hasEntryArray(l));
  EXPECT_EQ(folderOf(l), item);
  EXPECT_EQ(name(l, 0), std::nullopt);
  // Sorting no entries must return without touching a slot, since the array has none.
  call(l, "SortByCreationDate");
  EXPECT_EQ(count(l), 0);
}

INSTANTIATE_TEST_SUITE_P(Folders, PluginNothingToList,
                         ::testing::Combine(::testing::Values(Root{"onlyDotEntries", false},
                                                              Root{"emptyDriveRoot", true}),
                                            ::testing::Values(Reading::Wide, Reading::Ansi)),
                         byLabel);

using PluginReading = PluginTest;

TEST_F(PluginReading, AFolderThatCannotBeListedLeavesTheListNotOk) {
  ScratchFolder folder;
  std::wstring file = folder.file(L"plain.txt");
  ASSERT_TRUE(load());
  // Three ways to fail: no folder item at all, a path that does not exist, and a path that names a
  // file.
  const std::optional<std::wstring> folders[] = {std::nullopt, folder.join(L"missing"), file};
  for (const auto& path : folders) {
    SCOPED_TRACE(path ? emu::toUtf8(*path) : "nil folder item");
    HostObject item = path ? folderItem(*path) : nullptr;
    HostObject l = construct({Value::Item(item)});
    EXPECT_FALSE(ok(l));
    EXPECT_EQ(count(l), 0);
    EXPECT_FALSE(hasEntryArray(l));
    // The folder is kept even though reading it failed. For the nil item both sides are null.
    EXPECT_EQ(folderOf(l), item);
    EXPECT_EQ(name(l, 0), std::nullopt);
  }
}

TEST_F(PluginReading, AFolderWhosePathLeavesTheSystemCodePageIsListedByTheWideReading) {
  ScratchFolder scratch;
  // Two Japanese characters and a surrogate pair, none of which Windows Latin-1 can express, so
  // the path cannot be converted to the host's system encoding set below.
  std::wstring odd = scratch.folder(L"\u65E5\u672C\xD83D\xDE00");
  scratch.file(L"\u65E5\u672C\xD83D\xDE00\\a.txt");
  config.systemEncoding = emu::kWindowsLatin1;
  ASSERT_TRUE(load());
  HostObject l = list(odd);
  EXPECT_TRUE(ok(l));
  EXPECT_EQ(names(l), std::vector<std::wstring>{L"a.txt"});
  // The path must come back with the folder's characters intact, not with substitutes from the
  // code page.
  EXPECT_EQ(itemPath(l, 0), odd + L"\\a.txt");
}

}  // namespace
}  // namespace plugintest
