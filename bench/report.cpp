/*
 * Turns the samples of a run into text on stdout: a table with one column per folder size, the
 * single rounds, and a summary with verdicts against the targets. Samples arrive in seconds and
 * are scaled only where they are printed. RatioMedian and Flatness hold arithmetic that the JSON
 * results use too, so printed and stored figures follow the same rules. The functions keep no
 * state between calls and only read the results passed in.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "clock.h"

namespace bench {
namespace {

constexpr int kLabelWidth = 44;
constexpr int kCellWidth = 20;

// The label is padded on the right and each cell on the left, so the columns line up. The widths
// are minimums: a longer text is printed whole and pushes the rest of its row to the right.
void Row(const char* label, const std::vector<SizeResult>& sizes,
         const std::function<std::string(const SizeResult&)>& cell) {
  std::printf("%-*s", kLabelWidth, label);
  for (const SizeResult& s : sizes) std::printf("%*s", kCellWidth, cell(s).c_str());
  std::printf("\n");
}

// Milliseconds, and microseconds per entry in brackets.
std::string Time(const std::vector<double>& samples, int entries) {
  // No samples gives "-", not a time of 0. Otherwise a median of 0.05 s over 10000 entries prints
  // "50.00 (5.00)": 50 ms in all, 5 us per entry.
  if (samples.empty()) return "-";
  const double m = Median(samples);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f (%.2f)", m * 1e3, m * 1e6 / entries);
  return buf;
}

std::string Ratio(double r) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", r);
  return buf;
}

}  // namespace

double RatioMedian(const std::vector<double>& numerator, const std::vector<double>& denominator) {
  std::vector<double> ratios;
  // Samples pair up by round; a longer vector's surplus and rounds with a zero denominator are
  // left out. Taking the median last is not the same as dividing two medians: {2, 9, 4} over {1,
  // 3, 4} gives 2, 3 and 1, so 2, while the medians 4 and 3 would give 1.33.
  for (size_t k = 0; k < numerator.size() && k < denominator.size(); ++k)
    if (denominator[k] > 0) ratios.push_back(numerator[k] / denominator[k]);
  return Median(ratios);
}

void PrintRounds(const std::vector<SizeResult>& sizes) {
  for (const SizeResult& s : sizes) {
    std::printf("\n%d entries, ms per round: raw find pass, raw handle pass, construction, sort, std::sort\n",
                s.entries);
    // raw alone sets the number of rounds, so the other four vectors must hold at least as many
    // samples.
    for (size_t k = 0; k < s.raw.size(); ++k)
      std::printf("  %9.2f %9.2f %9.2f %8.2f %8.2f\n", s.raw[k] * 1e3, s.rawHandle[k] * 1e3, s.construct[k] * 1e3,
                  s.sort[k] * 1e3, s.stdSort[k] * 1e3);
  }
}

void PrintTable(const std::vector<SizeResult>& sizes) {
  if (sizes.empty()) return;
  std::printf("\nTimes: median ms over the rounds after one warm-up (us per entry in brackets).\n");
  std::printf("Ratios: median of the per-round ratios.\n\n");
  Row("entries", sizes, [](const SizeResult& s) { return std::to_string(s.entries); });
  Row("timed rounds", sizes, [](const SizeResult& s) { return std::to_string(s.rounds); });
  // The pointer to member picks which sample vector a row shows, so one lambda serves all the
  // timing rows. Each cell divides by the entry count of its own column.
  auto time = [&](const char* label, std::vector<double> SizeResult::*samples) {
    Row(label, sizes, [samples](const SizeResult& s) { return Time(s.*samples, s.entries); });
  };
  time("raw find-function pass", &SizeResult::raw);
  time("raw handle pass, 64 KiB batches", &SizeResult::rawHandle);
  time("plugin: construction", &SizeResult::construct);
  time("plugin: read every value (19 calls)", &SizeResult::read);
  time("plugin: SortByModificationDate", &SizeResult::sort);
  time("std::sort, same dates and order", &SizeResult::stdSort);
  time("peer: directory_iterator", &SizeResult::peer);
  time("peer without GetFileAttributesW", &SizeResult::peerWithoutAttributes);
  // A size whose memory was not measured shows "-", so that its default figures are not read as
  // results.
  auto memory = [&](const char* label, double MemoryFigures::*figure) {
    Row(label, sizes, [figure](const SizeResult& s) {
      return s.memory.measured ? Ratio(s.memory.*figure) : std::string("-");
    });
  };
  memory("memory: bytes/entry Wine keeps, raw pass", &MemoryFigures::enumerationPerEntry);
  memory("memory: bytes/entry, a list", &MemoryFigures::growthPerEntry);
  Row("memory: bytes/entry, a list, Greek names", sizes, [](const SizeResult& s) {
    return s.greekMemory.measured ? Ratio(s.greekMemory.growthPerEntry) : std::string("-");
  });
  memory("memory: bytes/entry, a second list", &MemoryFigures::secondGrowthPerEntry);
  memory("memory: bytes/entry, blocks as requested", &MemoryFigures::requestedPerEntry);
  auto ratio = [&](const char* label, std::vector<double> SizeResult::*a, std::vector<double> SizeResult::*b) {
    Row(label, sizes, [a, b](const SizeResult& s) { return Ratio(RatioMedian(s.*a, s.*b)); });
  };
  ratio("construct/raw find pass", &SizeResult::construct, &SizeResult::raw);
  ratio("construct/raw handle pass", &SizeResult::construct, &SizeResult::rawHandle);
  ratio("raw handle pass/raw find pass", &SizeResult::rawHandle, &SizeResult::raw);
  ratio("peer/construct", &SizeResult::peer, &SizeResult::construct);
  ratio("peer without attributes/construct", &SizeResult::peerWithoutAttributes, &SizeResult::construct);
  ratio("sort/std::sort", &SizeResult::sort, &SizeResult::stdSort);
  // Redirected output is buffered in blocks; the flush puts the table out now, even if the run
  // stops later.
  std::fflush(stdout);
}

void PrintSummary(const std::vector<SizeResult>& sizes, const FixedCosts& fixed) {
  std::printf("\nFixed costs (empty folder): raw find pass %.1f us, construction %.1f us; the %d host calls "
              "of a construction, replayed in a batch, %.2f us; one emulated method call %.2f us.\n",
              fixed.rawEmpty * 1e6, fixed.constructEmpty * 1e6, fixed.hostCallCount, fixed.hostCalls * 1e6,
              fixed.emptyCall * 1e6);
  // Errors are printed for each size, but the name of the counter only once, at the last size and
  // only if memory was measured there.
  for (const SizeResult& s : sizes) {
    if (!s.memory.measured) std::printf("memory at %d: %s\n", s.entries, s.memory.error.c_str());
    else if (&s == &sizes.back()) std::printf("memory counter: %s\n", s.memory.counter.c_str());
    if (!s.greekMemory.measured) std::printf("memory at %d, Greek names: %s\n", s.entries, s.greekMemory.error.c_str());
  }

  const double flat = Flatness(sizes);
  auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  for (const SizeResult& s : sizes) {
    const double constructRaw = RatioMedian(s.construct, s.raw);
    const double constructHandle = RatioMedian(s.construct, s.rawHandle);
    const double peerConstruct = RatioMedian(s.peer, s.construct);
    const double sortStd = RatioMedian(s.sort, s.stdSort);
    // -1 marks a figure that was not measured. It shows as -1 in the "bench" line, and the bytes
    // >= 0 test below turns it into MISSED; without that test -1 would pass as under the limit.
    const double bytes = s.memory.measured ? s.memory.growthPerEntry : -1.0;
    const double greekBytes = s.greekMemory.measured ? s.greekMemory.growthPerEntry : -1.0;
    std::printf("targets at %d entries: construct/raw <= %.2f %s, construct/handle <= %.2f %s, "
                "sort/std::sort <= %.2f %s, bytes/entry <= %.0f %s\n",
                s.entries, kConstructRawTarget, verdict(constructRaw <= kConstructRawTarget), kConstructHandleTarget,
                verdict(constructHandle <= kConstructHandleTarget), kSortStdSortTarget,
                verdict(sortStd <= kSortStdSortTarget), kBytesPerEntryTarget,
                verdict(bytes >= 0 && bytes <= kBytesPerEntryTarget));
    std::printf("bench %d: construct/raw %.2f, construct/handle %.2f, peer/construct %.2f, sort/std::sort %.2f, "
                "bytes/entry %.0f, Greek names %.0f\n",
                s.entries, constructRaw, constructHandle, peerConstruct, sortStd, bytes, greekBytes);
  }
  // Flatness returns 0 when there is nothing to compare, and then no verdict is printed.
  if (flat > 0)
    std::printf("construction per entry from 10000 entries on: largest/smallest %.2f, <= %.1f %s\n", flat,
                kFlatnessTarget, verdict(flat <= kFlatnessTarget));
}

double Flatness(const std::vector<SizeResult>& sizes) {
  double least = 0, most = 0;
  int compared = 0;
  for (const SizeResult& s : sizes) {
    if (s.entries < 10000) continue;
    ++compared;
    const double perEntry = Median(s.construct) / s.entries;
    // 0 means no size seen yet, so the first large size sets the minimum. With 10000 entries in
    // 0.05 s and 100000 in 0.6 s, the costs are 5 and 6 us per entry and the result is 1.2.
    least = least == 0 ? perEntry : std::min(least, perEntry);
    most = std::max(most, perEntry);
  }
  return least > 0 && compared > 1 ? most / least : 0;  // one size has nothing to stray from
}

}  // namespace bench
