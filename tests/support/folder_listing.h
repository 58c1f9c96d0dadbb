// A folder as the find functions of either kind deliver it: the file system's
// record of each entry, which the list's answers are checked against.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// How a list reads its folder: a folder handle in batches, or the find
// functions of either kind. The batches give the wide find functions' answers.
enum class Scan { Wide, Ansi, Handle };
inline const char* scanName(Scan s) { return s == Scan::Wide ? "wide" : s == Scan::Ansi ? "ANSI" : "handle"; }
inline void PrintTo(Scan s, std::ostream* os) { *os << scanName(s); }
inline std::string labelOf(Scan s) { return s == Scan::Wide ? "wide" : s == Scan::Ansi ? "ansi" : "handle"; }
// For tests run once per reading.
inline constexpr Scan kEveryReading[] = {Scan::Wide, Scan::Ansi, Scan::Handle};

// One folder entry as the find functions of one kind deliver it.
struct FsEntry {
  std::wstring wide;  // the wide name (wide listings only)
  std::string ansi;   // the ANSI name as bytes (ANSI listings only)
  uint32_t attributes = 0;
  uint64_t size = 0;
  uint64_t created = 0, written = 0;  // FILETIME values
  bool directory() const { return attributes & 0x10; }  // FILE_ATTRIBUTE_DIRECTORY
};

// The folder as a scan of that kind sees it, "." and ".." left out; with
// nextLimit >= 0 the enumeration ends after that many find-next calls. The
// handle reading's truth is the wide find functions' listing.
std::vector<FsEntry> listFolder(const std::wstring& folder, Scan scan = Scan::Wide, int nextLimit = -1);

// The entry's name as the host reads it from a list that scan made: the wide
// name, or the ANSI bytes in Windows Latin-1, the tag the list gives them.
std::wstring nameOf(const FsEntry& e, Scan scan);

}  // namespace testsupport
