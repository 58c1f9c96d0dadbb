// A small plugin for the emulator's own tests: one class, "Probe", with a
// method for each declared type, routines that report what the plugin saw
// (data offset, row layout, host version, string words) and a counting
// destructor. Its records are declared here on their own, from the host's
// contract, and share nothing with the product.
//
// SAMPLE_PLUGIN_FAULT (environment) makes it register a broken record, so the
// host's refusals can be shown: version, offset, declaration, name, property,
// rows (16-byte rows whatever the host's version).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

// Gives a host one scriptable class, described by static tables of methods and properties that the
// exported entry point completes and registers. The host hands over a resolver, and each host
// function is looked up through it by name on first use and then kept in a slot. The class's
// routines find an instance's data by adding the offset in the registered class record to the
// object's address, so that record must stay alive and keep the offset the host wrote. Lock
// counts, strings and paths go through the host's functions, while a few globals hold what the
// plugin observed for the reporting routines to return.
#define SAMPLE_CDECL __attribute__((cdecl))

namespace {

using Handle = void*;

// The host's records, 32-bit words throughout.
struct ClassDefinition {
  uint32_t version;
  const char* name;
  const char* superclass;
  uint32_t dataSize;
  uint32_t dataOffset;  // written by the host
  void* constructor;
  void* destructor;
  const void* properties;
  uint32_t propertyCount;
  const void* methods;
  uint32_t methodCount;
  uint32_t zero1[9];
  uint32_t flags;
  uint32_t zero2[4];
};
// 11 words up to methodCount, 9 zeros, flags and 4 more zeros make 25 words of 4 bytes. Pointers
// must be 4 bytes wide for this to hold, so a 64-bit build stops here.
static_assert(sizeof(ClassDefinition) == 100, "25 words");

struct PropertyDefinition {
  uint32_t unused;
  const char* name;
  const char* type;
  uint32_t flags;
  uint32_t readRoutine;
  uint32_t writeRoutine;
  uint32_t parameter;
  uint32_t zero[3];
};
static_assert(sizeof(PropertyDefinition) == 40, "10 words");

struct MethodDefinition {
  void* function;
  void* second;
  const char* declaration;
  uint32_t flags;
};
// The same row without flags, for hosts that report a version below 5.9. A reader stepping 12
// bytes through 16-byte rows would take the first row's flags for the second row's function.
struct LegacyMethodDefinition {
  void* function;
  void* second;
  const char* declaration;
};
static_assert(sizeof(MethodDefinition) == 16 && sizeof(LegacyMethodDefinition) == 12, "row sizes");

// What a host string holds where the plugin may look.
struct StringWords {
  uint32_t unused0;
  const char* buffer;  // text at buffer + 1
  uint32_t unused2;
  // Counted in bytes, not characters: units() halves it for two-byte text.
  uint32_t length;
};

// Instance data of a Probe.
struct ProbeData {
  int32_t count;   // property Count
  uint8_t flag;    // property Flag
  // Spells out the gap after flag, so item starts at offset 8 and the whole struct takes 16 bytes
  // with 4-byte pointers.
  uint8_t pad[3];
  Handle item;     // property Item, locked while held
  int32_t made;    // property Made: which constructor ran
};

// Host functions, looked up at each use until the resolver knows them.
using Resolver = void*(SAMPLE_CDECL*)(const char*);
Resolver g_resolver = nullptr;

// Each value indexes both kFnNames and g_slots, so a new function needs its name at the same
// position in kFnNames. kFnCount stays last because it sizes both arrays.
enum Fn {
  kBuildString, kSetStringEncoding, kConvertString, kGetFontEncoding, kUnlockString, kLockObject,
  kUnlockObject, kPathFromFolderItem, kFolderItemFromPath, kLoadGlobalMethod, kGetRBVersion,
  kRegisterClass, kFnCount
};
const char* const kFnNames[kFnCount] = {
    "REALBuildString",    "REALSetStringEncoding",  "REALConvertString",  "REALGetFontEncoding",
    "REALUnlockString",   "REALLockObject",         "REALUnlockObject",   "REALpathFromFolderItem",
    "FolderItemFromPath", "REALLoadGlobalMethod",   "REALGetRBVersion",   "PluginRegisterClass"};
void* g_slots[kFnCount];

// A failed lookup leaves the slot null, so the next call asks the resolver again and the caller
// gets null meanwhile. The cast is unchecked: F must match the host function's real signature and
// calling convention.
template <typename F>
F host(Fn fn) {
  if (!g_slots[fn] && g_resolver) g_slots[fn] = g_resolver(kFnNames[fn]);
  return reinterpret_cast<F>(g_slots[fn]);
}

Handle buildString(const char* bytes, int32_t length) {
  auto f = host<Handle(SAMPLE_CDECL*)(const char*, int32_t)>(kBuildString);
  return f ? f(bytes, length) : nullptr;
}
void setEncoding(Handle s, uint32_t code) {
  if (auto f = host<void(SAMPLE_CDECL*)(Handle, uint32_t)>(kSetStringEncoding)) f(s, code);
}
Handle convert(Handle s, uint32_t code) {
  auto f = host<Handle(SAMPLE_CDECL*)(Handle, uint32_t)>(kConvertString);
  return f ? f(s, code) : nullptr;
}
void unlockString(Handle s) {
  if (auto f = host<void(SAMPLE_CDECL*)(Handle)>(kUnlockString)) f(s);
}
void lockObject(Handle o) {
  if (auto f = host<void(SAMPLE_CDECL*)(Handle)>(kLockObject)) f(o);
}
void unlockObject(Handle o) {
  if (auto f = host<void(SAMPLE_CDECL*)(Handle)>(kUnlockObject)) f(o);
}

// A null handle reads as empty text here and as length 0 below, so routines taking a string need
// no null check of their own before copying it.
const char* text(Handle s) { return s ? static_cast<const StringWords*>(s)->buffer + 1 : ""; }
uint32_t length(Handle s) { return s ? static_cast<const StringWords*>(s)->length : 0; }

// Static because the host is given its address and the routines go on reading dataOffset from it
// after registration.
ClassDefinition g_class;
// Counts runs of closeProbe, which is both the destructor and the method Close, so an explicit
// Close counts too. Loading again does not reset it.
int g_destroyed = 0;
int g_rowBytes = 0;
double g_hostVersion = 0.0;

ProbeData* data(Handle self) {
  return reinterpret_cast<ProbeData*>(static_cast<char*>(self) + g_class.dataOffset);
}

// The class's routines.
void SAMPLE_CDECL makeWithCount(Handle self, int32_t start) {
  data(self)->count = start;
  data(self)->made = 1;
}
// The lock taken here is given back by closeProbe, which keeps the item's count balanced.
void SAMPLE_CDECL makeWithItem(Handle self, Handle item) {
  lockObject(item);
  data(self)->item = item;
  data(self)->made = 2;
}
// Takes only the count from the other object, not its item, so there is nothing to lock. A count
// of 5 with extra 3 gives 8; a null other counts as 0 and gives 3.
void SAMPLE_CDECL makeFromOther(Handle self, Handle other, int32_t extra) {
  data(self)->count = (other ? data(other)->count : 0) + extra;
  data(self)->made = 3;
}
void SAMPLE_CDECL closeProbe(Handle self) {
  ++g_destroyed;
  if (Handle item = data(self)->item) {
    // Cleared before the unlock, so a Close followed by destruction, or a destructor reached again
    // during the unlock, finds null and does not release the item twice.
    data(self)->item = nullptr;
    unlockObject(item);
  }
}
int32_t SAMPLE_CDECL dataOffset(Handle) { return static_cast<int32_t>(g_class.dataOffset); }
int32_t SAMPLE_CDECL rowBytes(Handle) { return g_rowBytes; }
double SAMPLE_CDECL hostVersion(Handle) { return g_hostVersion; }
int32_t SAMPLE_CDECL destroyed(Handle) { return g_destroyed; }
void SAMPLE_CDECL bump(Handle self, int32_t by) { data(self)->count += by; }
int32_t SAMPLE_CDECL add(Handle, int32_t a, int32_t b) { return a + b; }
double SAMPLE_CDECL mix(Handle, int32_t a, double x, int32_t b) { return a + x * b; }
uint8_t SAMPLE_CDECL negate(Handle, uint8_t b) { return b ? 0 : 1; }
// Deliberately neither 0 nor 1, to show what the host makes of such a boolean.
uint8_t SAMPLE_CDECL badBoolean(Handle) { return 2; }
Handle SAMPLE_CDECL copy(Handle, Handle s) { return buildString(text(s), static_cast<int32_t>(length(s))); }
// The bytes are handed over unconverted and only the encoding code is set on the new string;
// convertTo is the routine that asks the host to convert.
Handle SAMPLE_CDECL tagged(Handle, Handle s, int32_t code) {
  Handle out = buildString(text(s), static_cast<int32_t>(length(s)));
  if (out) setEncoding(out, static_cast<uint32_t>(code));
  return out;
}
int32_t SAMPLE_CDECL byteLength(Handle, Handle s) { return static_cast<int32_t>(length(s)); }
int32_t SAMPLE_CDECL units(Handle, Handle s) { return static_cast<int32_t>(length(s) / 2); }
uint8_t SAMPLE_CDECL terminated(Handle, Handle s) {
  const char* t = text(s);
  return t[length(s)] == 0 && t[length(s) + 1] == 0;
}
Handle SAMPLE_CDECL convertTo(Handle, Handle s, int32_t code) { return convert(s, static_cast<uint32_t>(code)); }
Handle SAMPLE_CDECL path(Handle, Handle item) {
  auto f = host<Handle(SAMPLE_CDECL*)(Handle)>(kPathFromFolderItem);
  return f ? f(item) : nullptr;
}
// Hands out one string on either path: if conversion yields nothing, the unconverted path is
// returned still locked; otherwise that path is unlocked and the converted string takes its place.
Handle SAMPLE_CDECL systemPath(Handle self, Handle item) {
  Handle p = path(self, item);
  if (!p) return nullptr;
  auto font = host<uint32_t(SAMPLE_CDECL*)(const char*)>(kGetFontEncoding);
  Handle converted = convert(p, font ? font("System") : 0);
  if (!converted) return p;
  unlockString(p);
  return converted;
}
// Finds the method by its full declaration, at every call and without a slot. The pointer is
// called with the two parameters that the declaration names, with pathMode 0.
Handle SAMPLE_CDECL resolve(Handle, Handle pathString) {
  auto load = host<void*(SAMPLE_CDECL*)(const char*, const char*)>(kLoadGlobalMethod);
  void* method = load ? load("", "GetFolderItem(path as string, pathMode as integer) as folderitem") : nullptr;
  return method ? reinterpret_cast<Handle(SAMPLE_CDECL*)(Handle, int32_t)>(method)(pathString, 0) : nullptr;
}
Handle SAMPLE_CDECL fromAnsi(Handle, Handle pathString) {
  auto f = host<Handle(SAMPLE_CDECL*)(const char*)>(kFolderItemFromPath);
  return f ? f(text(pathString)) : nullptr;
}
Handle SAMPLE_CDECL block(Handle) { return nullptr; }
// Adds a lock for the returned reference, separate from whatever hold the caller already has on
// the object.
Handle SAMPLE_CDECL me(Handle self) {
  lockObject(self);
  return self;
}
void SAMPLE_CDECL unlock(Handle, Handle s) { unlockString(s); }
// Asks the resolver directly, so names outside kFnNames can be tried and no slot is filled.
uint8_t SAMPLE_CDECL knows(Handle, Handle name) { return g_resolver(text(name)) != nullptr; }
// Writes a byte at the object's address plus at, whatever the data offset.
void SAMPLE_CDECL scribble(Handle self, int32_t at) { static_cast<char*>(self)[at] = 1; }

template <typename F>
void* fn(F f) {
  return reinterpret_cast<void*>(f);
}

// Each declaration must agree with its function's parameters after self: integer is int32_t,
// boolean uint8_t, double double, and strings and objects are handles. REALPluginMain rewrites the
// declaration in row 9, Add, by index, so a row inserted above it means changing that index.
MethodDefinition g_methods[] = {
    {fn(makeWithCount), nullptr, "Probe(start as integer)", 4},
    {fn(makeWithItem), nullptr, "Probe(item as folderitem)", 4},
    {fn(makeFromOther), nullptr, "Probe(other as Probe, extra as integer)", 4},
    {fn(closeProbe), nullptr, "Close", 4},
    {fn(dataOffset), nullptr, "DataOffset() as integer", 4},
    {fn(rowBytes), nullptr, "RowBytes() as integer", 4},
    {fn(hostVersion), nullptr, "HostVersion() as double", 4},
    {fn(destroyed), nullptr, "Destroyed() as integer", 4},
    {fn(bump), nullptr, "Bump(by as integer)", 4},
    {fn(add), nullptr, "Add(a as integer, b as integer) as integer", 4},
    {fn(mix), nullptr, "Mix(a as integer, x as double, b as integer) as double", 4},
    {fn(negate), nullptr, "Negate(b as boolean) as boolean", 4},
    {fn(badBoolean), nullptr, "BadBoolean() as boolean", 4},
    {fn(copy), nullptr, "Copy(s as string) as string", 4},
    {fn(tagged), nullptr, "Tagged(s as string, code as integer) as string", 4},
    {fn(byteLength), nullptr, "ByteLength(s as string) as integer", 4},
    {fn(units), nullptr, "Units(s as string) as integer", 4},
    {fn(terminated), nullptr, "Terminated(s as string) as boolean", 4},
    {fn(convertTo), nullptr, "Convert(s as string, code as integer) as string", 4},
    {fn(path), nullptr, "Path(item as folderitem) as string", 4},
    {fn(systemPath), nullptr, "SystemPath(item as folderitem) as string", 4},
    {fn(resolve), nullptr, "Resolve(path as string) as folderitem", 4},
    {fn(fromAnsi), nullptr, "FromAnsi(path as string) as folderitem", 4},
    {fn(block), nullptr, "Block() as memoryblock", 4},
    {fn(me), nullptr, "Me() as Probe", 4},
    {fn(unlock), nullptr, "Unlock(s as string)", 4},
    {fn(knows), nullptr, "Knows(name as string) as boolean", 4},
    {fn(scribble), nullptr, "Scribble(at as integer)", 4},
};
constexpr uint32_t kMethodCount = std::size(g_methods);
LegacyMethodDefinition g_legacy[kMethodCount];

// Stands where a property's read and write routine would go; the row's parameter then carries the
// field's offset within ProbeData.
constexpr uint32_t kHostReads = 0xFFFFFFFF;
PropertyDefinition g_properties[] = {
    {0, "Count", "Integer", 6, kHostReads, kHostReads, offsetof(ProbeData, count), {}},
    {0, "Flag", "Boolean", 6, kHostReads, kHostReads, offsetof(ProbeData, flag), {}},
    {0, "Item", "Folderitem", 6, kHostReads, kHostReads, offsetof(ProbeData, item), {}},
    {0, "Made", "Integer", 6, kHostReads, kHostReads, offsetof(ProbeData, made), {}},
};

// Compares the whole value, so at most one fault is active, and reads the environment at each
// call, so another load can choose differently.
bool fault(const char* name) {
  char value[32] = "";
  GetEnvironmentVariableA("SAMPLE_PLUGIN_FAULT", value, sizeof value);
  return std::strcmp(value, name) == 0;
}

}  // namespace

