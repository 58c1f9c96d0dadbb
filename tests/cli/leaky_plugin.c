/* A plugin that hands everything through to another plugin DLL (named by
   LEAKY_PLUGIN_TARGET) and leaks one small heap block each time that plugin
   gives back an object's lock, once per list it closes: a leak that holds no
   host reference, which only the soak's heap measure can catch. */
#include <string.h>
#include <windows.h>

typedef void*(__cdecl* Resolver)(const char*);
typedef void(__cdecl* PluginMain)(void*);
typedef void(__cdecl* Unlock)(void*);

static Resolver g_host;
static Unlock g_unlock;

static void __cdecl leakyUnlock(void* object) {
  (void)HeapAlloc(GetProcessHeap(), 0, 16);
  g_unlock(object);
}

static void* __cdecl resolve(const char* name) {
  void* f = g_host(name);
  if (f && strcmp(name, "REALUnlockObject") == 0) {
    g_unlock = (Unlock)f;
    return (void*)leakyUnlock;
  }
  return f;
}

__declspec(dllexport) void __cdecl REALPluginMain(void* resolver) {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("LEAKY_PLUGIN_TARGET", path, sizeof path);
  HMODULE target = n && n < sizeof path ? LoadLibraryA(path) : NULL;
  PluginMain main = target ? (PluginMain)(void*)GetProcAddress(target, "REALPluginMain") : NULL;
  g_host = (Resolver)resolver;
  if (main) main((void*)resolve);
}
