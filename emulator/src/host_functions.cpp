// The resolver and the host functions it serves. The resolver takes no context,
// so the functions reach the one active Host through a process-wide pointer.
// Nothing may unwind into the plugin: every body is guarded.
#include <cstring>

#include "internal.h"

namespace emu {

namespace {

// Null when no Host is active: the resolver then answers null, and the guarded functions return
// their empty value without recording anything.
State* g_active = nullptr;

// A failure of the emulator's own (memory, say) is the host's, not the plugin's.
template <typename R, typename Body>
R guarded(Served fn, std::initializer_list<uint32_t> args, R empty, Body body) {
  State* d = g_active;
  if (!d) return empty;
  try {
    // Noted before the body runs, so a call that is refused or throws is still counted. It stands
    // inside the try because recording allocates and runs the onHostCall callback, either of which
    // may throw.
    d->noteCall(fn, args);
    return body(*d);
  } catch (const std::exception& e) {
    d->hostFailure(kServed[fn].name, e.what());
  } catch (...) {
    d->hostFailure(kServed[fn].name, "an unknown exception");
  }
  return empty;
}

// A non-nil handle that is not a live one of the kind wanted is the plugin's fault.
void noteForeign(State& d, const char* function, const void* handle) {
  // Nil passes without a report; the callers return nil for it as they do for a foreign handle.
  if (handle) d.contractFailure(std::string(function) + " given " + d.describeHandle(handle));
}

#define EMU_CDECL __attribute__((cdecl))

// The routines without a result still hand guarded a 0 and return 0 from the body, since its
// result type is deduced from them. The value is then dropped.
void EMU_CDECL registerPluginVersion(int32_t version) {
  guarded(kRegisterPluginVersion, {static_cast<uint32_t>(version)}, 0, [&](State& d) {
    d.pluginVersion = version;
    return 0;
  });
}

void EMU_CDECL pluginRegisterClass(void* definition) {
  guarded(kPluginRegisterClass, {word(definition)}, 0, [&](State& d) {
    // During loading the failure waits in registrationError for Host::load to return it. At any
    // other time nothing would pick it up, so it is reported here.
    if (!d.registerClass(definition) && !d.loading)
      d.contractFailure("PluginRegisterClass outside REALPluginMain: " + d.registrationError);
    return 0;
  });
}

double EMU_CDECL getRBVersion() {
  return guarded(kREALGetRBVersion, {}, 0.0, [&](State& d) {
    d.versionAnswered = d.config.version.value_or(0.0);
    return *d.versionAnswered;
  });
}

void* EMU_CDECL buildString(const void* bytes, int32_t length) {
  return guarded(kREALBuildString, {word(bytes), static_cast<uint32_t>(length)}, static_cast<void*>(nullptr),
                 [&](State& d) -> void* {
                   // The sign is tested before the cast to size_t, where -1 would become a huge
                   // length. Bytes must lie within stringBytes, but a length of 0 is accepted with
                   // any pointer, nil included, because the pointer is then never read.
                   if (length < 0 || (length > 0 && !d.stringBytes.contains(bytes, static_cast<size_t>(length)))) {
                     d.contractFailure("REALBuildString of " + std::to_string(length) + " bytes at " +
                                       hex(word(bytes)));
                     return nullptr;
                   }
                   std::string text(length ? static_cast<const char*>(bytes) : "", static_cast<size_t>(length));
                   return d.newString(text, kNoEncoding)->handle();
                 });
}

void EMU_CDECL setStringEncoding(void* str, uint32_t encoding) {
  guarded(kREALSetStringEncoding, {word(str), encoding}, 0, [&](State& d) {
    StringRecord* s = d.liveString(str);
    // Nil is a contract failure here too, unlike in convertString, which answers nil with nil.
    if (!s) {
      d.contractFailure("REALSetStringEncoding given " + d.describeHandle(str));
      return 0;
    }
    s->encoding = encoding;
    // The encoding is held twice, in the record and in the words of the string; both must change
    // together or they would disagree.
    s->words[kStringEncodingWord] = encoding;
    return 0;
  });
}

void* EMU_CDECL convertString(void* str, uint32_t encoding) {
  return guarded(kREALConvertString, {word(str), encoding}, static_cast<void*>(nullptr),
                 [&](State& d) -> void* {
                   StringRecord* s = d.liveString(str);
                   if (!s) {
                     noteForeign(d, "REALConvertString", str);
                     return nullptr;
                   }
                   if (d.config.conversionsFail) return nullptr;
                   std::optional<std::wstring> text = decode(s->text(), s->encoding);
                   // The text goes through UTF-16: byte 0x8A in Mac Roman decodes to U+00E4, which
                   // encodes to 0xE4 in Windows Latin 1. An encoding absent from the table of code
                   // pages, on either side, gives nil. The source string is left as it was.
                   std::optional<std::string> bytes = text ? encode(*text, encoding, d.config.lookAlikes) : std::nullopt;
                   return bytes ? d.newString(*bytes, encoding)->handle() : nullptr;
                 });
}

uint32_t EMU_CDECL getFontEncoding(const char* fontName) {
  return guarded(kREALGetFontEncoding, {word(fontName)}, 0u, [&](State& d) -> uint32_t {
    std::optional<std::string> font = readText(fontName);
    if (!font) {
      d.contractFailure("REALGetFontEncoding without a font name");
      return 0;
    }
    // A wrong font name is reported but still answered, so the plugin carries on as it would in a
    // host that knows the font.
    if (d.heldTo && d.heldTo->fontName && *font != *d.heldTo->fontName)
      d.contractFailure("REALGetFontEncoding given the font \"" + *font + "\", not \"" + *d.heldTo->fontName + "\"");
    return d.config.systemEncoding;  // every font uses the system's script here
  });
}

void EMU_CDECL unlockString(void* str) {
  guarded(kREALUnlockString, {word(str)}, 0, [&](State& d) {
    // Nil is not counted. Strings and objects share this one counter of unlocks, while locks are
    // counted for objects alone.
    if (str) ++d.unlocks;
    d.release(str, Caller::REALUnlockString);
    return 0;
  });
}

void EMU_CDECL lockObject(void* object) {
  guarded(kREALLockObject, {word(object)}, 0, [&](State& d) {
    if (object) ++d.locks;
    d.retain(object, Caller::REALLockObject);
    return 0;
  });
}

void EMU_CDECL unlockObject(void* object) {
  guarded(kREALUnlockObject, {word(object)}, 0, [&](State& d) {
    if (object) ++d.unlocks;
    d.release(object, Caller::REALUnlockObject);
    return 0;
  });
}

void* EMU_CDECL pathFromFolderItem(void* item) {
  return guarded(kREALpathFromFolderItem, {word(item)}, static_cast<void*>(nullptr),
                 [&](State& d) -> void* {
                   ObjectRecord* o = d.liveObject(item);
                   if (!o) {
                     noteForeign(d, "REALpathFromFolderItem", item);
                     return nullptr;
                   }
                   // A live object of another kind gives nil without a report; only a handle that
                   // is not a live object is held against the plugin.
                   if (o->kind != ObjectKind::FolderItem) return nullptr;
                   // The new string is labelled with the same code its bytes are encoded in, so
                   // that a later conversion decodes them correctly.
                   uint32_t code = d.config.pathEncoding == PathEncoding::Utf8 ? kUtf8 : d.config.systemEncoding;
                   std::optional<std::string> bytes = encode(o->path, code);
                   return bytes ? d.newString(*bytes, code)->handle() : nullptr;
                 });
}

void* EMU_CDECL folderItemFromPath(const char* path) {
  return guarded(kFolderItemFromPath, {word(path)}, static_cast<void*>(nullptr), [&](State& d) -> void* {
    std::optional<std::string> bytes = readText(path, 32768);
    if (!bytes) {
      if (path) d.contractFailure("FolderItemFromPath of unreadable text at " + hex(word(path)));
      return nullptr;
    }
    if (bytes->empty()) return nullptr;
    // The path arrives as bare bytes with no encoding attached, so it is read in the process's
    // ANSI code page. The first call only measures the length in UTF-16 units and the second fills
    // the buffer.
    int n = MultiByteToWideChar(CP_ACP, 0, bytes->data(), static_cast<int>(bytes->size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes->data(), static_cast<int>(bytes->size()), &wide[0], n);
    return d.newFolderItem(wide)->handle();
  });
}

// The host's global method; path mode 0 (absolute) and 3 (native) both take a native path.
void* EMU_CDECL getFolderItem(void* path, int32_t pathMode) {
  return guarded(kGetFolderItem, {word(path), static_cast<uint32_t>(pathMode)}, static_cast<void*>(nullptr),
                 [&](State& d) -> void* {
                   StringRecord* s = d.liveString(path);
                   if (!s) {
                     noteForeign(d, "GetFolderItem", path);
                     return nullptr;
                   }
                   if (pathMode != 0 && pathMode != 3) return nullptr;
                   // A string fresh from REALBuildString carries kNoEncoding until the plugin sets
                   // one; its bytes are then taken to be in the system encoding.
                   uint32_t code = s->encoding == kNoEncoding ? d.config.systemEncoding : s->encoding;
                   std::optional<std::wstring> text = decode(s->text(), code);
                   if (!text || text->empty()) return nullptr;
                   return d.newFolderItem(*text)->handle();
                 });
}

void* EMU_CDECL loadGlobalMethod(const char* module, const char* prototype) {
  return guarded(kREALLoadGlobalMethod, {word(module), word(prototype)}, static_cast<void*>(nullptr),
                 [&](State& d) -> void* {
                   std::optional<std::string> m = readText(module), p = readText(prototype);
                   if (!m || !p) {
                     d.contractFailure("REALLoadGlobalMethod without a module name or a prototype");
                     return nullptr;
                   }
                   // Checked before the configuration is consulted, so wrong texts are reported
                   // even when the host is set to lack the method.
                   if (d.heldTo && d.heldTo->globalMethod && (*m != d.heldTo->globalMethod->first ||
                                                              *p != d.heldTo->globalMethod->second))
                     d.contractFailure("REALLoadGlobalMethod given the module \"" + *m + "\" and the prototype \"" +
                                       *p + "\", not \"" + d.heldTo->globalMethod->first + "\" and \"" +
                                       d.heldTo->globalMethod->second + "\"");
                   // The prototype is compared byte for byte, and the module must be empty; a
                   // difference in case or spacing alone gives null.
                   if (!d.config.hasGetFolderItem || !m->empty() || *p != kGetFolderItemPrototype) return nullptr;
                   return reinterpret_cast<void*>(&getFolderItem);
                 });
}

}  // namespace

// Indexed by Served: noteCall, guarded and callCount all take entry n for function n, so the
// enumerators must keep the order of EMU_SERVED_FUNCTIONS.
const ServedFunction kServed[kServedCount] = {
#define EMU_ROW(name, handler) {#name, reinterpret_cast<void*>(&handler)},
    EMU_SERVED_FUNCTIONS(EMU_ROW)
#undef EMU_ROW
};

namespace {

// The names alone, so that kHostFunctionNames is a plain range of them.
const char* const kNames[kServedCount] = {
#define EMU_NAME(name, handler) #name,
    EMU_SERVED_FUNCTIONS(EMU_NAME)
#undef EMU_NAME
};

}  // namespace

const char* const* HostFunctionNames::begin() const { return kNames; }
// Stops at kHostFunctionCount, the same bound hostFunction searches to, so the names listed are
// those it can find.
const char* const* HostFunctionNames::end() const { return kNames + kHostFunctionCount; }
const HostFunctionNames kHostFunctionNames{};

void* hostFunction(const std::string& name) {
  for (int i = 0; i < kHostFunctionCount; ++i)
    if (name == kServed[i].name) return kServed[i].handler;
  return nullptr;
}

void setActive(State* impl) { g_active = impl; }

State* active() { return g_active; }

// Every lookup is counted first, refused ones included, because knownFrom depends on the count.
// With an entry of 3 the first two lookups fail and the third and later ones succeed; an entry of
// 0 or less hides the function for good. A name without an entry is known from the start.
bool State::knows(const std::string& name) {
  if (config.keepHistory) lookups.push_back(name);
  int count = ++lookupCounts[name];
  if (!hostFunction(name)) return false;
  // Without a configured version the host appears to be one that lacks this function altogether.
  if (name == "REALGetRBVersion" && !config.version) return false;
  auto it = config.knownFrom.find(name);
  if (it == config.knownFrom.end()) return true;
  return it->second > 0 && count >= it->second;
}

void State::noteCall(Served served, std::initializer_list<uint32_t> args) {
  // Counted even without keepHistory. The callback comes last, so it already sees this call in the
  // count and in any history.
  ++callCounts[served];
  if (config.keepHistory) calls.push_back(HostCall{kServed[served].name, std::vector<uint32_t>(args)});
  if (config.onHostCall) config.onHostCall(kServed[served].name);
}

// Host::load passes this address to REALPluginMain, and the plugin asks it for each function by
// name. Exceptions end here as a null answer, since they may not cross into the plugin.
extern "C" EMU_CDECL void* emuResolver(const char* name) {
  State* d = g_active;
  if (!d) return nullptr;
  try {
    std::optional<std::string> text = readText(name, 256);
    if (!text) {
      d->contractFailure("the resolver was given no name");
      return nullptr;
    }
    // knows() must run for unknown names as well, because it is what records the lookup.
    return d->knows(*text) ? hostFunction(*text) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace emu
