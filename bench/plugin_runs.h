// The plugin as a host program uses it, through the emulator: construction,
// every per-index answer, the date sort.
#pragma once

#include <string>
#include <vector>

#include "emulator/host.h"

namespace bench {

struct Construction {
  emu::HostObject list = nullptr;  // one reference, ours
  int count = 0;
  bool ok = false;
  double seconds = 0;
  // The two longest stretches without a host call: the count and the fill
  // enumerations; the rest is host calls, the pointer array and the call itself.
  double countSeconds = 0, fillSeconds = 0;
};

class PluginRuns {
 public:
  PluginRuns();
  bool load(const std::wstring& dll, std::string* error);

  Construction construct(const std::wstring& folder);
  // Calls every per-index method for every index and releases what they
  // return; the modification dates come back in index order.
  double readEverything(emu::HostObject list, int count, std::vector<double>* modificationDates);
  double sortByModificationDate(emu::HostObject list);
  std::vector<double> modificationDates(emu::HostObject list, int count);
  // One call of a method that does nothing: the emulator's cost of a call.
  double emptyCall(emu::HostObject list);
  void release(emu::HostObject handle) { host_.release(handle); }
  emu::Host& host() { return host_; }

  // Bytes of the list's blocks as the plugin asked for them (entries and
  // pointer array), read through the instance data's fixed layout.
  double requestedBytes(emu::HostObject list);

  std::string audit() const;  // empty when nothing is held or broken

 private:
  emu::Host host_;
  std::vector<int64_t> stamps_;
};

}  // namespace bench
