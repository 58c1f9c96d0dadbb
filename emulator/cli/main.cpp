// flz-host: lists a folder through the plugin as a host program reads it.
// Exit status: 0 done, 2 plugin not loaded or class not usable, 3 audit not
// clean (with --audit), 64 bad command line, 70 anything unexpected.
#include <exception>
#include <string>
#include <vector>

#include "emulator/host.h"
#include "listing.h"
#include "options.h"
#include "output.h"
#include "paths.h"
#include "printers.h"
#include "soak.h"

namespace {

using namespace flzcli;

constexpr int64_t kHeapGrowthLimit = 64 * 1024;

int run(const Options& options) {
  std::wstring folder = options.folder ? windowsPath(emu::fromUtf8(*options.folder)) : currentFolder();
  std::string plugin = emu::toUtf8(windowsPath(emu::fromUtf8(options.plugin)));

  emu::Host host(options.config);
  if (!host.load(plugin)) {
    writeErr("flz-host: " + (host.error().empty() ? "cannot load the plugin " + plugin : host.error()) + "\n");
    return 2;
  }
  const emu::ClassInfo* info = host.findClass(kClassName);
  if (!info) {
    writeErr(std::string("flz-host: the plugin did not register the class ") + kClassName + "\n");
    return 2;
  }
  std::vector<std::string> missing = missingMembers(*info, options.walk);
  if (!missing.empty()) {
    for (const std::string& m : missing) writeErr(std::string("flz-host: the class lacks ") + m + "\n");
    return 2;
  }

  SoakResult result = soak(options.repeat, [&] { return walk(host, folder, options.walk); });
  writeOut(options.json ? jsonListing(result.last, options.walk.recursive) : tableListing(result.last));
  if (!options.audit) return 0;

  emu::Audit audit = host.audit();
  std::optional<int64_t> growth;
  if (options.repeatGiven) growth = result.heapGrowthBytes;
  writeOut(auditLine(audit, growth));
  bool grew = growth && *growth > kHeapGrowthLimit;
  if (!audit.clean()) writeErr(audit.describe());
  if (grew) {
    writeErr("flz-host: private memory grew by " + std::to_string(*growth) + " bytes from the first round to the last (limit " +
             std::to_string(kHeapGrowthLimit) + ")\n");
  }
  return audit.clean() && !grew ? 0 : 3;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  useBinaryOutput();
  std::vector<std::string> args;
  for (int k = 1; k < argc; ++k) args.push_back(emu::toUtf8(argv[k]));
  std::string error;
  std::optional<Options> options = parseOptions(args, error);
  if (!options) {
    writeErr("flz-host: " + error + "\n" + kUsage);
    return 64;
  }
  if (options->help) {
    writeOut(kUsage);
    return 0;
  }
  try {
    return run(*options);
  } catch (const std::exception& e) {
    writeErr(std::string("flz-host: ") + e.what() + "\n");
    return 70;
  }
}
