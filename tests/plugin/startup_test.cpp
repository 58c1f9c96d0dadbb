// Start-up, host function lookups, the class records and where the host finds
// the instance data.
#include <cstring>
#include <iterator>
#include <set>

#include "emulator/file_list_zek.h"
#include "plugin_test.h"

namespace plugintest {
namespace {

using testsupport::ScratchFolder;

// Reads the record as 32-bit words, so index 3 means bytes 12 to 15. Copying avoids any demand on
// alignment or type.
uint32_t word(const void* record, int index) {
  uint32_t w;
  std::memcpy(&w, static_cast<const uint8_t*>(record) + 4 * index, 4);
  return w;
}

// Records hold addresses as 32-bit words. A null one gives a visible text, so a mismatch is
// reported instead of crashing the test.
std::string text(uint32_t address) {
  return address ? std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(address))) : "<null>";
}

// The narrowing loses nothing in a 32-bit process, and it lets pointers be compared with words of
// a record.
uint32_t address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

using PluginStartUp = PluginTest;

// Loading alone must cause exactly three lookups. The rest of the test then uses the plugin widely
// to show that functions looked up later are remembered too.
TEST_F(PluginStartUp, AnnouncesVersionNineRegistersTheClassAndLooksUpEachFunctionOnce) {
  ScratchFolder folder;
  folder.file(L"a.txt", 3);
  folder.folder(L"sub");
  folder.file(L"sub\\b.txt");
  ASSERT_TRUE(load());
  // RegisterPluginVersion first; registration asks for its own function before the version.
  EXPECT_EQ(host().lookups(),
            (std::vector<std::string>{"RegisterPluginVersion", "PluginRegisterClass", "REALGetRBVersion"}));
  EXPECT_EQ(host().registeredPluginVersion(), 9);
  EXPECT_EQ(host().callCount("RegisterPluginVersion"), 1);
  EXPECT_EQ(host().callCount("PluginRegisterClass"), 1);

  // A session that reaches most host functions, several times each.
  HostObject l = list(folder.path());
  ASSERT_TRUE(ok(l));
  EXPECT_EQ(names(l), (std::vector<std::wstring>{L"a.txt", L"sub"}));
  EXPECT_EQ(itemPath(l, 0), folder.join(L"a.txt"));
  EXPECT_EQ(itemPath(l, 1), folder.join(L"sub"));
  // Index 1 is the folder sub, so this goes through the constructor that takes a list and an
  // index.
  HostObject sub = construct({Value::Obj(l), Value::Int(1)});
  EXPECT_EQ(names(sub), std::vector<std::wstring>{L"b.txt"});
  call(l, "SortByCreationDate");
  call(sub, "Close");
  drop(sub);

  std::set<std::string> known(std::begin(emu::kHostFunctionNames), std::end(emu::kHostFunctionNames));
  for (const std::string& name : host().lookups()) EXPECT_TRUE(known.count(name)) << name;
  // At most one, not exactly one, because this session need not reach every host function.
  for (const char* name : emu::kHostFunctionNames) EXPECT_LE(host().lookupCount(name), 1) << name;
}

TEST_F(PluginStartUp, WithoutRegisterPluginVersionTheClassIsStillRegisteredAndTheWideFindResolved) {
  ScratchFolder folder;
  folder.file(L"\u65E5\u672C.txt");
  config.without("RegisterPluginVersion");
  ASSERT_TRUE(load());
  // Holds no value, since the plugin had no function through which to announce one.
  EXPECT_FALSE(host().registeredPluginVersion());
  EXPECT_EQ(host().lookupCount("RegisterPluginVersion"), 1);
  // Only the wide find functions deliver this name unchanged.
  EXPECT_EQ(names(list(folder.path())), std::vector<std::wstring>{L"\u65E5\u672C.txt"});
}

TEST_F(PluginStartUp, WithoutPluginRegisterClassNoClassAndNothingElseFails) {
  config.without("PluginRegisterClass");
  // The false tells the fixture not to expect the class. Loading itself must still succeed.
  ASSERT_TRUE(load(false));
  EXPECT_EQ(host().findClass("FileListZEK"), nullptr);
  EXPECT_EQ(host().registeredPluginVersion(), 9);
  EXPECT_EQ(host().lookupCount("PluginRegisterClass"), 1);
}

