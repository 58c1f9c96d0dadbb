#include "listing.h"

#include <cctype>
#include <stdexcept>

namespace flzcli {

const char kClassName[] = "FileListZEK";

namespace {

using emu::Type;
using emu::Value;

// The per-index methods, by the kind of answer, with the field each fills.
template <typename Field>
struct Accessor {
  const char* method;
  Field EntryRecord::*field;
};

const Accessor<bool> kFlags[] = {
    {"Visible", &EntryRecord::visible},
    {"Directory", &EntryRecord::directory},
    {"IsBundle", &EntryRecord::isBundle},
};
const Accessor<double> kDoubles[] = {
    {"PhysicalDataLength", &EntryRecord::physicalDataLength},
    {"LogicalDataLength", &EntryRecord::logicalDataLength},
    {"PhysicalResourceLength", &EntryRecord::physicalResourceLength},
    {"LogicalResourceLength", &EntryRecord::logicalResourceLength},
    {"CreationDate", &EntryRecord::creationDate},
    {"ModificationDate", &EntryRecord::modificationDate},
};
const Accessor<int32_t> kIntegers[] = {
    {"WinFileAttributes", &EntryRecord::winFileAttributes},
    {"FinderFlags", &EntryRecord::finderFlags},
};
const Accessor<std::optional<std::string>> kStrings[] = {
    {"Name", &EntryRecord::name},
    {"DisplayName", &EntryRecord::displayName},
    {"Type", &EntryRecord::type},
    {"Creator", &EntryRecord::creator},
};
const Accessor<std::optional<std::string>> kMemoryBlocks[] = {
    {"FSSpec", &EntryRecord::fsSpec},
    {"FSRef", &EntryRecord::fsRef},
    {"HFSUniStr255", &EntryRecord::hfsUniStr255},
};
const char kItem[] = "Item";
constexpr uint32_t kReparsePoint = 0x400;  // Wine marks symbolic links so
const char kClose[] = "Close";

const char* sortMethod(Sort sort) {
  switch (sort) {
    case Sort::Creation: return "SortByCreationDate";
    case Sort::Modification: return "SortByModificationDate";
    case Sort::None: break;
  }
  return nullptr;
}

// Names in the host's language are case-insensitive.
bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k]))) {
      return false;
    }
  }
  return true;
}

bool hasMethod(const emu::ClassInfo& info, const std::string& name,
               const std::vector<Type>& parameters) {
  for (const emu::Method& m : info.methods) {
    if (!sameName(m.name, name) || m.parameters.size() != parameters.size()) continue;
    bool same = true;
    for (size_t k = 0; k < parameters.size(); ++k) same = same && m.parameters[k].type == parameters[k];
    if (same) return true;
  }
  return false;
}

class Walker {
 public:
  Walker(emu::Host& host, const WalkOptions& options, EntrySink& sink, WalkResult& out)
      : host_(host), options_(options), sink_(sink), out_(out) {}

  // Reads a list and everything below it, then closes and releases it.
  void readList(emu::HostObject list, int depth, const std::string& prefix) {
    if (const char* sort = sortMethod(options_.sort)) host_.call(list, sort);
    int32_t count = host_.property(list, "Count").i;
    if (depth == 0) {
      out_.header.folder = pathOf(host_.property(list, "Folder").p);
      out_.header.ok = host_.property(list, "OK").b;
      out_.header.count = count;
      sink_.header(out_.header);
    }
    for (int32_t i = 0; i < count; ++i) {
      EntryRecord e = readEntry(list, i, depth, prefix);
      ++out_.entries;
      // A link to a folder is listed but not entered: it may lead back up.
      const bool link = (static_cast<uint32_t>(e.winFileAttributes) & kReparsePoint) != 0;
      if (!options_.recursive || !e.directory || link) {
        sink_.entry(e);
        continue;
      }
      emu::HostObject sub = host_.construct(kClassName, {Value::Obj(list), Value::Int(i)});
      if (!sub) throw std::runtime_error("the class could not construct a list from another list");
      e.listOk = host_.property(sub, "OK").b;
      sink_.entry(e);
      readList(sub, depth + 1, e.path + "\\");
    }
    host_.call(list, kClose);
    host_.release(list);
  }

