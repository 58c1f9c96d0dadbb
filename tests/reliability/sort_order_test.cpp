// The date sorts over made-up entries whose dates the test chooses: small sets
// end in the orders written down here, ties included (the quicksort's, and
// the heapsort's past its depth bound); large ones in an order that has what
// every right answer has; and an order built against the quicksort neither
// runs deep nor ends out of order.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

#include "checked_run.h"
#include "checking/date_orders.h"

namespace reliability {
namespace {

using testsupport::kFileTimeSecond;
using testsupport::kYear2000;
using testsupport::ScratchFolder;

// Made-up entries "s<k>" dated kYear2000 + seconds[k].
struct MadeUp {
  std::vector<int64_t> seconds;

  static void __cdecl describe(void* context, int32_t k, bool wide, void* data) {
    const auto& self = *static_cast<const MadeUp*>(context);
    const uint64_t t = kYear2000 + static_cast<uint64_t>(self.seconds[static_cast<size_t>(k)]) * kFileTimeSecond;
    const FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    if (wide) {
      auto* d = static_cast<WIN32_FIND_DATAW*>(data);
      std::swprintf(d->cFileName, MAX_PATH, L"s%d", static_cast<int>(k));
      d->ftCreationTime = d->ftLastWriteTime = ft;
    } else {
      auto* d = static_cast<WIN32_FIND_DATAA*>(data);
      std::snprintf(d->cFileName, MAX_PATH, "s%d", static_cast<int>(k));
      d->ftCreationTime = d->ftLastWriteTime = ft;
    }
  }

  // A list of an empty folder that the checking layer fills with these entries.
  HostObject listIn(CheckedRun& run, const std::wstring& folder) {
    run.control().syntheticEntries = static_cast<int32_t>(seconds.size());
    run.control().describeSynthetic = &describe;
    run.control().syntheticContext = this;
    HostObject l = run.list(folder);
    run.control().syntheticEntries = {};
    run.control().describeSynthetic = nullptr;
    return l;
  }
};

std::vector<int32_t> positionsOf(CheckedRun& run, HostObject l) {
  std::vector<int32_t> out;
  for (const std::wstring& n : run.names(l)) out.push_back(n.size() > 1 && n[0] == L's' ? std::stoi(n.substr(1)) : -1);
  return out;
}

// The sort by modification date, over a copy of the dates or, with the
// allocation for the copy refused, in place.
void sortByModification(CheckedRun& run, HostObject l, bool copy) {
  const int32_t failed = run.control().failedAllocations;
  if (!copy) run.control().failAt = run.control().allocations;  // the next one
  run.call(l, "SortByModificationDate");
  run.control().failAt = {};
  EXPECT_EQ(run.control().failedAllocations, failed + (copy ? 0 : 1));
}

// Orders worked out once from the sort's steps (the middle entry's date as the
// pivot, strict comparisons on both sides, so that equal dates stop both scans
// and are exchanged), the short rows by hand: the positions of the entries in
// the order the sort leaves them.
struct Written {
  const char* label;
  std::vector<int64_t> seconds;
  std::vector<int32_t> sorted;
};

const Written kWritten[] = {
    {"threeEqual", {0, 0, 0}, {2, 1, 0}},
    {"fourEqual", {0, 0, 0, 0}, {2, 3, 0, 1}},
    {"fiveEqual", {0, 0, 0, 0, 0}, {3, 4, 2, 0, 1}},
    {"eightEqual", {0, 0, 0, 0, 0, 0, 0, 0}, {5, 4, 7, 6, 1, 0, 3, 2}},
    {"twoOneTwo", {2, 1, 2}, {1, 2, 0}},
    {"tiesAmongDistinct", {5, 3, 5, 1, 3, 5, 2, 3, 4}, {3, 6, 7, 4, 1, 8, 0, 5, 2}},
    // Dates further apart than 2^32 seconds, some of them equal.
    {"centuries",
     {0, 10000000000, 5000000000, 0, 5000000000, 10000000000, 0, 5000000000},
     {3, 6, 0, 7, 4, 2, 1, 5}},
    // 32 dates in the order built against the quicksort, the lowest four
    // equal: 28 partitions down (4 log2 32 + 8) the heapsort orders what is
    // left, and the equal dates end in its order (1, 24, 0, 16), not in the
    // quicksort's (16, 24, 0, 1).
    {"pastTheDepthBound",
     {0, 0, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31,
      0, 16, 8, 18, 4, 20, 10, 22, 0, 24, 12, 26, 6, 28, 14, 30},
     {1, 24, 0, 16, 20, 2, 28, 3, 18, 4, 22, 5, 26, 6, 30, 7,
      17, 8, 19, 9, 21, 10, 23, 11, 25, 12, 27, 13, 29, 14, 31, 15}},
};

void PrintTo(const Written& w, std::ostream* os) { *os << w.label; }

class WrittenOrder : public ::testing::TestWithParam<Written> {};

TEST_P(WrittenOrder, IsTheOneWrittenDownWithAndWithoutMemoryForACopy) {
  const Written& w = GetParam();
  MadeUp made{w.seconds};
  ScratchFolder empty;
  CheckedRun run;
  ASSERT_TRUE(run.start());
  for (bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "with a copy" : "in place");
    HostObject l = made.listIn(run, empty.path());
    ASSERT_TRUE(run.ok(l));
    ASSERT_EQ(run.count(l), static_cast<int32_t>(w.seconds.size()));
    sortByModification(run, l, copy);
    EXPECT_EQ(positionsOf(run, l), w.sorted);
    run.drop(l);
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Dates, WrittenOrder, ::testing::ValuesIn(kWritten), byLabel);

struct Order {
  const char* label;
  int32_t n;
  int64_t (*seconds)(int32_t k, std::mt19937& random);
};

const Order kOrders[] = {
    {"distinct", 5000, [](int32_t k, std::mt19937&) { return int64_t{(k * 7919) % 5000}; }},
    {"random", 5000, [](int32_t, std::mt19937& r) { return int64_t{r() % 100000}; }},
    {"fewDistinct", 5000, [](int32_t, std::mt19937& r) { return int64_t{r() % 7}; }},
    {"groupsOfEight", 4000, [](int32_t k, std::mt19937&) { return int64_t{(k / 8 * 37) % 500}; }},
    {"groupsOfAThousand", 5000, [](int32_t k, std::mt19937&) { return int64_t{4 - k / 1000}; }},
    {"allEqual", 5000, [](int32_t, std::mt19937&) { return int64_t{0}; }},
    {"descending", 5000, [](int32_t k, std::mt19937&) { return int64_t{5000 - k}; }},
    {"sawtooth", 5000, [](int32_t k, std::mt19937&) { return int64_t{k % 64}; }},
    // Two copies of one set of dated files, listed one after the other: deeper
    // than the quicksort's bound, so the heapsort orders the equal dates.
    {"twoRunsOfTheSameDates", 10000, [](int32_t k, std::mt19937&) { return int64_t{k % 5000}; }},
    // Dates further apart than 2^32 seconds, some of them equal.
    {"centuries", 5000, [](int32_t, std::mt19937& r) { return int64_t{r() % 100000} * 100000; }},
};

class SortOrder : public ::testing::TestWithParam<std::tuple<Order, Reading>> {};

// What every right answer has: each entry once, in ascending order of date,
// and the same order whether the sort runs over a copy of the dates or, without
// memory for one, in place; the order among equal dates is the sort's own,
// whichever way it runs.
TEST_P(SortOrder, IsAscendingEachEntryOnceAndTheSameWithAndWithoutACopy) {
  const auto& [o, reading] = GetParam();
  std::mt19937 random(12345);
  MadeUp made;
  for (int32_t k = 0; k < o.n; ++k) made.seconds.push_back(o.seconds(k, random));
  std::vector<int32_t> each(static_cast<size_t>(o.n));
  std::iota(each.begin(), each.end(), 0);
  ScratchFolder empty;
  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  std::vector<int32_t> withCopy;
  for (bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "with a copy" : "in place");
    HostObject l = made.listIn(run, empty.path());
    ASSERT_TRUE(run.ok(l));
    ASSERT_EQ(run.count(l), o.n);
    sortByModification(run, l, copy);
    const std::vector<int32_t> positions = positionsOf(run, l);
    run.drop(l);
    std::vector<int32_t> once = positions;
    std::sort(once.begin(), once.end());
    ASSERT_TRUE(once == each) << "not each entry once";
    const auto earlier = [&](int32_t a, int32_t b) {
      return made.seconds[static_cast<size_t>(a)] < made.seconds[static_cast<size_t>(b)];
    };
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end(), earlier)) << "out of order";
    if (copy)
      withCopy = positions;
    else
      EXPECT_TRUE(positions == withCopy) << "in place, another order than with a copy";
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Dates, SortOrder,
                         ::testing::Combine(::testing::ValuesIn(kOrders), ::testing::ValuesIn(kEveryReading)),
                         byLabel);

