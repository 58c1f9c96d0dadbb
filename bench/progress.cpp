/*
 * Prints the progress of long tasks on stderr, with a single pacer deciding for all tasks when a
 * line may appear. Progress::reached asks that pacer first and formats and flushes a line only
 * when one is due.
 */
#include "progress.h"

#include <windows.h>

#include <cstdio>
#include <utility>

#include "clock.h"

namespace bench {
namespace {

// One pacer for every task of the run: the terminal's limit holds across them.
Pacer& SharedPacer() {
  static Pacer pacer(GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR);
  return pacer;
}

}  // namespace

bool Pacer::due(double now, bool stepEnded) {
  // On a terminal only the clock counts and stepEnded is ignored. last_ starts at -1e300, so the
  // first call is due at once.
  const bool due = terminal_ ? now - last_ >= 1.0 : stepEnded;
  if (due) last_ = now;
  return due;
}

std::string ProgressLine(const std::string& what, int64_t done, int64_t total, const std::string& unit) {
  char line[256];
  // The division truncates: 3 of 8 shows 37%. A total of 0 shows 100% instead of dividing by zero.
  std::snprintf(line, sizeof line, "%s: %lld of %lld %s (%lld%%)", what.c_str(), static_cast<long long>(done),
                static_cast<long long>(total), unit.c_str(),
                static_cast<long long>(total > 0 ? done * 100 / total : 100));
  return line;
}

Progress::Progress(std::string what, int64_t total, std::string unit, bool eachUnitAStep)
    : what_(std::move(what)), unit_(std::move(unit)), total_(total), eachUnitAStep_(eachUnitAStep) {}

void Progress::reached(int64_t done) {
  if (!SharedPacer().due(Seconds(Now()), eachUnitAStep_ || done == total_)) return;
  std::fprintf(stderr, "flz-bench: %s\n", ProgressLine(what_, done, total_, unit_).c_str());
  std::fflush(stderr);
}

}  // namespace bench
