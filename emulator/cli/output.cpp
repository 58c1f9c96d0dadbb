#include "output.h"

#include <windows.h>

namespace flzcli {

namespace {

// Standard output's own buffer, written with WriteFile: the C runtime's stream
// keeps an error sticky and later writes fail without a code, so a reader
// that went away could look like a full disk.
constexpr size_t kBufferBytes = 64 * 1024;
std::string g_buffer;
HANDLE g_stdout = INVALID_HANDLE_VALUE;
HANDLE g_stderr = INVALID_HANDLE_VALUE;

[[noreturn]] void failed(DWORD error) {
  // Wine says ERROR_PIPE_NOT_CONNECTED where Windows says ERROR_NO_DATA.
  if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)
    throw OutputClosed();
  throw WriteError();
}

void writeAll(const char* bytes, size_t n) {
  while (n > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(n < (1u << 30) ? n : (1u << 30));
    if (!WriteFile(g_stdout, bytes, chunk, &written, nullptr)) failed(GetLastError());
    if (written == 0) failed(ERROR_HANDLE_DISK_FULL);
    bytes += written;
    n -= written;
  }
}

}  // namespace

void useBinaryOutput() {
  g_stdout = GetStdHandle(STD_OUTPUT_HANDLE);
  g_stderr = GetStdHandle(STD_ERROR_HANDLE);
  // Taken now, not at the first line: a soak's rounds then all start alike.
  g_buffer.reserve(kBufferBytes);
}

void writeOut(const std::string& bytes) {
  if (g_buffer.size() + bytes.size() > kBufferBytes) flushOut();
  if (bytes.size() >= kBufferBytes)
    writeAll(bytes.data(), bytes.size());
  else
    g_buffer += bytes;
}

void flushOut() {
  writeAll(g_buffer.data(), g_buffer.size());
  g_buffer.clear();
}

// Straight to the handle too: the C runtime's stream takes a buffer at its
// first line, which a soak would count as a leak of the round that wrote it.
void writeErr(const std::string& bytes) {
  const char* at = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(n < (1u << 30) ? n : (1u << 30));
    if (!WriteFile(g_stderr, at, chunk, &written, nullptr) || written == 0) return;
    at += written;
    n -= written;
  }
}

namespace {
std::string g_command = "flz-list";
}  // namespace

// The crash handler reads it: it is not changed once messages can be said.
const char* commandName() { return g_command.c_str(); }
void nameCommand(const std::string& name) { g_command = name; }

void say(const std::string& message) { writeErr(g_command + ": " + message + "\n"); }

std::string usageError(const std::string& why, const std::string& usage) {
  return g_command + ": " + why + "\n" + usage + "Run " + g_command + " --help for the options.\n";
}

}  // namespace flzcli
