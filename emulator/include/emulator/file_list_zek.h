// The class FileListZEK as its contract gives it: the texts its registration
// is held to, and the methods read from them that answer for one entry.
#pragma once

#include <string>
#include <vector>

namespace emu {

enum class Type;
struct ClassTexts;

// The texts of the class FileListZEK.
ClassTexts fileListZekTexts();

// The per-index methods of FileListZEK: the contract's declarations that take
// the index alone, in the order of the class's rows, with their result types.
struct PerIndexMethod {
  std::string name;
  Type result;
};
const std::vector<PerIndexMethod>& fileListZekPerIndexMethods();

}  // namespace emu
