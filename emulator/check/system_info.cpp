/*
 * Gathers facts about the machine, the checked folder's volume and the plugin's file into one
 * SystemInfo. describeSystem asks for each part separately, and a part that cannot be had becomes
 * "unknown", an empty optional or volumeError, so one failure does not cost the rest of the
 * report. The helpers turn versions, registry texts and the file's hash into plain UTF-8 or ASCII
 * text. volumeFlagNames stands apart and turns the stored flag bits into names.
 */
#include "system_info.h"

#include <bcrypt.h>

#include <cstdio>
#include <memory>

#include "emulator/utf8.h"
#include "system_reading.h"

namespace flzcheck {

namespace {

// The parameters are unsigned long so that WORD and DWORD arguments alike match %lu and %lx.
// Arguments the pattern does not use are ignored. Four ten-digit numbers with three dots take 43
// characters, well within the buffer.
std::string format(const char* pattern, unsigned long a, unsigned long b, unsigned long c, unsigned long d) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

// A missing value, one of another type or one too long for the buffer gives nullopt. RegGetValueW
// ends the string with a null itself, so it can be copied without looking at the byte count.
std::optional<std::wstring> registryText(const wchar_t* name) {
  wchar_t value[256];
  DWORD bytes = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", name, RRF_RT_REG_SZ,
                   nullptr, value, &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(value);
}

// The version as the kernel gives it (GetVersionEx answers what the
// program's manifest asks for), with the product's name where the registry
// has it.
std::string windowsVersion() {
  using GetVersion = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  // Every Windows process has ntdll loaded, so a handle without a reference of its own is enough
  // and nothing is freed.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto get = ntdll ? reinterpret_cast<GetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                   : nullptr;
  OSVERSIONINFOEXW v{};
  // The call tells by this size which form of the structure it is to fill, so it must be set
  // first.
  v.dwOSVersionInfoSize = sizeof v;
  if (!get || get(&v) != 0) return "unknown";
  std::string version = format("%lu.%lu.%lu", v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber, 0);
  DWORD revision = 0, bytes = sizeof revision;
  // The revision is not part of OSVERSIONINFOEXW. When it is there, 10.0.19045 with revision 3803
  // becomes 10.0.19045.3803; without it the three numbers stand.
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"UBR", RRF_RT_REG_DWORD,
                   nullptr, &revision, &bytes) == ERROR_SUCCESS)
    version += "." + std::to_string(revision);
  if (v.szCSDVersion[0]) version += " " + emu::toUtf8(v.szCSDVersion);
  std::string product = emu::toUtf8(registryText(L"ProductName").value_or(L""));
  if (std::optional<std::wstring> release = registryText(L"DisplayVersion")) product += " " + emu::toUtf8(*release);
  return product.empty() ? version : product + ", " + version;
}

// Wine's ntdll exports wine_get_version and Windows' own does not, so a missing export means the
// system is not Wine.
std::optional<std::string> wineVersion() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  using Version = const char*(__cdecl*)();
  auto get = ntdll ? reinterpret_cast<Version>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                   : nullptr;
  if (!get) return std::nullopt;
  return std::string(get());
}

std::optional<std::string> fileVersion(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> data(size);
  // Will point into data, not to memory of its own: nothing to free, but data must live until the
  // numbers are formatted.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || length < sizeof *info)
    return std::nullopt;
  return format("%lu.%lu.%lu.%lu", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
}

// By the system's own hashing (bcrypt.dll).
std::optional<std::string> sha256(const std::wstring& path) {
  // Sharing only reads makes the open fail while another handle may write the file, so the hash is
  // not taken from a file being changed.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // Closes the file on each return below, the early ones included.
  std::unique_ptr<void, decltype(&CloseHandle)> closing(file, CloseHandle);
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return std::nullopt;
  bool done = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
  std::vector<unsigned char> chunk(1 << 16);
  unsigned char digest[32];
  // Reading 0 bytes is the normal end and leaves done true; a failed read or hash step makes it
  // false and stops the loop. An empty file passes straight through and gets the hash of no data.
  for (DWORD n = 0; done;) {
    if (!ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr)) done = false;
    else if (n == 0) break;
    else done = BCryptHashData(hash, chunk.data(), n, 0) == 0;
  }
  done = done && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
  // Null when the hash was never created. It is destroyed before the provider it came from is
  // closed.
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (!done) return std::nullopt;
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : digest) {
    // High half first: byte 0xA7 gives "a7", so the 32 bytes make 64 digits.
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

}  // namespace

