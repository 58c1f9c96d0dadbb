// The date sorts, their order among equal dates, and dates on both sides of 1904.
#include <cstdio>
#include <iterator>
#include <tuple>

#include "emulator/utf8.h"
#include "plugin_test.h"

namespace plugintest {
namespace {

using testsupport::kFileTimeDay;
using testsupport::kYear2000;
using testsupport::ScratchFolder;

// Each tie below runs with both sorts and expects the same order from them.
const char* const kSorts[] = {"SortByModificationDate", "SortByCreationDate"};

// Equal dates make the result depend on the sort's own steps, so the expected order fixes those
// steps and not just the ascending dates.
struct Tie {
  const char* label;
  std::vector<int> days;  // of the entries P, Q, R, S in index order
  int sorts;
  std::wstring expected;
};

// The sort is not stable. In equalPair P and Q trade places, and sorting again trades them back to
// PQ. In mixedFive the days of P to T are 2, 1, 3, 1, 2, and SQPTR reads 1, 1, 2, 2, 3, with S
// ahead of Q although Q came first.
const Tie kTies[] = {
    {"threeEqual", {1, 1, 1}, 1, L"RQP"},         {"fourEqual", {1, 1, 1, 1}, 1, L"RSPQ"},
    {"twoOneTwo", {2, 1, 2}, 1, L"QRP"},          {"descendingPair", {2, 1}, 1, L"QP"},
    {"equalPair", {1, 1}, 1, L"QP"},              {"equalPairSortedTwice", {1, 1}, 2, L"PQ"},
    {"single", {1}, 1, L"P"},                     {"alreadyAscending", {1, 2, 3, 4}, 1, L"PQRS"},
    {"mixedFive", {2, 1, 3, 1, 2}, 1, L"SQPTR"},  // another pivot or split order ends elsewhere
};

class PluginSortOrder : public PluginTest, public ::testing::WithParamInterface<std::tuple<const char*, Tie>> {};

TEST_P(PluginSortOrder, EntriesEndInTheOrderOfTheQuicksortSteps) {
  const char* sort = std::get<0>(GetParam());
  const Tie& t = std::get<1>(GetParam());
  ScratchFolder folder;
  for (size_t k = 0; k < t.days.size(); ++k) {
    // Successive letters make the order by name equal the order of the days in the table, so P
    // starts at index 0.
    std::wstring n(1, static_cast<wchar_t>(L'P' + k));
    folder.file(n);
    folder.setTimes(n, kYear2000 + static_cast<uint64_t>(t.days[k]) * kFileTimeDay);
  }
  ASSERT_TRUE(load());
  HostObject l = list(folder.path());
  ASSERT_EQ(static_cast<size_t>(count(l)), t.days.size());
  // A second sort starts from the order the first one left, which is what equalPairSortedTwice
  // relies on.
  for (int s = 0; s < t.sorts; ++s) call(l, sort);

  std::wstring order;
  for (const std::wstring& n : names(l)) order += n;
  EXPECT_EQ(emu::toUtf8(order), emu::toUtf8(t.expected));
  EXPECT_EQ(static_cast<size_t>(count(l)), t.days.size());
}

INSTANTIATE_TEST_SUITE_P(Ties, PluginSortOrder, ::testing::Combine(::testing::ValuesIn(kSorts), ::testing::ValuesIn(kTies)),
                         byLabel);

using PluginSort = PluginTest;

TEST_F(PluginSort, EveryAccessorAnswersForTheEntryNowAtTheIndex) {
  ScratchFolder folder;
  const wchar_t* const byName[] = {L"a", L"b", L"c", L"d", L"e"};
  for (size_t k = 0; k < std::size(byName); ++k) {
    folder.file(byName[k], k + 1);
    // With k from 0 to 4, a is dated 5 days after the base and e 1 day after, so sorting has to
    // reverse the files.
    folder.setTimes(byName[k], kYear2000 + (std::size(byName) - k) * kFileTimeDay);  // newest first by name
  }
  folder.folder(L"f");  // a directory among them, dated last
  folder.setTimes(L"f", kYear2000 + 9 * kFileTimeDay);
  const std::vector<FsEntry> fs = listFolder(folder.path());
  ASSERT_TRUE(load());
  HostObject l = list(folder.path());
  // The second sort starts from the first one's result. The dates all differ, so both must end in
  // the same order.
  for (const char* sort : kSorts) {
    SCOPED_TRACE(sort);
    call(l, sort);
    EXPECT_EQ(names(l), (std::vector<std::wstring>{L"e", L"d", L"c", L"b", L"a", L"f"}));
    // Lower than any date here, so the first entry passes the comparison.
    double previous = -1e300;
    for (int32_t i = 0; i < count(l); ++i) {
      SCOPED_TRACE(i);
      std::wstring n = *name(l, i);
      // After the sort an index no longer matches the position in the folder listing, so the
      // expected facts are looked up by name.
      const FsEntry* e = nullptr;
      for (const FsEntry& f : fs)
        if (f.wide == n) e = &f;
      ASSERT_NE(e, nullptr);
      // Compares the answers for this index with that one entry's facts, which shows that a sort
      // moves whole entries and not just names or dates.
      expectAnswers(l, i, entryIn(folder.path(), *e, Reading::Wide));
      double modified = at(l, "ModificationDate", i).d;
      EXPECT_GE(modified, previous);
      previous = modified;
    }
  }
}

// Dates are seconds from the start of 1904, while file times count 100-nanosecond steps from 1601.
// For t1902, 9,511,603,200 s less 9,561,628,800 s gives -50,025,600. The file time of t1904late is
// one step short of a full second later and still gives 0, as fractions are dropped.
TEST_F(PluginSort, DatesBefore1904AreNegativeAndSortFirst) {
  auto folder = scratchKeepingTimes();
  const struct {
    const wchar_t* name;
    uint64_t fileTime;
    double seconds;
  } dates[] = {
      // SetFileTime takes a zero FILETIME as "leave unchanged"; 1 falls in the same second as 0.
      {L"t1601", 1, -9561628800.0},
      {L"t1902", 95116032000000000ULL, -50025600.0},
      {L"t1904", 95616288000000000ULL, 0.0},
      {L"t1904late", 95616288009999999ULL, 0.0},
      {L"t2000", kYear2000, 3029529600.0},
  };
  for (const auto& d : dates) {
    folder->file(d.name);
    folder->setTimes(d.name, d.fileTime);
  }
  const std::vector<FsEntry> fs = listFolder(folder->path());
  ASSERT_EQ(fs.size(), 5u);
  ASSERT_TRUE(load());
  HostObject l = list(folder->path());
  ASSERT_EQ(count(l), 5);
  for (size_t k = 0; k < std::size(dates); ++k) {
    SCOPED_TRACE(emu::toUtf8(dates[k].name));
    // The names are chosen to sort in the table's order, so index k means the same entry in the
    // table, the listing and the unsorted list.
    ASSERT_EQ(fs[k].wide, dates[k].name);
    double expected = dates[k].seconds;
    // The expectation then follows the time that was really stored, so the conversion is still
    // checked.
    if (fs[k].written != dates[k].fileTime) {  // a file system that clamps old times
      expected = seconds1904(fs[k].written);
      std::printf("file time %llu kept as %llu\n", static_cast<unsigned long long>(dates[k].fileTime),
                  static_cast<unsigned long long>(fs[k].written));
    }
    EXPECT_EQ(at(l, "ModificationDate", static_cast<int32_t>(k)).d, expected);
    EXPECT_EQ(at(l, "CreationDate", static_cast<int32_t>(k)).d, seconds1904(fs[k].created));
  }

  call(l, "SortByModificationDate");
  EXPECT_EQ(name(l, 0), L"t1601");
  EXPECT_EQ(name(l, 1), L"t1902");
  // Indexes 2 and 3 are left out because t1904 and t1904late fall in the same second, and their
  // order depends on the sort's steps.
  EXPECT_EQ(name(l, 4), L"t2000");
  call(l, "SortByCreationDate");
  EXPECT_EQ(name(l, 0), L"t1601");
  EXPECT_EQ(name(l, 4), L"t2000");
}

}  // namespace
}  // namespace plugintest
