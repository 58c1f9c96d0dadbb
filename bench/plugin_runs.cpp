#include "plugin_runs.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "clock.h"

namespace bench {
namespace {

emu::Config BenchConfig() {
  emu::Config config;
  // The bench makes millions of strings and items; keeping the record of each
  // would fill a 32-bit address space.
  config.keepHistory = false;
  return config;
}

const char* const kPerIndexMethods[] = {
    "Name",          "DisplayName",       "Item",        "Visible",          "Directory",
    "PhysicalDataLength", "LogicalDataLength", "PhysicalResourceLength", "LogicalResourceLength",
    "CreationDate",  "ModificationDate",  "WinFileAttributes", "FinderFlags", "IsBundle",
    "Type",          "Creator",           "FSSpec",      "FSRef",            "HFSUniStr255"};

}  // namespace

PluginRuns::PluginRuns() : host_(BenchConfig()) { stamps_.reserve(64); }

bool PluginRuns::load(const std::wstring& dll, std::string* error) {
  if (host_.load(emu::toUtf8(dll)) && host_.findClass("FileListZEK")) return true;
  *error = host_.error().empty() ? "the plugin registered no class FileListZEK" : host_.error();
  return false;
}

Construction PluginRuns::construct(const std::wstring& folder) {
  Construction c;
  emu::HostObject item = host_.folderItem(folder);
  stamps_.clear();
  host_.config().onHostCall = [this](const std::string&) { stamps_.push_back(Now()); };
  const int64_t start = Now();
  c.list = host_.construct("FileListZEK", {emu::Value::Item(item)});
  const int64_t end = Now();
  host_.config().onHostCall = nullptr;
  host_.release(item);  // the list holds its own lock on it
  c.seconds = Seconds(end - start);
  c.count = host_.property(c.list, "Count").i;
  c.ok = host_.property(c.list, "OK").b;

  std::vector<int64_t> t{start};
  t.insert(t.end(), stamps_.begin(), stamps_.end());
  t.push_back(end);
  size_t first = 0, second = 0;  // the indices of the two longest gaps
  for (size_t k = 1; k + 1 < t.size(); ++k) {
    const int64_t gap = t[k + 1] - t[k];
    if (gap > t[first + 1] - t[first]) {
      second = first;
      first = k;
    } else if (gap > t[second + 1] - t[second]) {
      second = k;
    }
  }
  if (first > second) std::swap(first, second);
  c.countSeconds = Seconds(t[first + 1] - t[first]);
  c.fillSeconds = Seconds(t[second + 1] - t[second]);
  return c;
}

double PluginRuns::readEverything(emu::HostObject list, int count, std::vector<double>* dates) {
  dates->assign(static_cast<size_t>(count), 0.0);
  const int64_t start = Now();
  for (int i = 0; i < count; ++i) {
    const std::vector<emu::Value> index{emu::Value::Int(i)};
    for (const char* method : kPerIndexMethods) {
      const std::optional<emu::Value> v = host_.call(list, method, index);
      if (!v) continue;
      switch (v->type) {
        case emu::Type::String:
        case emu::Type::FolderItem:
        case emu::Type::MemoryBlock:
        case emu::Type::Object:
          if (v->p) host_.release(v->p);
          break;
        default: break;
      }
      if (method[0] == 'M') (*dates)[static_cast<size_t>(i)] = v->d;
    }
  }
  return SecondsSince(start);
}

double PluginRuns::sortByModificationDate(emu::HostObject list) {
  const int64_t start = Now();
  host_.call(list, "SortByModificationDate");
  return SecondsSince(start);
}

std::vector<double> PluginRuns::modificationDates(emu::HostObject list, int count) {
  std::vector<double> dates;
  for (int i = 0; i < count; ++i) dates.push_back(host_.call(list, "ModificationDate", {emu::Value::Int(i)})->d);
  return dates;
}

double PluginRuns::emptyCall(emu::HostObject list) {
  // A batch: one call is shorter than the clock's own resolution and cost.
  constexpr int kCalls = 1000;
  const std::vector<emu::Value> index{emu::Value::Int(0)};  // made once, as a host program's call site does
  const int64_t start = Now();
  for (int k = 0; k < kCalls; ++k) host_.call(list, "IsBundle", index);
  return SecondsSince(start) / kCalls;
}

double PluginRuns::requestedBytes(emu::HostObject list) {
  const uint8_t* data = host_.instanceData(list);
  if (!data) return 0;
  int32_t count = 0;
  void** slots = nullptr;
  std::memcpy(&count, data + 8, 4);
  std::memcpy(&slots, data + 12, 4);
  if (!slots) return 0;
  double bytes = static_cast<double>(GlobalSize(slots));
  for (int32_t i = 0; i < count && slots[i]; ++i) bytes += static_cast<double>(GlobalSize(slots[i]));
  return bytes;
}

std::string PluginRuns::audit() const {
  const emu::Audit a = host_.audit();
  return a.clean() ? std::string() : a.describe();
}

}  // namespace bench
