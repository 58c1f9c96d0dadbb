/* Plugins the table check must reject, one per BAD_* choice. */
#include <windows.h>

#if defined(BAD_EXTRA_EXPORT)
__declspec(dllexport) void __cdecl REALPluginMain(void* resolver) { (void)resolver; }
__declspec(dllexport) int __cdecl Helper(void) { return 1; }
#elif defined(BAD_DECORATED)
__declspec(dllexport) void __stdcall REALPluginMain(void* resolver) { (void)resolver; }
#elif defined(BAD_IMPORT)
__declspec(dllexport) void __cdecl REALPluginMain(void* resolver) {
  if (!resolver) MessageBeep(0);
}
#endif
