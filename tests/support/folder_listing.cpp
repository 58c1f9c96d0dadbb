/*
 * Lists a folder through the Windows find functions and turns each record into an FsEntry.
 * listFolder picks the wide or ANSI pair, listWith runs the same loop over either, and the setName
 * overloads fill only the name that matches the record type. nameOf must therefore be given the
 * kind of reading that made the entry.
 */
#include "folder_listing.h"

#include <windows.h>

#include "emulator/host.h"
#include "test_support.h"

namespace testsupport {

namespace {

uint64_t value(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

void setName(FsEntry& e, const WIN32_FIND_DATAW& d) { e.wide = d.cFileName; }
void setName(FsEntry& e, const WIN32_FIND_DATAA& d) { e.ansi = d.cFileName; }

template <typename Data>
FsEntry entryOf(const Data& d) {
  FsEntry e;
  setName(e, d);
  e.attributes = d.dwFileAttributes;
  // Widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1 and low 0 give
  // 4294967296.
  e.size = (uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  e.created = value(d.ftCreationTime);
  e.written = value(d.ftLastWriteTime);
  return e;
}

template <typename Char>
bool isDotEntry(uint32_t attributes, const Char* name) {
  // Only directories named exactly "." or ".." match; ".git" and "..." stay in the listing.
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && name[0] == '.' &&
         (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// One listing for either kind of find function.
template <typename Data, typename Char>
std::vector<FsEntry> listWith(HANDLE(WINAPI* first)(const Char*, Data*), BOOL(WINAPI* next)(HANDLE, Data*),
                              const Char* pattern, int nextLimit) {
  std::vector<FsEntry> out;
  Data d;
  HANDLE h = first(pattern, &d);
  // A failed search looks the same to the caller as a folder without entries.
  if (h == INVALID_HANDLE_VALUE) return out;
  int nexts = 0;
  do {
    // Skipped dot entries still use up nextLimit: with 0, only the first record is looked at, and
    // if that is "." the result is empty.
    if (!isDotEntry(d.dwFileAttributes, d.cFileName)) out.push_back(entryOf(d));
  } while ((nextLimit < 0 || nexts++ < nextLimit) && next(h, &d));
  FindClose(h);
  return out;
}

}  // namespace

std::vector<FsEntry> listFolder(const std::wstring& folder, Reading reading, int nextLimit) {
  const std::wstring pattern = joined(folder, L"*.*");
  if (reading != Reading::Ansi) return listWith(FindFirstFileW, FindNextFileW, pattern.c_str(), nextLimit);
  // Two bytes for each UTF-16 unit, plus one for the terminator that the length of -1 makes the
  // conversion write.
  std::string narrow(pattern.size() * 2 + 1, '\0');
  WideCharToMultiByte(CP_ACP, 0, pattern.c_str(), -1, &narrow[0], static_cast<int>(narrow.size()), nullptr,
                      nullptr);
  return listWith(FindFirstFileA, FindNextFileA, narrow.c_str(), nextLimit);
}

std::wstring nameOf(const FsEntry& e, Reading reading) {
  return reading != Reading::Ansi ? e.wide : emu::decode(e.ansi, emu::kWindowsLatin1).value_or(L"?");
}

}  // namespace testsupport