TEST_F(PluginStartUp, AFunctionUnknownAtFirstIsAskedForUntilFoundThenNeverAgain) {
  ScratchFolder folder;
  folder.file(L"a.txt");
  // The number is the request from which the host knows the function: the path function is refused
  // once, and the string function twice.
  config.knownFrom["REALpathFromFolderItem"] = 2;
  config.knownFrom["REALBuildString"] = 3;
  ASSERT_TRUE(load());

  HostObject first = list(folder.path());
  EXPECT_FALSE(ok(first));  // no path: nothing read
  EXPECT_EQ(count(first), 0);
  EXPECT_EQ(host().lookupCount("REALpathFromFolderItem"), 1);
  HostObject second = list(folder.path());
  // The path function was asked for again and found, which shows that the first refusal was not
  // remembered as final.
  EXPECT_TRUE(ok(second));
  EXPECT_EQ(count(second), 1);

  // Calls 1 and 2 each ask for the string function and get nothing, so there is no name. Call 3
  // finds it on the third lookup, and calls 4 and 5 reuse it, so the lookups stay at 3.
  const std::optional<std::wstring> expected[] = {std::nullopt, std::nullopt, L"a.txt", L"a.txt", L"a.txt"};
  const int lookups[] = {1, 2, 3, 3, 3};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(name(second, 0), expected[i]) << "call " << i + 1;
    EXPECT_EQ(host().lookupCount("REALBuildString"), lookups[i]) << "call " << i + 1;
  }
  EXPECT_EQ(itemPath(second, 0), folder.join(L"a.txt"));
  EXPECT_TRUE(ok(list(folder.path())));
  // A third list has been made by now, yet the count is still 2, because the function found the
  // second time is kept.
  EXPECT_EQ(host().lookupCount("REALpathFromFolderItem"), 2);
}

// A host version, or none when the host has no version function, and whether the method rows must
// then have the older, shorter form.
struct Layout {
  const char* label;
  std::optional<double> version;
  bool legacy;
};

class PluginRowLayout : public PluginTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(PluginRowLayout, MethodRowsSuitTheHostVersionAndTheRecordIsAsDeclared) {
  // The texts of the rows, in their order, as the class's contract quotes them.
  const std::vector<std::string> declarations = emu::fileListZekTexts().declarations;
  // These two checks guard the fixed numbers used below: 25 rows, with Close at index 16.
  ASSERT_EQ(declarations.size(), 25u);
  ASSERT_EQ(declarations[16], "Close");
  config.version = GetParam().version;
  ASSERT_TRUE(load());
  // The host's own reading of the record is checked first, then the raw words, so an error shared
  // by the host's parser cannot hide.
  const emu::ClassInfo& info = *host().findClass("FileListZEK");
  EXPECT_EQ(info.legacyRows, GetParam().legacy);
  ASSERT_EQ(info.methods.size(), 25u);
  for (size_t r = 0; r < 25; ++r) {
    EXPECT_EQ(info.methods[r].declaration, declarations[r]) << "row " << r + 1;
    EXPECT_EQ(info.methods[r].secondRoutine, nullptr) << "row " << r + 1;
  }

  const void* def = info.definition;
  // The same 9 that the plugin announces as its version at start-up.
  EXPECT_EQ(word(def, 0), 9u);
  EXPECT_EQ(text(word(def, 1)), "FileListZEK");
  EXPECT_EQ(word(def, 2), 0u);
  // The size of the instance data: the last field, the folder, starts at byte 16 and takes 4
  // bytes.
  EXPECT_EQ(word(def, 3), 20u);
  // The host fills in this word, and the plugin adds it to an object's address to reach its data.
  EXPECT_EQ(word(def, 4), config.dataOffset);
  EXPECT_EQ(word(def, 5), 0u);
  EXPECT_EQ(word(def, 6), address(info.methods[16].function));  // Close, row 17, is the destructor
  // Three properties and, two words further on, 25 methods. Word 9 between them is the address of
  // the method rows, followed below.
  EXPECT_EQ(word(def, 8), 3u);
  EXPECT_EQ(word(def, 10), 25u);
  EXPECT_EQ(word(def, 20), 4u);
  for (int w : {11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24}) EXPECT_EQ(word(def, w), 0u) << "word " << w;

