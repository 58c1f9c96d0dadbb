#include "listing.h"

#include <windows.h>

#include <cwchar>
#include <stdexcept>

#include "emulator/support.h"
#include "emulator/utf8.h"
#include "utf8_sequence.h"

namespace flzcli {

const char kClassName[] = "FileListZEK";

namespace {

using emu::Type;
using emu::Value;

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

// Whether a host string's UTF-8 text gives its bytes back: valid UTF-8 that
// encodes into the string's encoding as those bytes (untagged bytes are their
// own text). Not so for bytes invalid in their encoding, or a lone surrogate.
bool readsBack(const std::string& text, const std::string& bytes, uint32_t encoding) {
  for (size_t k = 0; k < text.size();) {
    const size_t n = static_cast<unsigned char>(text[k]) < 0x80 ? 1 : utf8Sequence(text, k);
    if (n == 0) return false;
    k += n;
  }
  if (text == bytes) return true;
  const std::optional<std::string> again = emu::encode(emu::fromUtf8(text), encoding);
  return again && *again == bytes;
}

// A folder's path in one form for every way of writing it (".." resolved,
// no trailing separator), so that a folder met again on the path down is
// recognised whatever name led to it.
std::wstring folderKey(const std::wstring& path) {
  std::wstring key = path;
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size > 0) {
    std::vector<wchar_t> full(size);
    DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length > 0 && length < size) key.assign(full.data(), length);
  }
  while (key.size() > 3 && (key.back() == L'\\' || key.back() == L'/')) key.pop_back();
  return key;
}

const Method kName = methodNamed("Name");
const Method kItem = methodNamed("Item");
const Method kDirectory = methodNamed("Directory");
const Method kWinFileAttributes = methodNamed("WinFileAttributes");

class Walker {
 public:
  Walker(emu::Host& host, const WalkOptions& options, EntrySink& sink, WalkResult& out)
      : host_(host), options_(options), sink_(sink), out_(out), index_{Value::Int(0)} {}

  // Reads a list and everything below it, then closes and releases them. A
  // stack of its own, not recursion: no depth of folders can overflow it.
  void run(emu::HostObject root, const std::wstring& folder) {
    struct Level {
      emu::HostObject list;
      int32_t count, next;
      std::string prefix;  // the path from the listed folder, with a backslash
      std::wstring key;    // folderKey of its folder
    };
    std::vector<Level> stack;
    auto open = [&](emu::HostObject list, std::string prefix, std::wstring key) {
      if (const char* sort = sortMethod(options_.sort)) host_.call(list, sort);
      stack.push_back(Level{list, host_.property(list, "Count").i, 0, std::move(prefix), std::move(key)});
    };
    open(root, "", folderKey(folder));
    out_.header.folder = pathOf(host_.property(root, "Folder").p);
    out_.header.ok = host_.property(root, "OK").b;
    out_.header.count = stack.back().count;
    sink_.header(out_.header);

    EntryRecord& e = entry_;
    while (!stack.empty()) {
      Level& level = stack.back();
      if (level.next >= level.count) {
        sink_.closing();
        host_.call(level.list, kClose);
        host_.release(level.list);
        stack.pop_back();
        continue;
      }
      const int32_t i = level.next++;
      const bool enter = readEntry(level.list, i, static_cast<int>(stack.size()) - 1, level.prefix, e);
      ++out_.entries;
      if (!enter) {
        sink_.entry(e);
        continue;
      }
      std::wstring key = folderKey(itemPath_);
      bool onPath = false;
      for (const Level& l : stack) onPath = onPath || _wcsicmp(l.key.c_str(), key.c_str()) == 0;
      if (onPath) {  // a name that leads back up: entering it would loop
        sink_.entry(e);
        continue;
      }
      sink_.opening(itemPath_);
      emu::HostObject sub = host_.construct(kClassName, {Value::Obj(level.list), Value::Int(i)});
      if (!sub) throw std::runtime_error("the class could not construct a list from another list");
      e.listOk = host_.property(sub, "OK").b;
      sink_.entry(e);
      if (!*e.listOk) {
        ++out_.unreadable;
        sink_.cannotRead(e);
      }
      open(sub, e.path + "\\", std::move(key));
    }
  }

