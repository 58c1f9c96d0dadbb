// What the plugin is measured against: the bare enumeration, the same two
// passes without the host, a std::filesystem peer, and std::sort.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The floor: one FindFirstFileW/FindNextFileW pass that only counts entries
// ("." and ".." left out). -1 when the folder cannot be enumerated.
int RawCount(const std::wstring& pattern);

// One record per entry, as one zero-filled GlobalAlloc block with the name
// after the fields, which is what the plugin's design asks for.
struct RawEntry {
  double physicalDataLength, logicalDataLength;
  double physicalResourceLength, logicalResourceLength;
  double creationDate, modificationDate;
  int32_t finderFlags;
  uint32_t attributes;
  bool visible, directory, nameIsWide;
  // the UTF-16 name and its terminator follow
};

// The design's two passes with nothing of the host: count, one pointer array,
// then a fill pass that allocates and fills one record per entry.
struct RawList {
  std::vector<RawEntry*> entries;  // in the platform's order
  double countSeconds = 0, arraySeconds = 0, fillSeconds = 0;
};
RawList RawTwoPasses(const std::wstring& pattern);
void Free(RawList& list);

// A third pass that fills the records already made, in place: the fill pass
// without its allocations. Answers the seconds, or a negative number when the
// folder no longer matches the records.
double RawRefill(const std::wstring& pattern, RawList& list);

// One GlobalAlloc per record alone, of the sizes the list's records have.
double AllocationsAlone(const RawList& list);

// A C++ programmer's listing: std::filesystem::directory_iterator, collecting
// name, directory flag, size, modification time and Win32 attributes into a
// vector. Answers the seconds it took, not counting the vector's release.
double PeerListing(const std::wstring& folder, bool withAttributes, size_t* count);

// std::sort of the records' pointers by modification date.
void StdSortByModificationDate(std::vector<RawEntry*>& entries);

double SecondsSince1904(const FILETIME& time);

}  // namespace bench
