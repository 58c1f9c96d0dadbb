// One folder's check: the plugin's list against the system's listings of the
// folder from right before the list was made and from right after it was
// read, entry by entry and field by field. An entry in one listing only
// appeared or vanished while the check ran, and a field that differs between
// the two changed meanwhile: neither is held against the plugin.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "plugin_reading.h"
#include "system_reading.h"

namespace flzcheck {

enum class RowKind { Difference, Changed, Skipped };

struct Row {
  RowKind kind = RowKind::Difference;
  std::string path;   // the entry's full path, or the folder's
  // The JSON key of the answer that differs ("name", "item", ...), or one of
  // "entry", "ok", "count", "folder", "audit"; for a change, the fields that
  // changed, comma-separated ("" for an entry that appeared or vanished).
  std::string field;
  Value plugin, system;  // the values, for a difference
  std::string what;  // a change: "appeared", "vanished", "changed"; a skip: the reason
};

// How the check reads an entry by a path (fileData, or a table in tests).
using ReadByPath = std::function<std::optional<FileData>(const std::wstring& path, DWORD& error)>;
using RowSink = std::function<void(const Row&)>;

struct Totals {
  int64_t entries = 0, folders = 0, differences = 0, changed = 0, skipped = 0;
  Totals& operator+=(const Totals& t);
};

Totals compareFolder(const PluginFolder& folder, const ReadByPath& read, const RowSink& emit);

// A name as the host reads it: each lone surrogate as U+FFFD.
std::wstring hostReading(const std::wstring& name);
// Whether the class reference counts the name a device name, which no path
// names exactly (CON, nul.txt, COM¹, CONIN$, ...).
bool isDeviceName(const std::wstring& name);

}  // namespace flzcheck
