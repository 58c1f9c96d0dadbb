// Paths given in Unix form, as the build machine names them, for Wine.
#pragma once

#include <string>

namespace emu {

// The Windows form of a path given in Unix form: an absolute Unix path
// (/home/u/a, not //server) names Wine's Z: drive (Z:\home\u\a), and every
// slash becomes a backslash.
std::wstring windowsPath(std::wstring path);
std::string windowsPath(std::string path);

}  // namespace emu
