// The fixture every plugin test uses: a fresh host that loads the real DLL, the
// handles the test holds, and the audit once they are all released.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/host.h"
#include "test_support.h"

namespace plugintest {

using emu::HostObject;
using emu::Type;
using emu::Value;

// What the file system itself reports for one entry (find functions, "." and ".." left out).
struct FsEntry {
  std::wstring name;
  uint32_t attributes = 0;
  uint64_t size = 0;
  uint64_t created = 0, written = 0;  // FILETIME values
};
std::vector<FsEntry> listFolder(const std::wstring& folder);
// The names as the ANSI find functions deliver them, in their order.
std::vector<std::string> listFolderAnsi(const std::wstring& folder);

// Seconds since 1904-01-01 for a FILETIME, counted backwards before 1904.
double seconds1904(uint64_t fileTime);

// Bytes in use on the process heap, where GlobalAlloc takes its blocks; the
// emulator's own allocations live in the C runtime's heap.
long long globalMemoryInUse();

// Makes a file that size long without writing it (sparse under Wine).
void makeLongFile(const std::wstring& path, uint64_t size);

// A drive letter linked in Wine's dosdevices to a folder, for as long as it lives.
// The link is made by a Unix shell, the only way to reach the prefix from here.
class LinkedDrive {
 public:
  explicit LinkedDrive(const std::wstring& folder);
  ~LinkedDrive();
  LinkedDrive(const LinkedDrive&) = delete;
  LinkedDrive& operator=(const LinkedDrive&) = delete;

  bool ok() const { return letter_ != 0; }
  std::wstring root() const { return std::wstring(1, letter_) + L":\\"; }

 private:
  std::wstring marker_;
  wchar_t letter_ = 0;
};

// A scratch folder on a file system that keeps any FILETIME (tmpfs when Wine
// sees one at Z:\dev\shm; the temp folder otherwise).
std::unique_ptr<testsupport::ScratchFolder> scratchKeepingTimes();

class PluginTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // A new host with `config` that loads the DLL afresh; false with a failure
  // recorded when the DLL does not load or (if wanted) registers no class.
  bool load(bool expectClass = true);
  emu::Host& host() { return *host_; }

  // Handles the test owns; TearDown releases whatever is left of them.
  HostObject keep(HostObject o);
  void drop(HostObject o);  // releases one now

  HostObject folderItem(const std::wstring& path) { return keep(host().folderItem(path)); }
  HostObject construct(const std::vector<Value>& args = {});
  HostObject list(const std::wstring& folder) { return construct({Value::Item(folderItem(folder))}); }
  // Runs the folder constructor once more on an object that already exists, as a
  // host program calling the constructor again does.
  void constructAgain(HostObject l, HostObject folder);

  int32_t count(HostObject l) { return host().property(l, "Count").i; }
  bool ok(HostObject l) { return host().property(l, "OK").b; }
  HostObject folderOf(HostObject l) { return host().property(l, "Folder").p; }
  std::optional<std::wstring> folderPathOf(HostObject l);

  // A method of the list by name; a failure is recorded when there is none.
  Value call(HostObject l, const std::string& method, const std::vector<Value>& args = {});
  Value at(HostObject l, const std::string& method, int32_t index) { return call(l, method, {Value::Int(index)}); }
  std::optional<std::wstring> name(HostObject l, int32_t index);
  std::vector<std::wstring> names(HostObject l);  // Name(0 .. Count-1)
  std::optional<std::wstring> itemPath(HostObject l, int32_t index);  // the item is released

  // Runs `action` once, at the start of the fill pass of the next construction
  // of a list for `folder`: a construction beforehand tells how many times each
  // pass asks for the folder's path (both passes ask equally often).
  void atFillPass(HostObject folder, std::function<void()> action);

  emu::Config config;
  std::unique_ptr<emu::Host> host_;
  std::vector<HostObject> held_;
};

// Checks a result against the empty value of its type (nil, false, 0, 0.0),
// releasing it if it is a handle.
::testing::AssertionResult isEmpty(emu::Host& host, const Value& v);

}  // namespace plugintest
