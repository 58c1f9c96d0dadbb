#include "test_support.h"

#include <windows.h>

#include <stdexcept>

#include "emulator/utf8.h"
#include "unix_side.h"

namespace testsupport {

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
  // The empty check keeps back() off an empty string; an empty folder yields "\name".
  return folder + (!folder.empty() && folder.back() == L'\\' ? L"" : L"\\") + name;
}

namespace {

// Removes what the tree holds, in the \\?\ form, so that names past MAX_PATH
// go too. A link to a folder is not entered: Wine would remove what it leads
// to, not the link.
void removeTree(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      // Following "." or ".." would recurse into this folder again or climb out of it.
      if (name == L"." || name == L"..") continue;
      std::wstring full = path + L"\\" + name;
      // The skipped link stays behind, so RemoveDirectoryW on its parent fails and the destructor
      // takes the Unix route.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        continue;
      // DeleteFileW refuses a read-only file, so the attributes set by a test are cleared first.
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeTree(full);
      else
        DeleteFileW(full.c_str());
    } while (FindNextFileW(h, &data));
    FindClose(h);
  }
  RemoveDirectoryW(path.c_str());
}

// How a scratch folder's name begins: with the mark ./run test gives its run,
// by which it tells what its tests leave from what other programs (another
// run among them) put in the same temporary folder.
std::wstring scratchPrefix() {
  wchar_t mark[64];
  const DWORD n = GetEnvironmentVariableW(L"FLZ_TEST_MARK", mark, sizeof mark / sizeof *mark);
  return n > 0 && n < sizeof mark / sizeof *mark ? std::wstring(mark, n) : L"flz-";
}

}  // namespace

ScratchFolder::ScratchFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  static unsigned serial = 0;
  for (;;) {
    std::wstring candidate = std::wstring(temp) + scratchPrefix() + std::to_wstring(GetCurrentProcessId()) +
                             L"-" + std::to_wstring(++serial);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make a scratch folder");
  }
}

// What Wine cannot remove (a symbolic link, which it does not list once it
// dangles and otherwise removes the target of) goes from the Unix side.
ScratchFolder::~ScratchFolder() {
  removeTree(L"\\\\?\\" + path_);
  if (GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES) removeFromUnixSide(path_);
}

std::wstring ScratchFolder::join(const std::wstring& name) const { return joined(path_, name); }

std::wstring ScratchFolder::file(const std::wstring& name, size_t bytes) {
  std::wstring full = join(name);
  // CREATE_ALWAYS empties a file that is already there, but parent folders must exist.
  HANDLE h = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + emu::toUtf8(full));
  if (bytes) {
    std::string content(bytes, 'x');
    DWORD written = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  }
  CloseHandle(h);
  return full;
}

std::wstring ScratchFolder::folder(const std::wstring& name) {
  std::wstring full = join(name);
  // Unlike file(), this throws when the name is already taken.
  if (!CreateDirectoryW(full.c_str(), nullptr)) throw std::runtime_error("cannot create " + emu::toUtf8(full));
  return full;
}

std::wstring ScratchFolder::longFile(const std::wstring& name, uint64_t size) {
  std::wstring full = join(name);
  HANDLE h = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + emu::toUtf8(full));
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // The outcome is kept so that the handle is closed before the throw below.
  const bool sized = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
  CloseHandle(h);
  if (!sized) throw std::runtime_error("cannot make " + emu::toUtf8(full) + " " + std::to_string(size) + " bytes long");
  return full;
}

void ScratchFolder::setAttributes(const std::wstring& name, unsigned long attributes) {
  SetFileAttributesW(join(name).c_str(), attributes);
}

void ScratchFolder::setTimes(const std::wstring& name, unsigned long long fileTime) {
  std::wstring full = join(name);
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened here.
  HANDLE h = CreateFileW(full.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + emu::toUtf8(full));
  FILETIME ft;
  // FILETIME holds the value in two 32-bit halves: kFileTimeDay, 864000000000, splits into high
  // 201 and low 711573504.
  ft.dwLowDateTime = static_cast<DWORD>(fileTime);
  ft.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
  SetFileTime(h, &ft, nullptr, &ft);
  CloseHandle(h);
}

}  // namespace testsupport
