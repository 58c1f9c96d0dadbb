// The per-index answers and the folder item of an entry.
#include <cstring>
#include <cwchar>
#include <utility>

#include "filelist/ansi_text.h"
#include "filelist/entry_array.h"
#include "filelist/file_entry.h"
#include "filelist/file_list_methods.h"
#include "filelist/path_rules.h"
#include "host/host_functions.h"
#include "host/folder_items.h"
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

// The ANSI way: the folder's path in the system encoding, which the host
// reads there, joined as bytes to the name in that encoding.
HostObject AnsiItem(host::StringRef path, const char* name) {
  const auto utf16 = host::StringRef::Converted(path.get(), host::kEncodingUtf16);
  uint32_t encoding = 0;
  const AnsiText folder = HostFolderPath(std::move(path), utf16.get(), encoding);
  if (!folder || folder.bytes() == 0) return nullptr;
  const AnsiText own = HostName(name, encoding);
  if (!own) return nullptr;
  const auto joined = JoinPath(folder.text(), folder.bytes(), own.text(), own.bytes());
  return joined ? host::FolderItemFromPath(joined.get()) : nullptr;
}

// The UTF-16 name of an entry the handle or wide reading recorded, a narrow
// one widened into the buffer; null for an ANSI name.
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
  return AnsiItem(std::move(path), entry->name.ansi);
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

}  // namespace filelist
