#include "../platform/platform.h"
#include "file_list_class.h"
#include "host_functions.h"

namespace host {
namespace {

constexpr double kFirstVersionWithMethodFlags = 5.9;

// The 16-byte rows the library was built with, and the 12-byte ones made from
// them for older hosts. Both live as long as the library; each start-up points
// the record at the rows its host reads.
MethodDefinition* g_rows = nullptr;
LegacyMethodDefinition* g_legacyRows = nullptr;

bool UseLegacyRows(ClassDefinition& definition) {
  if (!g_legacyRows) {
    const uint32_t count = definition.methodCount;
    auto* rows = static_cast<LegacyMethodDefinition*>(platform::HeapAllocate(count * sizeof(LegacyMethodDefinition)));
    if (!rows) return false;
    for (uint32_t i = 0; i < count; ++i) rows[i] = {g_rows[i].function, g_rows[i].secondRoutine, g_rows[i].declaration};
    g_legacyRows = rows;
  }
  definition.methods = g_legacyRows;
  return true;
}

}  // namespace

void RegisterWithHost(ClassDefinition& definition) {
  const bool hostRegisters = LookUp(HostFunction::PluginRegisterClass);
  if (!g_rows) g_rows = static_cast<MethodDefinition*>(definition.methods);
  if (REALGetRBVersion() >= kFirstVersionWithMethodFlags)
    definition.methods = g_rows;
  else if (!UseLegacyRows(definition))
    return;  // without its rows in a layout it can read, an old host must not get the class
  if (hostRegisters) PluginRegisterClass(&definition);
}

}  // namespace host
