// The emulator's inner state, shared by its source files. Nothing here is seen
// by the plugin except the memory a handle points to.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "emulator/host.h"

namespace emu {

// A host string's words. The plugin reads the buffer and the length; the count
// and the tag mirror the record's, for debuggers only.
enum StringWord : size_t { kStringRefsWord, kStringBufferWord, kStringEncodingWord, kStringLengthWord, kStringWords };

struct StringRecord {
  uint32_t words[kStringWords] = {};
  std::vector<char> buffer;  // marker byte, text, two zero bytes
  uint32_t encoding = kNoEncoding;
  int refs = 1;
  int serial = 0;

  void* handle() { return words; }
  std::string text() const { return std::string(buffer.data() + 1, buffer.size() - 3); }
};

enum class ObjectKind { FolderItem, Instance };

struct ObjectRecord {
  ObjectKind kind = ObjectKind::FolderItem;
  std::vector<uint8_t> memory;  // what the handle points to
  int refs = 1;
  int serial = 0;
  // Folder items.
  std::wstring path;
  // Class objects.
  int classIndex = -1;     // into State::classes while classGeneration matches
  int classGeneration = 0;
  std::string className;
  uint32_t offset = 0, dataSize = 0;
  void* destructor = nullptr;
  bool destroyed = false;

  void* handle() { return memory.data(); }
  uint8_t* data() { return memory.data() + offset; }
};

// Fill patterns around an object's instance data, checked after every call.
constexpr uint8_t kBeforeData = 0xA5;
constexpr uint8_t kAfterData = 0x5A;
constexpr uint32_t kGuardBytes = 8;
constexpr char kStringMarker = '\x7F';
// The host's global method that turns a path into a folder item, as it is asked for.
constexpr char kGetFolderItemPrototype[] = "GetFolderItem(path as string, pathMode as integer) as folderitem";
// From this host version on, method rows carry flags: 16 bytes, not 12.
constexpr double kFirstVersionWithMethodFlags = 5.9;
// A property's read or write routine with this value leaves the access to the host.
constexpr uint32_t kHostAccess = 0xFFFFFFFF;

// Every function the emulator serves, one row each: X(name, handler). The
// resolver serves the host functions by name; GetFolderItem, the host's global
// method, comes last, as only REALLoadGlobalMethod hands it out.
// clang-format off
#define EMU_SERVED_FUNCTIONS(X)                    \
  X(RegisterPluginVersion,  registerPluginVersion) \
  X(PluginRegisterClass,    pluginRegisterClass)   \
  X(REALGetRBVersion,       getRBVersion)          \
  X(REALBuildString,        buildString)           \
  X(REALSetStringEncoding,  setStringEncoding)     \
  X(REALConvertString,      convertString)         \
  X(REALGetFontEncoding,    getFontEncoding)       \
  X(REALUnlockString,       unlockString)          \
  X(REALLockObject,         lockObject)            \
  X(REALUnlockObject,       unlockObject)          \
  X(REALpathFromFolderItem, pathFromFolderItem)    \
  X(FolderItemFromPath,     folderItemFromPath)    \
  X(REALLoadGlobalMethod,   loadGlobalMethod)      \
  X(GetFolderItem,          getFolderItem)
// clang-format on

// A row's index: kREALBuildString, say.
enum Served {
#define EMU_ENUMERATE(name, handler) k##name,
  EMU_SERVED_FUNCTIONS(EMU_ENUMERATE)
#undef EMU_ENUMERATE
  kServedCount
};
constexpr int kHostFunctionCount = kGetFolderItem;  // the rows before the global method

struct ServedFunction {
  const char* name;
  void* handler;
};
extern const ServedFunction kServed[kServedCount];

// Who takes or gives back a reference: the emulator's own API, which may hold
// any handle, or the host function the plugin called, held to its kind.
enum class Caller { Host, REALLockObject, REALUnlockObject, REALUnlockString };
const char* nameOf(Caller who);

// Records by their handle, made and dropped by the million.
template <typename Record>
using Records = std::unordered_map<const void*, std::unique_ptr<Record>>;

// Reading plugin memory without faulting on a bad address.
bool readable(const void* p, size_t bytes);
bool writable(const void* p, size_t bytes);
bool executable(const void* p);
std::optional<std::string> readText(const void* p, size_t max = 4096);

// The regions of plugin memory already found readable, so that the bytes of
// every string need not be asked of the system again (a VirtualQuery costs
// more than the rest of a string). A region the plugin gives back while it is
// known stays trusted: a plugin that then points into it crashes the host
// instead of being refused.
class ReadableRegions {
 public:
  bool contains(const void* p, size_t bytes);  // asks the system on a miss
  void clear() { regions_.clear(); }

 private:
  struct Region {
    uintptr_t begin, end;
  };
  static constexpr size_t kKept = 16;
  std::vector<Region> regions_;
};

// Alive or dead; null for a handle this host never made (or forgot).
template <typename Record>
Record* anyRecord(const Records<Record>& records, const void* handle) {
  auto it = records.find(handle);
  return it == records.end() ? nullptr : it->second.get();
}

template <typename Record>
Record* liveRecord(const Records<Record>& records, const void* handle) {
  Record* r = anyRecord(records, handle);
  return r && r->refs > 0 ? r : nullptr;
}

// Fault lines kept for the audit; the counts go on past them.
constexpr size_t kMaxFaultLines = 100;

struct State {
  Config config;
  HMODULE module = nullptr;
  std::string error;

