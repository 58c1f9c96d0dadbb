// One run of a plugin DLL, the checking build unless asked for the product
// DLL: a fresh load with its own emulated host, the handles the test holds,
// and the checks every run ends with.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "emulator/dates.h"
#include "emulator/host.h"
#include "checking/fault_control.h"
#include "list_session.h"
#include "test_support.h"

namespace reliability {

using emu::HostObject;
using emu::Type;
using emu::Value;
using emu::seconds1904;
using checking::CallFailure;
using checking::FaultControl;
using checking::SystemCall;
using testsupport::byLabel;
using testsupport::entryIn;
using testsupport::Expected;
using testsupport::FsEntry;
using testsupport::joined;
using testsupport::kPerIndexMethods;
using testsupport::listFolder;
using testsupport::nameOf;
using testsupport::PerIndexMethod;
using testsupport::Reading;
using testsupport::kEveryReading;
using testsupport::textOf;

// A system function and how its calls fail, as a test's row names them.
struct Failing {
  SystemCall function;
  CallFailure failure;
};

// The build a run loads: the checking one, whose platform layer guards every
// block and fails on request, or the one users get.
enum class Dll { Checked, Product };
inline std::string labelOf(Dll d) { return d == Dll::Checked ? "checked" : "product"; }
inline void PrintTo(Dll d, std::ostream* os) { *os << labelOf(d) << " DLL"; }

// Every reading of the checking DLL and the two the release DLL can be made
// to take, for tests run through each.
inline const std::tuple<Reading, Dll> kReadingsOfBothDlls[] = {
    {Reading::Wide, Dll::Checked}, {Reading::Handle, Dll::Checked}, {Reading::Ansi, Dll::Checked},
    {Reading::Handle, Dll::Product}, {Reading::Ansi, Dll::Product}};

// The Unix path of the DLL in the form LoadLibrary takes.
std::string dllPath(Dll dll);

class CheckedRun : public testsupport::ListSession {
 public:
  // Loads the DLL (our reference, taken first, lets the control block be set
  // before REALPluginMain runs); start() then hands it to the emulated host.
  explicit CheckedRun(emu::Config config = {}, Dll dll = Dll::Checked);
  explicit CheckedRun(Dll dll) : CheckedRun(emu::Config{}, dll) {}
  ~CheckedRun();

  bool checking() const { return dll_ == Dll::Checked; }
  bool loaded() const { return checking() ? control_ != nullptr : module_ != nullptr; }
  HMODULE module() const { return module_; }
  FaultControl& control() { return *control_; }  // the checking build's only
  emu::Config& config() { return config_; }

  // Creates the host with the configuration and runs REALPluginMain; false
  // (with a failure recorded) when that fails or, if wanted, no class comes of it.
  bool start(bool expectClass = true);

  // Before start(): which reading the lists take. Start-up's lookup misses
  // GetFileInformationByHandleEx (and for ANSI FindFirstFileW) in the checking
  // layer; for the product DLL the host cannot convert for ANSI, and wide is
  // the handle reading.
  void readWith(Reading reading);
  // From now on the readings are ANSI: the checking layer's CreateFileW and
  // FindFirstFileW fail as not implemented; for the product DLL the host cannot convert.
  void ansiFromNowOn();
  // Bytes of the global blocks the plugin holds: the checking layer counts
  // them exactly; for the product DLL, the process heap's bytes in use.
  long long globalBytesInUse();

  // Runs before each find-first call and folder open of the plugin.
  void beforeFindFirst(std::function<void(int32_t call, bool wide)> action);

  // Releases every handle the test still holds, then checks the run: the
  // emulator holds nothing and saw no fault; and in the checking build, the
  // layer saw no fault, no global block is live, no search is open, and every
  // live block keeps its guards.
  ::testing::AssertionResult finish();

 private:
  static void __cdecl trampoline(void* context, int32_t call, bool wide);
  std::string layerProblems();

  Dll dll_;
  emu::Config config_;
  HMODULE module_ = nullptr;
  FaultControl* control_ = nullptr;
  std::function<void(int32_t, bool)> beforeFindFirst_;
  bool finished_ = false;
};

}  // namespace reliability