SystemInfo describeSystem(const std::wstring& folder, const std::wstring& plugin) {
  SystemInfo s;
  s.windows = windowsVersion();
  s.wine = wineVersion();
  s.ansiCodePage = GetACP();
  s.oemCodePage = GetOEMCP();
  s.fileApisAnsi = AreFileApisANSI();
  // Sized from the folder's length, so that a root deep in a path longer than MAX_PATH, such as a
  // mounted folder, still fits.
  std::vector<wchar_t> root(folder.size() + MAX_PATH);
  if (GetVolumePathNameW(folder.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    s.volume = emu::toUtf8(root.data());
    wchar_t name[MAX_PATH + 1], fileSystem[MAX_PATH + 1];
    DWORD serial = 0, longest = 0, flags = 0;
    if (GetVolumeInformationW(root.data(), name, MAX_PATH + 1, &serial, &longest, &flags, fileSystem, MAX_PATH + 1)) {
      s.volumeName = emu::toUtf8(name);
      s.fileSystem = emu::toUtf8(fileSystem);
      s.volumeSerial = serial;
      s.maxNameLength = longest;
      s.volumeFlags = flags;
    } else {
      // The volume's root stays filled in here; only its details are missing.
      s.volumeError = systemMessage(GetLastError());
    }
  } else {
    s.volumeError = systemMessage(GetLastError());
  }
  s.plugin = emu::toUtf8(plugin);
  s.pluginVersion = fileVersion(plugin);
  s.pluginSha256 = sha256(plugin);
  return s;
}

std::vector<std::string> volumeFlagNames(uint32_t flags) {
  static const struct {
    uint32_t bit;
    const char* name;
  } kNames[] = {
      {0x1, "FILE_CASE_SENSITIVE_SEARCH"},      {0x2, "FILE_CASE_PRESERVED_NAMES"},
      {0x4, "FILE_UNICODE_ON_DISK"},            {0x8, "FILE_PERSISTENT_ACLS"},
      {0x10, "FILE_FILE_COMPRESSION"},          {0x20, "FILE_VOLUME_QUOTAS"},
      {0x40, "FILE_SUPPORTS_SPARSE_FILES"},     {0x80, "FILE_SUPPORTS_REPARSE_POINTS"},
      {0x100, "FILE_SUPPORTS_REMOTE_STORAGE"},  {0x200, "FILE_RETURNS_CLEANUP_RESULT_INFO"},
      {0x400, "FILE_SUPPORTS_POSIX_UNLINK_RENAME"}, {0x8000, "FILE_VOLUME_IS_COMPRESSED"},
      {0x10000, "FILE_SUPPORTS_OBJECT_IDS"},    {0x20000, "FILE_SUPPORTS_ENCRYPTION"},
      {0x40000, "FILE_NAMED_STREAMS"},          {0x80000, "FILE_READ_ONLY_VOLUME"},
      {0x100000, "FILE_SEQUENTIAL_WRITE_ONCE"}, {0x200000, "FILE_SUPPORTS_TRANSACTIONS"},
      {0x400000, "FILE_SUPPORTS_HARD_LINKS"},   {0x800000, "FILE_SUPPORTS_EXTENDED_ATTRIBUTES"},
      {0x1000000, "FILE_SUPPORTS_OPEN_BY_FILE_ID"}, {0x2000000, "FILE_SUPPORTS_USN_JOURNAL"},
      {0x4000000, "FILE_SUPPORTS_INTEGRITY_STREAMS"}, {0x8000000, "FILE_SUPPORTS_BLOCK_REFCOUNTING"},
      {0x10000000, "FILE_SUPPORTS_SPARSE_VDL"}, {0x20000000, "FILE_DAX_VOLUME"},
      {0x40000000, "FILE_SUPPORTS_GHOSTING"},
  };
  std::vector<std::string> names;
  // Collects the bits the table covers, so the leftover test below follows the table when a row is
  // added.
  uint32_t known = 0;
  for (const auto& n : kNames) {
    known |= n.bit;
    if (flags & n.bit) names.push_back(n.name);
  }
  // All unnamed bits share one hex entry at the end: 0x80000003 gives the names of 0x1 and 0x2,
  // then "0x80000000".
  if (flags & ~known) names.push_back(format("0x%lx", flags & ~known, 0, 0, 0));
  return names;
}

}  // namespace flzcheck