 private:
  EntryRecord readEntry(emu::HostObject list, int32_t i, int depth, const std::string& prefix) {
    EntryRecord e;
    e.index = i;
    e.depth = depth;
    const std::vector<Value> index{Value::Int(i)};
    for (const auto& a : kFlags) e.*a.field = answer(list, a.method, index).b;
    for (const auto& a : kDoubles) e.*a.field = answer(list, a.method, index).d;
    for (const auto& a : kIntegers) e.*a.field = answer(list, a.method, index).i;
    for (const auto& a : kStrings) e.*a.field = host_.callString(list, a.method, index);
    for (const auto& a : kMemoryBlocks) {
      void* block = answer(list, a.method, index).p;
      if (block) {
        e.*a.field = "<memoryblock>";
        host_.release(block);
      }
    }
    void* item = answer(list, kItem, index).p;
    if (item) {
      e.item = pathOf(item);
      if (!e.item) e.item = "<not a folder item>";
      host_.release(item);
    }
    e.path = prefix + e.name.value_or("");
    return e;
  }

  Value answer(emu::HostObject list, const char* method, const std::vector<Value>& args) {
    std::optional<Value> v = host_.call(list, method, args);
    if (!v) throw std::runtime_error(std::string("the class has no method ") + method);
    return *v;
  }

  std::optional<std::string> pathOf(emu::HostObject item) const {
    if (!item) return std::nullopt;
    std::optional<std::wstring> path = host_.folderPath(item);
    if (!path) return std::nullopt;
    return emu::toUtf8(*path);
  }

  emu::Host& host_;
  const WalkOptions& options_;
  EntrySink& sink_;
  WalkResult& out_;
};

}  // namespace

std::vector<std::string> missingMembers(const emu::ClassInfo& info, const WalkOptions& options) {
  std::vector<std::string> missing;
  auto need = [&](const std::string& name, const std::vector<Type>& parameters, const char* shown) {
    if (!hasMethod(info, name, parameters)) missing.push_back(shown ? shown : name);
  };
  const std::vector<Type> index{Type::Integer};
  for (const auto& a : kFlags) need(a.method, index, nullptr);
  for (const auto& a : kDoubles) need(a.method, index, nullptr);
  for (const auto& a : kIntegers) need(a.method, index, nullptr);
  for (const auto& a : kStrings) need(a.method, index, nullptr);
  for (const auto& a : kMemoryBlocks) need(a.method, index, nullptr);
  need(kItem, index, nullptr);
  need(kClose, {}, nullptr);
  need(kClassName, {Type::FolderItem}, "the constructor from a folder item");
  if (options.recursive) {
    need(kClassName, {Type::Object, Type::Integer}, "the constructor from another list");
  }
  if (const char* sort = sortMethod(options.sort)) need(sort, {}, nullptr);
  for (const char* property : {"Folder", "Count", "OK"}) {
    bool found = false;
    for (const emu::Property& p : info.properties) found = found || sameName(p.name, property);
    if (!found) missing.push_back(std::string("the property ") + property);
  }
  return missing;
}

WalkResult walk(emu::Host& host, const std::wstring& folder, const WalkOptions& options, EntrySink& sink) {
  WalkResult out;
  emu::HostObject item = host.folderItem(folder);
  emu::HostObject list = host.construct(kClassName, {Value::Item(item)});
  host.release(item);  // the list holds a lock of its own
  if (!list) throw std::runtime_error("the class could not construct a list from a folder item");
  Walker(host, options, sink, out).readList(list, 0, "");
  return out;
}

}  // namespace flzcli
