/*
 * Loads one build of the plugin DLL, sets up how its system calls or host conversions fail, and
 * gathers what went wrong into one test result. The constructor takes a module reference and, in
 * the checking build, the control block that later methods write to and read back. Reading choices
 * go in before start() passes config_ to the session. finish() then joins the emulator's audit
 * with the layer's counters, and the destructor closes the session before unloading.
 */
#include "checked_run.h"

#include "emulator/heap_use.h"
#include "emulator/utf8.h"
#include "emulator/windows_path.h"

namespace reliability {

std::string dllPath(Dll dll) {
  return emu::windowsPath(dll == Dll::Checked ? FLZ_DLL_FileListZEK_checked : FLZ_DLL_FileListZEK);
}

CheckedRun::CheckedRun(emu::Config config, Dll dll) : ListSession(dllPath(dll)), dll_(dll), config_(std::move(config)) {
  module_ = LoadLibraryW(emu::fromUtf8(dllPath(dll)).c_str());
  if (!module_) {
    ADD_FAILURE() << "cannot load " << dllPath(dll) << ": error " << GetLastError();
    return;
  }
  // The product DLL has no control block: control_ stays null and loaded() goes by module_ alone.
  if (!checking()) return;
  auto block = reinterpret_cast<checking::ControlBlockFunction>(
      reinterpret_cast<void*>(GetProcAddress(module_, checking::kControlExport)));
  if (!block) {
    ADD_FAILURE() << "the checking DLL has no " << checking::kControlExport;
    return;
  }
  control_ = block();
  // Only records a failure: control_ is set, so loaded() is still true and the run can go on.
  if (control_->allocations != 0 || control_->readingsStarted() != 0)
    ADD_FAILURE() << "the checking DLL was still loaded: its state is not fresh";
}

CheckedRun::~CheckedRun() {
  close();  // before our reference to the DLL goes
  if (module_) FreeLibrary(module_);
}

bool CheckedRun::start(bool expectClass) {
  if (!loaded()) return false;
  return open(config_, expectClass);
}

void CheckedRun::readWith(Reading reading) {
  if (checking()) {
    // Both flags are written each time, so a later call replaces an earlier choice: Wide clears
    // both, Handle sets only the second, Ansi sets both.
    control().of(SystemCall::FindFirstFileW).missing = reading == Reading::Ansi;
    control().of(SystemCall::GetFileInformationByHandleEx).missing = reading != Reading::Handle;
  } else
    config().conversionsFail = reading == Reading::Ansi;
}

void CheckedRun::ansiFromNowOn() {
  if (checking()) {
    // The functions stay present but fail when called, so this works after start-up has looked
    // them up.
    control().of(SystemCall::CreateFileW).failure = CallFailure{ERROR_CALL_NOT_IMPLEMENTED};
    control().of(SystemCall::FindFirstFileW).failure = CallFailure{ERROR_CALL_NOT_IMPLEMENTED};
  } else
    host().config().conversionsFail = true;
}

long long CheckedRun::globalBytesInUse() {
  // The two counts have different baselines, so compare differences within one run.
  return checking() ? static_cast<long long>(control().liveBytes) : emu::processHeapBytesInUse();
}

void __cdecl CheckedRun::trampoline(void* context, int32_t call, bool wide) {
  auto* run = static_cast<CheckedRun*>(context);
  if (run->beforeFindFirst_) run->beforeFindFirst_(call, wide);
}

void CheckedRun::beforeFindFirst(std::function<void(int32_t call, bool wide)> action) {
  beforeFindFirst_ = std::move(action);
  control().context = this;
  // An empty action unhooks the callback.
  control().beforeFindFirst = beforeFindFirst_ ? &CheckedRun::trampoline : nullptr;
}

::testing::AssertionResult CheckedRun::finish() {
  // A repeated call reports success even if the first failed, so the first result must be checked.
  if (finished_) return ::testing::AssertionSuccess();
  finished_ = true;
  if (!loaded()) return ::testing::AssertionFailure() << "the DLL is not loaded";
  std::string problems;
  if (hasHost()) {
    releaseHeld();
    emu::Audit a = host().audit();
    if (!a.clean()) problems += "emulator: " + a.describe() + "\n";
  }
  if (checking()) problems += layerProblems();
  if (problems.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << problems;
}

std::string CheckedRun::layerProblems() {
  FaultControl& c = control();
  c.beforeFindFirst = nullptr;
  // Must precede faults(), so that broken guards on blocks still live are counted.
  c.checkLiveBlocks();
  std::string problems;
  if (c.faults() != 0)
    problems += "layer: " + std::to_string(c.faults()) + " fault(s), broken guards " + std::to_string(c.brokenGuards) +
                ", double frees " + std::to_string(c.doubleFrees) + ", unknown frees " +
                std::to_string(c.unknownFrees) + ", bad search handles " + std::to_string(c.badSearchHandles) + ", bad folder handles " +
                std::to_string(c.badFolderHandles) + "; first: " + c.firstFault + "\n";
  if (c.liveBlocks != 0)
    problems += "layer: " + std::to_string(c.liveBlocks) + " global block(s) of " + std::to_string(c.liveBytes) +
                " bytes leaked\n";
  if (c.openSearches != 0) problems += "layer: " + std::to_string(c.openSearches) + " search(es) left open\n";
  if (c.openFolders != 0) problems += "layer: " + std::to_string(c.openFolders) + " folder handle(s) left open\n";
  return problems;
}

}  // namespace reliability
