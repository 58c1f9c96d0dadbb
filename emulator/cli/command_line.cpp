/*
 * Reads the process's arguments, display name and folder from Windows as wide text. Arguments and
 * the name are handed on in UTF-8, while besideProgram keeps the wide form for use as a path.
 */
#include "command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <new>

#include "emulator/utf8.h"

namespace flzcli {

namespace {

std::wstring programPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L"";
    // On a cut the answer equals the buffer size, so only a smaller one is the whole path.
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);  // cut short: the path is longer
  }
}

}  // namespace

std::vector<std::string> commandLineArguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words) throw std::bad_alloc();
  std::vector<std::string> args;
  for (int k = 1; k < count; ++k) args.push_back(emu::toUtf8(words[k]));
  LocalFree(words);
  return args;
}

std::string commandNameOfProcess() {
  const DWORD given = GetEnvironmentVariableW(L"FLZ_COMMAND", nullptr, 0);
  if (given > 1) {
    std::wstring name(given, L'\0');
    const DWORD n = GetEnvironmentVariableW(L"FLZ_COMMAND", name.data(), given);
    // Checked again, as the variable may have changed since its size was asked.
    if (n > 0 && n < given) return emu::toUtf8(name.substr(0, n));
  }
  std::wstring name = programPath();
  // With no separator, npos + 1 is 0 and the whole name stays.
  name = name.substr(name.find_last_of(L"\\/") + 1);
  if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0) name.resize(name.size() - 4);
  return name.empty() ? "flz" : emu::toUtf8(name);
}

std::wstring besideProgram(const std::wstring& name) {
  const std::wstring path = programPath();
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

}  // namespace flzcli
