// The cases' runner and what each case works with.
#include <stdexcept>

#include "emulator/utf8.h"
#include "folder_check.h"
#include "interrupts.h"
#include "paths.h"
#include "scratch_cases.h"
#include "system_reading.h"

namespace flzcheck {

namespace {

struct ExpectationsUnmet {};  // a case ends early where nothing further can be checked

}  // namespace

std::wstring CaseRun::plain(const std::wstring& name) const { return folder_ + L"\\" + name; }

std::wstring CaseRun::verbatim(const std::wstring& name) const { return entryPath(verbatimPath(folder_), name); }

// Throws, so callers need no return after it. runScratchCases catches the Skip and reports the
// case as skipped, not failed.
void CaseRun::skip(const std::string& what, DWORD error) { throw Skip{what + ": " + systemMessage(error)}; }

void CaseRun::makeFile(const std::wstring& name, uint64_t size) {
  // CREATE_NEW fails when the name is already there, so a case cannot go on with a file it did not
  // make.
  HANDLE file = CreateFileW(verbatim(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) skip("CreateFileW(" + emu::toUtf8(name) + ")", GetLastError());
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // A new file is already empty, so size 0 needs no call. Otherwise the end is moved without
  // writing any data.
  const bool sized = size == 0 || (SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
  // Read before CloseHandle, which may set an error of its own; it is used only when sizing
  // failed.
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!sized) skip("SetEndOfFile(" + emu::toUtf8(name) + ", " + std::to_string(size) + ")", error);
}

void CaseRun::makeFolder(const std::wstring& name) {
  if (!CreateDirectoryW(verbatim(name).c_str(), nullptr)) skip("CreateDirectoryW(" + emu::toUtf8(name) + ")", GetLastError());
}

FileData CaseRun::dataOf(const std::wstring& name) {
  DWORD error = 0;
  std::optional<FileData> d = fileData(verbatim(name), error);
  if (!d) skip("reading " + emu::toUtf8(name) + " back", error);
  return *d;
}

// Answers the data read back after the change, not the values asked for, since a file system may
// keep times more coarsely. The access time is left alone by the null argument.
FileData CaseRun::setTimes(const std::wstring& name, uint64_t created, uint64_t written) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, so folders can be dated
  // too.
  HANDLE file = CreateFileW(verbatim(name).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) skip("opening " + emu::toUtf8(name) + " to date it", GetLastError());
  // FILETIME holds two 32-bit halves: 0x100000005 becomes low 5 and high 1.
  const FILETIME c{static_cast<DWORD>(created), static_cast<DWORD>(created >> 32)};
  const FILETIME w{static_cast<DWORD>(written), static_cast<DWORD>(written >> 32)};
  const bool set = SetFileTime(file, &c, nullptr, &w);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!set) skip("SetFileTime(" + emu::toUtf8(name) + ")", error);
  return dataOf(name);
}

// An empty folder name means the case's own folder. A case may call this several times: rows and
// totals add up over the calls, and result() reports their sum.
std::vector<PluginFolder> CaseRun::check(const std::wstring& folder, const flzcli::WalkOptions& options, bool changes) {
  const std::wstring path = folder.empty() ? folder_ : flzcli::absoluteWindowsPath(folder);
  FolderCheck c = checkFolder(
      host_, path, options,
      [&](const Row& r) {
        // Unless the case expects changes, a Changed row is only counted; result() mentions the
        // count but does not fail the case for it.
        if (r.kind == RowKind::Changed && !changes) ++quietChanges_;
        else rows_.push_back(r);
      },
      true);
  totals_ += c.totals;
  return std::move(c.folders);
}

// The reference points into the folder passed in, which must outlive it. A missing name ends the
// case by ExpectationsUnmet, which the runner turns into a failed expectation.
const PluginEntry& CaseRun::entryNamed(const PluginFolder& folder, const std::wstring& name) {
  for (const PluginEntry& e : folder.entries)
    if (e.name == name) return e;
  throw ExpectationsUnmet();
}

// Records the failure and returns, so one run can show several unmet expectations.
void CaseRun::expect(bool holds, const std::string& what) {
  if (!holds) failed_.push_back(what);
}

void CaseRun::note(const std::string& text) { notes_.push_back(text); }

// Joins the parts with "; " in a fixed order, differences first: 1 difference over 3 entries gives
// "1 difference; 3 entries checked". Differences or failed expectations make it a fail; notes do
// not.
CaseResult CaseRun::result(const std::string& name) const {
  CaseResult r;
  r.name = name;
  r.rows = rows_;
  std::string detail;
  auto add = [&](const std::string& part) { detail += (detail.empty() ? "" : "; ") + part; };
  if (totals_.differences) add(std::to_string(totals_.differences) + " difference" + (totals_.differences == 1 ? "" : "s"));
  for (const std::string& f : failed_) add("not so: " + f);
  add(std::to_string(totals_.entries) + (totals_.entries == 1 ? " entry" : " entries") + " checked");
  if (quietChanges_) add(std::to_string(quietChanges_) + " appeared, vanished or changed meanwhile");
  for (const std::string& n : notes_) add(n);
  r.result = totals_.differences || !failed_.empty() ? "fail" : "pass";
  r.detail = detail;
  return r;
}

Totals caseTotals(const CaseRun& run) { return run.totals_; }

Totals runScratchCases(emu::Host& host, const std::wstring& scratch, Report& report, CaseTotals& cases) {
  Totals totals;
  int number = 0;
  for (const ScratchCase& c : scratchCases()) {
    stopIfInterrupted();
    char prefix[8];
    // Numbers run from 1 in the list's order, so the first case's folder starts with "01-".
    std::snprintf(prefix, sizeof prefix, "%02d-", ++number);
    const std::wstring folder = scratch + L"\\" + emu::fromUtf8(prefix + std::string(c.name));
    CaseRun run(host, folder);
    CaseResult result;
    try {
      // Outside the inner try but inside the outer one: a folder that cannot be made skips the
      // case before any of its code runs.
      if (!CreateDirectoryW(verbatimPath(folder).c_str(), nullptr)) run.skip("CreateDirectoryW", GetLastError());
      try {
        c.run(run);
      } catch (const ExpectationsUnmet&) {
        run.expect(false, "an entry the case made is not in the list");
      }
      // Built after the inner catch, so an early end still shows the rows and notes gathered up to
      // then.
      result = run.result(c.name);
    } catch (const Skip& s) {
      result = CaseResult{c.name, "skipped", s.reason, {}};
    }
    // Counted for skipped cases as well: what they checked before the skip stays in the totals.
    totals += caseTotals(run);
    ++cases.run;
    (result.result == "pass" ? cases.passed : result.result == "fail" ? cases.failed : cases.skipped) += 1;
    report.caseResult(result);
  }
  return totals;
}

}  // namespace flzcheck
