// The listing walk: what a host program reads through the class, gathered into
// plain records so that nothing the host handed out is held once it returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulator/host.h"

namespace flzcli {

enum class Sort { None, Creation, Modification };

struct WalkOptions {
  Sort sort = Sort::None;
  bool recursive = false;
};

// One index of a list, every per-index method's answer. Strings are UTF-8,
// decoded by their encoding tag; nullopt stands for nil.
struct EntryRecord {
  int32_t index = 0;
  int depth = 0;     // 0 for the entries of the listed folder itself
  std::string path;  // relative to the listed folder, joined with backslashes
  std::optional<std::string> name, displayName, item, type, creator;
  std::optional<std::string> fsSpec, fsRef, hfsUniStr255;  // a memory block: never expected
  bool visible = false, directory = false, isBundle = false;
  double physicalDataLength = 0, logicalDataLength = 0;
  double physicalResourceLength = 0, logicalResourceLength = 0;
  double creationDate = 0, modificationDate = 0;
  int32_t winFileAttributes = 0, finderFlags = 0;
};

struct Listing {
  std::optional<std::string> folder;  // the path of the Folder property, or nil
  bool ok = false;
  int32_t count = 0;
  // In index order; with recursion each directory's entries follow it.
  std::vector<EntryRecord> entries;
};

extern const char kClassName[];  // "FileListZEK"

// What the walk needs of the class and the class does not have, one
// description each; empty when the walk can run.
std::vector<std::string> missingMembers(const emu::ClassInfo& info, const WalkOptions& options);

// Builds the list for the folder at that Windows path, sorts it if asked,
// reads every per-index method of every entry (recursing into directories,
// links to folders excepted, if asked), then closes and releases every list,
// string and folder item.
Listing walk(emu::Host& host, const std::wstring& folder, const WalkOptions& options);

}  // namespace flzcli
