// flz-bench: how construction compares with one bare pass of each reading and
// with a std::filesystem peer, how the date sort compares with std::sort, and
// how many bytes a list holds per entry.
//   flz-bench --plugin DLL --work FOLDER [--out FOLDER] [--commit TEXT] [--full] [--sizes N,N,...] [--rounds N]
//             [--verbose] [--sorts-only]
// By default one size, 100,000, in a few rounds: a run for every day. --full
// takes every size up to 1,000,000, with more rounds for the smaller ones.
// Progress goes to stderr; the figures, at the end, to bench.json and a
// picture, bench.svg, in the --out folder too.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "baselines.h"
#include "clock.h"
#include "emulator/utf8.h"
#include "emulator/windows_path.h"
#include "folders.h"
#include "memory_probe.h"
#include "plugin_runs.h"
#include "progress.h"
#include "report.h"
#include "result_files.h"
#include "sort_orders.h"
#include "walk_cost.h"

namespace bench {
namespace {

constexpr int kDailySize = 100000;
constexpr int kDailyRounds = 5;
const std::vector<int> kFullSizes{1000, 10000, 100000, 1000000};

struct Options {
  std::wstring plugin, work, folder;
  std::string out;     // where bench.json and bench.svg go, as given; none: the work folder
  std::string commit = "unknown";
  std::vector<int> sizes{kDailySize};
  int rounds = 0;  // 0: kDailyRounds, or with --full by size
  bool full = false;
  bool verbose = false;  // every round's figures too
  bool memoryProbe = false;
  std::vector<int> sortSizes{kDailySize};
  bool sortsOnly = false;  // only the sort of made-up entries
};

// The Windows form of a path, with no trailing backslash but a drive root's,
// since the bench joins names to it.
std::wstring TrimmedWindowsPath(std::wstring path) {
  path = emu::windowsPath(std::move(path));
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

constexpr char kCommand[] = "flz-bench";
constexpr char kUsage[] =
    "usage: flz-bench --plugin DLL --work FOLDER [--out FOLDER] [--commit TEXT] [--full] [--sizes N,N,...]\n"
    "                 [--rounds N] [--verbose] [--sorts-only]\n";

// CLI11 reads integers with strtoull's base 0, which skips leading spaces and
// takes 010 for 8: the counts are plain decimal, as the command line's are.
const CLI::Validator kDecimal(
    [](std::string& s) {
      const bool digits = !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
      return digits && (s.size() == 1 || s[0] != '0') ? std::string() : "Value " + s + " is not a decimal number";
    },
    "", "DECIMAL");

// The options, or the exit status when there are none to run with: 0 after
// the help, 64 for a usage error.
std::optional<Options> Parse(int argc, wchar_t** argv, int* status) {
  Options o;
  std::string plugin, work, folder;
  int rounds = 0;
  CLI::App app("Times the plugin against the raw enumeration, a std::filesystem peer and std::sort.", kCommand);
  app.allow_windows_style_options(false);  // /tmp/x is a path, not an option
  // ./run bench names the build's DLL and work folder first; ones given after them win.
  app.add_option("--plugin", plugin, "The plugin DLL")->type_name("DLL")->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--work", work, "Where the bench's folders are made and kept")
      ->type_name("FOLDER")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("--full", o.full, "Every size up to 1,000,000 (and the sorts at each), more rounds for smaller ones");
  app.add_option("--sizes", o.sizes, "Entries of each folder timed (100000; with --full 1000,10000,100000,1000000)")
      ->type_name("N,N,...")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->trigger_on_parse()  // each --sizes replaces the one before
      ->check(kDecimal.description(""))
      ->check(CLI::Range(1, INT_MAX).description(""));
  app.add_option("--rounds", rounds, "Timed rounds of each size (5; with --full more for smaller folders)")
      ->type_name("N")
      ->check(kDecimal.description(""))
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--out", o.out, "Where bench.json and bench.svg go (default: the work folder)")
      ->type_name("FOLDER")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--commit", o.commit, "The commit measured, for the picture's title (./run bench names it)")
      ->type_name("TEXT")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("--verbose", o.verbose, "Every round's figures too");
  app.add_flag("--sorts-only", o.sortsOnly, "Only the sort of made-up entries");
  // The bench runs itself with these to measure a list's memory in a fresh process.
  app.add_flag("--memory-probe", o.memoryProbe)->group("");
  app.add_option("--folder", folder)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->group("");

  std::vector<std::string> args{kCommand};
  for (int k = 1; k < argc; ++k) args.push_back(emu::toUtf8(argv[k]));
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    *status = 0;
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\n%s", kCommand, e.what(), kUsage);
    *status = 64;
    return std::nullopt;
  }
  if (!plugin.empty()) o.plugin = TrimmedWindowsPath(emu::fromUtf8(plugin));
  if (!work.empty()) o.work = TrimmedWindowsPath(emu::fromUtf8(work));
  o.folder = emu::fromUtf8(folder);
  if (app.count("--rounds")) o.rounds = std::max(1, rounds);
  if (o.full) {
    o.sortSizes = kFullSizes;
    if (!app.count("--sizes")) o.sizes = kFullSizes;
  }
  if (o.plugin.empty() || (o.memoryProbe ? o.folder.empty() : o.work.empty())) {
    std::fprintf(stderr, "%s: --plugin and %s are needed\n%s", kCommand, o.memoryProbe ? "--folder" : "--work", kUsage);
    *status = 64;
    return std::nullopt;
  }
  return o;
}

// Enough rounds that the small folders, which take milliseconds, give steady medians.
int RoundsFor(int entries, int requested, bool full) {
  if (requested > 0) return requested;
  if (!full) return kDailyRounds;
  return entries <= 1000 ? 21 : entries <= 10000 ? 11 : 7;
}

template <typename Body>
double Timed(Body&& body) {
  const int64_t start = Now();
  body();
  return SecondsSince(start);
}

std::vector<double> DatesOf(const std::vector<RawEntry*>& entries) {
  std::vector<double> dates;
  for (const RawEntry* e : entries) dates.push_back(e->modificationDate);
  return dates;
}

// One round: every figure once, moments apart. The warm-up round checks what
// the figures rest on and keeps nothing.
bool Round(PluginRuns& plugin, const std::wstring& folder, bool warmUp, SizeResult& r, std::string* error) {
  const std::wstring pattern = PatternOf(folder);
  int rawEntries = 0, handleEntries = 0;
  const double raw = Timed([&] { rawEntries = RawCount(pattern); });
  const double rawHandle = Timed([&] { handleEntries = RawHandleCount(folder); });
  RawList rawList = RawRecords(pattern);

  Construction c = plugin.construct(folder);
  std::vector<double> dates;
  const double read = plugin.readEverything(c.list, c.count, &dates);
  // std::sort gets the same dates in the order the plugin's sort starts from.
  const bool sameOrder = DatesOf(rawList.entries) == dates;
  const double sort = plugin.sortByModificationDate(c.list);
  const double stdSort = Timed([&] { StdSortByModificationDate(rawList.entries); });

  bool good = true;
  if (rawEntries != r.entries || handleEntries != r.entries ||
      static_cast<int>(rawList.entries.size()) != r.entries) {
    *error = "the raw passes found " + std::to_string(rawEntries) + " and " + std::to_string(handleEntries) +
             " entries";
    good = false;
  } else if (!c.ok || c.count != r.entries) {
    *error = "the plugin's list has OK " + std::to_string(c.ok) + ", Count " + std::to_string(c.count);
    good = false;
  } else if (!sameOrder) {
    *error = "the plugin and the raw pass saw the entries in different orders";
    good = false;
  } else if (warmUp) {
    const std::vector<double> sorted = DatesOf(rawList.entries);
    if (plugin.modificationDates(c.list, c.count) != sorted) {
      *error = "the plugin's sort and std::sort disagree";
      good = false;
    } else if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
      *error = "the folder holds equal modification dates";
      good = false;
    }
  }
  plugin.release(c.list);
  Free(rawList);

