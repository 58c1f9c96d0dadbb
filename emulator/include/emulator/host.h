// A stand-in for the REALbasic runtime: loads a plugin DLL, serves it the host
// functions by name, registers its classes and calls their routines the way the
// host does, and keeps count of every reference it hands out.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/file_list_zek.h"
#include "emulator/support.h"

namespace emu {

// Text-encoding codes of the host.
constexpr uint32_t kMacRoman = 0x0000;
constexpr uint32_t kUtf16 = 0x0100;
constexpr uint32_t kWindowsLatin1 = 0x0500;
constexpr uint32_t kUtf8 = 0x08000100;
constexpr uint32_t kNoEncoding = 0xFFFFFFFF;  // a string nobody tagged

// Handles exactly as the plugin sees them.
using HostString = void*;
using HostObject = void*;

// The names of the host functions the resolver can serve, as a range.
struct HostFunctionNames {
  const char* const* begin() const;
  const char* const* end() const;
};
extern const HostFunctionNames kHostFunctionNames;

enum class PathEncoding { Utf8, System };

// The largest offset of the instance data the host may write into a class
// record; offsets are multiples of 4, so that the data stays word-aligned.
constexpr uint32_t kMaxDataOffset = 65536;

// The texts a class's contract quotes, compared byte for byte with what the
// plugin hands over. A class whose name matches `name` (case aside, as the
// host finds classes) is held to them once it registers: a different text is a
// contract failure. Empty or absent parts check nothing.
struct PropertyText {
  std::string name, typeName;
};
struct ClassTexts {
  std::string name;
  std::vector<PropertyText> properties;   // in the order of the rows
  std::vector<std::string> declarations;  // in the order of the rows
  std::optional<std::string> fontName;    // what REALGetFontEncoding is given
  // What REALLoadGlobalMethod is given: module name, prototype.
  std::optional<std::pair<std::string, std::string>> globalMethod;
};

struct Config {
  // Lookup number (1-based, counted per name) from which the resolver knows a
  // host function; 0 means never. Names not listed are known from the first lookup.
  std::map<std::string, int> knownFrom;
  // What REALGetRBVersion reports; nullopt: the resolver does not know it.
  std::optional<double> version = 2008.0;
  uint32_t systemEncoding = kWindowsLatin1;  // REALGetFontEncoding("System")
  uint32_t dataOffset = 12;  // written into word 4; a multiple of 4 up to kMaxDataOffset
  PathEncoding pathEncoding = PathEncoding::Utf8;  // of REALpathFromFolderItem
  bool conversionsFail = false;                    // REALConvertString answers nil
  // REALConvertString to a code page turns a character it lacks into a
  // look-alike where the system has one (İ to I), not into '?'.
  bool lookAlikes = false;
  bool hasGetFolderItem = true;                    // REALLoadGlobalMethod knows it
  // Run at the start of every host function the plugin calls, with its name
  // (lets a test change a folder right before it is read, say).
  std::function<void(const std::string& function)> onHostCall;
  // Keep the logs of calls and lookups (calls(), lookups()) and the records of
  // released strings and objects (what recognises a late release) for the
  // Host's whole life, for the tests that read them. The command line and the
  // bench turn it off: then the emulator holds nothing per call or per handle
  // beyond what is still referenced, and a call allocates nothing of its own.
  bool keepHistory = true;
  // The classes held to their contract's texts.
  std::vector<ClassTexts> contracts{fileListZekTexts()};

  void without(const std::string& name) { knownFrom[name] = 0; }
};

enum class Type { Void, Integer, Double, Boolean, String, FolderItem, MemoryBlock, Object };

// One argument or result of a call into the plugin.
struct Value {
  Type type = Type::Void;
  int32_t i = 0;
  double d = 0.0;
  bool b = false;
  void* p = nullptr;  // HostString or HostObject

