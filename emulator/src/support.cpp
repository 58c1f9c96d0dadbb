#include "emulator/support.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <iterator>

#include "emulator/host.h"

namespace emu {

std::wstring windowsPath(std::wstring path) {
  if (!path.empty() && path[0] == L'/' && (path.size() < 2 || path[1] != L'/')) path = L"Z:" + path;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::string windowsPath(std::string path) {
  if (!path.empty() && path[0] == '/' && (path.size() < 2 || path[1] != '/')) path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

namespace {

int64_t busyBytes(HANDLE heap) {
  if (!HeapLock(heap)) return 0;
  PROCESS_HEAP_ENTRY entry{};
  int64_t bytes = 0;
  while (HeapWalk(heap, &entry))
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
  HeapUnlock(heap);
  return bytes;
}

}  // namespace

int64_t heapBytesInUse() {
  // On the stack: a vector here would be part of what it measures.
  HANDLE heaps[256];
  DWORD count = GetProcessHeaps(std::size(heaps), heaps);
  if (count > std::size(heaps)) count = std::size(heaps);
  int64_t bytes = 0;
  for (DWORD k = 0; k < count; ++k) bytes += busyBytes(heaps[k]);
  return bytes;
}

int64_t processHeapBytesInUse() { return busyBytes(GetProcessHeap()); }

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

namespace {

template <typename Given, typename TypeOf>
const Method* methodMatching(const ClassInfo& info, std::string_view name, const std::vector<Given>& given,
                             TypeOf typeOf) {
  for (const Method& m : info.methods) {
    if (!sameName(m.name, name)) continue;
    if (std::equal(m.parameters.begin(), m.parameters.end(), given.begin(), given.end(),
                   [&](const Parameter& p, const Given& g) { return p.type == typeOf(g); }))
      return &m;
  }
  return nullptr;
}

}  // namespace

const Method* findMethod(const ClassInfo& info, std::string_view name, const std::vector<Type>& parameters) {
  return methodMatching(info, name, parameters, [](Type t) { return t; });
}

const Method* findMethod(const ClassInfo& info, std::string_view name, const std::vector<Value>& args) {
  return methodMatching(info, name, args, [](const Value& v) { return v.type; });
}

const PerIndexMethod kPerIndexMethods[19] = {
    {"IsBundle", Type::Boolean},
    {"FinderFlags", Type::Integer},
    {"FSSpec", Type::MemoryBlock},
    {"FSRef", Type::MemoryBlock},
    {"HFSUniStr255", Type::MemoryBlock},
    {"Creator", Type::String},
    {"Type", Type::String},
    {"Name", Type::String},
    {"DisplayName", Type::String},
    {"Visible", Type::Boolean},
    {"Directory", Type::Boolean},
    {"Item", Type::FolderItem},
    {"PhysicalDataLength", Type::Double},
    {"LogicalDataLength", Type::Double},
    {"PhysicalResourceLength", Type::Double},
    {"LogicalResourceLength", Type::Double},
    {"CreationDate", Type::Double},
    {"ModificationDate", Type::Double},
    {"WinFileAttributes", Type::Integer},
};

}  // namespace emu
