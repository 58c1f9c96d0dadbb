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
#include "test_support.h"

namespace reliability {

using emu::HostObject;
using emu::Type;
using emu::Value;
using faults::FaultControl;

enum class Scan { Wide, Ansi };
inline const char* scanName(Scan s) { return s == Scan::Wide ? "wide" : "ANSI"; }
inline void PrintTo(Scan s, std::ostream* os) { *os << scanName(s); }

// One folder entry as the find functions of one kind deliver it.
struct FsEntry {
  std::wstring wide;  // the wide name (wide listings only)
  std::string ansi;   // the ANSI name as bytes (ANSI listings only)
  uint32_t attributes = 0;
  uint64_t size = 0;
  uint64_t created = 0, written = 0;  // FILETIME values
  bool directory() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
};

// The folder as a scan of that kind sees it, "." and ".." left out; with
// nextLimit >= 0 the enumeration ends after that many find-next calls.
std::vector<FsEntry> listFolder(const std::wstring& folder, Scan scan, int nextLimit = -1);

// Seconds since 1904-01-01 for a FILETIME, negative before 1904.
double seconds1904(uint64_t fileTime);

// The Unix path of the checking DLL in the form LoadLibrary takes.
std::string checkedDll();

// The text a host string carries, decoded by its tag, as UTF-16.
std::wstring textOf(emu::Host& host, emu::HostString s);

class CheckedRun {
 public:
  // Loads the DLL (our reference, taken first, lets the control block be set
  // before REALPluginMain runs); start() then hands it to the emulated host.
  explicit CheckedRun(emu::Config config = {});
  ~CheckedRun();
  CheckedRun(const CheckedRun&) = delete;
  CheckedRun& operator=(const CheckedRun&) = delete;

  bool loaded() const { return control_ != nullptr; }
  HMODULE module() const { return module_; }
  FaultControl& control() { return *control_; }
  emu::Config& config() { return config_; }

  // Creates the host with the configuration and runs REALPluginMain; false
  // (with a failure recorded) when that fails or, if wanted, no class comes of it.
  bool start(bool expectClass = true);
  emu::Host& host() { return *host_; }
  bool registered() const { return host_ && host_->findClass("FileListZEK"); }

  HostObject keep(HostObject o);
  void drop(HostObject o);  // releases one reference held by the test
  HostObject folderItem(const std::wstring& path) { return keep(host().folderItem(path)); }
  HostObject construct(const std::vector<Value>& args = {});
  HostObject list(const std::wstring& folder) { return construct({Value::Item(folderItem(folder))}); }
  // The folder constructor run once more on a list that exists.
  void constructAgain(HostObject list, HostObject folder);

  int32_t count(HostObject l) { return host().property(l, "Count").i; }
  bool ok(HostObject l) { return host().property(l, "OK").b; }
  HostObject folderOf(HostObject l) { return host().property(l, "Folder").p; }
  std::optional<std::wstring> folderPath(HostObject l);
  int32_t capacity(HostObject l);
  bool hasEntryArray(HostObject l);

  Value call(HostObject l, const std::string& method, const std::vector<Value>& args = {});
  Value at(HostObject l, const std::string& method, int32_t index) { return call(l, method, {Value::Int(index)}); }
  // Name(i) decoded by its tag, with the tag; nullopt for nil.
  std::optional<std::wstring> name(HostObject l, int32_t index, uint32_t* tag = nullptr);
  std::vector<std::wstring> names(HostObject l);  // Name(0 .. Count-1), "<nil>" for nil
  std::optional<std::wstring> itemPath(HostObject l, int32_t index);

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
  std::unique_ptr<emu::Host> host_;
  std::vector<HostObject> held_;
  std::function<void(int32_t, bool)> beforeFindFirst_;
  bool finished_ = false;
};

// Checks a result against the empty value of its type, releasing a handle.
::testing::AssertionResult isEmpty(emu::Host& host, const Value& v);

// The 25 per-index methods and their result types.
struct PerIndexMethod {
  const char* name;
  Type type;
};
extern const PerIndexMethod kPerIndexMethods[19];

}  // namespace reliability
