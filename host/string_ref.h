// References to host strings that go back to the host by themselves.
#pragma once

#include <cstdint>

#include "host/host_functions.h"
#include "host/host_ref.h"
#include "host/host_types.h"

namespace host {

// One reference to a host string, given back with REALUnlockString. Only
// references the host can take back are held: each maker checks
// CanReleaseStrings.
class StringRef : public HostRef<HostString, REALUnlockString> {
 public:
  StringRef() = default;
  // A reference the caller was handed; empty when the host could not take it
  // back, so that nothing tries to.
  static StringRef Adopt(HostString s) { return CanReleaseStrings() ? StringRef(s) : StringRef(); }
  // The host's conversion of s; empty when it gives none, and never asked for
  // when the host could not take it back.
  static StringRef Converted(HostString s, uint32_t encoding);

 private:
  explicit StringRef(HostString s) : HostRef(s) {}
};

// The string in another encoding, the original given back; or the original
// itself when the host cannot convert it.
StringRef ConvertedOrKept(StringRef s, uint32_t encoding);

}  // namespace host
