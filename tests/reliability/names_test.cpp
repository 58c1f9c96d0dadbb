// Names through every reading, as made-up entries: every length a file system
// allows, each record followed by another, and names too long for any reading.
#include <windows.h>

#include "checked_run.h"
#include "made_up_entries.h"

namespace reliability {
namespace {

using testsupport::ScratchFolder;

// Every byte of this size's double is non-zero: a name that runs past its
// record reads on into the next record's length instead of stopping.
constexpr uint64_t kSizeWithoutZeroBytes = (uint64_t{1} << 53) - 1;

class Names : public ::testing::TestWithParam<Scan> {};

TEST_P(Names, OfEveryLengthFromOneUnitTo255ComeWholeEachBeforeAnotherRecord) {
  const Scan scan = GetParam();
  MadeUpEntries made;
  for (size_t units = 1; units <= 255; ++units)
    made.entries.push_back({std::wstring(units, static_cast<wchar_t>(L'a' + units % 26)), kSizeWithoutZeroBytes});
  ScratchFolder empty;
  CheckedRun run;
  HostObject l = made.listByReading(run, scan, empty.path());
  ASSERT_TRUE(run.ok(l));
  ASSERT_EQ(run.count(l), 255);
  for (int32_t i = 0; i < 255; ++i) {
    SCOPED_TRACE(std::to_string(i + 1) + " units");
    const FsEntry e = made.record(static_cast<size_t>(i), scan);
    run.expectAnswers(l, i, entryIn(empty.path(), e, scan));
  }
  EXPECT_TRUE(run.finish());
}

// A name longer than any reading takes would be cut to another entry's name:
// the entry is left out, the others kept, and the list is not complete. The
// find data hold 260 units without a terminator; a batch holds a name of 300.
TEST_P(Names, LongerThan259UnitsLeaveTheirEntryOutAndTheListNotOk) {
  const Scan scan = GetParam();
  MadeUpEntries made;
  made.entries = {{L"a", 1}, {std::wstring(259, L'm'), 2}, {std::wstring(MAX_PATH, L'n'), 3}, {L"b", 4}};
  ScratchFolder empty;
  CheckedRun run;
  if (scan == Scan::Handle) {
    run.control().longNameAt = 2;
    run.control().longNameUnits = 300;
  }
  HostObject l = made.listByReading(run, scan, empty.path());
  EXPECT_FALSE(run.ok(l));
  ASSERT_EQ(run.count(l), 3);
  for (size_t k : {0, 1, 3}) {
    const int32_t i = static_cast<int32_t>(k < 2 ? k : k - 1);
    run.expectAnswers(l, i, entryIn(empty.path(), made.record(k, scan), scan));
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Scans, Names, ::testing::ValuesIn(kEveryReading), byLabel);

}  // namespace
}  // namespace reliability
