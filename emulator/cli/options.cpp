// The options, their values and the help, all from one set of CLI11 definitions.
#include "options.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "output.h"
#include "parsing.h"

namespace flzcli {

namespace {

// CLI11 reads integers with strtoull's base 0, which takes 010 for 8: only
// decimal and 0x hex are let through to it.
bool isDecimal(const std::string& s, size_t from = 0) {
  // An empty string or a sign is refused, so every character from the given position on has to be
  // a digit.
  if (s.size() <= from) return false;
  for (size_t k = from; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  // A leading zero passes only when it is the whole number: "0" and "10" are let through, "010" is
  // not, because base 0 would read it as octal.
  return s.size() - from == 1 || s[from] != '0';
}
bool isHex(const std::string& s) {
  // At least one digit must follow the prefix, so a bare "0x" is refused.
  if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
  for (size_t k = 2; k < s.size(); ++k)
    if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return false;
  return true;
}

const CLI::Validator kDecimalOrHex(
    [](std::string& s) {
      return isDecimal(s) || isHex(s) ? std::string() : "Value " + s + " is neither decimal nor 0x hex";
    },
    "", "DECIMAL OR HEX");
const CLI::Validator kMultipleOf4(
    [](std::string& s) {
      return std::strtoull(s.c_str(), nullptr, 0) % 4 == 0 ? std::string() : "Value " + s + " is not a multiple of 4";
    },
    "", "MULTIPLE OF 4");
// strtod skips leading spaces, which every other value is refused for.
const CLI::Validator kFinite(
    [](std::string& s) {
      char* end = nullptr;
      double v = std::strtod(s.c_str(), &end);
      return !s.empty() && !std::isspace(static_cast<unsigned char>(s[0])) && *end == '\0' && std::isfinite(v)
                 ? std::string()
                 : "Value " + s + " is not a finite number";
    },
    "", "NUMBER");

// Words of text, broken into lines of at most 80 characters.
std::string wrapped(const std::string& text) {
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // The 1 is the space before the word: a line of 75 takes a word of 4 (80 in all), while one of
    // 5 starts the next line. A word longer than 80 is not split but gets a line to itself.
    if (!line.empty() && line.size() + 1 + word.size() > 80) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  // The loop writes a line out only when the next word does not fit, so the last one is still
  // pending here.
  return out + line + "\n";
}

// Appended after the wrapped list of names and not wrapped itself, so its line breaks are kept by
// hand within 80 columns.
const char kFooter[] =
    "N and CODE: decimal or 0x hex. CODE: a host text-encoding code, e.g. 0 Mac\n"
    "Roman, 0x100 UTF-16, 0x500 Windows Latin-1, 0x8000100 UTF-8.\n"
    "Exit status: 0 listed; 1 a list not OK (the folder's, or a sub-folder's); 2 the\n"
    "plugin did not load or registered no usable class; 3 the audit is not clean\n"
    "(wins over 1); 64 bad usage; 70 an internal failure. A closed pipe ends with 0.";

}  // namespace

Parsed parseOptions(const std::vector<std::string>& args) {
  Options o;
  CLI::App app("Lists FOLDER through the FileListZEK plugin, as a host program reads it.", commandName());
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.allow_windows_style_options(false);  // on by default on Windows: /tmp/x would be an option
  app.get_formatter()->column_width(26);

  // Each option's help on its own line: the values and ranges go into the
  // description, the validators' own texts stay out of it.
  const auto quiet = [](CLI::Validator v) { return v.description(""); };
  // ./run list names the build's DLL first; one given after it wins.
  app.add_option("--plugin", o.plugin, "Default: FileListZEK.dll in this program's folder")
      ->type_name("DLL")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("--json", o.json, "JSON lines: a header, then one per entry");
  std::string sort;
  app.add_option("--sort", sort, "Sort by that date first: creation, modification")
      ->type_name("WHICH")
      ->check(quiet(CLI::IsMember({"creation", "modification"})));
  app.add_flag("--recursive", o.walk.recursive, "Enter sub-folders (not links to folders)");
  app.add_flag("--audit", o.audit, "Print the audit line; exit 3 unless clean");
  app.add_option("--repeat", o.repeat, "List N times (1 to 1000000), print the last")
      ->type_name("N")
      ->check(quiet(kDecimalOrHex))
      ->check(quiet(CLI::Range(1, 1000000)));
  app.add_flag("--stats", o.stats, "Print counts, time and peak memory on stderr");
  double version = 0;
  app.add_option("--host-version", version, "What REALGetRBVersion reports (2008)")
      ->type_name("X")
      ->check(quiet(kFinite))
      ->check(quiet(CLI::Range(0.0, 1e6)));
  app.add_flag("--no-version", "The host has no REALGetRBVersion");
  app.add_option("--data-offset", o.config.dataOffset, "Instance data offset (12; 0 to 65536, 4n)")
      ->type_name("N")
      ->check(quiet(kDecimalOrHex))
      ->check(quiet(CLI::Range(0u, emu::kMaxDataOffset)))
      ->check(quiet(kMultipleOf4));
  std::vector<std::string> without;
  std::vector<std::string> functions(std::begin(emu::kHostFunctionNames), std::end(emu::kHostFunctionNames));
  functions.push_back("GetFolderItem");
  app.add_option("--without", without, "The host lacks NAME (repeatable; see below)")
      ->type_name("NAME")
      ->expected(1)  // one NAME each time: the FOLDER after it stays the FOLDER
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->check(quiet(CLI::IsMember(functions)));
  app.add_option("--system-encoding", o.config.systemEncoding, "REALGetFontEncoding(\"System\") (0x500)")
      ->type_name("CODE")
      ->check(quiet(kDecimalOrHex))
      ->check(quiet(CLI::Range(0u, 0xFFFFFFFFu)));
  std::string pathEncoding = "utf8";
  app.add_option("--path-encoding", pathEncoding, "REALpathFromFolderItem's paths: utf8, system")
      ->type_name("WHICH")
      ->check(quiet(CLI::IsMember({"utf8", "system"})));
  app.add_flag("--no-convert", o.config.conversionsFail, "REALConvertString answers nil");
  std::string names;
  for (const std::string& f : functions) names += (names.empty() ? "" : ", ") + f;
  app.footer(wrapped("NAME (--without): " + names + ".") + kFooter);
  std::string folder;
  app.add_option("FOLDER", folder, "A Windows or Unix path (default: the current folder)");

  Parsed p;
  if (std::optional<EarlyEnd> end = parseArguments(app, args)) {
    p.status = end->status;
    p.out = end->out;
    p.err = end->err;
    return p;
  }

  if (app.count("FOLDER")) o.folder = folder;
  if (sort == "creation") o.walk.sort = Sort::Creation;
  if (sort == "modification") o.walk.sort = Sort::Modification;
  if (app.count("--host-version")) o.config.version = version;
  if (app.count("--no-version")) {
    if (app.count("--host-version")) {
      p.status = kExitUsage;
      p.err = usageError("--no-version excludes --host-version");
      return p;
    }
    o.config.version = std::nullopt;
  }
  for (const std::string& name : without) {
    if (name == "GetFolderItem") o.config.hasGetFolderItem = false;
    else o.config.without(name);
  }
  o.config.pathEncoding = pathEncoding == "system" ? emu::PathEncoding::System : emu::PathEncoding::Utf8;
  o.repeatGiven = app.count("--repeat") > 0;
  // Nothing per call or per handle is kept: a big folder's listing stays
  // within the memory of the plugin's own snapshot.
  o.config.keepHistory = false;
  p.options = std::move(o);
  return p;
}

}  // namespace flzcli
