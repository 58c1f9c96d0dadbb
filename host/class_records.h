// The records that describe a class to the host: 32-bit words throughout.
#pragma once

#include <cstdint>

namespace host {

struct PropertyDefinition {
  uint32_t hostWord;
  const char* name;
  const char* typeName;
  uint32_t flags;
  uint32_t readRoutine;   // all bits set: the host reads the instance data itself
  uint32_t writeRoutine;  // likewise for writes
  uint32_t parameter;     // byte offset of the field in the instance data
  uint32_t zero[3];
};

struct MethodDefinition {
  void* function;
  void* secondRoutine;
  const char* declaration;
  uint32_t flags;
};

// The row layout of hosts older than 5.9: the first three words, no flags.
struct LegacyMethodDefinition {
  void* function;
  void* secondRoutine;
  const char* declaration;
};

struct ClassDefinition {
  uint32_t version;
  const char* name;
  const char* superName;
  uint32_t dataSize;
  uint32_t dataOffset;  // written by the host at registration
  void* constructor;
  void* destructor;
  PropertyDefinition* properties;
  uint32_t propertyCount;
  void* methods;
  uint32_t methodCount;
  uint32_t zero1[9];
  uint32_t flags;
  uint32_t zero2[4];
};

static_assert(sizeof(PropertyDefinition) == 40, "host record layout");
static_assert(sizeof(MethodDefinition) == 16, "host record layout");
static_assert(sizeof(LegacyMethodDefinition) == 12, "host record layout");
static_assert(sizeof(ClassDefinition) == 100, "host record layout");

constexpr uint32_t kAccessByHost = 0xFFFFFFFF;

}  // namespace host
