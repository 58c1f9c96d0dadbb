// What the bench is doing, on stderr, while it makes a folder or times a size:
// the task, how many of how many, a percentage. On a terminal at most one line
// a second, so that a long step still shows it moves; elsewhere (a log, a
// pipe) one line per step, so that the log says what ended when.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Whether a progress line is due. A step ends where the task counts its
// steps, or at its last unit where it counts finer units (entries made).
class Pacer {
 public:
  explicit Pacer(bool terminal) : terminal_(terminal) {}
  bool due(double now, bool stepEnded);

 private:
  bool terminal_;
  double last_ = -1e300;  // seconds of the last line
};

class Progress {
 public:
  // A task of `total` units named by `what` ("making entries-1000"); with
  // eachUnitAStep false, only its last unit ends a step.
  Progress(std::string what, int64_t total, std::string unit, bool eachUnitAStep = true);
  // `done` of the total units are done.
  void reached(int64_t done);

 private:
  std::string what_, unit_;
  int64_t total_;
  bool eachUnitAStep_;
};

// "what: done of total unit (percent%)".
std::string ProgressLine(const std::string& what, int64_t done, int64_t total, const std::string& unit);

}  // namespace bench
