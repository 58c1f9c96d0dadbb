// The plugin's only door to the operating system. The product forwards each
// call to KERNEL32; a checking test build puts a fault-injecting layer here.
#pragma once

#include <windows.h>

#include <cstddef>

#include "platform/system_function_list.h"

namespace platform {

// Zero-filled memory from the global allocator (GlobalAlloc with GMEM_ZEROINIT);
// null when memory is short.
void* AllocZeroed(std::size_t bytes);
void Free(void* block);

// The general-purpose heap; the block is never given back.
void* HeapAllocate(std::size_t bytes);

// The start-up step, once per process: looks up by name every function of the
// list that the system may lack (LoadLibraryA and GetProcAddress are for it
// alone). Until then, and where KERNEL32 lacks one, a call of it fails with
// ERROR_CALL_NOT_IMPLEMENTED and its Has... answers false, so that a caller
// can leave out the work that leads up to it.
void ResolveWideFind();

// Each function of the list, as the system documents it. GetFullPathNameW gives
// the characters written, or the room needed (terminator included) when the
// buffer is too small; 0 on failure. AreFileApisANSI: whether the ANSI file
// functions read and give bytes in the ANSI code page (CP_ACP), as they do
// unless the program switched them to the OEM one (CP_OEMCP).
#define FLZ_DECLARE(name, result, parameters, arguments, failed) result name parameters;
FLZ_SYSTEM_FUNCTIONS(FLZ_DECLARE, FLZ_DECLARE)
#undef FLZ_DECLARE

#define FLZ_DECLARE_HAS(name, result, parameters, arguments, failed) bool Has##name();
FLZ_SYSTEM_FUNCTIONS(FLZ_NO_ROW, FLZ_DECLARE_HAS)
#undef FLZ_DECLARE_HAS

}  // namespace platform
