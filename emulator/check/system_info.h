// The system a check runs on, as a report from a user's machine needs it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace flzcheck {

struct SystemInfo {
  std::string windows;              // "Windows 10 Pro 22H2, 10.0.19045.3803", or the version alone
  std::optional<std::string> wine;  // Wine's version, when the system is Wine
  UINT ansiCodePage = 0, oemCodePage = 0;
  bool fileApisAnsi = true;
  // The volume of the checked folder.
  std::string volume, volumeName, fileSystem;
  uint32_t volumeFlags = 0, volumeSerial = 0, maxNameLength = 0;
  std::optional<std::string> volumeError;  // why the volume could not be read
  // The plugin's file.
  std::string plugin;
  std::optional<std::string> pluginVersion, pluginSha256;
};

SystemInfo describeSystem(const std::wstring& folder, const std::wstring& plugin);

// The names of a volume's flags (FILE_CASE_SENSITIVE_SEARCH, ...), and of the
// bits no name is known for as their hex.
std::vector<std::string> volumeFlagNames(uint32_t flags);

}  // namespace flzcheck
