/* Plugins the table and version checks must reject, one per BAD_* choice. */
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

#if defined(BAD_NO_DYNAMIC_BASE) || defined(BAD_NO_NX_COMPAT) || defined(BAD_WX_SECTION) || \
    defined(BAD_OLD_VERSION)
__declspec(dllexport) void __cdecl REALPluginMain(void* resolver) { (void)resolver; }
#endif
#if defined(BAD_WX_SECTION)
/* Code the program could also overwrite. */
__asm__(".section .wx,\"wx\"\n\tret\n\t.text");
#endif
