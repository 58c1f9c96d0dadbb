// PluginRegisterClass: the ClassDefinition record, checked and read. A record
// that does not hold together is refused whole, with the reason.
#include <cctype>
#include <cstring>

#include "internal.h"

namespace emu {

namespace {

constexpr uint32_t kRecordVersion = 9;
constexpr size_t kClassWords = 25;
constexpr size_t kPropertyWords = 10;
constexpr uint32_t kHostAccess = 0xFFFFFFFF;  // property read or written by the host itself
constexpr uint32_t kMaxDataSize = 1u << 20;
constexpr uint32_t kMaxRows = 1024;

void* address(uint32_t word) { return reinterpret_cast<void*>(static_cast<uintptr_t>(word)); }

uint32_t fieldSize(Type type) { return type == Type::Boolean ? 1 : type == Type::Double ? 8 : 4; }

bool isRoutine(uint32_t word) { return word == 0 || executable(address(word)); }

bool isIdentifier(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace

const ClassInfo* State::classOf(const ObjectRecord& object) const {
  if (object.kind != ObjectKind::Instance || object.classGeneration != classGeneration) return nullptr;
  return &classes[static_cast<size_t>(object.classIndex)];
}

bool State::registerClass(const void* definition) {
  auto refuse = [&](const std::string& why) {
    if (registrationError.empty()) registrationError = "class refused: " + why;
    return false;
  };
  if (config.dataOffset > kMaxDataOffset || config.dataOffset % 4 != 0)
    return refuse("the emulator's data offset " + std::to_string(config.dataOffset) +
                  " is not a multiple of 4 from 0 to " + std::to_string(kMaxDataOffset));
  if (!writable(definition, kClassWords * 4)) return refuse("the record is not writable memory");
  uint32_t w[kClassWords];
  std::memcpy(w, definition, sizeof w);

  if (w[0] != kRecordVersion) return refuse("record version " + std::to_string(w[0]) + ", not 9");
  std::optional<std::string> name = readText(address(w[1]));
  if (!name || name->empty()) return refuse("no class name");
  if (!isIdentifier(*name)) return refuse("class name \"" + *name + "\" is not a name");
  if (w[2] != 0) return refuse(*name + ": superclasses are not supported");
  if (w[3] > kMaxDataSize) return refuse(*name + ": instance data of " + std::to_string(w[3]) + " bytes");
  if (w[4] != 0) return refuse(*name + ": word 4 (data offset) is " + std::to_string(w[4]) + ", not 0");
  if (!isRoutine(w[5]) || !isRoutine(w[6])) return refuse(*name + ": constructor or destructor is no routine");
  for (const ClassInfo& c : classes)
    if (sameName(c.name, *name)) return refuse(*name + " is registered already");

  ClassInfo info;
  info.name = *name;
  info.definition = definition;
  info.dataSize = w[3];
  info.destructor = address(w[6]);
  info.classFlags = w[20];

  uint32_t propertyCount = w[8];
  if (propertyCount > kMaxRows) return refuse(*name + ": " + std::to_string(propertyCount) + " properties");
  if (propertyCount && !readable(address(w[7]), propertyCount * kPropertyWords * 4))
    return refuse(*name + ": property table not readable");
  for (uint32_t i = 0; i < propertyCount; ++i) {
    uint32_t row[kPropertyWords];
    std::memcpy(row, static_cast<const char*>(address(w[7])) + i * kPropertyWords * 4, sizeof row);
    std::string where = *name + " property row " + std::to_string(i + 1);
    Property p;
    std::optional<std::string> pname = readText(address(row[1]));
    std::optional<std::string> ptype = readText(address(row[2]));
    if (!pname || pname->empty()) return refuse(where + ": no name");
    if (!ptype) return refuse(where + ": no type name");
    std::optional<Type> type = typeFromName(*ptype, *name);
    if (!type || *type == Type::MemoryBlock) return refuse(where + ": unknown type \"" + *ptype + "\"");
    p.name = *pname;
    p.typeName = *ptype;
    p.type = *type;
    p.flags = row[3];
    p.readRoutine = row[4];
    p.writeRoutine = row[5];
    p.parameter = row[6];
    bool hostAccess = p.readRoutine == kHostAccess || p.writeRoutine == kHostAccess;
    if (hostAccess && (p.parameter > info.dataSize || info.dataSize - p.parameter < fieldSize(p.type)))
      return refuse(where + ": offset " + std::to_string(p.parameter) + " outside the instance data");
    if ((p.readRoutine != kHostAccess && !isRoutine(p.readRoutine)) ||
        (p.writeRoutine != kHostAccess && !isRoutine(p.writeRoutine)))
      return refuse(where + ": accessor is no routine");
    info.properties.push_back(p);
  }

  // The host's version decides the row layout it reads, whatever the plugin wrote.
  auto known = config.knownFrom.find("REALGetRBVersion");
  bool reportsVersion = config.version && (known == config.knownFrom.end() || known->second != 0);
  info.legacyRows = !reportsVersion || *config.version < 5.9;
  size_t rowWords = info.legacyRows ? 3 : 4;

  uint32_t methodCount = w[10];
  if (methodCount > kMaxRows) return refuse(*name + ": " + std::to_string(methodCount) + " methods");
  if (methodCount && !readable(address(w[9]), methodCount * rowWords * 4))
    return refuse(*name + ": method table not readable");
  for (uint32_t i = 0; i < methodCount; ++i) {
    uint32_t row[4] = {0, 0, 0, 0};
    std::memcpy(row, static_cast<const char*>(address(w[9])) + i * rowWords * 4, rowWords * 4);
    std::string where = *name + " method row " + std::to_string(i + 1) +
                        (info.legacyRows ? " (12-byte rows)" : " (16-byte rows)");
    if (!row[0] || !executable(address(row[0]))) return refuse(where + ": function is no routine");
    std::optional<std::string> declaration = readText(address(row[2]));
    if (!declaration) return refuse(where + ": no declaration");
    std::string why;
    std::optional<Method> m = parseDeclaration(*declaration, *name, &why);
    if (!m) return refuse(where + ": " + why);
    for (const Method& other : info.methods) {
      bool same = sameName(other.name, m->name) && other.parameters.size() == m->parameters.size();
      for (size_t k = 0; same && k < m->parameters.size(); ++k)
        same = other.parameters[k].type == m->parameters[k].type;
      if (same) return refuse(where + ": declared twice: " + *declaration);
    }
    m->function = address(row[0]);
    m->secondRoutine = address(row[1]);
    m->flags = row[3];
    info.methods.push_back(*m);
  }

  // Only an accepted record is written to.
  uint32_t offset = config.dataOffset;
  std::memcpy(static_cast<char*>(const_cast<void*>(definition)) + 16, &offset, 4);
  compareTexts(info);
  classes.push_back(info);
  classOffsets.push_back(offset);
  classConstructors.push_back(address(w[5]));
  return true;
}

}  // namespace emu
