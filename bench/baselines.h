// What the plugin is measured against: one bare pass of each reading, a
// std::filesystem peer, and std::sort.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The floor: one FindFirstFileW/FindNextFileW pass that only counts entries
// ("." and ".." left out). -1 when the folder cannot be enumerated.
int RawCount(const std::wstring& pattern);

// The other floor: one pass over a new folder handle in 64 KiB batches of
// FileFullDirectoryInfo, as the plugin reads where it can. -1 when it fails.
int RawHandleCount(const std::wstring& folder);

// One record per entry, a zero-filled GlobalAlloc block with the name after
// the fields: what std::sort is timed on.
struct RawEntry {
  double physicalDataLength, logicalDataLength;
  double physicalResourceLength, logicalResourceLength;
  double creationDate, modificationDate;
  int32_t finderFlags;
  uint32_t attributes;
  bool visible, directory, nameIsWide;
  // the UTF-16 name and its terminator follow
};

// One record per entry, for std::sort to work on (not timed), read in one pass.
struct RawList {
  std::vector<RawEntry*> entries;  // in the platform's order
};
RawList RawRecords(const std::wstring& pattern);
void Free(RawList& list);

// A C++ programmer's listing: std::filesystem::directory_iterator, collecting
// name, directory flag, size, modification time and Win32 attributes into a
// vector. Answers the seconds it took, not counting the vector's release.
double PeerListing(const std::wstring& folder, bool withAttributes, size_t* count);

// std::sort of the records' pointers by modification date.
void StdSortByModificationDate(std::vector<RawEntry*>& entries);

}  // namespace bench
