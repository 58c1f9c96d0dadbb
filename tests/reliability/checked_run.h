// One run of the checking DLL: a fresh load with its own emulated host, the
// handles the test holds, and the checks every run ends with.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/host.h"
#include "fault_control.h"
#include "list_session.h"
#include "test_support.h"

namespace reliability {

using emu::HostObject;
using emu::Type;
using emu::Value;
using faults::FaultControl;
using testsupport::FsEntry;
using testsupport::listFolder;
using testsupport::Scan;
using testsupport::scanName;
using testsupport::isEmpty;
using testsupport::kPerIndexMethods;
using testsupport::PerIndexMethod;
using testsupport::seconds1904;
using testsupport::textOf;

// The Unix path of the checking DLL in the form LoadLibrary takes.
std::string checkedDll();

class CheckedRun : public testsupport::ListSession {
 public:
  // Loads the DLL (our reference, taken first, lets the control block be set
  // before REALPluginMain runs); start() then hands it to the emulated host.
  explicit CheckedRun(emu::Config config = {});
  ~CheckedRun();

  bool loaded() const { return control_ != nullptr; }
  HMODULE module() const { return module_; }
  FaultControl& control() { return *control_; }
  emu::Config& config() { return config_; }

  // Creates the host with the configuration and runs REALPluginMain; false
  // (with a failure recorded) when that fails or, if wanted, no class comes of it.
  bool start(bool expectClass = true);

  // What the list's instance data holds: the capacity and whether the entry array exists.
  int32_t capacity(HostObject l);
  bool hasEntryArray(HostObject l);

  // Runs before each find-first call of the plugin (count pass, then fill pass).
  void beforeFindFirst(std::function<void(int32_t call, bool wide)> action);

  // Releases every handle the test still holds, then checks the run: the
  // emulator holds nothing and saw no fault, the layer saw no fault, no global
  // block is live, no search is open, and every live block keeps its guards.
  ::testing::AssertionResult finish();

 private:
  static void __cdecl trampoline(void* context, int32_t call, bool wide);

  emu::Config config_;
  HMODULE module_ = nullptr;
  FaultControl* control_ = nullptr;
  std::function<void(int32_t, bool)> beforeFindFirst_;
  bool finished_ = false;
};

}  // namespace reliability
