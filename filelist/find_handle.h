// A search handle that always closes, and the one rule for "." and "..".
#pragma once

#include "../platform/platform.h"

namespace filelist {

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (valid()) platform::FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;

  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// A folder's "." and ".." are no entries; every other name is, dot-names included.
template <typename FindData>
bool IsSelfOrParent(const FindData& data) {
  const auto* name = data.cFileName;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name[0] == '.' &&
         (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace filelist