// The resolver must be stored and the slots cleared before the first host<>() call, or pointers
// from an earlier host would be used.
extern "C" __declspec(dllexport) void SAMPLE_CDECL REALPluginMain(void* resolver) {
  g_resolver = reinterpret_cast<Resolver>(resolver);
  std::memset(g_slots, 0, sizeof g_slots);  // a new host: nothing of it is known yet
  if (auto registerVersion = reinterpret_cast<void(SAMPLE_CDECL*)(int32_t)>(g_resolver("RegisterPluginVersion")))
    registerVersion(9);

  g_class.version = fault("version") ? 8 : 9;
  g_class.name = fault("name") ? "" : "Probe";
  g_class.dataSize = sizeof(ProbeData);
  // Reset on each load, since the record may still hold the offset an earlier registration wrote.
  g_class.dataOffset = fault("offset") ? 4 : 0;
  g_class.destructor = fn(closeProbe);
  g_class.properties = g_properties;
  g_class.propertyCount = std::size(g_properties);
  g_class.methods = g_methods;
  g_class.methodCount = kMethodCount;
  g_class.flags = 4;
  // Set every time: a reload may find the data of an earlier load.
  g_methods[9].declaration = fault("declaration") ? "Add(a as integer, b as wholenumber) as integer"
                                                  : "Add(a as integer, b as integer) as integer";
  // The faulty offset is 16, the first byte past the instance data, where no field can lie.
  g_properties[0].parameter = fault("property") ? sizeof(ProbeData) : offsetof(ProbeData, count);

  auto version = host<double(SAMPLE_CDECL*)()>(kGetRBVersion);
  g_hostVersion = version ? version() : 0.0;
  g_rowBytes = 16;
  // A host reporting 5.5 gets 12-byte rows and one reporting 5.9 gets 16-byte rows. A host without
  // the version function counts as 0.0 and so gets the short rows too.
  if (g_hostVersion < 5.9 && !fault("rows")) {
    for (uint32_t i = 0; i < kMethodCount; ++i)
      g_legacy[i] = {g_methods[i].function, g_methods[i].second, g_methods[i].declaration};
    g_class.methods = g_legacy;
    g_rowBytes = 12;
  }
  // Comes last because the row layout and every field must be settled before the host reads the
  // record.
  if (auto registerClass = host<void(SAMPLE_CDECL*)(ClassDefinition*)>(kRegisterClass)) registerClass(&g_class);
}
