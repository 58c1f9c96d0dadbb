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
};

// The host calls one construction makes, and what they cost together.
struct HostCallCost {
  std::vector<std::string> names;  // in the order made
  double seconds = 0;  // per construction; negative when a call could not be replayed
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
  // The host calls a construction of the folder makes, replayed through the
  // resolver the plugin got and timed in a batch.
  HostCallCost hostCalls(const std::wstring& folder);
  void release(emu::HostObject handle) { host_.release(handle); }
  emu::Host& host() { return host_; }

  // Bytes of the list's blocks as the plugin asked for them (record blocks
  // and pointer array), read through the instance data's fixed layout.
  double requestedBytes(emu::HostObject list);

  std::string audit() const;  // empty when nothing is held or broken

 private:
  emu::Host host_;
};

}  // namespace bench
