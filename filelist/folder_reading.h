// The one reading of a folder that records its entries. It prefers the handle
// reading (a folder handle read in large batches), then the wide reading (the
// wide find functions), then the ANSI one (the ANSI find functions).
#pragma once

#include "filelist/file_list_data.h"

namespace filelist {

// Whether the folder was read to its end and every entry met was recorded.
bool ReadFolder(FileListData& list, host::HostObject folder);

}  // namespace filelist
