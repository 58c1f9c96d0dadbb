// The cases this project knows to be hard, each made in a folder of its own
// inside the scratch folder, checked as any folder is, and held to what the
// class reference promises for it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "comparison.h"
#include "emulator/host.h"
#include "listing.h"
#include "report.h"

namespace flzcheck {

// The system could not make a case as asked: the case is skipped, with the
// system's own reason.
struct Skip {
  std::string reason;
};

// What a case works with: its folder, ways to fill it that skip the case when
// the system refuses, the check, and its own expectations.
class CaseRun {
 public:
  CaseRun(emu::Host& host, std::wstring folder) : host_(host), folder_(std::move(folder)) {}

  emu::Host& host() { return host_; }
  const std::wstring& folder() const { return folder_; }  // plain, as a host program names it
  std::wstring plain(const std::wstring& name) const;     // a name's plain path in the folder
  // A name's path in the \\?\ form, which the system takes as it stands, so
  // that names the plain form drops (a trailing dot, a device name) are made.
  std::wstring verbatim(const std::wstring& name) const;

  // Each throws Skip with the system's reason when the system refuses; names
  // are relative to the case's folder, with backslashes.
  void makeFile(const std::wstring& name, uint64_t size = 0);
  void makeFolder(const std::wstring& name);
  // Sets an entry's creation and last-write times; answers them as the
  // system then keeps them.
  FileData setTimes(const std::wstring& name, uint64_t created, uint64_t written);
  FileData dataOf(const std::wstring& name);
  [[noreturn]] void skip(const std::string& what, DWORD error);  // what failed, and the system's reason

  // Checks a folder (the case's own by default, given as flz-list would hand
  // it over) and answers each folder's list, the listed folder last. Its rows
  // are the case's; `changes` false keeps rows of entries that appeared,
  // vanished or changed out of them (only counted).
  std::vector<PluginFolder> check(const std::wstring& folder = L"", const flzcli::WalkOptions& options = {},
                                  bool changes = true);
  // The listed folder's entry of that name; throws when there is none (a
  // difference row says so already).
  static const PluginEntry& entryNamed(const PluginFolder& folder, const std::wstring& name);

  void expect(bool holds, const std::string& what);
  void note(const std::string& text);

  CaseResult result(const std::string& name) const;

 private:
  emu::Host& host_;
  std::wstring folder_;
  std::vector<Row> rows_;
  std::vector<std::string> failed_, notes_;
  Totals totals_;
  int64_t quietChanges_ = 0;

  friend Totals caseTotals(const CaseRun& run);
};

struct ScratchCase {
  const char* name;
  void (*run)(CaseRun& run);
};

const std::vector<ScratchCase>& scratchCases();

// Runs every case in its own folder inside `scratch` (a plain path), printing
// a row for each; answers the totals of their checks.
Totals runScratchCases(emu::Host& host, const std::wstring& scratch, Report& report, CaseTotals& cases);

}  // namespace flzcheck
