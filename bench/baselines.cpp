/*
 * Reads a folder through the Win32 find calls, through batches from a folder handle, and through
 * std::filesystem. The two find-based readings share Enumerate, which hands entries to a callback:
 * one counts them, the other builds a heap record for each. Those records can then be sorted by
 * date and must end in Free, since RawList holds bare pointers that nothing else here releases.
 */
#include "baselines.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <filesystem>

#include "clock.h"
#include "emulator/dates.h"

namespace bench {
namespace {

// Compares the whole name, so a folder such as ".git" is kept; a file is never taken for either.
bool IsSelfOrParent(const WIN32_FIND_DATAW& data) {
  const wchar_t* name = data.cFileName;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name[0] == L'.' &&
         (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// False means the search never opened and onEntry was not called.
template <typename OnEntry>
bool Enumerate(const std::wstring& pattern, OnEntry&& onEntry) {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    if (!IsSelfOrParent(data)) onEntry(data);
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return true;
}

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1
// and low 5 give 4294967301.
uint64_t FileTimeOf(const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

// The extra unit is the terminator: a name of 32 units takes 66 bytes after the struct.
size_t BlockSize(size_t units) { return sizeof(RawEntry) + (units + 1) * sizeof(wchar_t); }

// Relies on a zero-filled block: the name is copied without its terminator, and a directory's
// lengths, the resource lengths and finderFlags are left at 0.
void Fill(RawEntry* e, const WIN32_FIND_DATAW& data, size_t units) {
  e->attributes = data.dwFileAttributes;
  e->visible = !(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
  e->directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!e->directory) {
    const uint64_t size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    e->physicalDataLength = e->logicalDataLength = static_cast<double>(static_cast<int64_t>(size));
  }
  e->modificationDate = emu::seconds1904(FileTimeOf(data.ftLastWriteTime));
  e->creationDate = emu::seconds1904(FileTimeOf(data.ftCreationTime));
  e->nameIsWide = true;
  std::memcpy(e + 1, data.cFileName, units * sizeof(wchar_t));
}

RawEntry* Record(const WIN32_FIND_DATAW& data) {
  const size_t units = wcsnlen(data.cFileName, MAX_PATH);
  auto* e = static_cast<RawEntry*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, BlockSize(units)));
  if (e) Fill(e, data, units);
  return e;
}

}  // namespace

int RawCount(const std::wstring& pattern) {
  int n = 0;
  return Enumerate(pattern, [&n](const WIN32_FIND_DATAW&) { ++n; }) ? n : -1;
}

int RawHandleCount(const std::wstring& folder) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory.
  HANDLE h = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  constexpr DWORD kBatch = 64 * 1024;
  auto* batch = static_cast<char*>(GlobalAlloc(GMEM_FIXED, kBatch));
  int n = 0;
  // Each call goes on from where the last one stopped on this handle, until it fails.
  while (batch && GetFileInformationByHandleEx(h, FileFullDirectoryInfo, batch, kBatch)) {
    for (DWORD offset = 0;;) {
      const auto& e = *reinterpret_cast<const FILE_FULL_DIR_INFO*>(batch + offset);
      // FileNameLength counts bytes and the name has no terminator, so "." is 2 and ".." is 4.
      const bool dots = (e.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && e.FileName[0] == L'.' &&
                        (e.FileNameLength == 2 || (e.FileNameLength == 4 && e.FileName[1] == L'.'));
      if (!dots) ++n;
      if (!e.NextEntryOffset) break;
      // The offset is relative to the current entry, hence the sum; 0 marks the batch's last
      // entry.
      offset += e.NextEntryOffset;
    }
  }
  // Read before GlobalFree and CloseHandle, which may change the last error. Any other error means
  // a partial count, answered as -1.
  const bool ended = batch && GetLastError() == ERROR_NO_MORE_FILES;
  GlobalFree(batch);
  CloseHandle(h);
  return ended ? n : -1;
}

RawList RawRecords(const std::wstring& pattern) {
  RawList list;
  Enumerate(pattern, [&list](const WIN32_FIND_DATAW& data) {
    // An entry whose block cannot be allocated is left out, so the list's size can fall short of
    // the count.
    if (RawEntry* e = Record(data)) list.entries.push_back(e);
  });
  return list;
}

// Clearing the pointers makes a second call harmless.
void Free(RawList& list) {
  for (RawEntry* e : list.entries) GlobalFree(e);
  list.entries.clear();
}

double PeerListing(const std::wstring& folder, bool withAttributes, size_t* count) {
  namespace fs = std::filesystem;
  struct Entry {
    std::wstring name;
    bool directory;
    uintmax_t size;
    fs::file_time_type modified;
    DWORD attributes;
  };
  const int64_t start = Now();
  std::vector<Entry> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(folder))) {
    Entry x;
    x.name = e.path().filename().wstring();
    x.directory = e.is_directory();
    x.size = x.directory ? 0 : e.file_size();
    x.modified = e.last_write_time();
    // std::filesystem has no Win32 attributes; this is how a program gets them.
    x.attributes = withAttributes ? GetFileAttributesW(e.path().c_str()) : 0;
    entries.push_back(std::move(x));
  }
  const double seconds = SecondsSince(start);
  *count = entries.size();
  return seconds;
}

// Only the pointers move. Records with equal dates may end in any order.
void StdSortByModificationDate(std::vector<RawEntry*>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const RawEntry* a, const RawEntry* b) { return a->modificationDate < b->modificationDate; });
}

}  // namespace bench
