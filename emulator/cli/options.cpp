#include "options.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace flzcli {

const char kUsage[] =
    "usage: flz-host [--plugin DLL] [--json] [--sort creation|modification] [--recursive]\n"
    "                [--audit] [--host-version X | --no-version] [--data-offset N]\n"
    "                [--without NAME]... [--system-encoding CODE] [--path-encoding utf8|system]\n"
    "                [--no-convert] [--repeat N] [FOLDER]\n"
    "N and CODE: decimal or 0x hex. NAME: a host function, or GetFolderItem.\n"
    "FOLDER: a Windows path, or a Unix path on the Z: drive; default: the current folder.\n"
    "--recursive enters sub-folders but not links to folders.\n";

namespace {

// Decimal, or hex after 0x; nothing else, and nothing past 32 bits.
std::optional<uint32_t> parseWord(const std::string& text) {
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = text.c_str() + (hex ? 2 : 0);
  unsigned char first = static_cast<unsigned char>(*digits);
  if (!(hex ? std::isxdigit(first) : std::isdigit(first))) return std::nullopt;  // no sign, no space
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(digits, &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(v);
}

std::optional<double> parseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool isHostFunction(const std::string& name) {
  return std::any_of(std::begin(emu::kHostFunctionNames), std::end(emu::kHostFunctionNames),
                     [&](const char* known) { return name == known; });
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool versionGiven = false, noVersion = false;
  auto fail = [&](const std::string& why) {
    error = why;
    return std::nullopt;
  };
  std::vector<std::string> positional;
  bool optionsEnd = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (optionsEnd || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      positional.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    // Options that take a value.
    auto value = [&]() -> const std::string* {
      if (k + 1 >= args.size()) return nullptr;
      return &args[++k];
    };
    if (a == "--json") {
      o.json = true;
    } else if (a == "--recursive") {
      o.walk.recursive = true;
    } else if (a == "--audit") {
      o.audit = true;
    } else if (a == "--no-convert") {
      o.config.conversionsFail = true;
    } else if (a == "--no-version") {
      noVersion = true;
      o.config.version = std::nullopt;
    } else if (a == "--help") {
      o.help = true;
    } else if (a == "--plugin" || a == "--sort" || a == "--host-version" || a == "--data-offset" ||
               a == "--without" || a == "--system-encoding" || a == "--path-encoding" ||
               a == "--repeat") {
      const std::string* v = value();
      if (!v) return fail(a + " needs a value");
      if (a == "--plugin") {
        o.plugin = *v;
      } else if (a == "--sort") {
        if (*v == "creation") o.walk.sort = Sort::Creation;
        else if (*v == "modification") o.walk.sort = Sort::Modification;
        else return fail("--sort takes creation or modification, not " + *v);
      } else if (a == "--host-version") {
        std::optional<double> x = parseNumber(*v);
        if (!x) return fail("--host-version takes a number, not " + *v);
        versionGiven = true;
        o.config.version = *x;
      } else if (a == "--data-offset" || a == "--system-encoding") {
        std::optional<uint32_t> n = parseWord(*v);
        if (!n) return fail(a + " takes a 32-bit number (decimal or 0x hex), not " + *v);
        (a == "--data-offset" ? o.config.dataOffset : o.config.systemEncoding) = *n;
      } else if (a == "--without") {
        if (*v == "GetFolderItem") o.config.hasGetFolderItem = false;
        else if (isHostFunction(*v)) o.config.without(*v);
        else return fail("--without: no host function named " + *v);
      } else if (a == "--path-encoding") {
        if (*v == "utf8") o.config.pathEncoding = emu::PathEncoding::Utf8;
        else if (*v == "system") o.config.pathEncoding = emu::PathEncoding::System;
        else return fail("--path-encoding takes utf8 or system, not " + *v);
      } else {  // --repeat
        std::optional<uint32_t> n = parseWord(*v);
        if (!n || *n == 0 || *n > 0x7FFFFFFF) return fail("--repeat takes a count of 1 or more, not " + *v);
        o.repeat = static_cast<int>(*n);
        o.repeatGiven = true;
        o.config.keepHistory = false;  // else the emulator's own records grow every round
      }
    } else {
      return fail("unknown option " + a);
    }
  }
  if (positional.size() > 1) return fail("one FOLDER at most");
  if (!positional.empty()) o.folder = positional.front();
  if (versionGiven && noVersion) return fail("--host-version and --no-version exclude each other");
  return o;
}

}  // namespace flzcli