  static Value Int(int32_t v) { Value x; x.type = Type::Integer; x.i = v; return x; }
  static Value Dbl(double v) { Value x; x.type = Type::Double; x.d = v; return x; }
  static Value Bool(bool v) { Value x; x.type = Type::Boolean; x.b = v; return x; }
  static Value Str(HostString s) { Value x; x.type = Type::String; x.p = s; return x; }
  static Value Item(HostObject o) { Value x; x.type = Type::FolderItem; x.p = o; return x; }
  static Value Obj(HostObject o) { Value x; x.type = Type::Object; x.p = o; return x; }
};

struct Parameter {
  std::string name;
  Type type;
  std::string typeName;  // as declared, e.g. "FileListZEK"
};

struct Method {
  std::string declaration;
  std::string name;
  std::vector<Parameter> parameters;
  Type result = Type::Void;
  std::string resultTypeName;
  bool constructor = false;
  void* function = nullptr;
  void* secondRoutine = nullptr;
  uint32_t flags = 0;  // 0 when read in the 12-byte layout
};

struct Property {
  std::string name;
  std::string typeName;
  Type type;
  uint32_t flags;
  uint32_t parameter;  // byte offset in the instance data
  uint32_t readRoutine, writeRoutine;
};

struct ClassInfo {
  std::string name;
  const void* definition = nullptr;  // the plugin's ClassDefinition record
  uint32_t dataSize = 0;
  void* destructor = nullptr;
  bool legacyRows = false;  // read in the 12-byte layout
  std::vector<Property> properties;
  std::vector<Method> methods;
};

struct Audit {
  int strings = 0;         // host strings still referenced
  int objects = 0;         // folder items and class objects still referenced
  int doubleReleases = 0;  // releases of something no longer held
  int locks = 0, unlocks = 0;
  // Broken contracts seen: a boolean result other than 0 or 1, a dead or foreign
  // handle passed or returned, instance data written outside its area, ...
  int contractFailures = 0;
  // Failures of the emulator itself while serving the plugin (out of memory,
  // say): what the plugin was answered cannot be trusted.
  int hostFailures = 0;
  // The first of them, "FUNCTION failed inside the emulator: WHY"; nullopt
  // when none, or when there was no memory left to say it.
  std::optional<std::string> firstHostFailure;
  std::vector<std::string> lines;  // one per thing held or fault seen (the first faults only)
  bool clean() const {
    return strings == 0 && objects == 0 && doubleReleases == 0 && contractFailures == 0 && hostFailures == 0;
  }
  std::string describe() const;  // what is still held, one line each
};

// One call the plugin made to a host function (or to GetFolderItem), with its
// arguments as raw 32-bit words.
struct HostCall {
  std::string name;
  std::vector<uint32_t> args;
};

// The host functions take no Host (the plugin gets a bare resolver), so they
// serve the one active Host of the process: the one constructed or loaded
// last, until it is destroyed. A plugin loaded by an older Host calls into
// the newer one; run one Host's plugin at a time.
class Host {
 public:
  explicit Host(Config config = {});
  ~Host();  // unloads the plugin; must outlive every handle it gave out
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Config& config();  // may be changed between calls

  // LoadLibrary, then REALPluginMain(resolver). False (with error()) when the
  // DLL or its export is missing, or a registered class record was malformed.
  bool load(const std::string& dllPath);
  void unload();  // FreeLibrary; registered classes are forgotten
  const std::string& error() const;

  // Every name the resolver was asked for, in order (kept with keepHistory).
  const std::vector<std::string>& lookups() const;
  int lookupCount(const std::string& name) const;  // counted always
  std::optional<int32_t> registeredPluginVersion() const;  // RegisterPluginVersion's argument
  // Every call of a served function, in order, GetFolderItem included (kept
  // with keepHistory).
  const std::vector<HostCall>& calls() const;
  int callCount(const std::string& name) const;  // counted always

  const ClassInfo* findClass(const std::string& name) const;

  // Strings. Every make* result carries one reference that the caller owns.
  HostString makeString(const std::string& bytes, uint32_t encoding);
  HostString makeUtf8(const std::string& utf8) { return makeString(utf8, kUtf8); }
  std::string bytes(HostString s) const;    // the text bytes, by the length word
  uint32_t encoding(HostString s) const;    // its tag
  std::string utf8(HostString s) const;     // decoded by its tag into UTF-8
  bool isString(HostString s) const;        // made by this host, alive or not
  // HostString and HostObject are one type, so one pair serves both: a string
  // as REALUnlockString does, an object as REALLockObject / REALUnlockObject
  // (the last release of a class object runs its destructor).
  void retain(void* handle);
  void release(void* handle);

  // Folder items hold a full Windows path (UTF-16 inside).
  HostObject folderItem(const std::wstring& path);
  HostObject folderItemUtf8(const std::string& pathUtf8);
  std::optional<std::wstring> folderPath(HostObject item) const;  // nullopt: not a folder item
  bool isFolderItem(HostObject o) const;

  // Objects of registered classes. construct picks the constructor whose
  // parameter types match args (none: the object without a constructor call
  // when args is empty, else nullptr). The caller owns one reference.
  HostObject construct(const std::string& className, const std::vector<Value>& args = {});
  bool isObject(HostObject o) const;

  // Calls the method whose name (and, if given, parameter types) match; the
  // object goes first. A string or object result carries a reference the
  // caller owns. std::nullopt when no such method.
  std::optional<Value> call(HostObject object, std::string_view method, const std::vector<Value>& args = {});
  // Convenience: call, then take the string result's UTF-8 text and release it.
  // nullopt for a nil result.
  std::optional<std::string> callString(HostObject object, std::string_view method,
                                        const std::vector<Value>& args = {});

  // Properties: read and written by the host itself in the instance data, or
  // through the row's routines where it names them.
  Value property(HostObject object, const std::string& name) const;
  void setProperty(HostObject object, const std::string& name, Value v);
  // Raw instance data of an object (for checks of the layout).
  uint8_t* instanceData(HostObject object) const;

  Audit audit() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Converts between the host's encodings and UTF-16 with the platform's functions;
// an unrepresentable character becomes '?' (or a look-alike, when asked for).
// nullopt for an unknown code.
std::optional<std::wstring> decode(const std::string& bytes, uint32_t encoding);
std::optional<std::string> encode(const std::wstring& text, uint32_t encoding, bool lookAlikes = false);

}  // namespace emu
