// Start-up's lookup of the functions the system may lack, compiled into both
// DLLs: each looks them up here, through its own LoadLibraryA and
// GetProcAddress (the checking layer's can hide one).
#include "platform/optional_functions.h"

#include "platform/platform.h"

namespace platform {

namespace found {
#define FLZ_DEFINE_FOUND(name, result, parameters, arguments, failed) decltype(&::name) name = nullptr;
FLZ_SYSTEM_FUNCTIONS(FLZ_NO_ROW, FLZ_DEFINE_FOUND)
#undef FLZ_DEFINE_FOUND
}  // namespace found

namespace {

bool g_resolved = false;

// Every function of the list that the system may lack, by name; the module
// is never released.
void LookUpOptionalFunctions() {
  HMODULE kernel = platform::LoadLibraryA("KERNEL32");
  if (!kernel) return;
#define FLZ_LOOK_UP(name, result, parameters, arguments, failed) \
  found::name =                                                  \
      reinterpret_cast<decltype(found::name)>(reinterpret_cast<void*>(platform::GetProcAddress(kernel, #name)));
  FLZ_SYSTEM_FUNCTIONS(FLZ_NO_ROW, FLZ_LOOK_UP)
#undef FLZ_LOOK_UP
}

}  // namespace

void ResolveWideFind() {
  if (g_resolved) return;
  g_resolved = true;
  LookUpOptionalFunctions();
}

#define FLZ_DEFINE_HAS(name, result, parameters, arguments, failed) \
  bool Has##name() { return found::name != nullptr; }
FLZ_SYSTEM_FUNCTIONS(FLZ_NO_ROW, FLZ_DEFINE_HAS)
#undef FLZ_DEFINE_HAS

}  // namespace platform
