#include "output.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>

namespace flzcli {

namespace {

[[noreturn]] void failed() {
  const DWORD error = GetLastError();
  // Wine says ERROR_PIPE_NOT_CONNECTED (and EINVAL) where Windows says ERROR_NO_DATA.
  if (errno == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)
    throw OutputClosed();
  throw WriteError();
}

}  // namespace

void useBinaryOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Taken now, not at the first line: a soak's rounds then all start alike.
  std::setvbuf(stdout, nullptr, _IOFBF, 64 * 1024);
}

void writeOut(const std::string& bytes) {
  errno = 0;
  SetLastError(0);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) failed();
}

void flushOut() {
  errno = 0;
  SetLastError(0);
  if (std::fflush(stdout) != 0) failed();
}

void writeErr(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace flzcli
