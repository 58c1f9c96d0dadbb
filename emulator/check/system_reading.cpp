#include "system_reading.h"

#include <vector>

#include "emulator/utf8.h"

namespace flzcheck {

namespace {

bool startsWith(const std::wstring& s, const wchar_t* prefix) { return s.rfind(prefix, 0) == 0; }

// Called twice: the first call answers the size with the terminating null, the second the length
// without it. A length not below the size means the result grew in between, and the path is then
// used as given.
std::wstring fullPath(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::vector<wchar_t> full(size);
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  return std::wstring(full.data(), length);
}

// The high half counts units of 2^32: high 1 and low 5 make 4294967301.
uint64_t ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

}  // namespace

std::wstring verbatimPath(const std::wstring& folder) {
  if (startsWith(folder, L"\\\\?\\")) return folder;
  std::wstring full = fullPath(folder);
  // Each kind of path needs its own prefix: \\.\COM1 becomes \\?\COM1, \\server\share becomes
  // \\?\UNC\server\share, and C:\data becomes \\?\C:\data. The device test must come first, since
  // such a path also starts with two backslashes.
  if (startsWith(full, L"\\\\.\\")) return L"\\\\?\\" + full.substr(4);
  if (startsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring entryPath(const std::wstring& verbatimFolder, const std::wstring& name) {
  // No second backslash after a root such as \\?\C:\, because the system does not merge doubled
  // ones in this form.
  return verbatimFolder + (!verbatimFolder.empty() && verbatimFolder.back() == L'\\' ? L"" : L"\\") + name;
}

SystemListing listFolder(const std::wstring& verbatimFolder) {
  SystemListing out;
  const std::wstring pattern = entryPath(verbatimFolder, L"*");
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)  // before Windows 7
    search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    out.error = GetLastError();
    out.read = out.error == ERROR_FILE_NOT_FOUND;  // an empty drive root has not even "." and ".."
    return out;
  }
  int dots = 0;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") {
      // A third such entry makes extraDots 1.
      if (++dots > 2) ++out.extraDots;
      continue;
    }
    out.entries.push_back(SystemEntry{name, data.dwFileAttributes,
                                      (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                                      ticks(data.ftCreationTime), ticks(data.ftLastWriteTime)});
  } while (FindNextFileW(search, &data));
  // FindNextFileW also returns false on failure, so only ERROR_NO_MORE_FILES proves the listing
  // complete. Entries read before a failure are kept. The error is taken before FindClose can
  // change it.
  out.error = GetLastError();
  out.read = out.error == ERROR_NO_MORE_FILES;
  FindClose(search);
  return out;
}

std::optional<FileData> fileData(const std::wstring& path, DWORD& error) {
  // Attributes only: no data is read, nothing is recalled from offline
  // storage, and a link is opened itself.
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool got = GetFileInformationByHandle(file, &info);
  // Set to 0 on success, so the caller's variable holds no stale error.
  error = got ? 0 : GetLastError();
  CloseHandle(file);
  if (!got) return std::nullopt;
  FileData d;
  d.volume = info.dwVolumeSerialNumber;
  d.fileIndex = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  d.attributes = info.dwFileAttributes;
  d.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  d.created = ticks(info.ftCreationTime);
  d.written = ticks(info.ftLastWriteTime);
  d.links = info.nNumberOfLinks;
  return d;
}

std::string systemMessage(DWORD error) {
  wchar_t* text = nullptr;
  // The system allocates the text, hence LocalFree below. Inserts are ignored because there are no
  // arguments to fill them with.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = n && text ? std::wstring(text, n) : L"";
  if (text) LocalFree(text);
  for (wchar_t& c : words)
    if (c == L'\r' || c == L'\n') c = L' ';  // some messages run over lines
  while (!words.empty() && words.back() == L' ') words.pop_back();
  const std::string number = "(" + std::to_string(error) + ")";
  // A code without a text still gives something readable, such as "error (12345)".
  return words.empty() ? "error " + number : emu::toUtf8(words) + " " + number;
}

}  // namespace flzcheck
