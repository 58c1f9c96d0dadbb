// The checking layer itself: a fault it exists to catch is recorded, not missed
// and not a crash.
#include <cstring>
#include <string>

#include "checked_run.h"

namespace reliability {
namespace {

TEST(CheckingLayer, RecordsOverrunsDoubleAndForeignFreesWithoutCrashing) {
  const struct {
    const char* label;
    std::function<void(FaultControl&)> fault;
    int32_t FaultControl::*counter;
  } cases[] = {
      {"a byte written past the end",
       [](FaultControl& c) {
         auto* p = static_cast<char*>(c.allocate(10));
         p[10] = 1;
         c.release(p);
       },
       &FaultControl::brokenGuards},
      {"a byte written before the start",
       [](FaultControl& c) {
         auto* p = static_cast<char*>(c.allocate(10));
         p[-1] = 1;
         c.release(p);
       },
       &FaultControl::brokenGuards},
      {"an overrun of a block still live",
       [](FaultControl& c) {
         auto* p = static_cast<char*>(c.allocate(3));
         p[5] = 1;
         EXPECT_EQ(c.checkLiveBlocks(), 1);
         p[5] = static_cast<char>(0xF2);  // restored, so that only the check above counts
         c.release(p);
       },
       &FaultControl::brokenGuards},
      {"a second free",
       [](FaultControl& c) {
         void* p = c.allocate(8);
         c.release(p);
         c.release(p);
       },
       &FaultControl::doubleFrees},
      {"a free of memory the layer never gave",
       [](FaultControl& c) {
         char local[64] = {};
         c.release(local + 32);
       },
       &FaultControl::unknownFrees},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    CheckedRun run;
    ASSERT_TRUE(run.loaded());
    FaultControl& c = run.control();
    k.fault(c);
    EXPECT_EQ(c.*k.counter, 1);
    EXPECT_EQ(c.faults(), 1);
    EXPECT_NE(c.firstFault[0], 0);
    EXPECT_EQ(c.liveBlocks, 0);
    EXPECT_FALSE(run.finish());
  }
}

// A block ends where a page the program cannot read begins, as page heaps
// place them: a read past it faults at once, not only a write at the free.
TEST(CheckingLayer, EndsEveryBlockAtAPageThatCannotBeRead) {
  CheckedRun run;
  ASSERT_TRUE(run.loaded());
  FaultControl& c = run.control();
  const auto readable = [](const char* at) {
    MEMORY_BASIC_INFORMATION m{};
    return VirtualQuery(at, &m, sizeof m) == sizeof m && m.State == MEM_COMMIT &&
           (m.Protect & (PAGE_READWRITE | PAGE_READONLY)) != 0;
  };
  for (uint32_t n : {1u, 16u, 300u, 4096u, 65536u}) {
    SCOPED_TRACE(std::to_string(n) + " bytes");
    auto* p = static_cast<char*>(c.allocate(n));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(readable(p) && readable(p + n - 1));
    EXPECT_FALSE(readable(p + ((n + 15) & ~15u))) << "the block's 16-byte end";
    c.release(p);
  }
  EXPECT_TRUE(run.finish());
}

TEST(CheckingLayer, HandsOutZeroFilledBlocksCountsThemAndFailsTheAllocationsAskedFor) {
  CheckedRun run;
  ASSERT_TRUE(run.loaded());
  FaultControl& c = run.control();
  std::vector<char*> blocks;
  for (uint32_t n : {1u, 7u, 300u, 4096u}) {
    auto* p = static_cast<char*>(c.allocate(n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(p[i], 0) << n << " bytes, byte " << i;
    std::memset(p, 0x7F, n);
    blocks.push_back(p);
  }
  EXPECT_EQ(c.liveBlocks, 4);
  EXPECT_EQ(c.liveBytes, 1u + 7 + 300 + 4096);
  for (char* p : blocks) c.release(p);
  EXPECT_EQ(c.liveBlocks, 0);
  EXPECT_EQ(c.liveBytes, 0u);

  // Counted from the allocations made so far: the 6th fails alone, then every one from the 8th.
  c.failAt = 5;
  void* fifth = c.allocate(4);
  EXPECT_NE(fifth, nullptr);
  c.release(fifth);
  EXPECT_EQ(c.allocate(4), nullptr);  // 6th
  void* seventh = c.allocate(4);
  EXPECT_NE(seventh, nullptr);
  c.release(seventh);
  c.failAt = 7;
  c.failFromThenOn = true;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.allocate(4), nullptr);
  EXPECT_EQ(c.allocations, 10);
  EXPECT_EQ(c.failedAllocations, 4);
  EXPECT_TRUE(c.log[5].failed);
  EXPECT_FALSE(c.log[6].failed);
  EXPECT_EQ(c.log[0].kind, checking::kGlobalBlock);
  EXPECT_EQ(c.log[2].bytes, 300u);
  EXPECT_TRUE(run.finish());
}

}  // namespace
}  // namespace reliability