// A stack that the quicksort would overflow if it recursed into both sides of
// every partition: the crafted order makes one side of each hold all but one.
constexpr SIZE_T kSmallStack = 64 * 1024;

struct SortCall {
  CheckedRun* run;
  HostObject list;
  const char* method;
};

DWORD WINAPI sortOnThread(void* p) {
  auto* c = static_cast<SortCall*>(p);
  c->run->call(c->list, c->method);
  return 0;
}

TEST(SortBound, AnOrderCraftedAgainstTheQuicksortSortsOnASmallStack) {
  constexpr int32_t kEntries = 100000;
  const std::vector<int32_t> ranks = checking::WithATie(checking::QuicksortKillerRanks(kEntries));
  MadeUp made{{ranks.begin(), ranks.end()}};
  ScratchFolder empty;
  CheckedRun run;
  ASSERT_TRUE(run.start());
  HostObject l = made.listIn(run, empty.path());
  ASSERT_EQ(run.count(l), kEntries);
  for (const char* sort : {"SortByModificationDate", "SortByCreationDate"}) {
    SCOPED_TRACE(sort);
    SortCall call{&run, l, sort};
    HANDLE thread = CreateThread(nullptr, kSmallStack, sortOnThread, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 120000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(code, 0u);
    const std::vector<int32_t> positions = positionsOf(run, l);
    for (int32_t i = 0; i < kEntries; ++i)
      ASSERT_EQ(ranks[static_cast<size_t>(positions[static_cast<size_t>(i)])], i == 1 ? 0 : i)
          << "index " << i;
  }
  EXPECT_TRUE(run.finish());
}

}  // namespace
}  // namespace reliability
