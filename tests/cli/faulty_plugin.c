/* A plugin that hands everything through to another plugin DLL (named by
   FAULTY_PLUGIN_TARGET) and, as FAULTY_PLUGIN_FAULT asks, each time that
   plugin gives back an object's lock (once per list it closes):
   leak   leaks one small heap block, a leak that holds no host reference,
          which only the soak's heap measure can catch;
   crash  writes through a null pointer;
   overflow  recurses until the stack overflows. */
#include <string.h>
#include <windows.h>

typedef void*(__cdecl* Resolver)(const char*);
typedef void(__cdecl* PluginMain)(void*);
typedef void(__cdecl* Unlock)(void*);

static Resolver g_host;
static Unlock g_unlock;
static char g_fault[16];

static int deeper(volatile int depth) {
  volatile char frame[256];
  frame[0] = (char)depth;
  if (depth < 0) return 0;  /* never: the stack ends first */
  return deeper(depth + 1) + frame[0];
}

static void __cdecl faultyUnlock(void* object) {
  if (strcmp(g_fault, "overflow") == 0) (void)deeper(0);
  if (strcmp(g_fault, "leak") == 0) (void)HeapAlloc(GetProcessHeap(), 0, 16);
  if (strcmp(g_fault, "crash") == 0) *(volatile int*)NULL = 1;
  g_unlock(object);
}

static void* __cdecl resolve(const char* name) {
  void* f = g_host(name);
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
