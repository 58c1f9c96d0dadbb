// Handles that always close, and the one rule for "." and "..".
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace filelist {

template <BOOL (*Close)(HANDLE)>
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (valid()) Close(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

using FindHandle = OwnedHandle<platform::FindClose>;
using FolderHandle = OwnedHandle<platform::CloseHandle>;

// A folder's "." and ".." are no entries; every other name is, dot-names included.
template <typename Char>
bool IsSelfOrParent(DWORD attributes, const Char* name, size_t chars) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && name[0] == '.' &&
         (chars == 1 || (chars == 2 && name[1] == '.'));
}

}  // namespace filelist
