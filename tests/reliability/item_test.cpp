// Folder items of entries, through the checking build: the path each scan
// read the folder by, and names no path can name exactly.
#include <algorithm>

#include "checked_run.h"

namespace reliability {
namespace {

using testsupport::ScratchFolder;

class ItemInFolder : public ::testing::TestWithParam<Scan> {};

// The ANSI scan reads the folder by its path in the system encoding; its items
// must be joined onto that same text, not onto the host's UTF-8 path.
TEST_P(ItemInFolder, ANonAsciiFolderInsideTheCodePageGivesEveryItemAndSubList) {
  const Scan scan = GetParam();
  ScratchFolder scratch;
  const std::wstring cafe = scratch.folder(L"Caf\u00E9");
  scratch.file(L"Caf\u00E9\\a.txt", 2);
  scratch.file(L"Caf\u00E9\\\u00E9t\u00E9.txt");
  scratch.folder(L"Caf\u00E9\\\u00DCber");
  scratch.file(L"Caf\u00E9\\\u00DCber\\x.txt", 7);
  scratch.folder(L"Caf\u00E9\\sub");
  scratch.file(L"Caf\u00E9\\sub\\y.txt");
  const std::vector<FsEntry> truth = listFolder(cafe, scan);
  ASSERT_EQ(truth.size(), 4u);

  CheckedRun run;
  run.scanWith(scan);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(cafe);
  ASSERT_TRUE(run.ok(l));
  ASSERT_EQ(run.count(l), 4);
  for (int32_t i = 0; i < 4; ++i) {
    const FsEntry& e = truth[static_cast<size_t>(i)];
    SCOPED_TRACE(testsupport::narrow(nameOf(e, scan)));
    run.expectAnswers(l, i, entryIn(cafe, e, scan));
    if (!e.directory()) continue;
    HostObject sub = run.construct({Value::Obj(l), Value::Int(i)});
    const std::wstring subPath = joined(cafe, nameOf(e, scan));
    const std::vector<FsEntry> inner = listFolder(subPath, scan);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_TRUE(run.ok(sub));
    ASSERT_EQ(run.count(sub), 1);
    EXPECT_EQ(run.folderPath(sub), subPath);
    run.expectAnswers(sub, 0, entryIn(subPath, inner[0], scan));
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Scans, ItemInFolder, ::testing::Values(Scan::Wide, Scan::Ansi), byLabel);

}  // namespace
}  // namespace reliability
