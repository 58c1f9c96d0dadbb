#include "plugin_runs.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "clock.h"
#include "emulator/file_list_zek.h"
#include "emulator/utf8.h"

// The resolver the emulator hands to a plugin.
extern "C" __attribute__((cdecl)) void* emuResolver(const char* name);

namespace bench {
namespace {

emu::Config BenchConfig() {
  emu::Config config;
  // The bench makes millions of strings and items; keeping the record of each
  // would fill a 32-bit address space.
  config.keepHistory = false;
  return config;
}

}  // namespace

PluginRuns::PluginRuns() : host_(BenchConfig()) {}

bool PluginRuns::load(const std::wstring& dll, std::string* error) {
  if (host_.load(emu::toUtf8(dll)) && host_.findClass("FileListZEK")) return true;
  *error = host_.error().empty() ? "the plugin registered no class FileListZEK" : host_.error();
  return false;
}

Construction PluginRuns::construct(const std::wstring& folder) {
  Construction c;
  emu::HostObject item = host_.folderItem(folder);
  const int64_t start = Now();
  c.list = host_.construct("FileListZEK", {emu::Value::Item(item)});
  c.seconds = SecondsSince(start);
  host_.release(item);  // the list holds its own lock on it
  c.count = host_.property(c.list, "Count").i;
  c.ok = host_.property(c.list, "OK").b;
  return c;
}

HostCallCost PluginRuns::hostCalls(const std::wstring& folder) {
  HostCallCost cost;
  emu::HostObject item = host_.folderItem(folder);
  host_.config().onHostCall = [&cost](const std::string& name) { cost.names.push_back(name); };
  emu::HostObject list = host_.construct("FileListZEK", {emu::Value::Item(item)});
  host_.config().onHostCall = nullptr;
  host_.release(list);
  using PathOf = void*(__cdecl*)(void*);
  using Convert = void*(__cdecl*)(void*, uint32_t);
  using Release = void(__cdecl*)(void*);
  const auto path = reinterpret_cast<PathOf>(emuResolver("REALpathFromFolderItem"));
  const auto convert = reinterpret_cast<Convert>(emuResolver("REALConvertString"));
  const auto unlockString = reinterpret_cast<Release>(emuResolver("REALUnlockString"));
  const auto lock = reinterpret_cast<Release>(emuResolver("REALLockObject"));
  const auto unlock = reinterpret_cast<Release>(emuResolver("REALUnlockObject"));
  // Each call as the construction makes it; the strings a call gives are
  // given back by the REALUnlockString calls that follow, as there.
  constexpr int kRounds = 1000;
  std::vector<void*> strings;
  int held = 0;  // locks taken and not given back: the list's own, given back at its release
  bool replayed = true;
  const int64_t start = Now();
  for (int k = 0; k < kRounds && replayed; ++k)
    for (const std::string& name : cost.names) {
      if (name == "REALpathFromFolderItem") strings.push_back(path(item));
      else if (name == "REALConvertString") strings.push_back(convert(strings.back(), emu::kUtf16));
      else if (name == "REALUnlockString" && !strings.empty()) {
        unlockString(strings.back());
        strings.pop_back();
      } else if (name == "REALLockObject") {
        lock(item);
        ++held;
      } else if (name == "REALUnlockObject") {
        unlock(item);
        --held;
      } else {
        replayed = false;
      }
    }
  cost.seconds = replayed ? SecondsSince(start) / kRounds : -1;
  for (void* s : strings) unlockString(s);
  for (; held > 0; --held) unlock(item);
  host_.release(item);
  return cost;
}

double PluginRuns::readEverything(emu::HostObject list, int count, std::vector<double>* dates) {
  dates->assign(static_cast<size_t>(count), 0.0);
  const std::vector<emu::PerIndexMethod>& methods = emu::fileListZekPerIndexMethods();
  const auto modificationDate = std::find_if(methods.begin(), methods.end(),
                                             [](const emu::PerIndexMethod& m) { return m.name == "ModificationDate"; });
  const int64_t start = Now();
  for (int i = 0; i < count; ++i) {
    const std::vector<emu::Value> index{emu::Value::Int(i)};
    for (auto method = methods.begin(); method != methods.end(); ++method) {
      const std::optional<emu::Value> v = host_.call(list, method->name, index);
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
      if (method == modificationDate) (*dates)[static_cast<size_t>(i)] = v->d;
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
  void** slots = nullptr;
  std::memcpy(&slots, data + 12, 4);
  if (!slots) return 0;
  // The array's block starts one word before slot 0, with the newest of the
  // record blocks, each of which starts with the one before it.
  double bytes = static_cast<double>(GlobalSize(slots - 1));
  for (void* block = slots[-1]; block; block = *static_cast<void**>(block))
    bytes += static_cast<double>(GlobalSize(block));
  return bytes;
}

std::string PluginRuns::audit() const {
  const emu::Audit a = host_.audit();
  return a.clean() ? std::string() : a.describe();
}

}  // namespace bench
