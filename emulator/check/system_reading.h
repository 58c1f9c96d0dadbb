// A folder as the system reads it by other ways than the plugin's: the find
// functions on the folder's \\?\ form, which the system takes as it stands,
// and each entry's own data through a handle opened by a path.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace flzcheck {

// One entry as the folder's listing gives it.
struct SystemEntry {
  std::wstring name;  // exactly as the system gives it
  uint32_t attributes = 0;
  uint64_t size = 0;
  uint64_t created = 0, written = 0;  // FILETIME ticks
};

struct SystemListing {
  bool read = false;  // the listing ran to its normal end
  DWORD error = 0;    // why not
  std::vector<SystemEntry> entries;  // without the folder's own "." and ".."
  int extraDots = 0;  // entries named "." or ".." beyond the folder's own two
};

// An entry's own data, read through a handle on it (a link itself, not what
// it leads to).
struct FileData {
  uint32_t volume = 0;
  uint64_t fileIndex = 0;  // with the volume, the file's identity; 0 where the file system has none
  uint32_t attributes = 0;
  uint64_t size = 0;
  uint64_t created = 0, written = 0;
  uint32_t links = 0;
};

// The \\?\ form of a folder's path, naming the folder the path names: a path
// in that form already as it is; any other tidied by the system first, as it
// tidies a path it is given (so give a last name ending in a space or naming
// a device with a backslash after it).
std::wstring verbatimPath(const std::wstring& folder);
// A name's full path in a folder given in the \\?\ form.
std::wstring entryPath(const std::wstring& verbatimFolder, const std::wstring& name);

// The listing of a folder given in the \\?\ form.
SystemListing listFolder(const std::wstring& verbatimFolder);

// The data of the entry that a path names, as the system opens it; nullopt,
// with the system's error, when it cannot.
std::optional<FileData> fileData(const std::wstring& path, DWORD& error);

// The system's own words for an error, with its number: "Access is denied. (5)".
std::string systemMessage(DWORD error);

}  // namespace flzcheck
