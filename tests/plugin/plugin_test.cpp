/*
 * Construction names the DLL under test; teardown releases the test's handles first, so the audit
 * counts just what leaked.
 */
#include "plugin_test.h"

#include <windows.h>

#include "emulator/windows_path.h"

namespace plugintest {

PluginTest::PluginTest() : ListSession(emu::windowsPath(FLZ_DLL_FileListZEK)) {}

void PluginTest::TearDown() {
  // A test may end without loading, or may have called this itself already.
  if (!hasHost()) return;
  releaseHeld();
  emu::Audit a = host().audit();
  EXPECT_TRUE(a.clean()) << a.describe();
  close();
}

}  // namespace plugintest
