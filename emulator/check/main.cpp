// flz-check, which `./run check` runs: the plugin's answers for a folder
// against the system's own, or, with --scratch, for the hard cases it makes
// in a scratch folder and removes again. Exit status: 0 no difference (every
// case passed or was skipped), 1 a difference or a failed case, 2 plugin not
// loaded or class not usable, 64 bad command line, 70 anything else, 130
// interrupted; every status but 0 and 130 comes with a line on stderr. The
// status is also written to the file that FLZ_STATUS_FILE names, if it is set.
#include <windows.h>

#include <exception>
#include <new>
#include <optional>
#include <string>

#include "check_options.h"
#include "command_line.h"
#include "emulator/host.h"
#include "emulator/utf8.h"
#include "exit_status.h"
#include "folder_check.h"
#include "interrupts.h"
#include "output.h"
#include "paths.h"
#include "printers.h"
#include "report.h"
#include "scratch_cases.h"
#include "scratch_folder.h"
#include "system_info.h"

namespace {

using namespace flzcheck;
using flzcli::say;

constexpr int kExitInterrupted = 130;

std::wstring pluginPath(const CheckOptions& o) {
  return o.plugin.empty() ? flzcli::besideProgram(L"FileListZEK.dll")
                          : flzcli::absoluteWindowsPath(emu::fromUtf8(o.plugin));
}

std::wstring temporaryFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, path);
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("the system names no temporary folder");
  std::wstring folder(path, n);
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// The plugin loaded, with the class the walk needs; nullopt (and a line) when not.
bool loaded(emu::Host& host, const std::wstring& plugin, const flzcli::WalkOptions& walk) {
  const std::string path = emu::toUtf8(plugin);
  if (!host.load(path)) {
    say(flzcli::loadFailure(host.error(), path));
    return false;
  }
  const emu::ClassInfo* info = host.findClass(flzcli::kClassName);
  if (!info) {
    say(std::string("the plugin did not register the class ") + flzcli::kClassName);
    return false;
  }
  flzcli::WalkOptions needs = walk;
  needs.recursive = true;  // the scratch cases make lists from lists
  std::string missing;
  for (const std::string& m : flzcli::missingMembers(*info, needs)) missing += (missing.empty() ? "" : ", ") + m;
  if (!missing.empty()) {
    say(std::string("the class ") + flzcli::kClassName + " lacks " + missing);
    return false;
  }
  return true;
}

emu::Config hostConfig() {
  emu::Config config;
  config.keepHistory = false;  // nothing kept per call: a big folder's check stays within memory
  return config;
}

// The audit, as a difference, when the plugin kept or broke anything.
void audit(emu::Host& host, const std::wstring& folder, Report& report, Totals& totals) {
  const emu::Audit a = host.audit();
  if (a.hostFailures) throw std::runtime_error(a.firstHostFailure.value_or("the emulator failed while serving the plugin"));
  if (a.clean()) return;
  Row r;
  r.path = emu::toUtf8(folder);
  r.field = "audit";
  r.plugin = Value::of(std::to_string(a.strings) + " strings, " + std::to_string(a.objects) + " objects, " +
                       std::to_string(a.doubleReleases) + " double releases, " +
                       std::to_string(a.contractFailures) + " contract failures");
  r.what = a.describe();
  while (!r.what.empty() && r.what.back() == '\n') r.what.pop_back();
  report.row(r);
  ++totals.differences;
}

int checkFolderCommand(const CheckOptions& o) {
  const std::wstring folder =
      flzcli::absoluteWindowsPath(o.folder ? emu::fromUtf8(*o.folder) : flzcli::currentFolder());
  const std::wstring plugin = pluginPath(o);
  Report report(o.json);
  report.system(describeSystem(folder, plugin), emu::toUtf8(folder), false);
  emu::Host host(hostConfig());
  const flzcli::WalkOptions walk{flzcli::Sort::None, o.recursive};
  if (!loaded(host, plugin, walk)) return flzcli::kExitNoClass;
  FolderCheck checked = checkFolder(host, folder, walk, [&](const Row& r) { report.row(r); });
  audit(host, folder, report, checked.totals);
  const int status = checked.totals.differences ? flzcli::kExitNotOk : flzcli::kExitDone;
  report.summary(checked.totals, nullptr, status);
  flzcli::flushOut();
  if (status) say(std::to_string(checked.totals.differences) + " difference(s) between the plugin and the system");
  return status;
}

int scratchCommand(const CheckOptions& o) {
  const std::wstring base = o.folder ? flzcli::absoluteWindowsPath(emu::fromUtf8(*o.folder)) : temporaryFolder();
  const std::wstring plugin = pluginPath(o);
  ScratchFolder scratch(base);
  int status = flzcli::kExitDone;
  try {
    Report report(o.json);
    report.system(describeSystem(scratch.path(), plugin), emu::toUtf8(scratch.path()), true);
    emu::Host host(hostConfig());
    if (!loaded(host, plugin, {})) {
      status = flzcli::kExitNoClass;
    } else {
      CaseTotals cases;
      Totals totals = runScratchCases(host, scratch.path(), report, cases);
      audit(host, scratch.path(), report, totals);
      status = cases.failed || totals.differences ? flzcli::kExitNotOk : flzcli::kExitDone;
      const std::vector<std::string> left = scratch.remove();
      for (const std::string& l : left) say("cannot remove " + flzcli::shown(l));
      if (!left.empty()) status = flzcli::kExitInternal;
      report.summary(totals, &cases, status);
      flzcli::flushOut();
      if (status == flzcli::kExitNotOk) say(std::to_string(cases.failed) + " case(s) failed");
    }
  } catch (...) {
    const std::vector<std::string> left = scratch.remove();
    for (const std::string& l : left) say("cannot remove " + flzcli::shown(l));
    throw;
  }
  return status;
}

int runCommand() {
  return flzcli::guarded([] {
    flzcli::useBinaryOutput();
    catchInterrupts();
    ParsedCheck parsed = parseCheckOptions(flzcli::commandLineArguments());
    if (!parsed.options) {
      flzcli::writeOut(parsed.out);
      flzcli::flushOut();
      flzcli::writeErr(parsed.err);
      return parsed.status;
    }
    try {
      return parsed.options->scratch ? scratchCommand(*parsed.options) : checkFolderCommand(*parsed.options);
    } catch (const Interrupted&) {
      return kExitInterrupted;  // whatever it made is removed
    }
  });
}

}  // namespace

// wmain, not main: the C runtime then reads no argument through a code page.
// The arguments themselves come from the wide command line.
int wmain() {
  flzcli::prepareEnd(removeScratchAfterCrash);
  flzcli::nameCommand(flzcli::commandNameOfProcess());
  const int status = runCommand();
  cleanedUp();
  return flzcli::recorded(status);
}