  size_t peerEntries = 0, plainEntries = 0;
  const double peer = PeerListing(folder, true, &peerEntries);
  const double plain = PeerListing(folder, false, &plainEntries);
  if (good && (peerEntries != static_cast<size_t>(r.entries) || plainEntries != peerEntries)) {
    *error = "the peer found " + std::to_string(peerEntries) + " entries";
    good = false;
  }
  if (!good || warmUp) return good;

  r.raw.push_back(raw);
  r.rawHandle.push_back(rawHandle);
  r.construct.push_back(c.seconds);
  r.read.push_back(read);
  r.sort.push_back(sort);
  r.stdSort.push_back(stdSort);
  r.peer.push_back(peer);
  r.peerWithoutAttributes.push_back(plain);
  ++r.rounds;
  return true;
}

FixedCosts MeasureFixedCosts(PluginRuns& plugin, const std::wstring& empty) {
  std::vector<double> raw, construct, call;
  for (int k = 0; k < 32; ++k) {
    const double r = Timed([&] { RawCount(PatternOf(empty)); });
    Construction c = plugin.construct(empty);
    const double e = plugin.emptyCall(c.list);
    plugin.release(c.list);
    if (k == 0) continue;
    raw.push_back(r);
    construct.push_back(c.seconds);
    call.push_back(e);
  }
  const HostCallCost host = plugin.hostCalls(empty);
  return FixedCosts{Median(raw), Median(construct), Median(call), host.seconds, static_cast<int>(host.names.size())};
}

int Run(const Options& o) {
  std::vector<SortFigures> sortFigures;
  if (o.sortsOnly) return RunSortOrders(TrimmedWindowsPath(FLZ_CHECKED_DLL), o.sortSizes, &sortFigures) ? 0 : 1;
  std::printf("flz-bench: plugin %ls\n", o.plugin.c_str());
  PluginRuns plugin;
  std::string error;
  if (!plugin.load(o.plugin, &error)) {
    std::fprintf(stderr, "flz-bench: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::wstring> folders, greekFolders;
  std::vector<int> sizes;
  std::vector<std::string> skipped;
  for (int n : o.sizes) {
    // A million empty files need some room; a machine without it skips that size.
    ULARGE_INTEGER free{};
    if (n >= 1000000 && GetDiskFreeSpaceExW(o.work.c_str(), &free, nullptr, nullptr) &&
        free.QuadPart < (uint64_t{4} << 30)) {
      skipped.push_back(std::to_string(n) + " entries skipped: less than 4 GiB free under the work folder");
      std::fprintf(stderr, "flz-bench: %s\n", skipped.back().c_str());
      continue;
    }
    sizes.push_back(n);
    folders.push_back(PrepareFolder(o.work, n, &error));
    if (folders.back().empty()) {
      std::fprintf(stderr, "flz-bench: %s\n", error.c_str());
      return 1;
    }
    // Only for the memory rows: the cost of names kept as UTF-16.
    greekFolders.push_back(PrepareFolder(o.work, n, &error, Script::Greek));
    if (greekFolders.back().empty()) {
      std::fprintf(stderr, "flz-bench: %s\n", error.c_str());
      return 1;
    }
  }
  const std::wstring empty = PrepareEmptyFolder(o.work, &error);
  if (empty.empty()) {
    std::fprintf(stderr, "flz-bench: %s\n", error.c_str());
    return 1;
  }
  const FixedCosts fixed = MeasureFixedCosts(plugin, empty);

  std::vector<SizeResult> results;
  std::vector<WalkCost> walks;
  for (size_t s = 0; s < sizes.size(); ++s) {
    SizeResult r;
    r.entries = sizes[s];
    const int rounds = RoundsFor(r.entries, o.rounds, o.full);
    // The warm-up and the rounds, two memory probes, the walk.
    const int steps = rounds + 4;
    Progress progress("timing " + std::to_string(r.entries) + " entries", steps, "steps");
    for (int k = 0; k <= rounds; ++k) {
      if (!Round(plugin, folders[s], k == 0, r, &error)) {
        std::fprintf(stderr, "flz-bench: %d entries: %s\n", r.entries, error.c_str());
        return 1;
      }
      progress.reached(k + 1);
    }
    r.memory = ProbeMemory(o.plugin, folders[s]);
    progress.reached(steps - 2);
    r.greekMemory = ProbeMemory(o.plugin, greekFolders[s]);
    progress.reached(steps - 1);
    walks.push_back(MeasureWalkCost(plugin.host(), folders[s], r.entries, rounds));
    progress.reached(steps);
    results.push_back(r);
    // Each size's figures as soon as they are measured.
    if (o.verbose) PrintRounds({r});
    PrintTable({r});
    PrintWalkCosts({walks.back()});
    std::fflush(stdout);
  }
  const std::string audit = plugin.audit();
  if (!audit.empty()) std::printf("the emulator saw faults or references still held:\n%s", audit.c_str());
  const bool sorts = RunSortOrders(TrimmedWindowsPath(FLZ_CHECKED_DLL), o.sortSizes, &sortFigures);
  // The sizes side by side, then the same summary lines whatever was run.
  if (results.size() > 1) {
    PrintTable(results);
    PrintWalkCosts(walks);
  }
  PrintSummary(results, fixed);
  for (const std::string& line : skipped) std::printf("%s\n", line.c_str());

  // The same figures for programs and for the eye, and where they are.
  const RunFigures figures{{DescribeMachine(), o.commit, emu::toUtf8(o.plugin)}, results, walks, fixed, sortFigures, skipped};
  const std::string out = o.out.empty() ? emu::toUtf8(o.work) : o.out;
  const char separator = out.find('/') != std::string::npos ? '/' : '\\';
  const std::wstring folder = TrimmedWindowsPath(emu::fromUtf8(out));
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    std::fprintf(stderr, "flz-bench: cannot make %s (error %lu)\n", out.c_str(), GetLastError());
    return 1;
  }
  for (const auto& [name, text] : {std::pair<const char*, std::string>{"bench.json", ResultsJson(figures)},
                                   {"bench.svg", ResultsSvg(figures)}}) {
    if (!WriteWholeFile(folder + L"\\" + emu::fromUtf8(name), text, &error)) {
      std::fprintf(stderr, "flz-bench: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: %s%c%s\n", std::string(name) == "bench.svg" ? "picture" : "figures", out.c_str(), separator, name);
  }
  return audit.empty() && sorts ? 0 : 1;
}

}  // namespace
}  // namespace bench

int wmain(int argc, wchar_t** argv) {
  // Lines end in LF alone, as every other tool's here.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int status = 0;
  const std::optional<bench::Options> o = bench::Parse(argc, argv, &status);
  if (!o) return status;
  if (o->memoryProbe) return bench::RunMemoryProbe(o->plugin, o->folder);
  return bench::Run(*o);
}
