// What flz-check prints, as it goes: a table for people, or JSON lines for
// scripts, one object a line, each with the format's version and its kind.
// The keys of each kind are fixed (the class reference lists them).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "comparison.h"
#include "system_info.h"

namespace flzcheck {

constexpr int kReportFormat = 1;

struct CaseResult {
  std::string name;
  std::string result;  // "pass", "fail", "skipped"
  std::string detail;  // what it showed; for a skip, the system's reason
  std::vector<Row> rows;  // the rows of its checks that are not plain passes
};

struct CaseTotals {
  int run = 0, passed = 0, failed = 0, skipped = 0;
};

class Report {
 public:
  explicit Report(bool json) : json_(json) {}

  // The first line(s): the system, the volume of `folder` and the plugin.
  void system(const SystemInfo& info, const std::string& folder, bool scratch);
  void row(const Row& row);
  void caseResult(const CaseResult& result);
  // The last line(s); `cases` only for --scratch.
  void summary(const Totals& totals, const CaseTotals* cases, int status);

 private:
  void rowLine(const Row& row, const std::string* caseName, const char* indent);

  bool json_;
  std::map<std::string, int64_t> skippedReasons_;
};

}  // namespace flzcheck
