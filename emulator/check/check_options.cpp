/*
 * Turns the arguments after the program's name into either options to run with or an exit status
 * and the text to print first. CLI11 writes into a local CheckOptions, which reaches the caller
 * only once the parse and the check of --scratch against --recursive have both passed. On each
 * early return the options stay empty, which tells the two outcomes apart.
 */
#include "check_options.h"

#include "exit_status.h"
#include "output.h"
#include "parsing.h"

namespace flzcheck {

namespace {

const char kFooter[] =
    "Without --scratch: lists FOLDER (default: the current folder) through the\n"
    "plugin as flz-list does, and again through the system, and prints a line\n"
    "for each difference, then a summary. With --scratch: makes the hard cases in\n"
    "a new folder inside FOLDER (default: the temporary folder), checks each,\n"
    "prints a row for each and removes everything it made.\n"
    "Exit status: 0 no difference (every case passed or was skipped); 1 a\n"
    "difference, or a case failed; 2 the plugin did not load or registered no\n"
    "usable class; 64 bad usage; 70 an internal failure (a scratch folder that\n"
    "could not be made or removed included); 130 interrupted.";

}  // namespace

ParsedCheck parseCheckOptions(const std::vector<std::string>& args) {
  CheckOptions o;
  CLI::App app("Checks the FileListZEK plugin's answers against the system's own.", flzcli::commandName());
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.allow_windows_style_options(false);  // on by default on Windows: /tmp/x would be an option
  app.get_formatter()->column_width(26);
  // Given twice, --plugin keeps its last value; without this policy CLI11 would refuse the repeat
  // of a single-value option.
  app.add_option("--plugin", o.plugin, "Default: FileListZEK.dll in this program's folder")
      ->type_name("DLL")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("--recursive", o.recursive, "Check sub-folders too (not links to folders)");
  app.add_flag("--json", o.json, "JSON lines, one object a line");
  app.add_flag("--scratch", o.scratch, "Make and check the hard cases, then remove them");
  std::string folder;
  app.add_option("FOLDER", folder, "The folder to check, or to make the cases in");
  app.footer(kFooter);

  ParsedCheck p;
  if (std::optional<flzcli::EarlyEnd> end = flzcli::parseArguments(app, args)) {
    p.status = end->status;
    p.out = end->out;
    p.err = end->err;
    return p;
  }
  if (o.scratch && o.recursive) {  // checked here: CLI11 would crowd the help with it
    p.status = flzcli::kExitUsage;
    p.err = flzcli::usageError("--scratch excludes --recursive");
    return p;
  }
  // The count, not the text, decides whether a folder was given: with no FOLDER the optional stays
  // empty, and the default then depends on --scratch.
  if (app.count("FOLDER")) o.folder = folder;
  p.options = std::move(o);
  return p;
}

}  // namespace flzcheck
