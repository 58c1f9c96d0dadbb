// The command line of flz-list: what it lists and how the emulated host behaves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "emulator/host.h"
#include "exit_status.h"
#include "listing.h"

namespace flzcli {

struct Options {
  std::string plugin;  // as given; empty: FileListZEK.dll beside the program
  std::optional<std::string> folder;       // as given; none: the current folder
  bool json = false;
  bool audit = false;
  bool stats = false;        // time and peak memory on stderr at the end
  int repeat = 1;
  bool repeatGiven = false;  // the audit line then reports the heap growth
  WalkOptions walk;
  emu::Config config;
};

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
