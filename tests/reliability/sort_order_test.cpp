// The date sorts over made-up entries whose dates the test chooses: the order
// of equal dates is the sort's own (the quicksort's, and the heapsort's past
// its depth bound), and an order built against the quicksort neither runs
// deep nor ends out of order.
#include <windows.h>

#include <cstdio>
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

  // The positions in the order the list's sort leaves them.
  std::vector<int32_t> quicksorted() const {
    const auto n = static_cast<int32_t>(seconds.size());
    std::vector<int32_t> order(seconds.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
    auto key = [&](int32_t k) { return static_cast<double>(seconds[static_cast<size_t>(k)]); };
    checking::ReferenceQuicksort(order, key, 0, n - 1, checking::QuicksortDepthBound(n));
    return order;
  }
};

std::vector<int32_t> positionsOf(CheckedRun& run, HostObject l) {
  std::vector<int32_t> out;
  for (const std::wstring& n : run.names(l)) out.push_back(n.size() > 1 && n[0] == L's' ? std::stoi(n.substr(1)) : -1);
  return out;
}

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

// The entries end in exactly the order the sort's steps give, whether the
// sort runs over a copy of the dates or, without memory for one, in place.
TEST_P(SortOrder, IsTheQuicksortsOwnWithAndWithoutMemoryForACopy) {
  const auto& [o, reading] = GetParam();
  std::mt19937 random(12345);
  MadeUp made;
  for (int32_t k = 0; k < o.n; ++k) made.seconds.push_back(o.seconds(k, random));
  const std::vector<int32_t> expected = made.quicksorted();
  ScratchFolder empty;
  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  for (bool memory : {true, false}) {
    SCOPED_TRACE(memory ? "with a copy" : "in place");
    HostObject l = made.listIn(run, empty.path());
    ASSERT_TRUE(run.ok(l));
    ASSERT_EQ(run.count(l), o.n);
    const int32_t failed = run.control().failedAllocations;
    if (!memory) run.control().failAt = run.control().allocations;  // the next one
    run.call(l, "SortByModificationDate");
    run.control().failAt = {};
    EXPECT_EQ(run.control().failedAllocations, failed + (memory ? 0 : 1));
    EXPECT_TRUE(positionsOf(run, l) == expected) << "another order than the sort's";
    run.drop(l);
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
