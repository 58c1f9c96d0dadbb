/*
 * Times the walk of ./run list over a finished list against a bare find-function pass over the
 * same folder. Each round of MeasureWalkCost takes a raw pass, a table walk and a JSON walk, so
 * that its ratios pair times taken close together. Each TimedWalk makes a list of its own and
 * hands it to walkList with the printer chosen.
 */
#include "walk_cost.h"

#include <cstdio>
#include <vector>

#include "baselines.h"
#include "clock.h"
#include "folders.h"
#include "listing.h"
#include "printers.h"
#include "report.h"

namespace bench {
namespace {

// Seconds of one walk over a new list of the folder; the lines are formatted
// and dropped, as a soak's early rounds are.
double TimedWalk(emu::Host& host, const std::wstring& folder, bool json) {
  emu::HostObject item = host.folderItem(folder);
  emu::HostObject list = host.construct(flzcli::kClassName, {emu::Value::Item(item)});
  host.release(item);
  if (!list) return -1;
  flzcli::Output out(false);
  flzcli::JsonPrinter jsonPrinter(out, false);
  flzcli::TablePrinter tablePrinter(out, false);
  flzcli::EntrySink& sink = json ? static_cast<flzcli::EntrySink&>(jsonPrinter) : tablePrinter;
  // The list and both printers exist by now, so only the reading and formatting are timed.
  const int64_t start = Now();
  flzcli::walkList(host, list, folder, flzcli::WalkOptions{}, sink);
  return SecondsSince(start);
}

}  // namespace

WalkCost MeasureWalkCost(emu::Host& host, const std::wstring& folder, int entries, int rounds) {
  WalkCost c;
  c.entries = entries;
  std::vector<double> raw, table, json;
  for (int k = 0; k <= rounds; ++k) {  // the first a warm-up
    const int64_t start = Now();
    RawCount(PatternOf(folder));
    const double r = SecondsSince(start);
    const double t = TimedWalk(host, folder, false);
    const double j = TimedWalk(host, folder, true);
    if (k == 0) continue;
    raw.push_back(r);
    table.push_back(t);
    json.push_back(j);
  }
  c.raw = Median(raw);
  c.table = Median(table);
  c.json = Median(json);
  c.tableRatio = RatioMedian(table, raw);
  c.jsonRatio = RatioMedian(json, raw);
  return c;
}

void PrintWalkCosts(const std::vector<WalkCost>& costs) {
  std::printf("\n./run list's walk of a list made (every method of every entry, each line formatted), "
              "us per entry and as a ratio to one raw pass:\n");
  // A table median of 0.025 s over 10,000 entries prints as 2.50 us. The ratio beside it can
  // differ from the quotient of the two printed times, because it is the median of the ratios of
  // single rounds.
  for (const WalkCost& c : costs)
    std::printf("  %7d entries: raw %.2f, table %.2f (%.2fx, target <= 2.5), JSON %.2f (%.2fx, target <= 3.5)\n",
                c.entries, c.raw * 1e6 / c.entries, c.table * 1e6 / c.entries, c.tableRatio,
                c.json * 1e6 / c.entries, c.jsonRatio);
}

}  // namespace bench