 private:
  // Fills e with every per-index method's answer; true when it is a folder to
  // enter (one with an item, not a link).
  bool readEntry(emu::HostObject list, int32_t i, int depth, const std::string& prefix, EntryRecord& e) {
    e.index = i;
    e.depth = depth;
    e.listOk.reset();
    index_[0].i = i;
    const std::vector<emu::PerIndexMethod>& methods = perIndexMethods();
    e.answers.resize(methods.size());
    std::optional<std::wstring> itemPath;
    for (size_t k = 0; k < methods.size(); ++k) {
      Answer& a = e.answers[k];
      a = Answer{};
      const Value v = answer(list, methods[k].name.c_str());
      switch (methods[k].result) {
        case Type::Boolean: a.b = v.b; break;
        case Type::Double: a.d = v.d; break;
        case Type::Integer: a.i = v.i; break;
        case Type::String: a.text = text(v.p, a.bytes); break;
        case Type::FolderItem:
          if (v.p) {
            itemPath = host_.folderPath(v.p);
            a.text = itemPath ? emu::toUtf8(*itemPath) : "<not a folder item>";
            host_.release(v.p);
          }
          break;
        default:  // a memory block: never expected
          if (v.p) {
            a.text = "<memoryblock>";
            host_.release(v.p);
          }
          break;
      }
    }
    e.path.assign(prefix);
    if (e.name()) e.path += *e.name();
    // A link to a folder is listed but not entered: it may lead back up.
    const bool link = (static_cast<uint32_t>(e.winFileAttributes()) & kReparsePoint) != 0;
    if (!itemPath || !options_.recursive || !e.directory() || link) return false;
    itemPath_ = std::move(*itemPath);
    return true;
  }

  // A string answer as UTF-8 (nullopt for nil), released; and the string's
  // own bytes where the text does not give them back.
  std::optional<std::string> text(void* s, std::optional<std::string>& bytes) {
    if (!s) return std::nullopt;
    std::string utf8 = host_.utf8(s);
    std::string raw = host_.bytes(s);
    if (!readsBack(utf8, raw, host_.encoding(s))) bytes = std::move(raw);
    host_.release(s);
    return utf8;
  }

  Value answer(emu::HostObject list, const char* method) {
    std::optional<Value> v = host_.call(list, method, index_);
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
  std::vector<Value> index_;  // the one argument of every per-index call
  EntryRecord entry_;
  std::wstring itemPath_;     // the last folder to enter
};

}  // namespace

const std::vector<emu::PerIndexMethod>& perIndexMethods() { return emu::fileListZekPerIndexMethods(); }

Method methodNamed(const char* name) {
  const std::vector<emu::PerIndexMethod>& methods = perIndexMethods();
  for (size_t k = 0; k < methods.size(); ++k)
    if (emu::equalIgnoringCase(methods[k].name, name)) return static_cast<Method>(k);
  throw std::logic_error(std::string("the class's contract has no per-index method ") + name);
}

const std::optional<std::string>& EntryRecord::name() const { return (*this)[kName].text; }
const std::optional<std::string>& EntryRecord::item() const { return (*this)[kItem].text; }
bool EntryRecord::directory() const { return (*this)[kDirectory].b; }
int32_t EntryRecord::winFileAttributes() const { return (*this)[kWinFileAttributes].i; }

std::vector<std::string> missingMembers(const emu::ClassInfo& info, const WalkOptions& options) {
  std::vector<std::string> missing;
  auto need = [&](const char* name, const std::vector<Type>& parameters, const char* shown) {
    if (!emu::findMethod(info, name, parameters)) missing.push_back(shown ? shown : name);
  };
  for (const emu::PerIndexMethod& m : perIndexMethods()) need(m.name.c_str(), {Type::Integer}, nullptr);
  need(kClose, {}, nullptr);
  need(kClassName, {Type::FolderItem}, "the constructor from a folder item");
  if (options.recursive) {
    need(kClassName, {Type::Object, Type::Integer}, "the constructor from another list");
  }
  if (const char* sort = sortMethod(options.sort)) need(sort, {}, nullptr);
  for (const char* property : {"Folder", "Count", "OK"}) {
    bool found = false;
    for (const emu::Property& p : info.properties) found = found || emu::equalIgnoringCase(p.name, property);
    if (!found) missing.push_back(std::string("the property ") + property);
  }
  return missing;
}

WalkResult walkList(emu::Host& host, emu::HostObject list, const std::wstring& folder, const WalkOptions& options,
                    EntrySink& sink) {
  WalkResult out;
  Walker(host, options, sink, out).run(list, folder);
  return out;
}

WalkResult walk(emu::Host& host, const std::wstring& folder, const WalkOptions& options, EntrySink& sink) {
  sink.opening(folder);
  emu::HostObject item = host.folderItem(folder);
  emu::HostObject list = host.construct(kClassName, {Value::Item(item)});
  host.release(item);  // the list holds a lock of its own
  if (!list) throw std::runtime_error("the class could not construct a list from a folder item");
  return walkList(host, list, folder, options, sink);
}

}  // namespace flzcli
