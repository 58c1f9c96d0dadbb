// One reference to a host string or object that goes back to the host by itself.
#pragma once

#include <utility>

namespace host {

// Given back with Release when it goes out of scope, unless release() hands it
// over. Moves by swap, so that a reference moved into itself stays held. Each
// kind of reference makes its own, holding only what the host can take back.
template <typename Handle, void (*Release)(Handle)>
class HostRef {
 public:
  HostRef() = default;
  ~HostRef() {
    if (h_) Release(h_);
  }
  HostRef(HostRef&& other) noexcept : h_(other.release()) {}
  HostRef& operator=(HostRef&& other) noexcept {
    HostRef taken(std::move(other));
    std::swap(h_, taken.h_);
    return *this;
  }
  HostRef(const HostRef&) = delete;
  HostRef& operator=(const HostRef&) = delete;

  Handle get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  Handle release() { return std::exchange(h_, nullptr); }
  // Gives the reference back now.
  void reset() { HostRef(std::move(*this)); }

 protected:
  explicit HostRef(Handle h) : h_(h) {}

 private:
  Handle h_ = nullptr;
};

}  // namespace host
