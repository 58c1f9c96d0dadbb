#include "folder_scan.h"

#include <cstring>
#include <cwchar>

#include "../host/host_functions.h"
#include "file_entry.h"
#include "find_handle.h"

namespace filelist {
namespace {

using FindFirstW = HANDLE(WINAPI*)(const wchar_t* pattern, WIN32_FIND_DATAW* data);

FindFirstW g_wideFind = nullptr;
bool g_wideFindResolved = false;

struct WideFind {
  using Char = wchar_t;
  using Data = WIN32_FIND_DATAW;
  static HANDLE First(const Char* pattern, Data* data) { return g_wideFind(pattern, data); }
  static BOOL Next(HANDLE search, Data* data) { return platform::FindNextFileW(search, data); }
};

struct AnsiFind {
  using Char = char;
  using Data = WIN32_FIND_DATAA;
  static HANDLE First(const Char* pattern, Data* data) { return platform::FindFirstFileA(pattern, data); }
  static BOOL Next(HANDLE search, Data* data) { return platform::FindNextFileA(search, data); }
};

constexpr int32_t kNoMemory = -1;

// What a pass does with each entry it takes, for either kind of find data. One
// pass body serves counting and filling alike.
struct EntrySink {
  void* target;
  void (*wide)(void* target, const WIN32_FIND_DATAW& data);
  void (*ansi)(void* target, const WIN32_FIND_DATAA& data);
  void operator()(const WIN32_FIND_DATAW& data) const { wide(target, data); }
  void operator()(const WIN32_FIND_DATAA& data) const { ansi(target, data); }
};

// 0 when the folder was enumerated; otherwise the find-first error. A folder in
// which find-first finds nothing at all (an empty drive root) is enumerated.
template <typename Find>
int32_t Enumerate(const typename Find::Char* pattern, const EntrySink& onEntry) {
  typename Find::Data data;
  FindHandle search(Find::First(pattern, &data));
  if (!search.valid()) {
    const DWORD error = platform::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int32_t>(error);
  }
  do {
    if (!IsSelfOrParent(data)) onEntry(data);
  } while (Find::Next(search.get(), &data));
  return 0;
}

// Runs the enumeration on "<path>\*.*" built from n characters of text. An
// empty path names no folder: "\*.*" would list the root of the current drive.
template <typename Find>
int32_t EnumerateFolder(const char* text, uint32_t n, const EntrySink& onEntry) {
  using Char = typename Find::Char;
  if (n == 0) return ERROR_PATH_NOT_FOUND;
  auto* pattern = static_cast<Char*>(platform::AllocZeroed((n + 16) * sizeof(Char)));
  if (!pattern) return kNoMemory;
  std::memcpy(pattern, text, n * sizeof(Char));
  Char* end = pattern + n;
  if (pattern[n - 1] != '\\') *end++ = '\\';
  end[0] = '*';
  end[1] = '.';
  end[2] = '*';
  const int32_t result = Enumerate<Find>(pattern, onEntry);
  platform::Free(pattern);
  return result;
}

template <typename Data>
void FillFields(FileEntry& entry, const Data& data) {
  entry.attributes = data.dwFileAttributes;
  entry.visible = !(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
  entry.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!entry.directory) {
    const uint64_t size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    entry.physicalDataLength = static_cast<double>(static_cast<int64_t>(size));
    entry.logicalDataLength = entry.physicalDataLength;
  }
  entry.modificationDate = FileTimeToSeconds1904(data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime);
  entry.creationDate = FileTimeToSeconds1904(data.ftCreationTime.dwLowDateTime, data.ftCreationTime.dwHighDateTime);
}

// The fill pass's target: the list, and whether an entry it met was left out.
// The enumeration goes on after such an entry; the list is then not complete.
struct Filling {
  FileListData& list;
  bool incomplete;
};

void Record(Filling& fill, const WIN32_FIND_DATAW& data) {
  const size_t units = wcsnlen(data.cFileName, MAX_PATH);
  FileEntry* entry = AddEntry(fill.list, (units + 1) * sizeof(wchar_t));
  if (!entry) {
    fill.incomplete = true;
    return;
  }
  FillFields(*entry, data);
  entry->nameIsWide = true;
  std::memcpy(WideNameOf(entry), data.cFileName, units * sizeof(wchar_t));
}

void Record(Filling& fill, const WIN32_FIND_DATAA& data) {
  const size_t bytes = strnlen(data.cFileName, MAX_PATH);
  FileEntry* entry = AddEntry(fill.list, bytes + 1);
  if (!entry) {
    fill.incomplete = true;
    return;
  }
  FillFields(*entry, data);
  std::memcpy(AnsiNameOf(entry), data.cFileName, bytes);
}

// Both passes: the wide enumeration on the folder's own path in UTF-16, else the
// ANSI one on the path in the system encoding.
bool Pass(host::HostObject folder, const EntrySink& onEntry) {
  if (!folder || !host::CanReleaseStrings()) return false;
  host::HostString path = host::REALpathFromFolderItem(folder);
  if (!path) return false;
  bool enumerated = false;
  if (g_wideFind) {
    if (host::HostString utf16 = host::REALConvertString(path, host::kEncodingUtf16)) {
      enumerated = EnumerateFolder<WideFind>(host::TextOf(utf16), host::WideLengthOf(utf16), onEntry) == 0;
      host::REALUnlockString(utf16);
    }
  }
  if (!enumerated) {
    path = host::InSystemEncoding(path);
    enumerated = EnumerateFolder<AnsiFind>(host::TextOf(path), host::NarrowLengthOf(path), onEntry) == 0;
  }
  host::REALUnlockString(path);
  return enumerated;
}

}  // namespace

void ResolveWideFind() {
  if (g_wideFindResolved) return;
  g_wideFindResolved = true;
  if (HMODULE kernel = platform::LoadLibraryA("KERNEL32"))
    g_wideFind = reinterpret_cast<FindFirstW>(
        reinterpret_cast<void*>(platform::GetProcAddress(kernel, "FindFirstFileW")));
}

// The count stops one past kMaxEntries: a folder that holds more is refused.
bool CountPass(int32_t& counter, host::HostObject folder) {
  const auto count = [](void* target, const auto&) {
    int32_t& n = *static_cast<int32_t*>(target);
    if (n <= kMaxEntries) ++n;
  };
  return Pass(folder, {&counter, count, count});
}

bool FillPass(FileListData& list, host::HostObject folder) {
  Filling fill{list, false};
  const auto record = [](void* target, const auto& data) { Record(*static_cast<Filling*>(target), data); };
  return Pass(folder, {&fill, record, record}) && !fill.incomplete;
}

double FileTimeToSeconds1904(uint32_t low, uint32_t high) {
  constexpr int64_t kSeconds1601To1904 = 9561628800;
  const uint64_t ticks = (uint64_t{high} << 32) | low;
  const auto seconds = static_cast<int64_t>(ticks / 10000000);
  return static_cast<double>(seconds - kSeconds1601To1904);
}

}  // namespace filelist
