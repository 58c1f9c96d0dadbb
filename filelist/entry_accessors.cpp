// The per-index answers, the folder item of an entry, and the list made for
// the folder at an index of another list.
#include <cstring>
#include <cwchar>
#include <utility>

#include "filelist/ansi_text.h"
#include "filelist/entry_array.h"
#include "filelist/file_entry.h"
#include "filelist/file_list_methods.h"
#include "filelist/path_rules.h"
#include "host/host_functions.h"
#include "host/result_strings.h"
#include "host/string_ref.h"
#include "platform/platform.h"

namespace filelist {
namespace {

// The host's GetFolderItem for a full UTF-16 path.
HostObject ItemAtPath(const wchar_t* path) {
  const auto joined = host::StringRef::Adopt(host::BuildUtf16HostString(path));
  return joined ? host::ResolveGetFolderItem(joined.get()) : nullptr;
}

// The folder's UTF-16 text (its units counted, not read to a zero), a
// backslash, the name, and the item at the joined path.
HostObject ItemAtWidePath(HostString folder, const wchar_t* name) {
  const uint32_t folderUnits = host::ByteLengthOf(folder) / 2;
  if (folderUnits == 0) return nullptr;
  const auto path = JoinPath(host::TextOf(folder), folderUnits, name, std::wcslen(name));
  return path ? ItemAtPath(path.get()) : nullptr;
}

// The wide way: the folder's own path converted to UTF-16.
HostObject WideItem(HostString path, const wchar_t* name) {
  const auto folder = host::StringRef::Converted(path, host::kEncodingUtf16);
  return folder ? ItemAtWidePath(folder.get(), name) : nullptr;
}

// The ANSI way: the folder's path as the ANSI reading read it, joined as
// bytes to the name that reading recorded.
HostObject AnsiItem(HostString path, const char* name) {
  const uint32_t folderBytes = host::NarrowLengthOf(path);
  if (folderBytes == 0) return nullptr;
  const auto joined = JoinPath(host::TextOf(path), folderBytes, name, std::strlen(name));
  return joined ? host::FolderItemFromPath(joined.get()) : nullptr;
}

inline bool IsLeadSurrogate(uint32_t c) { return c - 0xD800 < 0x400; }
inline bool IsTrailSurrogate(uint32_t c) { return c - 0xDC00 < 0x400; }

// A surrogate without its partner: UTF-8 cannot carry it, so the host reads
// U+FFFD in its place, and the path names another entry, or none.
bool IsLoneSurrogate(const wchar_t* name, size_t k) {
  if (IsTrailSurrogate(name[k])) return k == 0 || !IsLeadSurrogate(name[k - 1]);
  return IsLeadSurrogate(name[k]) && !IsTrailSurrogate(name[k + 1]);  // the terminator is no partner
}

// The system takes COM and LPT with a superscript 1, 2 or 3 (U+00B9, U+00B2,
// U+00B3) for devices too.
bool IsDeviceDigit(wchar_t c) { return (c >= '1' && c <= '9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

// Whether a path of the folder and this name names this entry and nothing else:
// path parsing splits at separators, reads wildcards, streams and control
// characters, strips a trailing dot or space, climbs at "." and "..", and
// turns a device name, with any extension, into the device; and the host
// must be able to carry the name. An ANSI name is checked by its characters.
bool NamesOnlyItself(const wchar_t* name) {
  size_t n = 0;
  for (; name[n]; ++n) {
    const wchar_t c = name[n];
    if (c < 32 || (c < 128 && std::strchr("\\/:*?\"<>|", static_cast<int>(c)))) return false;
    if (IsLoneSurrogate(name, n)) return false;
  }
  if (n == 0 || name[n - 1] == '.' || name[n - 1] == ' ') return false;
  size_t base = 0;  // the part before the first dot, trailing spaces left out
  while (base < n && name[base] != '.') ++base;
  while (base > 0 && name[base - 1] == ' ') --base;
  auto upper = [name](size_t k) { return name[k] >= 'a' && name[k] <= 'z' ? name[k] - 'a' + 'A' : name[k]; };
  auto is = [&](const char* device) {
    for (size_t k = 0; k < 3; ++k)
      if (upper(k) != device[k]) return false;
    return true;
  };
  if (base == 3) return !(is("CON") || is("PRN") || is("AUX") || is("NUL"));
  if (base == 4 && IsDeviceDigit(name[3])) return !(is("COM") || is("LPT"));
  return true;
}

// An ANSI name is held to the same rule by its characters, not its bytes.
bool AnsiNameOnlyItself(const char* name) {
  wchar_t wide[MAX_PATH];
  return WideNameOf(name, wide) && NamesOnlyItself(wide);
}

// The UTF-16 name of an entry the wide readings recorded, a narrow one widened
// into the buffer; null for an ANSI name.
const wchar_t* WideName(const FileEntry& entry, wchar_t (&buffer)[MAX_PATH]) {
  if (entry.nameKind == NameKind::Wide) return entry.name.wide;
  if (entry.nameKind != NameKind::Narrow) return nullptr;
  const unsigned char* narrow = entry.name.narrow;
  size_t n = 0;
  for (; narrow[n]; ++n) buffer[n] = narrow[n];
  buffer[n] = 0;
  return buffer;
}

// Without a path for the folder, or with an empty one, there is no path for the
// entry either: a lone backslash and the name would name another file.
HostObject ItemOf(const FileListData& list, int32_t index) {
  FileEntry* entry = EntryAt(list, index);
  if (!entry) return nullptr;
  wchar_t widened[MAX_PATH];
  const wchar_t* wide = WideName(*entry, widened);
  if (wide ? !NamesOnlyItself(wide) : !AnsiNameOnlyItself(entry->name.ansi)) return nullptr;
  host::StringRef path = host::FolderPath(list.folder);
  if (!path) return nullptr;
  if (wide) return WideItem(path.get(), wide);
  const auto utf16 = host::StringRef::Converted(path.get(), host::kEncodingUtf16);
  path = AnsiFolderPath(std::move(path), utf16.get());
  return AnsiItem(path.get(), entry->name.ansi);
}

template <typename Field>
Field FieldAt(void* self, int32_t index, Field FileEntry::*field) {
  const FileEntry* entry = EntryAt(DataOf(self), index);
  return entry ? entry->*field : Field{};
}

}  // namespace

HostString __cdecl Name(void* self, int32_t index) {
  FileEntry* entry = EntryAt(DataOf(self), index);
  if (!entry) return nullptr;
  wchar_t widened[MAX_PATH];
  if (const wchar_t* wide = WideName(*entry, widened)) return host::BuildUtf16HostString(wide);
  const char* name = entry->name.ansi;
  return host::BuildHostString(name, static_cast<int32_t>(std::strlen(name)), host::kEncodingWindowsLatin1);
}

HostString __cdecl DisplayName(void* self, int32_t index) { return Name(self, index); }

HostObject __cdecl Item(void* self, int32_t index) { return ItemOf(DataOf(self), index); }

bool __cdecl Visible(void* self, int32_t index) {
  const FileEntry* entry = EntryAt(DataOf(self), index);
  return entry && IsVisible(*entry);
}
bool __cdecl Directory(void* self, int32_t index) {
  const FileEntry* entry = EntryAt(DataOf(self), index);
  return entry && IsDirectory(*entry);
}
double __cdecl PhysicalDataLength(void* self, int32_t index) { return FieldAt(self, index, &FileEntry::dataLength); }
double __cdecl LogicalDataLength(void* self, int32_t index) { return FieldAt(self, index, &FileEntry::dataLength); }
// Always 0, for an entry and for any other index alike.
double __cdecl PhysicalResourceLength(void*, int32_t) { return 0.0; }
double __cdecl LogicalResourceLength(void*, int32_t) { return 0.0; }
double __cdecl CreationDate(void* self, int32_t index) { return FieldAt(self, index, &FileEntry::creationDate); }
double __cdecl ModificationDate(void* self, int32_t index) {
  return FieldAt(self, index, &FileEntry::modificationDate);
}
int32_t __cdecl WinFileAttributes(void* self, int32_t index) {
  return static_cast<int32_t>(FieldAt(self, index, &FileEntry::attributes));
}
int32_t __cdecl FinderFlags(void*, int32_t) { return 0; }

bool __cdecl IsBundle(void*, int32_t) { return false; }
HostString __cdecl Type(void*, int32_t) { return nullptr; }
HostString __cdecl Creator(void*, int32_t) { return nullptr; }
HostObject __cdecl FSSpec(void*, int32_t) { return nullptr; }
HostObject __cdecl FSRef(void*, int32_t) { return nullptr; }
HostObject __cdecl HFSUniStr255(void*, int32_t) { return nullptr; }

// The folder constructor on the item at the index: without one, the empty list.
void __cdecl ConstructFromList(void* self, HostObject other, int32_t index) {
  // Item's reference must go back to the host, or to the new list when the host
  // cannot lock: a host that cannot take it back gets no item.
  HostObject item = other && host::CanReleaseObjects() ? ItemOf(DataOf(other), index) : nullptr;
  ConstructFromFolder(self, item);
  if (!item) return;
  FileListData& list = DataOf(self);
  if (list.folder == item)
    host::REALUnlockObject(item);  // the list holds a lock of its own
  else
    list.folder = item;  // a host that cannot lock: Item's reference becomes the list's own
}

}  // namespace filelist
