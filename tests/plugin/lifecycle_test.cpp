// Lists made from other lists, constructors run again, and Close.
#include <climits>

#include "emulator/heap_use.h"
#include "plugin_test.h"

namespace plugintest {
namespace {

using testsupport::ScratchFolder;

using PluginFromList = PluginTest;

// The names come back as a.txt then sub, so index 0 is the file entry and index 1 the sub-folder
// that the two new lists are made from.
TEST_F(PluginFromList, ASubFolderEntryGivesItsSnapshotAndAFileEntryAnEmptyList) {
  ScratchFolder folder;
  folder.file(L"a.txt");
  folder.folder(L"sub");
  folder.file(L"sub\\x.txt");
  folder.folder(L"sub\\y");
  ASSERT_TRUE(load());
  HostObject item = folderItem(folder.path());
  HostObject l = construct({Value::Item(item)});
  const std::vector<std::wstring> before = names(l);
  ASSERT_EQ(before, (std::vector<std::wstring>{L"a.txt", L"sub"}));

  HostObject sub = construct({Value::Obj(l), Value::Int(1)});
  EXPECT_TRUE(ok(sub));
  EXPECT_EQ(names(sub), (std::vector<std::wstring>{L"x.txt", L"y"}));
  EXPECT_EQ(folderPath(sub), folder.join(L"sub"));
  EXPECT_EQ(itemPath(sub, 1), folder.join(L"sub\\y"));

  // A file entry's path is taken as a folder like any other. Listing it fails, so the list is not
  // OK and counts 0, yet it keeps the folder item for a.txt.
  HostObject file = construct({Value::Obj(l), Value::Int(0)});
  EXPECT_FALSE(ok(file));
  EXPECT_EQ(count(file), 0);
  EXPECT_EQ(folderPath(file), folder.join(L"a.txt"));

  EXPECT_EQ(names(l), before);  // the other list is untouched
  // Making the other lists must not move or replace the source list's own folder reference, so the
  // very same object is expected here.
  EXPECT_EQ(folderOf(l), item);

  // With the first list and its folder gone, each new list still holds its own folder, and nothing more.
  drop(l);
  drop(item);
  // The four are the lists sub and file and one folder item for each. A fifth would mean that a
  // new list still refers to the source list or its folder.
  EXPECT_EQ(host().audit().objects, 4) << host().audit().describe();
  EXPECT_EQ(folderPath(sub), folder.join(L"sub"));
  EXPECT_EQ(names(sub), (std::vector<std::wstring>{L"x.txt", L"y"}));
}

TEST_F(PluginFromList, NoListOrAnIndexOutOfItsRangeLeavesTheNewListAsCreated) {
  ScratchFolder folder;
  folder.folder(L"sub");
  folder.file(L"z.txt");
  ASSERT_TRUE(load());
  HostObject item = folderItem(folder.path());
  HostObject l = construct({Value::Item(item)});
  // A closed list counts no entries, so even index 0 lies outside its range.
  HostObject closed = list(folder.path());
  call(closed, "Close");
  ASSERT_EQ(count(l), 2);

  // The source list has two entries, so 0 and 1 are its valid indexes and 2 is the first one past
  // the end. INT_MAX and INT_MIN catch an index that is scaled or added to before it is compared.
  const struct {
    const char* label;
    HostObject other;
    int32_t index;
  } cases[] = {{"nil list", nullptr, 0}, {"-1", l, -1},           {"Count", l, 2},
               {"INT_MAX", l, INT_MAX},  {"INT_MIN", l, INT_MIN}, {"closed list", closed, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HostObject made = construct({Value::Obj(c.other), Value::Int(c.index)});
    EXPECT_FALSE(ok(made));
    EXPECT_EQ(count(made), 0);
    // Unlike a file entry, which leaves its path's folder item in the new list, a refused index
    // leaves no folder at all.
    EXPECT_EQ(folderOf(made), nullptr);
    EXPECT_EQ(names(l), (std::vector<std::wstring>{L"sub", L"z.txt"}));
    EXPECT_EQ(folderOf(l), item);
  }
}

using PluginLifecycle = PluginTest;

TEST_F(PluginLifecycle, ConstructingAgainReleasesTheFirstSnapshotAndItsFolder) {
  ScratchFolder a, b;
  // Enough entries for several of the blocks records are packed in.
  for (int k = 0; k < 1200; ++k) a.file(L"an-entry-with-a-longer-name-" + std::to_wstring(1000 + k));
  b.file(L"only.txt");
  ASSERT_TRUE(load());
  HostObject itemA = folderItem(a.path()), itemB = folderItem(b.path());

  long long base = processHeapBytesInUse();
  HostObject l = construct({Value::Item(itemA)});
  long long held = processHeapBytesInUse() - base;
  // Guards the heap comparisons below: 1200 entries must account for more than 76,800 bytes, or
  // the later limits would pass without measuring anything.
  ASSERT_GT(held, 1200 * 64) << "the entries are not where the test looks for them";
  // Locks minus unlocks, so a constructor run that takes one lock and gives one back leaves the
  // figure unchanged.
  auto netLocks = [this] { return host().callCount("REALLockObject") - host().callCount("REALUnlockObject"); };
  const int locked = netLocks();
  for (int k = 0; k < 8; ++k) ASSERT_NO_FATAL_FAILURE(constructAgain(l, itemA));
  EXPECT_EQ(count(l), 1200);
  // Had the eight extra runs kept their entries, the heap would hold about nine times the first
  // amount. One and a half times leaves room for heap overhead.
  EXPECT_LT(processHeapBytesInUse() - base, held + held / 2) << "earlier entries were not released";
  EXPECT_EQ(netLocks(), locked) << "each run gives back the lock the one before took";

  ASSERT_NO_FATAL_FAILURE(constructAgain(l, itemB));
  EXPECT_EQ(folderOf(l), itemB);
  EXPECT_EQ(names(l), std::vector<std::wstring>{L"only.txt"});
  // One entry has replaced 1200, so most of the first list's memory must be gone by now.
  EXPECT_LT(processHeapBytesInUse() - base, held / 2);
  int objects = host().audit().objects;
  // The test's handle should now be the last reference to the first folder, so dropping it must
  // remove exactly one object.
  drop(itemA);
  EXPECT_EQ(host().audit().objects, objects - 1) << "the list still holds the first folder";
}

// The constructor run again with the folder the list holds, when the list's is
// the last reference to it: the new reference is taken before the old goes.
TEST_F(PluginLifecycle, ConstructingAgainWithTheListsOwnFolderKeepsItAlive) {
  ScratchFolder folder;
  folder.file(L"a.txt");
  ASSERT_TRUE(load());
  HostObject item = folderItem(folder.path());
  HostObject l = construct({Value::Item(item)});
  drop(item);
  // The argument is the folder that the list itself holds. Releasing it before taking the new
  // reference would destroy it while the constructor still needs it.
  ASSERT_NO_FATAL_FAILURE(constructAgain(l, folderOf(l)));
  EXPECT_TRUE(ok(l));
  EXPECT_EQ(folderPath(l), folder.path());
  EXPECT_EQ(names(l), std::vector<std::wstring>{L"a.txt"});
  // Names and paths could still read correctly from a released object, so the audit is asked for
  // broken reference rules as well.
  EXPECT_EQ(host().audit().contractFailures, 0) << host().audit().describe();
}

}  // namespace
}  // namespace plugintest
