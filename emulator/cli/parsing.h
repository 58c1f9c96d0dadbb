// How both programs read their command line with CLI11: the program's name
// first, the help on stdout, a bad argument as one line and the usage on
// stderr with 64.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "exit_status.h"
#include "output.h"

namespace flzcli {

// Why the program ends before it runs, and what it prints first.
struct EarlyEnd {
  int status = kExitDone;
  std::string out, err;
};

// Parses the arguments after the program's name (UTF-8); nothing when the
// program is to run with what the options now hold.
inline std::optional<EarlyEnd> parseArguments(CLI::App& app, const std::vector<std::string>& args) {
  const std::string name = commandName();
  std::vector<const char*> argv{name.c_str()};
  for (const std::string& a : args) argv.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    return EarlyEnd{kExitDone, app.help(), ""};
  } catch (const CLI::ParseError& e) {
    return EarlyEnd{kExitUsage, "",
                    name + ": " + e.what() + "\n" + CLI::Formatter().make_usage(&app, name) + "Run " + name +
                        " --help for the options.\n"};
  }
  return std::nullopt;
}

}  // namespace flzcli
