// The bench's table: one row per figure, one column per folder size.
#pragma once

#include <string>
#include <vector>

#include "memory_probe.h"

namespace bench {

// The samples of every timed round of one folder size, in seconds.
struct SizeResult {
  int entries = 0;
  int rounds = 0;
  std::vector<double> raw, rawHandle;  // one bare pass of the find functions, of the handle reading
  std::vector<double> construct;
  std::vector<double> read, sort, stdSort, peer, peerWithoutAttributes;
  MemoryFigures memory;
  MemoryFigures greekMemory;  // a folder of as many names, none of them in one byte per character
};

struct FixedCosts {
  double rawEmpty = 0, constructEmpty = 0, emptyCall = 0;  // seconds, medians
  double hostCalls = 0;  // the host calls of one construction, replayed in a batch
  int hostCallCount = 0;
};

// The targets of the summary, each a limit a figure must not pass.
constexpr double kConstructRawTarget = 0.85;
constexpr double kConstructHandleTarget = 1.15;
constexpr double kSortStdSortTarget = 0.75;
constexpr double kBytesPerEntryTarget = 75;
constexpr double kFlatnessTarget = 1.3;  // construction per entry, largest/smallest from 10,000 entries on

// Construction per entry from 10,000 entries on, largest over smallest; 0
// where fewer than two sizes are that large.
double Flatness(const std::vector<SizeResult>& sizes);

// The rows of every figure, one column per size; printed at once.
void PrintTable(const std::vector<SizeResult>& sizes);
// The fixed costs, then per size its targets and its "bench N:" line.
void PrintSummary(const std::vector<SizeResult>& sizes, const FixedCosts& fixed);

// The main figures of every round, in ms, to show how much they scatter.
void PrintRounds(const std::vector<SizeResult>& sizes);

// Medians of the per-round ratios: each pairs figures taken moments apart.
double RatioMedian(const std::vector<double>& numerator, const std::vector<double>& denominator);

}  // namespace bench
