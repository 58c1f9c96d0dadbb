// The two passes over a folder: one counts, one records. Each prefers the wide
// find functions and falls back to the ANSI ones.
#pragma once

#include <cstdint>

#include "file_list_data.h"

namespace filelist {

// Looks up FindFirstFileW once per process.
void ResolveWideFind();

// Both answer whether the folder was enumerated; the fill pass also whether
// every entry it met was recorded.
bool CountPass(int32_t& counter, host::HostObject folder);
bool FillPass(FileListData& list, host::HostObject folder);

// Seconds since 1904-01-01 00:00:00; negative before it.
double FileTimeToSeconds1904(uint32_t low, uint32_t high);

}  // namespace filelist
