// flz-list, which `./run list` runs: lists a folder through the plugin as a
// host program reads it. Exit status: 0 listed, 1 a list not OK (the folder's,
// or with --recursive a sub-folder's), 2 plugin not loaded or class not usable,
// 3 audit not clean (with --audit; wins over 1), 64 bad command line, 70
// anything else; every status but 0 comes with a line on stderr. A closed pipe
// ends the listing quietly, with 0. The status is also written to the file
// that FLZ_STATUS_FILE names, if it is set. Its messages start with the name
// it was run by; it loads FileListZEK.dll from its own folder unless --plugin
// names another.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "emulator/host.h"
#include "command_line.h"
#include "emulator/utf8.h"
#include "exit_status.h"
#include "listing.h"
#include "options.h"
#include "output.h"
#include "paths.h"
#include "printers.h"
#include "soak.h"

namespace {

using namespace flzcli;

// Grown this much from the second round to the last, the rounds leak. A
// planted leak of one small block per round reaches it by the third round.
constexpr int64_t kHeapGrowthLimit = 0;

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// The --stats message: the entries of one round, the rounds, the wall time
// per round (from the start, loading included), and the peak of the process's
// resident memory (its working set's high-water mark, file-backed pages of
// the programs and DLLs included). Wine keeps no peak of the commit charge:
// its PeakPagefileUsage is the current figure.
std::string statsLine(int64_t entries, int rounds, ULONGLONG startMs) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  char line[200];
  std::snprintf(line, sizeof line, "%lld entries per round, %d round%s, %.3f s per round, peak working set %llu bytes",
                static_cast<long long>(entries), rounds, rounds == 1 ? "" : "s",
                static_cast<double>(GetTickCount64() - startMs) / 1000.0 / rounds,
                static_cast<unsigned long long>(counters.PeakWorkingSetSize));
  return line;
}

int run(const Options& options, ULONGLONG startMs) {
  std::wstring folder = absoluteWindowsPath(options.folder ? emu::fromUtf8(*options.folder) : currentFolder());
  std::string plugin = emu::toUtf8(options.plugin.empty() ? besideProgram(L"FileListZEK.dll")
                                                         : absoluteWindowsPath(emu::fromUtf8(options.plugin)));

  emu::Host host(options.config);
  if (!host.load(plugin)) {
    say(loadFailure(host.error(), plugin));
    return kExitNoClass;
  }
  const emu::ClassInfo* info = host.findClass(kClassName);
  if (!info) {
    say(std::string("the plugin did not register the class ") + kClassName);
    return kExitNoClass;
  }
  std::vector<std::string> missing = missingMembers(*info, options.walk);
  if (!missing.empty()) {
    say(std::string("the class ") + kClassName + " lacks " + joined(missing));
    return kExitNoClass;
  }

  WalkResult walked;
  SoakResult soaked = soak(options.repeat, [&](bool last) {
    Output out(last);  // only the last round's listing is printed
    JsonPrinter json(out, options.walk.recursive);
    TablePrinter table(out, options.walk.recursive);
    EntrySink& sink = options.json ? static_cast<EntrySink&>(json) : table;
    walked = walk(host, folder, options.walk, sink);
  });

  emu::Audit audit = host.audit();
  if (audit.hostFailures)
    throw std::runtime_error(audit.firstHostFailure.value_or("the emulator failed while serving the plugin"));
  int status = kExitDone;
  if (options.audit) {
    writeOut(auditLine(audit, options.repeatGiven, soaked.heapGrowthBytes));
    if (!audit.clean()) {
      writeErr(audit.describe());
      say("the audit is not clean");
      status = kExitAuditFailed;
    }
    if (soaked.heapGrowthBytes && *soaked.heapGrowthBytes > kHeapGrowthLimit) {
      say("the heaps grew by " + std::to_string(*soaked.heapGrowthBytes) + " bytes from the second round to the last: a leak");
      status = kExitAuditFailed;
    }
  }
  flushOut();
  if (options.stats) say(statsLine(walked.entries, options.repeat, startMs));
  if (!walked.header.ok) {
    say("the list of " + shown(emu::toUtf8(folder)) + " is not OK: no such folder, not a folder, or it cannot be read");
  }  // each sub-folder not read has had its line
  // An audit not clean wins over a list not OK.
  if (status == kExitDone && (!walked.header.ok || walked.unreadable)) status = kExitNotOk;
  return status;
}

int runCommand() {
  const ULONGLONG startMs = GetTickCount64();
  return guarded([&] {
    useBinaryOutput();
    Parsed parsed = parseOptions(commandLineArguments());
    if (!parsed.options) {
      writeOut(parsed.out);
      flushOut();
      writeErr(parsed.err);
      return parsed.status;
    }
    return run(*parsed.options, startMs);
  });
}

}  // namespace

// wmain, not main: the C runtime then reads no argument through a code page.
// The arguments themselves come from the wide command line.
int wmain() {
  prepareEnd();
  nameCommand(commandNameOfProcess());
  return recorded(runCommand());
}
