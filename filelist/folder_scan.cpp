#include "folder_scan.h"

#include <cstring>
#include <cwchar>

#include "../host/host_functions.h"
#include "file_entry.h"
#include "find_handle.h"
#include "path_join.h"

namespace filelist {
namespace {

using FindFirstW = HANDLE(WINAPI*)(const wchar_t* pattern, WIN32_FIND_DATAW* data);

// FindFirstFileW, looked up once at start-up; null where KERNEL32 lacks it.
FindFirstW WideFind = nullptr;
bool g_wideFindResolved = false;

// The two kinds of find functions, for one enumeration body.
struct WideApi {
  using Char = wchar_t;
  using Data = WIN32_FIND_DATAW;
  static HANDLE First(const Char* pattern, Data* data) { return WideFind(pattern, data); }
  static BOOL Next(HANDLE search, Data* data) { return platform::FindNextFileW(search, data); }
};

struct AnsiApi {
  using Char = char;
  using Data = WIN32_FIND_DATAA;
  static HANDLE First(const Char* pattern, Data* data) { return platform::FindFirstFileA(pattern, data); }
  static BOOL Next(HANDLE search, Data* data) { return platform::FindNextFileA(search, data); }
};

// How an enumeration ended. Only one that could not start lets another kind
// of scan stand in: one that began, or ran out of memory, fails the pass.
enum class Outcome { Listed, NotStarted, Failed };

bool IsMemoryShortage(DWORD error) { return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY; }

// "<path>\*.*" from n characters of path text; null when memory is short.
template <typename Char>
Char* SearchPattern(const char* text, uint32_t n) {
  static constexpr Char kEveryEntry[] = {'*', '.', '*'};
  return JoinPath<Char>(text, n, kEveryEntry, 3);
}

// A folder in which find-first finds nothing at all (an empty drive root) is
// listed. Find-next ends a listing only with ERROR_NO_MORE_FILES; any other
// error (a share gone, a device pulled) leaves it incomplete. The sink takes
// each entry's find data.
template <typename Api, typename Sink>
Outcome Enumerate(const typename Api::Char* pattern, Sink& sink) {
  typename Api::Data data;
  FindHandle search(Api::First(pattern, &data));
  if (!search.valid()) {
    const DWORD error = platform::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Outcome::Listed;
    return IsMemoryShortage(error) ? Outcome::Failed : Outcome::NotStarted;
  }
  do {
    if (!IsSelfOrParent(data)) sink(data);
  } while (Api::Next(search.get(), &data));
  return platform::GetLastError() == ERROR_NO_MORE_FILES ? Outcome::Listed : Outcome::Failed;
}

// The enumeration of the folder whose path is n characters of text. An empty
// path names no folder: "\*.*" would list the root of the current drive.
template <typename Api, typename Sink>
Outcome EnumerateFolder(const char* text, uint32_t n, Sink& sink) {
  if (n == 0) return Outcome::NotStarted;
  auto* pattern = SearchPattern<typename Api::Char>(text, n);
  if (!pattern) return Outcome::Failed;
  const Outcome outcome = Enumerate<Api>(pattern, sink);
  platform::Free(pattern);
  return outcome;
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

// One entry's record, its name copied up to its terminator; false when it
// cannot be added.
bool Record(FileListData& list, const WIN32_FIND_DATAW& data) {
  const size_t units = wcsnlen(data.cFileName, MAX_PATH);
  FileEntry* entry = AddEntry(list, (units + 1) * sizeof(wchar_t));
  if (!entry) return false;
  FillFields(*entry, data);
  entry->nameIsWide = true;
  std::memcpy(WideNameOf(entry), data.cFileName, units * sizeof(wchar_t));
  return true;
}

bool Record(FileListData& list, const WIN32_FIND_DATAA& data) {
  const size_t bytes = strnlen(data.cFileName, MAX_PATH);
  FileEntry* entry = AddEntry(list, bytes + 1);
  if (!entry) return false;
  FillFields(*entry, data);
  std::memcpy(AnsiNameOf(entry), data.cFileName, bytes);
  return true;
}

// The reading's sink: the list, and whether an entry it met was left out.
// The enumeration goes on after such an entry; the list is then not complete.
struct Filling {
  FileListData& list;
  bool incomplete;
  template <typename Data>
  void operator()(const Data& data) {
    if (!Record(list, data)) incomplete = true;
  }
};

// One reading of the folder: the wide enumeration on the folder's own path in UTF-16, else the
// ANSI one on the path in the system encoding, only when the wide one could
// not start. Nothing that ran out of memory is retried another way: the ANSI
// names of a folder the wide scan can read would be a poorer list, not OK.
template <typename Sink>
bool Read(host::HostObject folder, Sink& sink) {
  if (!folder || !host::CanReleaseStrings()) return false;
  host::HostString path = host::REALpathFromFolderItem(folder);
  if (!path) return false;
  Outcome outcome = Outcome::NotStarted;
  if (WideFind) {
    if (host::HostString utf16 = host::REALConvertString(path, host::kEncodingUtf16)) {
      outcome = EnumerateFolder<WideApi>(host::TextOf(utf16), host::WideLengthOf(utf16), sink);
      host::REALUnlockString(utf16);
    }
  }
  if (outcome == Outcome::NotStarted) {
    path = host::FolderPathInSystemEncoding(path);
    outcome = EnumerateFolder<AnsiApi>(host::TextOf(path), host::NarrowLengthOf(path), sink);
  }
  host::REALUnlockString(path);
  return outcome == Outcome::Listed;
}

}  // namespace

void ResolveWideFind() {
  if (g_wideFindResolved) return;
  g_wideFindResolved = true;
  if (HMODULE kernel = platform::LoadLibraryA("KERNEL32"))
    WideFind = reinterpret_cast<FindFirstW>(reinterpret_cast<void*>(platform::GetProcAddress(kernel, "FindFirstFileW")));
}

bool ReadFolder(FileListData& list, host::HostObject folder) {
  Filling filling{list, false};
  return Read(folder, filling) && !filling.incomplete;
}

double FileTimeToSeconds1904(uint32_t low, uint32_t high) {
  constexpr int64_t kSeconds1601To1904 = 9561628800;
  const uint64_t ticks = (uint64_t{high} << 32) | low;
  const auto seconds = static_cast<int64_t>(ticks / 10000000);
  return static_cast<double>(seconds - kSeconds1601To1904);
}

}  // namespace filelist
