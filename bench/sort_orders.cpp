/*
 * Times the list's date sort on made-up entries, in random order and in an order crafted against
 * quicksort, beside std::sort on the same dates. For each order Measure lets Sorter build a list
 * whose dates come from a callback set in the checking DLL's control block, then times the sort
 * with its copy, without it, and std::sort. RunSortOrders prints the medians and appends them for
 * the caller. The control block is shared state: its switches are set just before a call and
 * cleared after it.
 */
#include "sort_orders.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "checking/date_orders.h"
#include "checking/fault_control.h"
#include "clock.h"
#include "emulator/host.h"
#include "emulator/utf8.h"
#include "progress.h"

namespace bench {
namespace {

constexpr uint64_t kYear2000 = 125911584000000000ULL;
// FILETIME counts in steps of 100 ns, so this is one second: rank 3 is dated three seconds after
// rank 0, and the dates rise with the ranks.
constexpr uint64_t kSecond = 10000000ULL;

struct Ranks {
  const std::vector<int32_t>* ranks;
  static void __cdecl describe(void* context, int32_t k, bool wide, void* data) {
    const uint64_t t = kYear2000 + static_cast<uint64_t>((*static_cast<Ranks*>(context)->ranks)[static_cast<size_t>(k)]) * kSecond;
    const FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    if (wide) {
      static_cast<WIN32_FIND_DATAW*>(data)->ftLastWriteTime = ft;
    } else {
      static_cast<WIN32_FIND_DATAA*>(data)->ftLastWriteTime = ft;
    }
  }
};

struct Record {
  double modificationDate;
};

struct Figures {
  double sort = 0, inPlace = 0, stdSort = 0;
};

// Larger lists get fewer rounds to limit the running time. The counts are odd, so there is a
// middle sample for the median.
int RoundsFor(int n) { return n <= 1000 ? 21 : n <= 10000 ? 11 : n <= 100000 ? 7 : 3; }

// Drives one list at a time. load must succeed first; then each make is followed by any number of
// sort and sorted calls and ends with drop.
class Sorter {
 public:
  bool load(const std::wstring& dll) {
    module_ = LoadLibraryW(dll.c_str());
    if (!module_) return false;
    auto block = reinterpret_cast<checking::ControlBlockFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, checking::kControlExport)));
    control_ = block ? block() : nullptr;
    return control_ && host_.load(emu::toUtf8(dll)) && host_.findClass("FileListZEK");
  }

  // A list of the empty folder holding n made-up entries dated by rank; its
  // order as listed is kept, to be put back before each round.
  bool make(const std::wstring& folder, const std::vector<int32_t>& ranks) {
    // Lives on this stack frame, so the callback that reads it is removed again below, once the
    // list has been built.
    Ranks context{&ranks};
    control_->syntheticEntries = static_cast<int32_t>(ranks.size());
    control_->describeSynthetic = &Ranks::describe;
    control_->syntheticContext = &context;
    emu::HostObject item = host_.folderItem(folder);
    list_ = host_.construct("FileListZEK", {emu::Value::Item(item)});
    host_.release(item);
    control_->syntheticEntries = {};
    control_->describeSynthetic = nullptr;
    if (host_.property(list_, "Count").i != static_cast<int32_t>(ranks.size())) return false;
    std::memcpy(&slots_, host_.instanceData(list_) + 12, sizeof slots_);  // the entry array, by the fixed layout
    // slots_ points into the list's own array, while listed_ is a copy of the pointers in it; sort
    // writes the copy back through slots_.
    listed_.assign(slots_, slots_ + ranks.size());
    return true;
  }

  // One sort from the listed order; with inPlace, the copy is refused.
  double sort(bool inPlace) {
    // Done before the clock starts. Without it each round after the first would sort a list
    // already in order.
    std::copy(listed_.begin(), listed_.end(), slots_);
    if (inPlace) control_->failAt = control_->allocations;  // the next one
    const int64_t start = Now();
    host_.call(list_, "SortByModificationDate");
    const double seconds = SecondsSince(start);
    // Ends the refusal, so that later calls into the DLL can allocate again.
    control_->failAt = {};
    return seconds;
  }

  bool sorted() {
    const int n = static_cast<int>(listed_.size());
    double previous = -1e300;
    for (int i = 0; i < n; ++i) {
      const double d = host_.call(list_, "ModificationDate", {emu::Value::Int(i)})->d;
      // Equal dates pass, which the added tie needs; only a falling date fails.
      if (d < previous) return false;
      previous = d;
    }
    return true;
  }

  void drop() {
    host_.release(list_);
    list_ = nullptr;
  }

 private:
  static emu::Config Config() {
    emu::Config c;
    c.keepHistory = false;
    return c;
  }
  HMODULE module_ = nullptr;
  checking::FaultControl* control_ = nullptr;
  emu::Host host_{Config()};
  emu::HostObject list_ = nullptr;
  void** slots_ = nullptr;
  std::vector<void*> listed_;
};

