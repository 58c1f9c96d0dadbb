/*
 * Expands the function list into a table of names and slots, and into one forwarding function per
 * row. Each forwarder gets its address from AddressOf, which takes the cached slot or asks the
 * resolver by name, then calls through a pointer of the row's type or returns the row's fallback.
 * SetResolver comes first: without a resolver an empty slot stays empty.
 */
#include "host/host_functions.h"

namespace host {
namespace {

constexpr int kFunctionCount = 0
#define FLZ_COUNT(name, result, parameters, arguments, empty, kept) +1
    FLZ_HOST_FUNCTIONS(FLZ_COUNT)
#undef FLZ_COUNT
    ;

// Each host function's name and the slot that caches its address once the
// resolver has given one; constant-initialised, so no code runs before start-up.
struct HostFunctionTable {
  struct Row {
    const char* name;
    bool kept;
    void* slot;
  };
  Row rows[kFunctionCount];
};

HostFunctionTable g_hostFunctions = {{
#define FLZ_ROW(name, result, parameters, arguments, empty, kept) {#name, kept, nullptr},
    FLZ_HOST_FUNCTIONS(FLZ_ROW)
#undef FLZ_ROW
}};

HostResolver g_resolver = nullptr;

void* AddressOf(HostFunction function) {
  // The enum and the rows expand from the same list, so an enumerator's value is its row's index.
  HostFunctionTable::Row& row = g_hostFunctions.rows[static_cast<int>(function)];
  if (row.slot) return row.slot;
  void* address = g_resolver ? g_resolver(row.name) : nullptr;
  // A null answer leaves the slot empty, so a function the host lacks is asked for again at the
  // next call.
  if (row.kept) row.slot = address;
  return address;
}

}  // namespace

void SetResolver(HostResolver resolver) { g_resolver = resolver; }

bool LookUp(HostFunction function) { return AddressOf(function) != nullptr; }

#define FLZ_DEFINE(name, result, parameters, arguments, empty, kept)                          \
  result name parameters {                                                                    \
    auto* call = reinterpret_cast<result(__cdecl*) parameters>(AddressOf(HostFunction::name)); \
    if (!call) return empty;                                                                  \
    return call arguments;                                                                    \
  }
FLZ_HOST_FUNCTIONS(FLZ_DEFINE)
#undef FLZ_DEFINE

bool CanReleaseStrings() { return LookUp(HostFunction::REALUnlockString); }
bool CanReleaseObjects() { return LookUp(HostFunction::REALUnlockObject); }
bool CanHoldObjects() { return LookUp(HostFunction::REALLockObject) && CanReleaseObjects(); }

}  // namespace host
