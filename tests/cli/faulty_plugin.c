/* A plugin that hands everything through to another plugin DLL (named by
   FAULTY_PLUGIN_TARGET) and, as FAULTY_PLUGIN_FAULT asks, each time that
   plugin gives back an object's lock (once per list it closes):
   leak   leaks one small heap block, a leak that holds no host reference,
          which only the soak's heap measure can catch;
   crash  writes through a null pointer;
   overflow  recurses until the stack overflows;
   exit   ends the process with ExitProcess(3), a status flz-list never chose;
   strand  builds a host string and never gives it back;
   and, whenever the plugin asks for a folder's path:
   unreadable  gives no path for a folder named "locked", so that its list
          cannot be read;
   and, whenever the plugin converts a string to UTF-8:
   mistag  answers the string's own bytes tagged UTF-8 (UTF-16 that is not
          valid UTF-8, for most names);
   and, as the plugin registers its class:
   highword  makes both data lengths drop their high 32 bits (5 GiB reads
          as 1 GiB), the fault of a reading that keeps one word of a size. */
#include <string.h>
#include <windows.h>

typedef void*(__cdecl* Resolver)(const char*);
typedef void(__cdecl* PluginMain)(void*);
typedef void(__cdecl* Unlock)(void*);
typedef void*(__cdecl* PathOf)(void*);
typedef void(__cdecl* UnlockString)(void*);
typedef void*(__cdecl* BuildString)(const char*, int);
typedef void(__cdecl* SetEncoding)(void*, unsigned);
typedef void*(__cdecl* Convert)(void*, unsigned);

static const unsigned kUtf8 = 0x08000100u;

/* The two words of a host string the plugin reads: text from buffer + 1. */
typedef struct {
  unsigned hostWord0;
  const char* buffer;
  unsigned hostWord2;
  int length;
} HostString;

typedef void(__cdecl* RegisterOne)(void*);
typedef double(__cdecl* LengthMethod)(void*, int);

/* The words of the class record and a method row the wrapper reads. */
typedef struct {
  unsigned version;
  const char* name;
  const char* superName;
  unsigned dataSize, dataOffset;
  void *constructor, *destructor, *properties;
  unsigned propertyCount;
  void* methods;
  unsigned methodCount;
} ClassStart;
typedef struct {
  void* function;
  void* secondRoutine;
  const char* declaration;
  unsigned flags;
} MethodRow;

static Resolver g_host;
static RegisterOne g_register;
static LengthMethod g_physical, g_logical;
static MethodRow g_rows[64];
static Unlock g_unlock;
static PathOf g_pathOf;
static Convert g_convert;
static char g_fault[32]; /* one fault or several, comma-separated */

static int deeper(volatile int depth) {
  volatile char frame[256];
  frame[0] = (char)depth;
  if (depth < 0) return 0;  /* never: the stack ends first */
  return deeper(depth + 1) + frame[0];
}

static void __cdecl faultyUnlock(void* object) {
  if (strstr(g_fault, "overflow")) (void)deeper(0);
  if (strstr(g_fault, "leak")) (void)HeapAlloc(GetProcessHeap(), 0, 16);
  if (strstr(g_fault, "crash")) *(volatile int*)NULL = 1;
  if (strstr(g_fault, "exit")) ExitProcess(3);
  if (strstr(g_fault, "strand")) (void)((BuildString)g_host("REALBuildString"))("kept", 4);
  g_unlock(object);
}

static int namesLocked(const HostString* s) {
  static const char kName[] = "\\locked";
  const int n = (int)sizeof kName - 1;
  int length = s->length;
  if (length > 0 && s->buffer[length] == '\\') --length;
  return length >= n && memcmp(s->buffer + 1 + length - n, kName, n) == 0;
}

static void* __cdecl faultyPathOf(void* item) {
  HostString* path = (HostString*)g_pathOf(item);
  if (path && strstr(g_fault, "unreadable") && namesLocked(path)) {
    ((UnlockString)g_host("REALUnlockString"))(path);
    return NULL;
  }
  return path;
}

static void* __cdecl faultyConvert(void* str, unsigned encoding) {
  if (str && encoding == kUtf8 && strstr(g_fault, "mistag")) {
    const HostString* s = (const HostString*)str;
    void* copy = ((BuildString)g_host("REALBuildString"))(s->buffer + 1, s->length);
    if (copy) ((SetEncoding)g_host("REALSetStringEncoding"))(copy, kUtf8);
    return copy;
  }
  return g_convert(str, encoding);
}

static double lowWord(double length) { return (double)(unsigned)(unsigned long long)length; }
static double __cdecl faultyPhysical(void* object, int index) { return lowWord(g_physical(object, index)); }
static double __cdecl faultyLogical(void* object, int index) { return lowWord(g_logical(object, index)); }

/* The class's own record, with a copy of its method rows (16-byte rows: a
   host of today's version) in which the two lengths go through the fault. */
static void __cdecl faultyRegister(void* definition) {
  ClassStart* c = (ClassStart*)definition;
  if (strstr(g_fault, "highword") && c->methodCount <= sizeof g_rows / sizeof *g_rows) {
    memcpy(g_rows, c->methods, c->methodCount * sizeof *g_rows);
    for (unsigned k = 0; k < c->methodCount; ++k) {
      if (strncmp(g_rows[k].declaration, "PhysicalDataLength(", 19) == 0) {
        g_physical = (LengthMethod)g_rows[k].function;
        g_rows[k].function = (void*)faultyPhysical;
      } else if (strncmp(g_rows[k].declaration, "LogicalDataLength(", 18) == 0) {
        g_logical = (LengthMethod)g_rows[k].function;
        g_rows[k].function = (void*)faultyLogical;
      }
    }
    c->methods = g_rows;
  }
  g_register(definition);
}

static void* __cdecl resolve(const char* name) {
  void* f = g_host(name);
  if (f && strcmp(name, "REALConvertString") == 0) {
    g_convert = (Convert)f;
    return (void*)faultyConvert;
  }
  if (f && strcmp(name, "REALpathFromFolderItem") == 0) {
    g_pathOf = (PathOf)f;
    return (void*)faultyPathOf;
  }
  if (f && strcmp(name, "PluginRegisterClass") == 0) {
    g_register = (RegisterOne)f;
    return (void*)faultyRegister;
  }
  if (f && strcmp(name, "REALUnlockObject") == 0) {
    g_unlock = (Unlock)f;
    return (void*)faultyUnlock;
  }
  return f;
}

__declspec(dllexport) void __cdecl REALPluginMain(void* resolver) {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("FAULTY_PLUGIN_TARGET", path, sizeof path);
  HMODULE target = n && n < sizeof path ? LoadLibraryA(path) : NULL;
  PluginMain main = target ? (PluginMain)(void*)GetProcAddress(target, "REALPluginMain") : NULL;
  GetEnvironmentVariableA("FAULTY_PLUGIN_FAULT", g_fault, sizeof g_fault);
  g_host = (Resolver)resolver;
  if (main) main((void*)resolve);
}
