// The check of a folder, and with recursion of each sub-folder the listing
// walk enters: the plugin's lists, read as flz-list reads them, each against
// the system's listings of its folder.
#pragma once

#include <string>
#include <vector>

#include "comparison.h"
#include "emulator/host.h"
#include "listing.h"

namespace flzcheck {

struct FolderCheck {
  Totals totals;
  std::vector<PluginFolder> folders;  // each folder's list, when asked to keep them; the listed folder last
};

// Emits a row for each difference, change and skip as each folder's list has
// been read to the end. Stops with Interrupted at an interrupt.
FolderCheck checkFolder(emu::Host& host, const std::wstring& folder, const flzcli::WalkOptions& options,
                        const RowSink& emit, bool keepFolders = false);

}  // namespace flzcheck
