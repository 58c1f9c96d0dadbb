#include "host/class_registration.h"

#include "host/host_functions.h"
#include "platform/platform.h"

namespace host {
namespace {

constexpr double kFirstVersionWithMethodFlags = 5.9;

// The 16-byte rows the library was built with, and the 12-byte ones made from
// them for older hosts. Both live as long as the library; each start-up points
// the record at the rows its host reads.
MethodDefinition* g_rows = nullptr;
LegacyMethodDefinition* g_legacyRows = nullptr;

// The offset word of the record handed over; a zero one until then.
const volatile uint32_t kNoOffset = 0;
const volatile uint32_t* g_dataOffset = &kNoOffset;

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
  g_dataOffset = &definition.dataOffset;
  if (!g_rows) g_rows = static_cast<MethodDefinition*>(definition.methods);
  if (REALGetRBVersion() >= kFirstVersionWithMethodFlags)
    definition.methods = g_rows;
  else if (!UseLegacyRows(definition))
    return;  // without its rows in a layout it can read, an old host must not get the class
  if (hostRegisters) PluginRegisterClass(&definition);
}

uint32_t InstanceDataOffset() { return *g_dataOffset; }

}  // namespace host
