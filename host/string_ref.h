// References to host strings that go back to the host by themselves.
#pragma once

#include <cstdint>

#include "host/host_functions.h"
#include "host/host_types.h"

namespace host {

// One reference to a host string, given back with REALUnlockString when it goes
// out of scope unless release() hands it over. Only references the host can
// take back are held: every maker of one has checked CanReleaseStrings.
class StringRef {
 public:
  StringRef() = default;
  explicit StringRef(HostString s) : s_(s) {}
  ~StringRef() {
    if (s_) REALUnlockString(s_);
  }
  StringRef(StringRef&& other) noexcept : s_(other.release()) {}
  StringRef& operator=(StringRef&& other) noexcept {
    StringRef old(s_);
    s_ = other.release();
    return *this;
  }
  StringRef(const StringRef&) = delete;
  StringRef& operator=(const StringRef&) = delete;

  HostString get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }
  HostString release() {
    HostString s = s_;
    s_ = nullptr;
    return s;
  }

 private:
  HostString s_ = nullptr;
};

// The string in another encoding, the original given back; or the original
// itself when the host cannot convert it.
StringRef ConvertedOrKept(StringRef s, uint32_t encoding);

// The folder's path as the host gives it; empty without a folder, without a
// path, or when the host could not take the reference back.
StringRef FolderPath(HostObject folder);

}  // namespace host
