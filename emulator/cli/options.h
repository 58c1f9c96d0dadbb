// The command line of flz-list: what it lists and how the emulated host behaves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "emulator/host.h"
#include "listing.h"

namespace flzcli {

struct Options {
  std::string plugin = "FileListZEK.dll";  // as given
  std::optional<std::string> folder;       // as given; none: the current folder
  bool json = false;
  bool audit = false;
  bool stats = false;        // time and peak memory on stderr at the end
  int repeat = 1;
  bool repeatGiven = false;  // the audit line then reports the heap growth
  WalkOptions walk;
  emu::Config config;
};

// Exit statuses of flz-list.
constexpr int kExitDone = 0;
constexpr int kExitNotOk = 1;        // the folder's list is not OK
constexpr int kExitNoClass = 2;      // the plugin did not load or registered no usable class
constexpr int kExitAuditFailed = 3;  // with --audit
constexpr int kExitUsage = 64;
constexpr int kExitInternal = 70;

// The options to run with, or, without them, the status to exit with and what
// to print first: the help on stdout (-h), or why on stderr.
struct Parsed {
  std::optional<Options> options;
  int status = kExitDone;
  std::string out, err;
};

// Parses the arguments after the program's name (UTF-8).
Parsed parseOptions(const std::vector<std::string>& args);

}  // namespace flzcli
