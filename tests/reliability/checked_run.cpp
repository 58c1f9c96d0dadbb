#include "checked_run.h"

#include <cstring>

namespace reliability {

std::string checkedDll() { return testsupport::windowsPath(FLZ_DLL_FileListZEK_checked); }

CheckedRun::CheckedRun(emu::Config config) : ListSession(checkedDll()), config_(std::move(config)) {
  module_ = LoadLibraryW(testsupport::widen(checkedDll()).c_str());
  if (!module_) {
    ADD_FAILURE() << "cannot load " << checkedDll() << ": error " << GetLastError();
    return;
  }
  auto block = reinterpret_cast<faults::ControlBlockFunction>(
      reinterpret_cast<void*>(GetProcAddress(module_, faults::kControlExport)));
  if (!block) {
    ADD_FAILURE() << "the checking DLL has no " << faults::kControlExport;
    return;
  }
  control_ = block();
  if (control_->allocations != 0 || control_->wideFindFirstCalls + control_->ansiFindFirstCalls != 0)
    ADD_FAILURE() << "the checking DLL was still loaded: its state is not fresh";
}

CheckedRun::~CheckedRun() {
  close();  // before our reference to the DLL goes
  if (module_) FreeLibrary(module_);
}

bool CheckedRun::start(bool expectClass) {
  if (!control_) return false;
  return open(config_, expectClass);
}

int32_t CheckedRun::capacity(HostObject l) {
  int32_t v;
  std::memcpy(&v, host().instanceData(l), 4);
  return v;
}

bool CheckedRun::hasEntryArray(HostObject l) {
  void* p;
  std::memcpy(&p, host().instanceData(l) + 12, 4);
  return p != nullptr;
}

void __cdecl CheckedRun::trampoline(void* context, int32_t call, bool wide) {
  auto* run = static_cast<CheckedRun*>(context);
  if (run->beforeFindFirst_) run->beforeFindFirst_(call, wide);
}

void CheckedRun::beforeFindFirst(std::function<void(int32_t call, bool wide)> action) {
  beforeFindFirst_ = std::move(action);
  control().context = this;
  control().beforeFindFirst = beforeFindFirst_ ? &CheckedRun::trampoline : nullptr;
}

::testing::AssertionResult CheckedRun::finish() {
  if (finished_) return ::testing::AssertionSuccess();
  finished_ = true;
  if (!control_) return ::testing::AssertionFailure() << "the checking DLL is not loaded";
  std::string problems;
  if (hasHost()) {
    releaseHeld();
    emu::Audit a = host().audit();
    if (!a.clean()) problems += "emulator: " + a.describe() + "\n";
  }
  FaultControl& c = control();
  c.beforeFindFirst = nullptr;
  c.checkLiveBlocks();
  if (c.faults() != 0)
    problems += "layer: " + std::to_string(c.faults()) + " fault(s), broken guards " + std::to_string(c.brokenGuards) +
                ", double frees " + std::to_string(c.doubleFrees) + ", unknown frees " +
                std::to_string(c.unknownFrees) + ", not zero-filled " + std::to_string(c.notZeroFilled) +
                ", bad search handles " + std::to_string(c.badSearchHandles) + "; first: " + c.firstFault + "\n";
  if (c.liveBlocks != 0)
    problems += "layer: " + std::to_string(c.liveBlocks) + " global block(s) of " + std::to_string(c.liveBytes) +
                " bytes leaked\n";
  if (c.openSearches != 0) problems += "layer: " + std::to_string(c.openSearches) + " search(es) left open\n";
  if (problems.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << problems;
}

}  // namespace reliability
