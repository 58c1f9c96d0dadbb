#include "../platform/platform.h"
#include "file_list_class.h"
#include "host_functions.h"

namespace host {
namespace {

constexpr double kFirstVersionWithMethodFlags = 5.9;

// Older hosts read 12-byte rows. The array lives as long as the library.
bool UseLegacyRows(ClassDefinition& definition) {
  const uint32_t count = definition.methodCount;
  auto* rows = static_cast<LegacyMethodDefinition*>(platform::HeapAllocate(count * sizeof(LegacyMethodDefinition)));
  if (!rows) return false;
  const auto* current = static_cast<const MethodDefinition*>(definition.methods);
  for (uint32_t i = 0; i < count; ++i) rows[i] = {current[i].function, current[i].secondRoutine, current[i].declaration};
  definition.methods = rows;
  return true;
}

}  // namespace

void RegisterWithHost(ClassDefinition& definition) {
  const bool hostRegisters = LookUp(HostFunction::PluginRegisterClass);
  // Without its rows in a layout it can read, an old host must not get the class.
  if (REALGetRBVersion() < kFirstVersionWithMethodFlags && !UseLegacyRows(definition)) return;
  if (hostRegisters) PluginRegisterClass(&definition);
}

}  // namespace host
