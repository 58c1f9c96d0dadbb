// Search and folder handles that close when their owner goes.
#pragma once

#include "platform/platform.h"

namespace platform {

// Close is part of the type, so a search handle and a folder handle cannot be mixed up.
template <BOOL (*Close)(HANDLE)>
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (valid()) Close(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  // Both values mean no handle: a failed FindFirstFile or CreateFile gives INVALID_HANDLE_VALUE,
  // not null.
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

using FindHandle = OwnedHandle<FindClose>;
using FolderHandle = OwnedHandle<CloseHandle>;

}  // namespace platform
