// One recorded folder entry. Only the list's own code reads or writes it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <windows.h>

namespace filelist {

// How a record keeps its name. A UTF-16 name whose units all lie below
// U+0100 (most names) is kept one byte per unit, and widened when handed out.
enum class NameKind : uint8_t {
  Ansi,    // the ANSI reading's bytes; a zero-filled record's kind
  Wide,    // UTF-16 units
  Narrow,  // UTF-16 units below U+0100, one byte each; fewer than MAX_PATH
};

// Only what differs between entries is kept: the logical length is the
// physical one, the resource lengths and Finder flags are always 0, and the
// visible and directory flags are bits of the attributes.
struct FileEntry {
  double dataLength;  // 0 for a directory
  double creationDate;  // seconds since 1904-01-01
  double modificationDate;
  uint32_t attributes;  // raw Win32 attribute bits
  NameKind nameKind;
  // Zero-terminated, in the member of its kind; the record's block holds the
  // whole name, however long.
  union {
    wchar_t wide[1];
    char ansi[1];
    unsigned char narrow[1];
  } name;
};

static_assert(offsetof(FileEntry, name) == 30, "the fields before the name");

inline bool IsVisible(const FileEntry& entry) { return !(entry.attributes & FILE_ATTRIBUTE_HIDDEN); }
inline bool IsDirectory(const FileEntry& entry) { return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// The bytes of a record whose name takes nameBytes: never fewer than its
// type's, whose members all lie inside it, however short the name.
constexpr size_t RecordBytes(size_t nameBytes) {
  return std::max(sizeof(FileEntry), offsetof(FileEntry, name) + nameBytes);
}

}  // namespace filelist
