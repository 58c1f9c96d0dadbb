// The main of every test program. A test program ends while GoogleTest's
// thread that watches the main thread may still be starting: GoogleTest
// starts it at the main thread's first trace or fatal-failure check. Wine 8
// then kills the program with a segmentation fault (a signal reaches the
// thread before its start has set the selector the signal handler loads), a
// crash after every test passed that a loaded machine brings out. So the
// watcher is started first, and the tests run once it has started.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "test_support.h"

namespace {

volatile LONG g_threadsStarted = 0;

// Each thread's start, once the system has made it able to run our code.
void NTAPI OnThread(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH) InterlockedIncrement(&g_threadsStarted);
}

}  // namespace

namespace testsupport {
int32_t threadsStarted() { return g_threadsStarted; }
}  // namespace testsupport

extern "C" {
// Run by the loader for each thread that starts, as a DLL's DllMain would be.
__attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK flz_on_thread = OnThread;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  { SCOPED_TRACE("starts GoogleTest's watcher of this thread"); }
  for (int waited = 0; g_threadsStarted == 0 && waited < 30000; waited += 5) Sleep(5);
  if (g_threadsStarted == 0) {
    fprintf(stderr, "test main: GoogleTest's watcher thread did not start within 30 s\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
