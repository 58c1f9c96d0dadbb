// The command line of flz-host: what it lists and how the emulated host behaves.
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
  bool help = false;
  int repeat = 1;
  bool repeatGiven = false;  // the audit line then reports the heap growth
  WalkOptions walk;
  emu::Config config;
};

extern const char kUsage[];

// Parses the arguments after the program's name (UTF-8). nullopt, with a
// one-line reason in error, for anything it does not understand.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace flzcli
