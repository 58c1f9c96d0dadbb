#include "exit_status.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <new>

#include "output.h"

namespace flzcli {

namespace {

// Read at the start: the crash handler must not allocate. Room for the
// longest value a variable can hold: the name is in the \\?\ form, of any length.
wchar_t g_statusFile[32768];
void (*g_onCrash)() = nullptr;

// A crash (in the plugin, say) ends the process with a line, not in silence.
LONG WINAPI reportCrash(EXCEPTION_POINTERS* info) {
  char line[200];
  int n = std::snprintf(line, sizeof line, "%s: crashed: exception 0x%08lX at %p\n", commandName(),
                        static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                        info->ExceptionRecord->ExceptionAddress);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, n > 0 ? static_cast<DWORD>(n) : 0, &written, nullptr);
  if (g_onCrash) g_onCrash();
  // Not ExitProcess: after a stack overflow it has no stack left to run on.
  TerminateProcess(GetCurrentProcess(), recorded(kExitInternal));
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void prepareEnd(void (*onCrash)()) {
  const DWORD n = GetEnvironmentVariableW(L"FLZ_STATUS_FILE", g_statusFile, sizeof g_statusFile / sizeof *g_statusFile);
  if (n == 0 || n >= sizeof g_statusFile / sizeof *g_statusFile) g_statusFile[0] = L'\0';
  g_onCrash = onCrash;
  SetUnhandledExceptionFilter(reportCrash);
}

int recorded(int status) {
  if (!g_statusFile[0]) return status;
  HANDLE file = CreateFileW(g_statusFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d\n", status);
    DWORD written = 0;
    WriteFile(file, digits, n > 0 ? static_cast<DWORD>(n) : 0, &written, nullptr);
    CloseHandle(file);
  }
  return status;
}

int guarded(const std::function<int()>& work) {
  try {
    return work();
  } catch (const OutputClosed&) {
    return kExitDone;  // the reader has all it wanted
  } catch (const std::bad_alloc&) {
    say("out of memory");
  } catch (const std::exception& e) {
    say(e.what());
  } catch (...) {
    say("an unknown failure");
  }
  return kExitInternal;
}

}  // namespace flzcli
