#include "paths.h"

#include <windows.h>

#include <vector>

#include "emulator/windows_path.h"

namespace flzcli {

std::wstring absoluteWindowsPath(const std::wstring& given) {
  const std::wstring path = emu::windowsPath(given);
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;  // left for the host to reject
  std::vector<wchar_t> full(size);
  DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  return std::wstring(full.data(), length);
}

std::wstring currentFolder() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::vector<wchar_t> folder(size + 1);
  DWORD length = GetCurrentDirectoryW(size + 1, folder.data());
  return std::wstring(folder.data(), length <= size ? length : 0);
}

}  // namespace flzcli
