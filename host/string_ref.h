// References to host strings that go back to the host by themselves.
#pragma once

#include <cstdint>
#include <utility>

#include "host/host_functions.h"
#include "host/host_types.h"

namespace host {

// One reference to a host string, given back with REALUnlockString when it goes
// out of scope unless release() hands it over. Only references the host can
// take back are held: each maker checks CanReleaseStrings.
class StringRef {
 public:
  StringRef() = default;
  // A reference the caller was handed; empty when the host could not take it
  // back, so that nothing tries to.
  static StringRef Adopt(HostString s) { return CanReleaseStrings() ? StringRef(s) : StringRef(); }
  // The host's conversion of s; empty when it gives none, and never asked for
  // when the host could not take it back.
  static StringRef Converted(HostString s, uint32_t encoding);

  ~StringRef() {
    if (s_) REALUnlockString(s_);
  }
  StringRef(StringRef&& other) noexcept : s_(other.release()) {}
  // By swap, so that a reference moved into itself stays held.
  StringRef& operator=(StringRef&& other) noexcept {
    StringRef taken(std::move(other));
    std::swap(s_, taken.s_);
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
  explicit StringRef(HostString s) : s_(s) {}

  HostString s_ = nullptr;
};

// The string in another encoding, the original given back; or the original
// itself when the host cannot convert it.
StringRef ConvertedOrKept(StringRef s, uint32_t encoding);

}  // namespace host
