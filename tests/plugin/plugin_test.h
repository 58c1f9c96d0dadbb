// The fixture every plugin test uses: a fresh host that loads the real DLL, the
// handles the test holds, and the audit once they are all released.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/dates.h"
#include "emulator/heap_use.h"
#include "emulator/host.h"
#include "list_session.h"
#include "unix_side.h"
#include "test_support.h"

namespace plugintest {

using emu::HostObject;
using emu::Type;
using emu::Value;
using emu::processHeapBytesInUse;
using emu::seconds1904;
using testsupport::byLabel;
using testsupport::entryIn;
using testsupport::Expected;
using testsupport::FsEntry;
using testsupport::joined;
using testsupport::listFolder;
using testsupport::Reading;

using testsupport::LinkedDrive;
using testsupport::scratchKeepingTimes;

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
