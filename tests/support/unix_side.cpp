#include "unix_side.h"

#include <windows.h>

namespace testsupport {

namespace {

// Starts a Unix shell with a one-line script; Wine gives no waitable handle for it.
bool runShell(const std::string& script) {
  std::string line = "/bin/sh -c \"" + script + "\"";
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
  auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
  char* p = fn ? fn(path.c_str()) : nullptr;
  std::string out = p ? p : "";
  if (p) HeapFree(GetProcessHeap(), 0, p);
  return out;
}

template <typename Done>
bool waitFor(Done done, int milliseconds = 10000) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    if (done()) return true;
    Sleep(20);
  }
  return done();
}

const char kDosDevices[] = "${WINEPREFIX:-$HOME/.wine}/dosdevices";

}  // namespace

LinkedDrive::LinkedDrive(const std::wstring& folder) : marker_(folder + L".drive") {
  std::string target = unixName(folder), marker = unixName(marker_);
  if (target.empty() || marker.empty()) return;
  // ln -sT claims a letter atomically; links left dangling by a crashed run of ours are cleared first.
  std::string script = std::string("d=") + kDosDevices +
                       "; for f in $d/?:; do [ -L $f ] && [ ! -e $f ] && case $(readlink $f) in */flz-*) rm -f $f;; "
                       "esac; done; for l in y x w v u t s r q p o n m l k j; do if ln -sT '" +
                       target + "' $d/$l: 2>/dev/null; then echo $l > '" + marker + ".tmp'; mv '" + marker +
                       ".tmp' '" + marker + "'; exit 0; fi; done; echo - > '" + marker + ".tmp'; mv '" + marker +
                       ".tmp' '" + marker + "'";
  if (!runShell(script)) return;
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
  letter_ = static_cast<wchar_t>(c - 'a' + 'A');
  std::wstring r = root();
  if (!waitFor([&] { return GetFileAttributesW(r.c_str()) != INVALID_FILE_ATTRIBUTES; })) letter_ = 0;
}

LinkedDrive::~LinkedDrive() {
  if (!letter_) return;
  char l = static_cast<char>(letter_ - 'A' + 'a');
  if (!runShell(std::string("rm -f ") + kDosDevices + "/" + l + ":")) return;
  std::wstring r = root();
  waitFor([&] { return GetFileAttributesW(r.c_str()) == INVALID_FILE_ATTRIBUTES; }, 5000);
}

std::unique_ptr<ScratchFolder> scratchKeepingTimes() {
  DWORD shm = GetFileAttributesW(L"Z:\\dev\\shm");
  if (shm == INVALID_FILE_ATTRIBUTES || !(shm & FILE_ATTRIBUTE_DIRECTORY))
    return std::make_unique<ScratchFolder>();
  wchar_t old[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"TMP", old, MAX_PATH);
  SetEnvironmentVariableW(L"TMP", L"Z:\\dev\\shm\\");
  auto folder = std::make_unique<ScratchFolder>();
  SetEnvironmentVariableW(L"TMP", n && n < MAX_PATH ? old : nullptr);
  return folder;
}

bool makeUnixLink(const std::wstring& target, const std::wstring& link) {
  const std::string from = unixName(target), to = unixName(link);
  if (from.empty() || to.empty() || !runShell("ln -s '" + from + "' '" + to + "'")) return false;
  return waitFor([&] { return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

}  // namespace testsupport
