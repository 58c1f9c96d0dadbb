#include "output.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace flzcli {

void useBinaryOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Taken now, not at the first line: a soak's rounds then all start alike.
  std::setvbuf(stdout, nullptr, _IOFBF, 64 * 1024);
}

void writeOut(const std::string& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) throw WriteError();
}

void flushOut() {
  if (std::fflush(stdout) != 0) throw WriteError();
}

void writeErr(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace flzcli
