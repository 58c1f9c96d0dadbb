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
enum class Reading { Wide, Ansi, Handle };
inline const char* readingName(Reading s) { return s == Reading::Wide ? "wide" : s == Reading::Ansi ? "ANSI" : "handle"; }
inline void PrintTo(Reading s, std::ostream* os) { *os << readingName(s); }
inline std::string labelOf(Reading s) { return s == Reading::Wide ? "wide" : s == Reading::Ansi ? "ansi" : "handle"; }
// For tests run once per reading.
inline constexpr Reading kEveryReading[] = {Reading::Wide, Reading::Ansi, Reading::Handle};

// One folder entry as the find functions of one kind deliver it.
struct FsEntry {
  std::wstring wide;  // the wide name (wide listings only)
  std::string ansi;   // the ANSI name as bytes (ANSI listings only)
  uint32_t attributes = 0;
  uint64_t size = 0;
  uint64_t created = 0, written = 0;  // FILETIME values
  bool directory() const { return attributes & 0x10; }  // FILE_ATTRIBUTE_DIRECTORY
};

// The folder as a reading of that kind sees it, "." and ".." left out; with
// nextLimit >= 0 the enumeration ends after that many find-next calls. The
// handle reading's truth is the wide find functions' listing.
std::vector<FsEntry> listFolder(const std::wstring& folder, Reading reading = Reading::Wide, int nextLimit = -1);

// The entry's name as the host reads it from a list that reading made: the wide
// name, or the ANSI bytes in Windows Latin-1, the tag the list gives them.
std::wstring nameOf(const FsEntry& e, Reading reading);

}  // namespace testsupport
