// References to host objects (folder items) that go back to the host by themselves.
#pragma once

#include <utility>

#include "host/host_functions.h"
#include "host/host_types.h"

namespace host {

// One reference to a host object, given back with REALUnlockObject when it
// goes out of scope unless release() hands it over. Only references the host
// can take back are held: each maker checks.
class ObjectRef {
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

  ~ObjectRef() {
    if (o_) REALUnlockObject(o_);
  }
  ObjectRef(ObjectRef&& other) noexcept : o_(other.release()) {}
  // By swap, so that a reference moved into itself stays held.
  ObjectRef& operator=(ObjectRef&& other) noexcept {
    ObjectRef taken(std::move(other));
    std::swap(o_, taken.o_);
    return *this;
  }
  ObjectRef(const ObjectRef&) = delete;
  ObjectRef& operator=(const ObjectRef&) = delete;

  HostObject get() const { return o_; }
  explicit operator bool() const { return o_ != nullptr; }
  HostObject release() { return std::exchange(o_, nullptr); }

 private:
  explicit ObjectRef(HostObject o) : o_(o) {}

  HostObject o_ = nullptr;
};

}  // namespace host
