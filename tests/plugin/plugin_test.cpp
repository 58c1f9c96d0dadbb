#include "plugin_test.h"

#include <windows.h>
#include <tlhelp32.h>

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

namespace {

int32_t threadsOfThisProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int32_t n = 0;
  THREADENTRY32 t{};
  t.dwSize = sizeof t;
  for (BOOL more = Thread32First(snapshot, &t); more; more = Thread32Next(snapshot, &t))
    n += t.th32OwnerProcessID == GetCurrentProcessId();
  CloseHandle(snapshot);
  return n;
}

// Every thread a test program has when its tests run has started: GoogleTest's
// watcher of the main thread, which its first trace starts, among them. One
// still starting when the program ends can crash it under Wine.
TEST(TestProgram, RunsItsTestsOnceEveryThreadHasStarted) {
  EXPECT_EQ(threadsOfThisProcess(), 2) << "the main thread and GoogleTest's watcher";
  EXPECT_EQ(testsupport::threadsStarted(), 1);
  {
    SCOPED_TRACE("a trace");
    ASSERT_NO_FATAL_FAILURE(SUCCEED());
  }
  EXPECT_EQ(threadsOfThisProcess(), 2) << "no other";
}

}  // namespace

}  // namespace plugintest
