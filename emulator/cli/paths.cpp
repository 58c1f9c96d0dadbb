#include "paths.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "emulator/windows_path.h"

namespace flzcli {

namespace {

bool isDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// \\?\ (read as it stands) or, with dot, \\.\ (a device path, which the system
// tidies as it tidies a plain one).
bool isPrefixed(const std::wstring& path, wchar_t mark) {
  return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && path[2] == mark && path[3] == L'\\';
}
bool isVerbatim(const std::wstring& path) { return isPrefixed(path, L'?') || isPrefixed(path, L'.'); }

// What the system makes of a path; empty when it cannot say.
std::wstring fullPathOf(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return L"";
  std::vector<wchar_t> full(size);
  DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return L"";
  return std::wstring(full.data(), length);
}

// The current folder of a drive ("X:"), which the system keeps for each drive
// (the path is the drive alone: there is nothing to tidy).
std::wstring currentFolderOfDrive(const std::wstring& drive) {
  std::wstring folder = fullPathOf(drive);
  return folder.empty() ? drive + L'\\' : folder;
}

// An absolute path split into its root ("X:", "\\server\share", or a device
// path's "\\.\X:") and the rest.
void splitRoot(const std::wstring& path, std::wstring& root, std::wstring& rest) {
  size_t end = 2;  // X:
  if (path[0] == L'\\') {
    end = path.find(L'\\', isPrefixed(path, L'.') ? 4 : 2);
    if (end != std::wstring::npos) end = path.find(L'\\', end + 1);
    if (end == std::wstring::npos) end = path.size();
  }
  root = path.substr(0, end);
  rest = path.substr(end);
}

// The names of a path's rest, "." and ".." resolved by name (never above the
// root) and empty names between doubled separators left out.
std::vector<std::wstring> namesOf(const std::wstring& rest) {
  std::vector<std::wstring> names;
  for (size_t start = 0; start <= rest.size();) {
    size_t end = rest.find(L'\\', start);
    if (end == std::wstring::npos) end = rest.size();
    const std::wstring name = rest.substr(start, end - start);
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != L".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  return names;
}

}  // namespace

bool runsUnderWine() {
  static const bool wine = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
  }();
  return wine;
}

std::wstring absoluteWindowsPath(const std::wstring& given, bool unixPaths) {
  if (isPrefixed(given, L'?')) return given;  // read as it stands, by definition
  std::wstring path = given;
  if (unixPaths) {
    path = emu::windowsPath(given);
  } else {
    std::replace(path.begin(), path.end(), L'/', L'\\');
  }
  if (path.empty()) return path;  // left for the host to reject
  const bool device = isPrefixed(path, L'.');  // \\.\ and its rest, by the rules of a plain path
  const bool unc = path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
  const bool drive = path.size() >= 2 && isDriveLetter(path[0]) && path[1] == L':';
  if (drive && (path.size() == 2 || path[2] != L'\\')) {  // X:rest
    const std::wstring current = currentFolder();
    const bool here = current.size() >= 2 && current[1] == L':' && (current[0] | 0x20) == (path[0] | 0x20);
    path = (here ? current : currentFolderOfDrive(path.substr(0, 2))) + L'\\' + path.substr(2);
  } else if (!unc && !drive) {
    const std::wstring current = currentFolder();
    std::wstring root, rest;
    splitRoot(current, root, rest);
    path = (path[0] == L'\\' ? root : current + L'\\') + path;  // \rest, or rest
  }
  std::wstring root, rest;
  splitRoot(path, root, rest);
  const std::vector<std::wstring> names = namesOf(rest);

  bool dotted = false;
  std::wstring tail;
  for (const std::wstring& name : names) {
    dotted = dotted || name.back() == L'.';
    tail += L'\\' + name;
  }
  if (dotted) {
    if (device) return L"\\\\?\\" + root.substr(4) + tail;
    return (root[0] == L'\\' ? L"\\\\?\\UNC" + root.substr(1) : L"\\\\?\\" + root) + tail;
  }
  std::wstring plain = root + (tail.empty() ? L"\\" : tail);
  // A device path's device names are names already.
  if (!names.empty() && (names.back().back() == L' ' || (!device && isVerbatim(fullPathOf(plain))))) plain += L'\\';
  return plain;
}

std::wstring currentFolder() {
  // Wine takes the Unix current folder through the tidying that drops a last
  // name's trailing spaces and dots, so the wrapper names it too.
  const DWORD given = GetEnvironmentVariableW(L"FLZ_CURRENT_FOLDER", nullptr, 0);
  if (given > 1) {
    std::vector<wchar_t> unix(given);
    const DWORD length = GetEnvironmentVariableW(L"FLZ_CURRENT_FOLDER", unix.data(), given);
    if (length > 0 && length < given && unix[0] == L'/') return emu::windowsPath(std::wstring(unix.data(), length));
  }
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::vector<wchar_t> folder(size + 1);
  DWORD length = GetCurrentDirectoryW(size + 1, folder.data());
  return std::wstring(folder.data(), length <= size ? length : 0);
}

}  // namespace flzcli
