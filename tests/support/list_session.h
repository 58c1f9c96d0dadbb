// A session over one plugin DLL in an emulated host: the handles the test holds
// and the calls every list test makes. The plugin fixture and the checking run
// both build on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/host.h"
#include "entry_oracle.h"
#include "folder_listing.h"

namespace testsupport {

using emu::HostObject;
using emu::Type;
using emu::Value;

// The text a host string carries, decoded by its tag, as UTF-16.
std::wstring textOf(emu::Host& host, emu::HostString s);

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
  int32_t indexOf(HostObject l, const std::wstring& name);  // Count when no entry has the name
  std::optional<std::wstring> itemPath(HostObject l, int32_t index);  // the item is released
  // Every per-index method at the index against what is expected there.
  void expectAnswers(HostObject l, int32_t index, const Expected& expected);

  // What the list's instance data holds: the capacity and whether the entry array exists.
  int32_t capacity(HostObject l);
  bool hasEntryArray(HostObject l);
  // How many of the array's slots from `first` up to capacity + 10 are not null.
  int32_t filledSlotsFrom(HostObject l, int32_t first);
  // The addresses slots 0 to Count - 1 hold.
  std::vector<uintptr_t> recordAddresses(HostObject l);

  // Runs `action` once, when the next construction of a list for `folder` asks
  // for the folder's path, right before it reads the folder (a construction
  // beforehand tells how many times it asks).
  void atReading(HostObject folder, std::function<void()> action);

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
