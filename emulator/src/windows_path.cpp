/*
 * Turns slash paths into backslash ones, for wide and narrow strings alike.
 */
#include "emulator/windows_path.h"

#include <algorithm>

namespace emu {

std::wstring windowsPath(std::wstring path) {
  // /a/b becomes Z:\a\b, while //a/b gets no drive and becomes \\a\b.
  if (!path.empty() && path[0] == L'/' && (path.size() < 2 || path[1] != L'/')) path = L"Z:" + path;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::string windowsPath(std::string path) {
  if (!path.empty() && path[0] == '/' && (path.size() < 2 || path[1] != '/')) path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace emu
