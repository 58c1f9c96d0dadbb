// The host function table: every host function is reached through an operation
// of the same name, looked up by name until the host knows it, then cached.
#pragma once

#include "host/class_records.h"
#include "host/host_function_list.h"
#include "host/host_types.h"

namespace host {

enum class HostFunction {
#define FLZ_ENUMERATE(name, result, parameters, arguments, empty, kept) name,
  FLZ_HOST_FUNCTIONS(FLZ_ENUMERATE)
#undef FLZ_ENUMERATE
};

void SetResolver(HostResolver resolver);

// Lookup step alone: asks the resolver when the slot is empty; true when resolved.
bool LookUp(HostFunction function);

#define FLZ_DECLARE(name, result, parameters, arguments, empty, kept) result name parameters;
FLZ_HOST_FUNCTIONS(FLZ_DECLARE)
#undef FLZ_DECLARE

// A reference is taken from the host only when the host can take it back.
bool CanReleaseStrings();  // REALUnlockString is there
bool CanReleaseObjects();  // REALUnlockObject is there
bool CanHoldObjects();     // both REALLockObject and REALUnlockObject are there

}  // namespace host
