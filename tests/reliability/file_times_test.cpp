// File times as signed counts of 100 ns ticks through every reading: the
// edges of the range, the seconds around 1601 and 1904, and a real file dated
// before 1601 on a file system that keeps it.
#include <windows.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

#include "checked_run.h"
#include "made_up_entries.h"
#include "unix_side.h"

namespace reliability {
namespace {

using testsupport::ScratchFolder;

constexpr int64_t k1904 = 95616288000000000;  // 1904-01-01 00:00:00 as a FILETIME
constexpr int64_t kSecond = 10000000;

const struct {
  const char* label;
  int64_t ticks;
  double seconds;  // since 1904-01-01, rounded down
} kTimes[] = {
    {"smallestSigned", std::numeric_limits<int64_t>::min(), -931898832486.0},
    {"lastTickBefore1601", -1, -9561628801.0},
    {"zero", 0, -9561628800.0},
    {"firstTickAfter1601", 1, -9561628800.0},
    {"1903-12-31 23:59:59", k1904 - kSecond, -1.0},
    {"lastTickBefore1904", k1904 - 1, -1.0},
    {"1904-01-01", k1904, 0.0},
    {"largestSigned", std::numeric_limits<int64_t>::max(), 912775574885.0},
};

class FileTimes : public ::testing::TestWithParam<Reading> {};

// Each date stands for its own moment: before 1601 negative beyond -9,561,628,800,
// and the sorts put the earliest first.
TEST_P(FileTimes, AreSignedTicksRoundedDownToTheSecondAndSortInTimeOrder) {
  const Reading reading = GetParam();
  MadeUpEntries made;
  // Listed latest first, each named by its row.
  for (size_t k = std::size(kTimes); k-- > 0;) {
    const auto t = static_cast<uint64_t>(kTimes[k].ticks);
    made.entries.push_back({L"t" + std::to_wstring(k), 1, t, t});
  }
  ScratchFolder empty;
  CheckedRun run;
  HostObject l = made.listByReading(run, reading, empty.path());
  ASSERT_TRUE(run.ok(l));
  const int32_t n = static_cast<int32_t>(std::size(kTimes));
  ASSERT_EQ(run.count(l), n);
  for (const char* sort : {"", "SortByModificationDate", "SortByCreationDate"}) {
    SCOPED_TRACE(*sort ? sort : "as listed");
    if (*sort) run.call(l, sort);
    for (int32_t i = 0; i < n; ++i) {
      const std::wstring name = run.name(l, i).value_or(L"?");
      const size_t k = std::stoul(name.substr(1));
      ASSERT_LT(k, std::size(kTimes));
      SCOPED_TRACE(kTimes[k].label);
      EXPECT_EQ(run.at(l, "ModificationDate", i).d, kTimes[k].seconds);
      EXPECT_EQ(run.at(l, "CreationDate", i).d, kTimes[k].seconds);
      // The table runs from the earliest: a sort gives its dates in that order.
      if (*sort) {
        EXPECT_EQ(kTimes[k].seconds, kTimes[i].seconds) << "index " << i;
      }
    }
  }
  EXPECT_TRUE(run.finish());
}

// Wine hands over a file on tmpfs dated before 1601 as a file time with its
// top bit set.
TEST_P(FileTimes, AFileDated1500ReadsItsOwnDateAndSortsFirst) {
  const Reading reading = GetParam();
  auto folder = testsupport::scratchKeepingTimes();
  const std::pair<const wchar_t*, int64_t> dated[] = {
      {L"t1850", 78706944000000000}, {L"t1500", -31872960000000000}, {L"t2000", testsupport::kYear2000}};
  for (const auto& [name, time] : dated) {
    folder->file(name, 1);
    folder->setTimes(name, static_cast<uint64_t>(time));
  }
  const std::vector<FsEntry> truth = listFolder(folder->path(), reading);
  ASSERT_EQ(truth.size(), 3u);
  for (const FsEntry& e : truth)
    if (nameOf(e, reading) == L"t1500" && e.written != static_cast<uint64_t>(dated[1].second))
      GTEST_SKIP() << "this file system does not keep a date of 1500";
  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder->path());
  ASSERT_TRUE(run.ok(l));
  run.call(l, "SortByModificationDate");
  EXPECT_EQ(run.names(l), (std::vector<std::wstring>{L"t1500", L"t1850", L"t2000"}));
  EXPECT_EQ(run.at(l, "ModificationDate", 0).d, -12748924800.0);
  EXPECT_EQ(run.at(l, "CreationDate", 0).d, -12748924800.0);
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Readings, FileTimes, ::testing::ValuesIn(kEveryReading), byLabel);

}  // namespace
}  // namespace reliability
