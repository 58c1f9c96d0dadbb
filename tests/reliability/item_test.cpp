// Folder items of entries, through the checking build: the path each reading
// read the folder by, and names no path can name exactly.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "checked_run.h"
#include "emulator/utf8.h"

namespace reliability {
namespace {

using testsupport::ScratchFolder;

class ItemInFolder : public ::testing::TestWithParam<Reading> {};

// The ANSI reading reads the folder by its path in the system encoding; its items
// must be joined onto that same text, not onto the host's UTF-8 path.
TEST_P(ItemInFolder, ANonAsciiFolderInsideTheCodePageGivesEveryItemAndSubList) {
  const Reading reading = GetParam();
  ScratchFolder scratch;
  const std::wstring cafe = scratch.folder(L"Caf\u00E9");
  scratch.file(L"Caf\u00E9\\a.txt", 2);
  scratch.file(L"Caf\u00E9\\\u00E9t\u00E9.txt");
  scratch.folder(L"Caf\u00E9\\\u00DCber");
  scratch.file(L"Caf\u00E9\\\u00DCber\\x.txt", 7);
  scratch.folder(L"Caf\u00E9\\sub");
  scratch.file(L"Caf\u00E9\\sub\\y.txt");
  const std::vector<FsEntry> truth = listFolder(cafe, reading);
  ASSERT_EQ(truth.size(), 4u);

  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(cafe);
  ASSERT_TRUE(run.ok(l));
  ASSERT_EQ(run.count(l), 4);
  for (int32_t i = 0; i < 4; ++i) {
    const FsEntry& e = truth[static_cast<size_t>(i)];
    SCOPED_TRACE(emu::toUtf8(nameOf(e, reading)));
    run.expectAnswers(l, i, entryIn(cafe, e, reading));
    if (!e.directory()) continue;
    HostObject sub = run.construct({Value::Obj(l), Value::Int(i)});
    const std::wstring subPath = joined(cafe, nameOf(e, reading));
    const std::vector<FsEntry> inner = listFolder(subPath, reading);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_TRUE(run.ok(sub));
    ASSERT_EQ(run.count(sub), 1);
    EXPECT_EQ(run.folderPath(sub), subPath);
    run.expectAnswers(sub, 0, entryIn(subPath, inner[0], reading));
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Readings, ItemInFolder, ::testing::ValuesIn(kEveryReading), byLabel);

// The host's reading of a wide name: each lone surrogate becomes U+FFFD.
std::wstring asTheHostReads(const std::wstring& n) {
  std::wstring out = n;
  for (size_t k = 0; k < out.size(); ++k) {
    const bool lead = out[k] >= 0xD800 && out[k] <= 0xDBFF, trail = out[k] >= 0xDC00 && out[k] <= 0xDFFF;
    if (lead && k + 1 < out.size() && out[k + 1] >= 0xDC00 && out[k + 1] <= 0xDFFF)
      ++k;
    else if (lead || trail)
      out[k] = 0xFFFD;
  }
  return out;
}

struct MadeUpNames {
  std::vector<std::wstring> names;
  static void __cdecl describe(void* context, int32_t k, bool wide, void* data) {
    const std::wstring& n = static_cast<const MadeUpNames*>(context)->names[static_cast<size_t>(k)];
    if (wide) {
      auto* d = static_cast<WIN32_FIND_DATAW*>(data);
      d->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
      std::copy(n.begin(), n.end(), d->cFileName);
      d->cFileName[n.size()] = 0;
    } else {
      auto* d = static_cast<WIN32_FIND_DATAA*>(data);
      d->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
      for (size_t c = 0; c < n.size(); ++c) d->cFileName[c] = static_cast<char>(n[c]);
      d->cFileName[n.size()] = 0;
    }
  }
};

class ItemOfName : public ::testing::TestWithParam<Reading> {};

// Every entry keeps its name and answers; only a name that a path cannot name
// exactly has no item, and a list from its index is that of an unusable index.
TEST_P(ItemOfName, IsNilWhenAPathWouldNameSomethingElse) {
  const Reading reading = GetParam();
  ScratchFolder scratch;
  scratch.file(L"victim.txt");
  const std::wstring folder = scratch.folder(L"list");
  scratch.folder(L"list\\twin");
  scratch.file(L"list\\twin\\inner.txt");
  scratch.file(L"list\\a", 1);
  scratch.file(L"list\\a\xFFFD", 1);
  scratch.file(L"list\\\xFFFD" L"b", 1);
  // The names of the table the reading can deliver, those without an item first.
  const bool wide = reading != Reading::Ansi;
  std::vector<testsupport::ItemName> rows;
  for (const bool withItem : {false, true})
    for (const testsupport::ItemName& row : testsupport::itemNames())
      if (row.hasItem == withItem && (wide || !row.wideOnly)) rows.push_back(row);
  int32_t trapCount = 0;
  MadeUpNames made;
  for (const testsupport::ItemName& row : rows) {
    if (!row.hasItem) ++trapCount;
    made.names.push_back(row.name);
    if (row.sibling) {
      EXPECT_NE(GetFileAttributesW(joined(folder, *row.sibling).c_str()), INVALID_FILE_ATTRIBUTES)
          << "the fixture lacks " << emu::toUtf8(*row.sibling);
    }
  }
  const int32_t madeUp = static_cast<int32_t>(made.names.size());

  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  run.control().syntheticEntries = madeUp;
  run.control().describeSynthetic = &MadeUpNames::describe;
  run.control().syntheticContext = &made;
  HostObject l = run.list(folder);
  run.control().syntheticEntries = {};
  run.control().describeSynthetic = nullptr;
  ASSERT_TRUE(run.ok(l));
  ASSERT_EQ(run.count(l), madeUp + 4);
  for (int32_t i = 0; i < madeUp; ++i) {
    const std::wstring& n = made.names[static_cast<size_t>(i)];
    SCOPED_TRACE(emu::toUtf8(n));
    EXPECT_EQ(run.name(l, i), asTheHostReads(n));
    EXPECT_EQ(run.at(l, "Directory", i).i, 1);
    EXPECT_EQ(run.at(l, "WinFileAttributes", i).i, FILE_ATTRIBUTE_DIRECTORY);
    HostObject sub = run.construct({Value::Obj(l), Value::Int(i)});
    if (i < trapCount) {
      EXPECT_EQ(run.itemPath(l, i), std::nullopt);
      EXPECT_FALSE(run.ok(sub));
      EXPECT_EQ(run.count(sub), 0);
      EXPECT_EQ(run.folderOf(sub), nullptr);
    } else {
      EXPECT_EQ(run.itemPath(l, i), joined(folder, n));
      EXPECT_EQ(run.folderPath(sub), joined(folder, n));  // made up: no such folder to list
      EXPECT_FALSE(run.ok(sub));
    }
    run.drop(sub);
  }
  // The real entries beside them answer as ever.
  const int32_t twin = run.indexOf(l, L"twin");
  ASSERT_LT(twin, run.count(l));
  EXPECT_EQ(run.itemPath(l, twin), joined(folder, L"twin"));
  HostObject sub = run.construct({Value::Obj(l), Value::Int(twin)});
  EXPECT_EQ(run.names(sub), std::vector<std::wstring>{L"inner.txt"});
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Readings, ItemOfName, ::testing::ValuesIn(kEveryReading), byLabel);

// A list whose folder gives no path: no folder item, an empty path, one empty
// up to its terminator, or a host that cannot give it. Item is nil without
// asking the host for an item, every other answer stays, and a list made
// from the index has no folder.
class ItemWithoutFolderPath : public ::testing::TestWithParam<std::tuple<Dll, Reading>> {};

TEST_P(ItemWithoutFolderPath, IsNilAndAsksTheHostForNone) {
  const auto& [dll, reading] = GetParam();
  ScratchFolder folder;
  folder.file(L"a.txt");
  const std::vector<FsEntry> truth = listFolder(folder.path(), reading);
  ASSERT_EQ(truth.size(), 1u);
  const std::wstring emptyText(L"\0x", 2);
  const struct {
    const char* label;
    std::optional<std::wstring> folder;  // written into Folder
    bool hostGivesNoPath;
  } cases[] = {{"no folder item", std::nullopt, false},
               {"an empty path", L"", false},
               {"a path empty up to its terminator", emptyText, false},
               {"a host that gives no path", folder.path(), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CheckedRun run(dll);
    run.readWith(reading);
    ASSERT_TRUE(run.start());
    HostObject l = run.list(folder.path());
    ASSERT_EQ(run.count(l), 1);
    run.host().setProperty(l, "Folder", Value::Item(c.folder ? run.folderItem(*c.folder) : nullptr));
    emu::Config& config = run.host().config();
    const emu::Config saved = config;
    if (c.hostGivesNoPath) {
      config.pathEncoding = emu::PathEncoding::System;
      config.systemEncoding = 0x7777;  // no such encoding: the path cannot be made
    }
    const auto asked = [&] { return run.host().callCount("FolderItemFromPath") + run.host().callCount("GetFolderItem"); };
    const int before = asked();
    Expected x = entryIn(folder.path(), truth[0], reading);
    x.item = std::nullopt;
    run.expectAnswers(l, 0, x);
    EXPECT_EQ(asked(), before) << "asked the host for an item without a folder path";
    HostObject made = run.construct({Value::Obj(l), Value::Int(0)});
    EXPECT_FALSE(run.ok(made));
    EXPECT_EQ(run.folderPath(made), std::nullopt);
    config.pathEncoding = saved.pathEncoding;
    config.systemEncoding = saved.systemEncoding;
    EXPECT_TRUE(run.finish());
  }
}

INSTANTIATE_TEST_SUITE_P(Readings, ItemWithoutFolderPath,
                         ::testing::Values(std::make_tuple(Dll::Checked, Reading::Handle),
                                           std::make_tuple(Dll::Checked, Reading::Wide),
                                           std::make_tuple(Dll::Checked, Reading::Ansi),
                                           std::make_tuple(Dll::Product, Reading::Handle),
                                           std::make_tuple(Dll::Product, Reading::Ansi)),
                         byLabel);

}  // namespace
}  // namespace reliability