bool Measure(Sorter& s, const std::wstring& folder, const std::vector<int32_t>& ranks, Figures* f) {
  if (!s.make(folder, ranks)) return false;
  std::vector<Record> records(ranks.size());
  // Plain ranks serve as dates here: they compare exactly as the entries' dates do, ties included.
  for (size_t k = 0; k < ranks.size(); ++k) records[k].modificationDate = ranks[k];
  std::vector<double> sort, inPlace, stdSort;
  const int rounds = RoundsFor(static_cast<int>(ranks.size()));
  for (int r = 0; r <= rounds; ++r) {  // round 0 warms up
    const double a = s.sort(false);
    // Checked only in the warm-up round, since it makes one emulated call per entry, and outside
    // the timed part. Both ways of sorting are checked before any sample is kept.
    if (r == 0 && !s.sorted()) return false;
    const double b = s.sort(true);
    if (r == 0 && !s.sorted()) return false;
    // Rebuilt each round, so that std::sort also starts from the listed order. Only the pointers
    // move; the records stay in place.
    std::vector<Record*> pointers;
    for (Record& x : records) pointers.push_back(&x);
    const int64_t start = Now();
    std::sort(pointers.begin(), pointers.end(),
              [](const Record* x, const Record* y) { return x->modificationDate < y->modificationDate; });
    const double c = SecondsSince(start);
    if (r == 0) continue;
    sort.push_back(a);
    inPlace.push_back(b);
    stdSort.push_back(c);
  }
  s.drop();
  *f = {Median(sort), Median(inPlace), Median(stdSort)};
  return true;
}

}  // namespace

// Stops at the first size that fails and returns false; figures of earlier sizes stay in *figures.
bool RunSortOrders(const std::wstring& checkedDll, const std::vector<int>& sizes, std::vector<SortFigures>* figures) {
  Sorter s;
  if (!s.load(checkedDll)) {
    std::fprintf(stderr, "flz-bench: the checking DLL %ls did not load\n", checkedDll.c_str());
    return false;
  }
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id keeps two runs at the same time from sharing a folder.
  const std::wstring folder = std::wstring(temp) + L"flz-bench-sort-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  bool good = true;
  std::printf("\nsort of made-up entries (checking build), ms, medians: sort, in place (no memory for the copy), "
              "std::sort of pointers to the same dates\n");
  Progress progress("sorting made-up entries", static_cast<int64_t>(sizes.size()), "sizes");
  for (int n : sizes) {
    std::vector<int32_t> random(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) random[static_cast<size_t>(k)] = k;
    // The fixed seed gives the same order in each run with the same standard library, so results
    // can be compared.
    std::shuffle(random.begin(), random.end(), std::mt19937(42));
    Figures r, c;
    // One tie in each, so that both run the quicksort, not the way for distinct dates.
    if (!Measure(s, folder, checking::WithATie(random), &r) ||
        !Measure(s, folder, checking::WithATie(checking::QuicksortKillerRanks(n)), &c)) {
      std::fprintf(stderr, "flz-bench: the sort of %d made-up entries failed or ended out of order\n", n);
      good = false;
      break;
    }
    std::printf("  %8d random   %9.3f %9.3f %9.3f\n", n, r.sort * 1e3, r.inPlace * 1e3, r.stdSort * 1e3);
    std::printf("  %8d crafted  %9.3f %9.3f %9.3f\n", n, c.sort * 1e3, c.inPlace * 1e3, c.stdSort * 1e3);
    // With 30 ms crafted and 12 ms random, crafted/random is 2.50 and the line ends in "yes", as
    // 30 is within 3 * 12 = 36.
    std::printf("bench sort %d: crafted/random %.2f, random sort/std::sort %.2f, crafted sort/std::sort %.2f, "
                "sort/in place %.2f (crafted within 3x of random %s)\n",
                n, c.sort / r.sort, r.sort / r.stdSort, c.sort / c.stdSort, r.sort / r.inPlace,
                c.sort <= 3 * r.sort ? "yes" : "NO");
    std::fflush(stdout);
    figures->push_back({n, r.sort, r.inPlace, r.stdSort, c.sort, c.inPlace, c.stdSort});
    // Takes the length of the vector as the count of finished sizes, which holds only if the
    // caller passes it in empty.
    progress.reached(static_cast<int64_t>(figures->size()));
  }
  // Removes only an empty folder, which is enough because the entries are made up and never
  // written to disk.
  RemoveDirectoryW(folder.c_str());
  return good;
}

}  // namespace bench
