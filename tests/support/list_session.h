// A session over one plugin DLL in an emulated host: the handles the test holds
// and the calls every list test makes. The plugin fixture and the checking run
// both build on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/host.h"

namespace testsupport {

using emu::HostObject;
using emu::Type;
using emu::Value;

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
  bool directory() const { return attributes & 0x10; }  // FILE_ATTRIBUTE_DIRECTORY
};

// The folder as a scan of that kind sees it, "." and ".." left out; with
// nextLimit >= 0 the enumeration ends after that many find-next calls.
std::vector<FsEntry> listFolder(const std::wstring& folder, Scan scan = Scan::Wide, int nextLimit = -1);

// Seconds since 1904-01-01 for a FILETIME, negative before 1904.
double seconds1904(uint64_t fileTime);

// The text a host string carries, decoded by its tag, as UTF-16.
std::wstring textOf(emu::Host& host, emu::HostString s);

// Checks a result against the empty value of its type (nil, false, 0, 0.0),
// releasing it if it is a handle.
::testing::AssertionResult isEmpty(emu::Host& host, const Value& v);

// The per-index methods and their result types.
struct PerIndexMethod {
  const char* name;
  Type type;
};
extern const PerIndexMethod kPerIndexMethods[19];

class ListSession {
 public:
  // `dll` in the form LoadLibrary takes.
  explicit ListSession(std::string dll) : dll_(std::move(dll)) {}
  ~ListSession() { close(); }
  ListSession(const ListSession&) = delete;
  ListSession& operator=(const ListSession&) = delete;

  // A new host with `config` that loads the DLL afresh; false with a failure
  // recorded when the DLL does not load or (if wanted) registers no class.
  bool open(const emu::Config& config, bool expectClass = true);
  bool hasHost() const { return host_ != nullptr; }
  emu::Host& host() { return *host_; }
  bool registered() const { return host_ && host_->findClass("FileListZEK"); }

  // Handles the test owns; releaseHeld() lets go of whatever is left of them.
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
  std::optional<std::wstring> folderPath(HostObject l);

  // A method of the list by name; a failure is recorded when there is none.
  Value call(HostObject l, const std::string& method, const std::vector<Value>& args = {});
  Value at(HostObject l, const std::string& method, int32_t index) { return call(l, method, {Value::Int(index)}); }
  // Name(i) decoded by its tag, with the tag; nullopt for nil.
  std::optional<std::wstring> name(HostObject l, int32_t index, uint32_t* tag = nullptr);
  std::vector<std::wstring> names(HostObject l);  // Name(0 .. Count-1), "<nil>" for nil
  std::optional<std::wstring> itemPath(HostObject l, int32_t index);  // the item is released

  // Drops the host-call hook and releases every held handle; the host stays for an audit.
  void releaseHeld();
  // releaseHeld(), then the host goes.
  void close();

 private:
  std::string dll_;
  std::unique_ptr<emu::Host> host_;
  std::vector<HostObject> held_;
};

}  // namespace testsupport
