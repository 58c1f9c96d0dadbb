// The fixture every plugin test uses: a fresh host that loads the real DLL, the
// handles the test holds, and the audit once they are all released.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/host.h"
#include "list_session.h"
#include "test_support.h"

namespace plugintest {

using emu::HostObject;
using emu::Type;
using emu::Value;
using testsupport::byLabel;
using testsupport::entryIn;
using testsupport::Expected;
using testsupport::FsEntry;
using testsupport::globalMemoryInUse;
using testsupport::joined;
using testsupport::listFolder;
using testsupport::Scan;
using testsupport::seconds1904;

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

class PluginTest : public ::testing::Test, public testsupport::ListSession {
 protected:
  PluginTest();
  // Releases what the test still holds and audits the host.
  void TearDown() override;

  // open() with `config`.
  bool load(bool expectClass = true) { return open(config, expectClass); }

  emu::Config config;
};

}  // namespace plugintest
