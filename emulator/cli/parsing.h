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
#include "printers.h"

namespace flzcli {

// Why the program ends before it runs, and what it prints first.
struct EarlyEnd {
  int status = kExitDone;
  std::string out, err;
};

// CLI11 takes an argument that starts with a dash but has no option's form
// (---json) for FOLDER, then blames the argument after it; and of two FOLDERs
// after -- it blames the second and the --. So the arguments are sorted here
// first: what is wrong, if anything, naming the argument that is.
inline std::optional<std::string> misplaced(const CLI::App& app, const std::vector<std::string>& args) {
  bool options = true;
  const std::string* folder = nullptr;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (options && a == "--") {
      options = false;
      continue;
    }
    if (options && a.size() > 1 && a[0] == '-') {
      const size_t equals = a.find('=');
      const CLI::Option* option = app.get_option_no_throw(a.substr(0, equals));
      if (!option) return "unknown option " + shown(a);
      if (option->get_items_expected_min() > 0 && equals == std::string::npos) ++k;  // its value
      continue;
    }
    if (folder) return "more than one FOLDER: " + shown(*folder) + " and " + shown(a);
    folder = &a;
  }
  return std::nullopt;
}

// A bad command line, with the program's usage line.
inline std::string usageError(const CLI::App& app, const std::string& why) {
  return usageError(why, CLI::Formatter().make_usage(&app, commandName()));
}

// Parses the arguments after the program's name (UTF-8); nothing when the
// program is to run with what the options now hold.
inline std::optional<EarlyEnd> parseArguments(CLI::App& app, const std::vector<std::string>& args) {
  if (const std::optional<std::string> why = misplaced(app, args))
    return EarlyEnd{kExitUsage, "", usageError(app, *why)};
  const std::string name = commandName();
  std::vector<const char*> argv{name.c_str()};
  for (const std::string& a : args) argv.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    return EarlyEnd{kExitDone, app.help(), ""};
  } catch (const CLI::ParseError& e) {
    return EarlyEnd{kExitUsage, "", usageError(app, e.what())};
  }
  return std::nullopt;
}

}  // namespace flzcli
