#include "folders.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <random>
#include <vector>

#include "baselines.h"
#include "emulator/utf8.h"
#include "progress.h"

namespace bench {
namespace {

constexpr int kNameLength = 32;
// 2001-01-01 00:00:00 UTC, and a minute between neighbouring dates.
constexpr uint64_t kFirstDate = 126227808000000000ull;
constexpr uint64_t kDateStep = 60ull * 10000000ull;

std::string Win32Error(const char* what, const std::wstring& path) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " (error %lu)", static_cast<unsigned long>(GetLastError()));
  std::string narrow;
  for (wchar_t c : path) narrow += c < 128 ? static_cast<char>(c) : '?';
  return std::string(what) + " " + narrow + buf;
}

bool MakeDirectory(const std::wstring& path) {
  return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Entry i: its index first, so that names are distinct, then letters to 32.
std::wstring NameOf(int i, std::mt19937& random, Script script) {
  wchar_t head[16];
  std::swprintf(head, 16, L"e%07d-", i);
  std::wstring name = head;
  // Greek: the 24 lower-case letters from alpha (U+03B1), final sigma left out.
  const auto letter = [&] {
    const unsigned k = random() % (script == Script::Greek ? 24 : 26);
    return static_cast<wchar_t>(script == Script::Greek ? 0x03B1 + k + (k >= 17) : L'a' + k);
  };
  while (name.size() < kNameLength - 4) name += letter();
  return name + L".dat";
}

// Wine looks for a new name through the whole folder, case-insensitively, so
// making n files by their Windows paths costs n^2; by the same folder's Unix
// path (\\?\unix\...) it looks for the exact name alone. Elsewhere, or
// when Wine cannot tell, the Windows path.
std::wstring CreationPath(const std::wstring& folder) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(kernel ? GetProcAddress(kernel, "wine_get_unix_file_name") : nullptr));
  char* name = unixName ? unixName(folder.c_str()) : nullptr;
  if (!name) return folder;
  std::wstring unixPath = emu::fromUtf8(name);
  HeapFree(GetProcessHeap(), 0, name);
  std::replace(unixPath.begin(), unixPath.end(), L'/', L'\\');
  const std::wstring path = L"\\\\?\\unix" + unixPath;
  return !unixPath.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ? path : folder;
}

bool MakeEntries(const std::wstring& windowsFolder, int count, Script script, Progress& progress,
                 std::string* error) {
  if (!MakeDirectory(windowsFolder)) {
    *error = Win32Error("cannot make", windowsFolder);
    return false;
  }
  const std::wstring folder = CreationPath(windowsFolder);
  std::mt19937 random(20010101u + static_cast<unsigned>(count));
  // A shuffled rank per entry: the dates are distinct and their order is not
  // the names' order, in which the platform hands the entries out.
  std::vector<int> rank(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) rank[static_cast<size_t>(i)] = i;
  for (int i = count - 1; i > 0; --i) std::swap(rank[static_cast<size_t>(i)], rank[random() % (i + 1u)]);
  for (int i = 0; i < count; ++i) {
    const std::wstring path = folder + L"\\" + NameOf(i, random, script);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      *error = Win32Error("cannot create", path);
      return false;
    }
    const uint64_t t = kFirstDate + kDateStep * static_cast<uint64_t>(rank[static_cast<size_t>(i)]);
    FILETIME date{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    const bool dated = SetFileTime(file, &date, &date, &date);
    CloseHandle(file);
    if (!dated) {
      *error = Win32Error("cannot date", path);
      return false;
    }
    if ((i + 1) % 256 == 0 || i + 1 == count) progress.reached(i + 1);
  }
  return true;
}

}  // namespace

std::wstring PatternOf(const std::wstring& folder) {
  return folder + (!folder.empty() && folder.back() == L'\\' ? L"*.*" : L"\\*.*");
}

std::wstring PrepareFolder(const std::wstring& work, int count, std::string* error, Script script) {
  if (!MakeDirectory(work)) {
    *error = Win32Error("cannot make", work);
    return {};
  }
  const std::wstring name = (script == Script::Greek ? L"entries-greek-" : L"entries-") + std::to_wstring(count);
  const std::wstring folder = work + L"\\" + name;
  const std::string shown = emu::toUtf8(name);
  if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // Only a complete folder gets its final name, so this one was made whole.
    if (RawCount(PatternOf(folder)) == count) {
      Progress(shown + ", made before", count, "entries").reached(count);
      return folder;
    }
    *error = Win32Error("holds other entries than the bench's; remove it:", folder);
    return {};
  }
  const std::wstring partial = folder + L".partial";
  Progress progress("making " + shown, count, "entries", false);
  if (!MakeEntries(partial, count, script, progress, error)) return {};
  if (!MoveFileW(partial.c_str(), folder.c_str())) {
    *error = Win32Error("cannot rename to", folder);
    return {};
  }
  return folder;
}

std::wstring PrepareEmptyFolder(const std::wstring& work, std::string* error) {
  const std::wstring folder = work + L"\\empty";
  if (!MakeDirectory(work) || !MakeDirectory(folder)) {
    *error = Win32Error("cannot make", folder);
    return {};
  }
  if (RawCount(PatternOf(folder)) != 0) {
    *error = Win32Error("should be empty:", folder);
    return {};
  }
  return folder;
}

}  // namespace bench
