/*
 * Runs the listing walk over a folder with a gatherer as its sink, so each folder is compared and
 * its rows emitted when its list closes, before it is kept or dropped.
 */
#include "folder_check.h"

#include "interrupts.h"
#include "plugin_reading.h"
#include "system_reading.h"

namespace flzcheck {

FolderCheck checkFolder(emu::Host& host, const std::wstring& folder, const flzcli::WalkOptions& options,
                        const RowSink& emit, bool keepFolders) {
  FolderCheck out;
  const ReadByPath read = fileData;
  FolderGatherer gatherer(
      [&](PluginFolder& f) {
        out.totals += compareFolder(f, read, emit);
        if (keepFolders) out.folders.push_back(std::move(f));
      },
      stopIfInterrupted);
  flzcli::walk(host, folder, options, gatherer);
  return out;
}

}  // namespace flzcheck
