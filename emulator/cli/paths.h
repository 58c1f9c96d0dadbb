// Paths given on the command line, in the form the emulated host hands over.
#pragma once

#include <string>

namespace flzcli {

// The absolute Windows path for a path given on the command line: a Unix
// path (/home/u/a) names Wine's Z: drive (Z:\home\u\a); a relative path is
// taken from the current folder.
std::wstring absoluteWindowsPath(const std::wstring& given);
std::wstring currentFolder();

}  // namespace flzcli
