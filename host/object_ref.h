// References to host objects (folder items) that go back to the host by themselves.
#pragma once

#include "host/host_functions.h"
#include "host/host_ref.h"
#include "host/host_types.h"

namespace host {

// One reference to a host object, given back with REALUnlockObject. Only
// references the host can take back are held: each maker checks.
class ObjectRef : public HostRef<HostObject, REALUnlockObject> {
 public:
  ObjectRef() = default;
  // A new reference of the caller's own, taken with REALLockObject; empty
  // without an object or when the host cannot both lock and unlock.
  static ObjectRef Locked(HostObject o) {
    if (!o || !CanHoldObjects()) return {};
    REALLockObject(o);
    return ObjectRef(o);
  }
  // The reference that make() hands over, such as a new folder item; make is
  // not asked when the host could not take that reference back.
  template <typename Make>
  static ObjectRef Made(Make make) {
    return CanReleaseObjects() ? ObjectRef(make()) : ObjectRef();
  }
  // A reference release() handed over earlier, taken back.
  static ObjectRef Adopt(HostObject o) { return ObjectRef(o); }

 private:
  explicit ObjectRef(HostObject o) : HostRef(o) {}
};

}  // namespace host
