#include "../platform/platform.h"
#include "file_list_class.h"
#include "host_functions.h"

namespace host {
namespace {

constexpr double kFirstVersionWithMethodFlags = 5.9;

LegacyMethodDefinition* g_legacyRows = nullptr;

// Older hosts read 12-byte rows. The array lives as long as the library, and is
// made once: a second start-up must not read it back as 16-byte rows.
bool UseLegacyRows(ClassDefinition& definition) {
  if (g_legacyRows) {
    definition.methods = g_legacyRows;
    return true;
  }
  const uint32_t count = definition.methodCount;
  auto* rows = static_cast<LegacyMethodDefinition*>(platform::HeapAllocate(count * sizeof(LegacyMethodDefinition)));
  if (!rows) return false;
  const auto* current = static_cast<const MethodDefinition*>(definition.methods);
  for (uint32_t i = 0; i < count; ++i) rows[i] = {current[i].function, current[i].secondRoutine, current[i].declaration};
  definition.methods = g_legacyRows = rows;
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
