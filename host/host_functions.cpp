#include "host_functions.h"

namespace host {
namespace {

constexpr int kFunctionCount = 0
#define FLZ_COUNT(name, result, parameters, arguments, empty, kept) +1
    FLZ_HOST_FUNCTIONS(FLZ_COUNT)
#undef FLZ_COUNT
    ;

struct Row {
  const char* name;
  bool kept;
};

constexpr Row kRows[kFunctionCount] = {
#define FLZ_ROW(name, result, parameters, arguments, empty, kept) {#name, kept},
    FLZ_HOST_FUNCTIONS(FLZ_ROW)
#undef FLZ_ROW
};

HostResolver g_resolver = nullptr;
void* g_slots[kFunctionCount] = {};

void* AddressOf(HostFunction function) {
  const int index = static_cast<int>(function);
  if (g_slots[index]) return g_slots[index];
  void* address = g_resolver ? g_resolver(kRows[index].name) : nullptr;
  if (kRows[index].kept) g_slots[index] = address;
  return address;
}

}  // namespace

void SetResolver(HostResolver resolver) { g_resolver = resolver; }

bool LookUp(HostFunction function) { return AddressOf(function) != nullptr; }

#define FLZ_DEFINE(name, result, parameters, arguments, empty, kept)                  \
  result name parameters {                                                            \
    auto* call = reinterpret_cast<result(__cdecl*) parameters>(AddressOf(HostFunction::name)); \
    if (!call) return empty;                                                          \
    return call arguments;                                                            \
  }
FLZ_HOST_FUNCTIONS(FLZ_DEFINE)
#undef FLZ_DEFINE

bool CanReleaseStrings() { return LookUp(HostFunction::REALUnlockString); }
bool CanReleaseObjects() { return LookUp(HostFunction::REALUnlockObject); }
bool CanHoldObjects() { return LookUp(HostFunction::REALLockObject) && CanReleaseObjects(); }

HostString InSystemEncoding(HostString path) {
  if (!path) return nullptr;
  const uint32_t encoding = REALGetFontEncoding("System");
  HostString converted = REALConvertString(path, encoding);
  if (!converted) return path;
  REALUnlockString(path);
  return converted;
}

}  // namespace host
