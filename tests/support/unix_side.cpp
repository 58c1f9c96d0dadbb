/*
 * Reaches past the Windows API by starting /bin/sh from Wine and watching for the result through
 * Windows calls. Paths go through unixName first, and an empty answer makes the caller give up. A
 * started shell cannot be waited on, so runShell reports only that it began, and waitFor polls
 * until the expected path appears or vanishes. scratchKeepingTimes needs no shell: it steers
 * ScratchFolder by changing TMP for a moment.
 */
#include "unix_side.h"

#include <windows.h>

#include <initializer_list>

#include "emulator/windows_path.h"

namespace testsupport {

namespace {

// Starts a Unix shell with those arguments; Wine gives no waitable handle for it.
bool runShell(std::initializer_list<std::string> args) {
  std::string line = "/bin/sh";
  // Double quotes keep an argument with spaces in one piece.
  for (const std::string& a : args) line += " \"" + a + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

std::string unixName(const std::wstring& path) {
  using Fn = char*(CDECL*)(LPCWSTR);
  // Looked up at run time because only Wine's kernel32 exports it; elsewhere the result is an
  // empty string.
  auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
  char* p = fn ? fn(path.c_str()) : nullptr;
  std::string out = p ? p : "";
  // The returned string lives on the process heap and is the caller's to free.
  if (p) HeapFree(GetProcessHeap(), 0, p);
  return out;
}

template <typename Done>
bool waitFor(Done done, int milliseconds = 10000) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    if (done()) return true;
    Sleep(20);
  }
  // One last check after the final sleep, so a change during those 20 ms still counts.
  return done();
}

}  // namespace

LinkedDrive::LinkedDrive(const std::wstring& folder) : marker_(folder + L".drive") {
  std::string target = unixName(folder), marker = unixName(marker_);
  if (target.empty() || marker.empty()) return;
  if (!runShell({FLZ_LINK_DRIVE_SCRIPT, "link", target, marker})) return;
  // The marker file beside the folder is the script's reply: its appearance ends the wait, and its
  // first byte is the drive letter.
  if (!waitFor([&] { return GetFileAttributesW(marker_.c_str()) != INVALID_FILE_ATTRIBUTES; })) return;
  HANDLE h = CreateFileW(marker_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  char c = 0;
  DWORD got = 0;
  if (h != INVALID_HANDLE_VALUE) {
    ReadFile(h, &c, 1, &got, nullptr);
    CloseHandle(h);
  }
  DeleteFileW(marker_.c_str());
  if (got != 1 || c < 'a' || c > 'z') return;
  // A marker holding 'e' gives L'E'. From here root() is usable and the destructor will unlink.
  letter_ = static_cast<wchar_t>(c - 'a' + 'A');
  std::wstring r = root();
  // The drive may show up later than the marker; if it never does, ok() must be false.
  if (!waitFor([&] { return GetFileAttributesW(r.c_str()) != INVALID_FILE_ATTRIBUTES; })) letter_ = 0;
}

LinkedDrive::~LinkedDrive() {
  if (!letter_) return;
  char l = static_cast<char>(letter_ - 'A' + 'a');
  if (!runShell({FLZ_LINK_DRIVE_SCRIPT, "unlink", std::string(1, l)})) return;
  std::wstring r = root();
  waitFor([&] { return GetFileAttributesW(r.c_str()) == INVALID_FILE_ATTRIBUTES; }, 5000);
}

std::unique_ptr<ScratchFolder> scratchKeepingTimes() {
  wchar_t given[MAX_PATH];
  const DWORD g = GetEnvironmentVariableW(L"FLZ_TEST_SHM", given, MAX_PATH);
  // A length of MAX_PATH or more means the value did not fit, so the buffer is not used.
  const std::wstring shared = g && g < MAX_PATH ? emu::windowsPath(std::wstring(given)) + L"\\" : L"Z:\\dev\\shm\\";
  DWORD shm = GetFileAttributesW(shared.c_str());
  if (shm == INVALID_FILE_ATTRIBUTES || !(shm & FILE_ATTRIBUTE_DIRECTORY))
    return std::make_unique<ScratchFolder>();
  wchar_t old[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"TMP", old, MAX_PATH);
  // GetTempPathW, which the ScratchFolder constructor calls, looks at TMP first. The change is
  // process-wide, hence the restore right after.
  SetEnvironmentVariableW(L"TMP", shared.c_str());
  auto folder = std::make_unique<ScratchFolder>();
  // Passing nullptr deletes the variable, which restores a TMP that was not set before.
  SetEnvironmentVariableW(L"TMP", n && n < MAX_PATH ? old : nullptr);
  return folder;
}

bool removeFromUnixSide(const std::wstring& folder) {
  const std::string path = unixName(folder);
  // The path sits in single quotes in the command, so one containing a quote is refused, as are an
  // empty path and the root.
  if (path.empty() || path == "/" || path.find('\'') != std::string::npos ||
      !runShell({"-c", "rm -rf -- '" + path + "'"}))
    return false;
  return waitFor([&] { return GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

bool makeUnixLink(const std::wstring& target, const std::wstring& link) {
  const std::string from = unixName(target), to = unixName(link);
  if (from.empty() || to.empty() || !runShell({"-c", "ln -s '" + from + "' '" + to + "'"})) return false;
  return waitFor([&] { return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

}  // namespace testsupport
