#include "filelist/folder_reading.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "filelist/ansi_text.h"
#include "filelist/entry_array.h"
#include "filelist/file_entry.h"
#include "filelist/path_rules.h"
#include "host/folder_items.h"
#include "host/host_functions.h"
#include "host/string_ref.h"
#include "platform/owned_handle.h"

namespace filelist {
namespace {

// A batch of the handle reading; smaller batches are no faster than the find functions.
constexpr DWORD kBatchBytes = 64 * 1024;

// One entry as a reading delivers it.
template <typename Char>
struct Found {
  uint32_t attributes;
  uint64_t size;
  uint64_t created, written;  // FILETIME values
  const Char* name;
  size_t chars;  // before any terminator
};

uint64_t TicksOf(const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

// A cFileName without a terminator counts MAX_PATH characters, more than any
// name a reading takes.
template <typename Data>
auto FoundIn(const Data& data) {
  using Char = std::remove_const_t<std::remove_extent_t<decltype(data.cFileName)>>;
  size_t chars = 0;
  while (chars < MAX_PATH && data.cFileName[chars]) ++chars;
  return Found<Char>{data.dwFileAttributes, (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                     TicksOf(data.ftCreationTime), TicksOf(data.ftLastWriteTime), data.cFileName, chars};
}

// The two kinds of find functions, for one body of the wide and ANSI readings.
struct WideApi {
  using Char = wchar_t;
  using Data = WIN32_FIND_DATAW;
  static HANDLE First(const Char* pattern, Data* data) { return platform::FindFirstFileW(pattern, data); }
  static BOOL Next(HANDLE search, Data* data) { return platform::FindNextFileW(search, data); }
};

struct AnsiApi {
  using Char = char;
  using Data = WIN32_FIND_DATAA;
  static HANDLE First(const Char* pattern, Data* data) { return platform::FindFirstFileA(pattern, data); }
  static BOOL Next(HANDLE search, Data* data) { return platform::FindNextFileA(search, data); }
};

// How a reading ended. A reading that could not start on the folder lets
// another reading of the same UTF-16 path stand in; only one that cannot be
// used at all lets the ANSI reading stand in. One that began, or ran out of
// memory, fails the construction.
enum class Outcome { Listed, NotStarted, Unavailable, Failed };

bool IsMemoryShortage(DWORD error) { return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY; }

Outcome NotStartedBecause(DWORD error) {
  if (error == ERROR_CALL_NOT_IMPLEMENTED) return Outcome::Unavailable;
  return IsMemoryShortage(error) ? Outcome::Failed : Outcome::NotStarted;
}

// A folder in which find-first finds nothing at all (an empty drive root) is
// listed. Find-next ends a listing only with ERROR_NO_MORE_FILES; any other
// error (a share gone, a device pulled) leaves it incomplete.
template <typename Api, typename Sink>
Outcome ReadWithFind(const typename Api::Char* pattern, Sink& sink) {
  typename Api::Data data;
  platform::FindHandle search(Api::First(pattern, &data));
  if (!search.valid()) {
    const DWORD error = platform::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? Outcome::Listed : NotStartedBecause(error);
  }
  do {
    sink(FoundIn(data));
  } while (Api::Next(search.get(), &data));
  return platform::GetLastError() == ERROR_NO_MORE_FILES ? Outcome::Listed : Outcome::Failed;
}

// The entry at offset in a batch, or null when it is not whole: off the
// alignment the system keeps, reaching past the batch, or with a name that is
// empty, cut inside a unit or cut short by a zero unit. Zero units at the end
// of the name's length are no part of it: some drivers count the terminator.
// A batch comes from the file system and whatever filters sit on it.
const FILE_FULL_DIR_INFO* BatchEntry(const char* batch, uint64_t offset, size_t& chars) {
  constexpr uint64_t kHeader = offsetof(FILE_FULL_DIR_INFO, FileName);
  if (offset % alignof(FILE_FULL_DIR_INFO) != 0 || offset + kHeader > kBatchBytes) return nullptr;
  const auto* info = reinterpret_cast<const FILE_FULL_DIR_INFO*>(batch + offset);
  const ULONG bytes = info->FileNameLength;
  if (bytes % sizeof(wchar_t) != 0 || offset + kHeader + bytes > kBatchBytes) return nullptr;
  const wchar_t* end = info->FileName + bytes / sizeof(wchar_t);
  while (end != info->FileName && end[-1] == L'\0') --end;
  chars = static_cast<size_t>(end - info->FileName);
  return chars > 0 && std::find(info->FileName, end, L'\0') == end ? info : nullptr;
}

// Every entry of a batch to the sink; false at one that is not whole.
template <typename Sink>
bool TakeBatch(const char* batch, Sink& sink) {
  for (uint64_t offset = 0;;) {
    size_t chars = 0;
    const FILE_FULL_DIR_INFO* info = BatchEntry(batch, offset, chars);
    if (!info) return false;
    sink(Found<wchar_t>{info->FileAttributes, static_cast<uint64_t>(info->EndOfFile.QuadPart),
                        static_cast<uint64_t>(info->CreationTime.QuadPart),
                        static_cast<uint64_t>(info->LastWriteTime.QuadPart), info->FileName, chars});
    if (info->NextEntryOffset == 0) return true;
    offset += info->NextEntryOffset;
  }
}

// The folder read through a new handle in large batches. Only the first batch
// may refuse (a file, a file system without the class): the wide reading
// then reads it and gives its own answer. A restart on a kept handle would
// give a stale listing, hence a new handle each time. The call does not say
// how many bytes it wrote, so the buffer is cleared before each batch after
// the first: an entry linked past the data meets zeros, never an entry of an
// earlier batch.
template <typename Sink>
Outcome ReadInBatches(const wchar_t* folder, Sink& sink) {
  platform::FolderHandle handle(platform::CreateFileW(folder, FILE_LIST_DIRECTORY,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS));
  if (!handle.valid()) return NotStartedBecause(platform::GetLastError());
  const auto batch = platform::AllocOwned<char>(kBatchBytes);
  if (!batch) return Outcome::Failed;
  for (bool begun = false;; begun = true) {
    if (begun) std::memset(batch.get(), 0, kBatchBytes);
    if (!platform::GetFileInformationByHandleEx(handle.get(), FileFullDirectoryInfo, batch.get(), kBatchBytes)) {
      const DWORD error = platform::GetLastError();
      if (error == ERROR_NO_MORE_FILES) return Outcome::Listed;
      return begun ? Outcome::Failed : NotStartedBecause(error);
    }
    if (!TakeBatch(batch.get(), sink)) return Outcome::Failed;
  }
}

// The handle or wide reading on the path of the folder whose path is n units
// of UTF-16 text, with the tail after it. An empty path names no folder: "\*.*" would
// list the root of the current drive.
template <typename Reading>
Outcome ReadAtPath(const char* text, uint32_t n, const wchar_t* tail, size_t tailChars, Reading reading) {
  if (n == 0) return Outcome::NotStarted;
  const auto path = PathInFolder(text, n, tail, tailChars);
  return path ? reading(path.get()) : Outcome::Failed;
}

template <typename Sink>
Outcome ReadByHandle(const char* text, uint32_t n, Sink& sink) {
  return ReadAtPath(text, n, L"", 0, [&sink](const wchar_t* folder) { return ReadInBatches(folder, sink); });
}

template <typename Sink>
Outcome ReadWide(const char* text, uint32_t n, Sink& sink) {
  return ReadAtPath(text, n, L"*.*", 3,
                    [&sink](const wchar_t* pattern) { return ReadWithFind<WideApi>(pattern, sink); });
}

// Without a pattern the ANSI reading does not start: it is the last, so
// nothing else reads the folder then.
template <typename Sink>
Outcome ReadAnsi(const platform::OwnedBlock<char>& pattern, Sink& sink) {
  return pattern ? ReadWithFind<AnsiApi>(pattern.get(), sink) : Outcome::NotStarted;
}

// A FILETIME value as seconds since 1904-01-01 00:00:00; negative before it.
// A file time with its top bit set is a moment before 1601, not one after
// 30828. Rounded down to the second there too: the last tick before 1601 lies
// in the last second of 1600, not in the first of 1601.
double FileTimeToSeconds1904(uint64_t fileTime) {
  constexpr int64_t kSeconds1601To1904 = 9561628800;
  constexpr int64_t kTicksPerSecond = 10000000;
  const auto ticks = static_cast<int64_t>(fileTime);
  const int64_t seconds = ticks / kTicksPerSecond - (ticks % kTicksPerSecond < 0);
  return static_cast<double>(seconds - kSeconds1601To1904);
}

template <typename Char>
void FillFields(FileEntry& entry, const Found<Char>& found) {
  entry.attributes = found.attributes;
  if (!IsDirectory(entry)) entry.dataLength = static_cast<double>(static_cast<int64_t>(found.size));
  entry.modificationDate = FileTimeToSeconds1904(found.written);
  entry.creationDate = FileTimeToSeconds1904(found.created);
}

// The longest name any reading takes: what cFileName of the find functions
// holds. A longer one cut to it would name another entry.
constexpr size_t kLongestName = MAX_PATH - 1;

// One entry's record (its name at most kLongestName characters), the name
// copied up to its terminator, in one byte per unit where every unit fits
// one; false when it cannot be added.
bool Record(FileListData& list, const Found<wchar_t>& found) {
  static_assert(kLongestName < MAX_PATH, "a narrow name widens into MAX_PATH units");
  const wchar_t* const end = found.name + found.chars;
  const bool narrow = std::all_of(found.name, end, [](wchar_t c) { return c < 0x100; });
  FileEntry* entry = AddEntry(list, (found.chars + 1) * (narrow ? 1 : sizeof(wchar_t)));
  if (!entry) return false;
  FillFields(*entry, found);
  if (narrow) {
    entry->nameKind = NameKind::Narrow;
    std::copy(found.name, end, entry->name.narrow);
  } else {
    entry->nameKind = NameKind::Wide;
    std::memcpy(entry->name.wide, found.name, found.chars * sizeof(wchar_t));
  }
  return true;
}

// An ANSI name is kept as its bytes in kLatin1Page, the page its tag says,
// and as UTF-16 when read in another; false also for bytes that are no text
// of the page they were read in, which no path can name.
bool Record(FileListData& list, const Found<char>& found, UINT page) {
  if (page != kLatin1Page) {
    wchar_t wide[MAX_PATH];
    const int units = platform::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, found.name,
                                                    static_cast<int>(found.chars), wide, MAX_PATH);
    return units > 0 && Record(list, Found<wchar_t>{found.attributes, found.size, found.created, found.written,
                                                    wide, static_cast<size_t>(units)});
  }
  FileEntry* entry = AddEntry(list, found.chars + 1);
  if (!entry) return false;
  FillFields(*entry, found);
  std::memcpy(entry->name.ansi, found.name, found.chars);
  return true;
}

bool Record(FileListData& list, const Found<wchar_t>& found, UINT) { return Record(list, found); }

// The reading's sink: the list, and whether an entry it met was left out (its
// name too long, or no room for it). The reading goes on after such an
// entry; the list is then not complete. A folder gives its own "." and ".."
// directories before any other entry, and a root may give none: any other entry
// of those names is one the reading could not give as it is (a code page's
// best fit of another name, a faulty file system).
struct ListSink {
  FileListData& list;
  UINT ansiPage = kLatin1Page;  // the page the ANSI functions read in, once they read
  bool incomplete = false;
  bool selfMet = false, parentMet = false;
  bool otherMet = false;  // an entry that is not the folder's own "." or ".."
  template <typename Char>
  void operator()(const Found<Char>& found) {
    if (IsDotName(found.name, found.chars)) {
      bool& met = found.chars == 1 ? selfMet : parentMet;
      if (met || otherMet || !(found.attributes & FILE_ATTRIBUTE_DIRECTORY))
        incomplete = true;
      else
        met = true;
      return;
    }
    otherMet = true;
    if (found.chars > kLongestName || !Record(list, found, ansiPage)) incomplete = true;
  }
};

// The outcome that stands after a later reading: the later one's, unless
// that reading is not there, which leaves the earlier one's.
Outcome LaterUnlessUnavailable(Outcome earlier, Outcome later) {
  return later == Outcome::Unavailable ? earlier : later;
}

// One reading of the folder: on the folder's own path in UTF-16 the handle
// reading, else the wide reading; else the ANSI one. The wide reading stands
// in for a handle reading that could not start; the ANSI one only where
// neither can be used at all (missing, not implemented, or no UTF-16 text of
// the path), as its path may name another folder and its names are poorer:
// once the handle or wide reading was refused on the folder, or failed, the
// list fails. Nothing that ran out of memory is retried another way.
template <typename Sink>
bool Read(host::HostObject folder, Sink& sink) {
  host::StringRef path = host::FolderPath(folder);
  if (!path) return false;
  const auto utf16 = host::StringRef::Converted(path.get(), host::kEncodingUtf16);
  Outcome outcome = Outcome::Unavailable;
  if (utf16) {
    const char* text = host::TextOf(utf16.get());
    const uint32_t units = host::WideLengthOf(utf16.get());
    if (platform::HasGetFileInformationByHandleEx()) outcome = ReadByHandle(text, units, sink);
    if (platform::HasFindFirstFileW() && (outcome == Outcome::NotStarted || outcome == Outcome::Unavailable))
      outcome = LaterUnlessUnavailable(outcome, ReadWide(text, units, sink));
  }
  if (outcome == Outcome::Unavailable) {
    sink.ansiPage = FileApiCodePage();
    outcome = ReadAnsi(AnsiPattern(std::move(path), utf16.get(), sink.ansiPage), sink);
  }
  return outcome == Outcome::Listed;
}

}  // namespace

bool ReadFolder(FileListData& list, host::HostObject folder) {
  ListSink sink{list};
  return Read(folder, sink) && !sink.incomplete;
}

}  // namespace filelist