  std::vector<std::string> lookups;
  std::map<std::string, int> lookupCounts;
  std::vector<HostCall> calls;
  int callCounts[kServedCount] = {};
  std::optional<int32_t> pluginVersion;

  std::vector<ClassInfo> classes;
  std::vector<uint32_t> classOffsets;    // the data offset written into each record
  std::vector<void*> classConstructors;  // each record's constructor, run when an object is made
  int classGeneration = 1;               // bumped when classes are forgotten
  std::string registrationError;         // first refusal during REALPluginMain
  bool loading = false;                  // inside REALPluginMain
  // What REALGetRBVersion answered in this start-up; nullopt: the plugin was
  // never answered one. It decides the method rows the host reads.
  std::optional<double> versionAnswered;

  // Records, by handle, live as long as the Host so that a late release can
  // be recognised; without keepHistory a record goes when its last reference does.
  Records<StringRecord> strings;
  Records<ObjectRecord> objects;
  int nextSerial = 1;
  ReadableRegions stringBytes;  // where REALBuildString's bytes were found

  // A new record takes the next serial and is kept by its handle.
  template <typename Record>
  Record* keep(Records<Record>& records, std::unique_ptr<Record> record) {
    record->serial = nextSerial++;
    Record* raw = record.get();
    records[raw->handle()] = std::move(record);
    return raw;
  }

  int doubleReleases = 0;
  int locks = 0, unlocks = 0;
  std::vector<std::string> faults;  // double releases and broken contracts, the first kMaxFaultLines
  size_t faultsNotKept = 0;
  int contractFailures = 0;
  int hostFailures = 0;
  std::optional<std::string> firstHostFailure;
  std::optional<ClassTexts> heldTo;  // the contract of the class registered, if it has one

  // strings.cpp
  StringRecord* newString(const std::string& bytes, uint32_t encoding);
  StringRecord* liveString(const void* handle) { return liveRecord(strings, handle); }
  StringRecord* anyString(const void* handle) { return anyRecord(strings, handle); }

  // objects.cpp
  ObjectRecord* newFolderItem(const std::wstring& path);
  ObjectRecord* newInstance(int classIndex);
  ObjectRecord* liveObject(const void* handle) { return liveRecord(objects, handle); }
  ObjectRecord* anyObject(const void* handle) { return anyRecord(objects, handle); }
  void retain(void* handle, Caller who);
  void release(void* handle, Caller who);
  void destroy(ObjectRecord& object);
  void forgetIfDead(const void* handle);
  // `after` names what ran, and is asked for only when the guards changed.
  template <typename Describe>
  void checkGuards(ObjectRecord& object, Describe&& after) {
    if (!guardsIntact(object)) guardsBroken(object, after());
  }
  void checkGuards(ObjectRecord& object, const char* after) {
    checkGuards(object, [after] { return std::string(after); });
  }
  bool guardsIntact(const ObjectRecord& object) const;
  void guardsBroken(ObjectRecord& object, const std::string& after);
  void contractFailure(const std::string& what);
  void doubleRelease(const std::string& what);
  void hostFailure(const char* function, const char* what) noexcept;
  void noteFault(std::string line);
  std::string describeHandle(const void* handle);

  // registration.cpp: the ClassDefinition record of the plugin, checked and read.
  bool registerClass(const void* definition);
  const ClassInfo* classOf(const ObjectRecord& object) const;
  // contract_texts.cpp: a registered class's texts against its contract's.
  void compareTexts(const ClassInfo& info);

  // host_functions.cpp
  bool knows(const std::string& name);  // counts the lookup
  void noteCall(Served served, std::initializer_list<uint32_t> args);
};

struct Host::Impl : State {};

// Parses one method declaration of a class; nullopt with why when malformed.
std::optional<Method> parseDeclaration(const std::string& declaration, const std::string& className,
                                       std::string* why);
std::optional<Type> typeFromName(const std::string& name, const std::string& className);
const char* typeName(Type type);

// The handler of the host function of that name; null for any other name.
void* hostFunction(const std::string& name);
void setActive(State* impl);
State* active();
extern "C" __attribute__((cdecl)) void* emuResolver(const char* name);

// Calls a routine of the plugin the way the host does: cdecl, the object's
// handle first, then the argument words. Only the part of Raw for the result
// type is set. The words live on the stack: a call allocates nothing.
struct Raw {
  uint32_t word = 0;
  double d = 0.0;
};
constexpr size_t kMaxWords = 16;
struct Words {
  uint32_t w[kMaxWords] = {};
  size_t size = 0;
  Words(std::initializer_list<uint32_t> first = {}) {
    for (uint32_t v : first) push(v);
  }
  bool push(uint32_t v) {
    if (size == kMaxWords) return false;
    w[size++] = v;
    return true;
  }
};
bool packArguments(const std::vector<Value>& args, Words* words);
Raw invoke(void* routine, Type result, const Words& words);

// A pointer as the 32-bit word the plugin sees, and back.
inline uint32_t word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
inline void* address(uint32_t word) { return reinterpret_cast<void*>(static_cast<uintptr_t>(word)); }

inline std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
  return buf;
}


}  // namespace emu
