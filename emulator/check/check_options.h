// The command line of flz-check.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace flzcheck {

struct CheckOptions {
  std::string plugin;                  // as given; empty: FileListZEK.dll beside the program
  std::optional<std::string> folder;   // as given; none: the current folder (the temporary one with --scratch)
  bool recursive = false;
  bool json = false;
  bool scratch = false;
};

// The options to run with, or the status to exit with and what to print
// first: the help on stdout (-h), or why on stderr.
struct ParsedCheck {
  std::optional<CheckOptions> options;
  int status = 0;
  std::string out, err;
};

// Parses the arguments after the program's name (UTF-8).
ParsedCheck parseCheckOptions(const std::vector<std::string>& args);

}  // namespace flzcheck
