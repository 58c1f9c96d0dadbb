#include "interrupts.h"

#include <windows.h>

namespace flzcheck {

namespace {

volatile LONG g_interrupted = 0;
HANDLE g_cleaned = nullptr;

BOOL WINAPI onControl(DWORD) {
  InterlockedExchange(&g_interrupted, 1);
  // Long enough to remove a scratch folder; the system gives a closing
  // console about 5 seconds.
  if (g_cleaned) WaitForSingleObject(g_cleaned, 30000);
  return TRUE;
}

}  // namespace

void catchInterrupts() {
  g_cleaned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onControl, TRUE);
}

void stopIfInterrupted() {
  if (InterlockedCompareExchange(&g_interrupted, 0, 0)) throw Interrupted();
}

void cleanedUp() {
  if (g_cleaned) SetEvent(g_cleaned);
}

}  // namespace flzcheck
