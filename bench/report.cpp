#include "report.h"

#include <cstdio>
#include <functional>

#include "clock.h"

namespace bench {
namespace {

constexpr int kLabelWidth = 44;
constexpr int kCellWidth = 20;

void Row(const char* label, const std::vector<SizeResult>& sizes,
         const std::function<std::string(const SizeResult&)>& cell) {
  std::printf("%-*s", kLabelWidth, label);
  for (const SizeResult& s : sizes) std::printf("%*s", kCellWidth, cell(s).c_str());
  std::printf("\n");
}

// Milliseconds, and microseconds per entry in brackets.
std::string Time(const std::vector<double>& samples, int entries) {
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
  for (size_t k = 0; k < numerator.size() && k < denominator.size(); ++k)
    if (denominator[k] > 0) ratios.push_back(numerator[k] / denominator[k]);
  return Median(ratios);
}

void PrintRounds(const std::vector<SizeResult>& sizes) {
  for (const SizeResult& s : sizes) {
    std::printf("\n%d entries, ms per round: raw, raw two passes, construction (count, fill), sort, std::sort\n",
                s.entries);
    for (size_t k = 0; k < s.raw.size(); ++k)
      std::printf("  %9.2f %9.2f %9.2f (%.2f, %.2f) %8.2f %8.2f\n", s.raw[k] * 1e3, s.rawTwoPasses[k] * 1e3,
                  s.construct[k] * 1e3, s.constructCount[k] * 1e3, s.constructFill[k] * 1e3, s.sort[k] * 1e3,
                  s.stdSort[k] * 1e3);
  }
}

void PrintReport(const std::vector<SizeResult>& sizes, const FixedCosts& fixed) {
  if (sizes.empty()) return;
  std::printf("\nTimes: median ms over the rounds after one warm-up (us per entry in brackets).\n");
  std::printf("Ratios: median of the per-round ratios.\n\n");
  Row("entries", sizes, [](const SizeResult& s) { return std::to_string(s.entries); });
  Row("timed rounds", sizes, [](const SizeResult& s) { return std::to_string(s.rounds); });
  auto time = [&](const char* label, std::vector<double> SizeResult::*samples) {
    Row(label, sizes, [samples](const SizeResult& s) { return Time(s.*samples, s.entries); });
  };
  time("raw count pass (the floor)", &SizeResult::raw);
  time("raw two passes, one block per entry", &SizeResult::rawTwoPasses);
  time("  count pass", &SizeResult::rawCount);
  time("  fill pass, allocating", &SizeResult::rawFill);
  time("  fill pass into the records made", &SizeResult::rawRefill);
  time("  GlobalAlloc alone, one per record", &SizeResult::allocations);
  time("plugin: construction", &SizeResult::construct);
  time("  count enumeration", &SizeResult::constructCount);
  time("  fill enumeration", &SizeResult::constructFill);
  Row("  the rest (host calls, array, dispatch)", sizes, [](const SizeResult& s) {
    std::vector<double> rest;
    for (size_t k = 0; k < s.construct.size(); ++k)
      rest.push_back(s.construct[k] - s.constructCount[k] - s.constructFill[k]);
    return Time(rest, s.entries);
  });
  time("plugin: read every value (19 calls)", &SizeResult::read);
  time("plugin: SortByModificationDate", &SizeResult::sort);
  time("std::sort, same dates and order", &SizeResult::stdSort);
  time("peer: directory_iterator", &SizeResult::peer);
  time("peer without GetFileAttributesW", &SizeResult::peerWithoutAttributes);
  auto memory = [&](const char* label, double MemoryFigures::*figure) {
    Row(label, sizes, [figure](const SizeResult& s) {
      return s.memory.measured ? Ratio(s.memory.*figure) : std::string("-");
    });
  };
  memory("memory: bytes/entry Wine keeps, raw pass", &MemoryFigures::enumerationPerEntry);
  memory("memory: bytes/entry, a list", &MemoryFigures::growthPerEntry);
  memory("memory: bytes/entry, a second list", &MemoryFigures::secondGrowthPerEntry);
  memory("memory: bytes/entry, blocks as requested", &MemoryFigures::requestedPerEntry);
  auto ratio = [&](const char* label, std::vector<double> SizeResult::*a, std::vector<double> SizeResult::*b) {
    Row(label, sizes, [a, b](const SizeResult& s) { return Ratio(RatioMedian(s.*a, s.*b)); });
  };
  ratio("construct/raw", &SizeResult::construct, &SizeResult::raw);
  ratio("construct/raw two passes", &SizeResult::construct, &SizeResult::rawTwoPasses);
  ratio("raw two passes/raw", &SizeResult::rawTwoPasses, &SizeResult::raw);
  ratio("count enumeration/raw", &SizeResult::constructCount, &SizeResult::raw);
  ratio("fill enumeration/raw", &SizeResult::constructFill, &SizeResult::raw);
  ratio("raw fill pass/raw", &SizeResult::rawFill, &SizeResult::raw);
  ratio("raw fill pass without allocating/raw", &SizeResult::rawRefill, &SizeResult::raw);
  ratio("peer/construct", &SizeResult::peer, &SizeResult::construct);
  ratio("peer without attributes/construct", &SizeResult::peerWithoutAttributes, &SizeResult::construct);
  ratio("sort/std::sort", &SizeResult::sort, &SizeResult::stdSort);

  std::printf("\nFixed costs (empty folder): raw count pass %.1f us, construction %.1f us, so %.1f us of "
              "host calls and dispatch per construction; one emulated method call %.2f us.\n",
              fixed.rawEmpty * 1e6, fixed.constructEmpty * 1e6, (fixed.constructEmpty - 2 * fixed.rawEmpty) * 1e6,
              fixed.emptyCall * 1e6);
  for (const SizeResult& s : sizes)
    if (!s.memory.measured) std::printf("memory at %d: %s\n", s.entries, s.memory.error.c_str());
    else if (&s == &sizes.back()) std::printf("memory counter: %s\n", s.memory.counter.c_str());

  const SizeResult& last = sizes.back();
  const double constructRaw = RatioMedian(last.construct, last.raw);
  const double peerConstruct = RatioMedian(last.peer, last.construct);
  const double sortStd = RatioMedian(last.sort, last.stdSort);
  const double bytes = last.memory.measured ? last.memory.growthPerEntry : -1.0;
  auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  std::printf("targets at %d entries: construct/raw <= 2.1 %s, peer/construct >= 2.5 %s, "
              "sort/std::sort <= 1.5 %s, bytes/entry <= 192 %s\n",
              last.entries, verdict(constructRaw <= 2.1), verdict(peerConstruct >= 2.5), verdict(sortStd <= 1.5),
              verdict(bytes >= 0 && bytes <= 192));
  std::printf("bench %d: construct/raw %.2f, peer/construct %.2f, sort/std::sort %.2f, bytes/entry %.0f\n",
              last.entries, constructRaw, peerConstruct, sortStd, bytes);
}

}  // namespace bench