  const void* rows = reinterpret_cast<const void*>(static_cast<uintptr_t>(word(def, 9)));
  // Older rows have three words and newer ones four. Close, at index 16, therefore starts at word
  // 48 or word 64, and a wrong stride would read every row after the first from the wrong place.
  int stride = GetParam().legacy ? 3 : 4;
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(word(rows, stride * r), address(info.methods[r].function)) << "row " << r + 1;
    EXPECT_EQ(word(rows, stride * r + 1), 0u) << "row " << r + 1;
    EXPECT_EQ(text(word(rows, stride * r + 2)), declarations[static_cast<size_t>(r)]) << "row " << r + 1;
    if (!GetParam().legacy) {
      EXPECT_EQ(word(rows, stride * r + 3), 4u) << "row " << r + 1;
    }
  }

  // The host reaches the routines through these rows.
  ScratchFolder folder;
  folder.file(L"a.txt");
  HostObject l = list(folder.path());
  EXPECT_EQ(names(l), std::vector<std::wstring>{L"a.txt"});
  // Calls Close as an ordinary method here. It empties the folder field while the object itself
  // lives on.
  call(l, "Close");
  EXPECT_EQ(folderOf(l), nullptr);
}

// 5.8 and 5.9 lie on either side of the change of layout. A host that cannot tell its version gets
// the older rows.
INSTANTIATE_TEST_SUITE_P(Versions, PluginRowLayout,
                         ::testing::Values(Layout{"v5_8", 5.8, true}, Layout{"v5_9", 5.9, false},
                                           Layout{"v2008", 2008.0, false},
                                           Layout{"noVersionFunction", std::nullopt, true}),
                         byLabel);

// The parameter is the distance from the start of an object to the plugin's data in it.
class PluginDataOffset : public PluginTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PluginDataOffset, MethodsAndHostFindTheDataAtTheOffsetTheHostWrote) {
  config.dataOffset = GetParam();
  ScratchFolder folder;
  folder.file(L"a.txt", 5);
  folder.file(L"b.txt", 7);
  ASSERT_TRUE(load());

  const emu::ClassInfo& info = *host().findClass("FileListZEK");
  ASSERT_EQ(info.properties.size(), 3u);
  // The offsets count from the start of the instance data, so they stay the same whichever data
  // offset the host chose.
  const struct {
    const char* name;
    const char* type;
    uint32_t offset;
  } rows[] = {{"Folder", "Folderitem", 16}, {"Count", "Integer", 8}, {"OK", "Boolean", 4}};
  for (size_t r = 0; r < std::size(rows); ++r) {
    const emu::Property& p = info.properties[r];
    EXPECT_EQ(p.name, rows[r].name);
    EXPECT_EQ(p.typeName, rows[r].type);
    EXPECT_EQ(p.parameter, rows[r].offset);
    EXPECT_EQ(p.flags, 6u);
    EXPECT_EQ(p.readRoutine, 0xFFFFFFFFu);  // the host reads the field itself
    EXPECT_EQ(p.writeRoutine, 0xFFFFFFFFu);
  }

  HostObject item = folderItem(folder.path());
  HostObject l = construct({Value::Item(item)});
  // Goes to the memory directly, so the checks do not depend on the host's way of finding the
  // data.
  const uint8_t* data = static_cast<const uint8_t*>(l) + GetParam();
  int32_t capacity, counted;
  void *entries, *kept;
  // The fields in order: capacity at 0, the OK byte at 4, the count at 8, the entry array at 12
  // and the folder at 16.
  std::memcpy(&capacity, data, 4);
  std::memcpy(&counted, data + 8, 4);
  std::memcpy(&entries, data + 12, 4);
  std::memcpy(&kept, data + 16, 4);
  EXPECT_EQ(capacity, 2);
  EXPECT_EQ(data[4], 1);
  EXPECT_EQ(counted, 2);
  EXPECT_NE(entries, nullptr);
  EXPECT_EQ(kept, item);

  // Remembers the number of host calls, to show that the three property reads below add none.
  size_t calls = host().calls().size();
  EXPECT_EQ(count(l), 2);
  EXPECT_TRUE(ok(l));
  EXPECT_EQ(folderOf(l), item);
  EXPECT_EQ(host().calls().size(), calls) << "reading the properties called into the host";

  EXPECT_EQ(names(l), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
  EXPECT_EQ(at(l, "PhysicalDataLength", 1).d, 7.0);
  // The methods check an index against this field, so with Count at 1 the second entry is out of
  // reach although its record still exists.
  host().setProperty(l, "Count", Value::Int(1));  // a host program writing the field
  EXPECT_EQ(name(l, 1), std::nullopt);
  // Puts back the true number of entries before teardown releases the list.
  host().setProperty(l, "Count", Value::Int(2));
}

// Offset 0 puts the data at the very start of the object, and the other two catch code that
// assumes a fixed distance.
INSTANTIATE_TEST_SUITE_P(Offsets, PluginDataOffset, ::testing::Values(0u, 8u, 100u));

}  // namespace
}  // namespace plugintest
