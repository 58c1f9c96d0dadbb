// PluginRegisterClass: the ClassDefinition record, checked and read. A record
// that does not hold together is refused whole, with the reason.
#include <cctype>
#include <cstring>

#include "internal.h"

namespace emu {

namespace {

// The words of the records read here, by number.
constexpr size_t kClassWords = 25;
constexpr size_t kVersionWord = 0;
constexpr size_t kClassNameWord = 1;
constexpr size_t kSuperclassWord = 2;
constexpr size_t kDataSizeWord = 3;
constexpr size_t kDataOffsetWord = 4;  // the one word the host writes
constexpr size_t kConstructorWord = 5;
constexpr size_t kDestructorWord = 6;
constexpr size_t kPropertyTableWord = 7;
constexpr size_t kPropertyCountWord = 8;
constexpr size_t kMethodTableWord = 9;
constexpr size_t kMethodCountWord = 10;

constexpr size_t kPropertyWords = 10;
constexpr size_t kPropertyNameWord = 1;
constexpr size_t kPropertyTypeWord = 2;
constexpr size_t kPropertyFlagsWord = 3;
constexpr size_t kReadRoutineWord = 4;
constexpr size_t kWriteRoutineWord = 5;
// With kHostAccess in either routine word, this is a byte offset into the instance data, and it is
// bounds-checked as one.
constexpr size_t kParameterWord = 6;

constexpr size_t kMethodWords = 4;
constexpr size_t kLegacyMethodWords = 3;  // the same words, without the flags
constexpr size_t kFunctionWord = 0;
constexpr size_t kSecondRoutineWord = 1;
constexpr size_t kDeclarationWord = 2;
constexpr size_t kMethodFlagsWord = 3;

constexpr uint32_t kRecordVersion = 9;
constexpr uint32_t kMaxDataSize = 1u << 20;
constexpr uint32_t kMaxRows = 1024;

// Bytes a property takes up in the instance data when the host reads or writes it itself. Types
// other than Boolean and Double count as one 32-bit word.
uint32_t fieldSize(Type type) { return type == Type::Boolean ? 1 : type == Type::Double ? 8 : 4; }

// Zero passes and stands for no routine, so a caller that must have one tests for zero itself, as
// the method loop does.
bool isRoutine(uint32_t word) { return word == 0 || executable(address(word)); }

bool isIdentifier(const std::string& s) {
  // The casts keep bytes above 0x7F from reaching the character tests as negative values, which is
  // undefined behaviour.
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace

// The index means something only within its generation: once classes are forgotten, it could point
// past the list or at another class. The result points into a vector, so a later registration may
// leave it dangling.
const ClassInfo* State::classOf(const ObjectRecord& object) const {
  if (object.kind != ObjectKind::Instance || object.classGeneration != classGeneration) return nullptr;
  return &classes[static_cast<size_t>(object.classIndex)];
}

// Works from a local copy and a local ClassInfo, leaving at the first check that fails. Until the
// last check has passed, neither the class lists nor the plugin's record is changed; a refusal
// leaves only its reason behind.
bool State::registerClass(const void* definition) {
  auto refuse = [&](const std::string& why) {
    if (registrationError.empty()) registrationError = "class refused: " + why;
    return false;
  };
  if (config.dataOffset > kMaxDataOffset || config.dataOffset % 4 != 0)
    return refuse("the emulator's data offset " + std::to_string(config.dataOffset) +
                  " is not a multiple of 4 from 0 to " + std::to_string(kMaxDataOffset));
  uint32_t w[kClassWords];
  // Writable, not just readable, because the data offset is stored into the record at the end.
  if (!writable(definition, sizeof w)) return refuse("the record is not writable memory");
  std::memcpy(w, definition, sizeof w);

  if (w[kVersionWord] != kRecordVersion)
    return refuse("record version " + std::to_string(w[kVersionWord]) + ", not " + std::to_string(kRecordVersion));
  std::optional<std::string> name = readText(address(w[kClassNameWord]));
  if (!name || name->empty()) return refuse("no class name");
  if (!isIdentifier(*name)) return refuse("class name \"" + *name + "\" is not a name");
  if (w[kSuperclassWord] != 0) return refuse(*name + ": superclasses are not supported");
  if (w[kDataSizeWord] > kMaxDataSize)
    return refuse(*name + ": instance data of " + std::to_string(w[kDataSizeWord]) + " bytes");
  // An accepted record holds the offset written to it, so with an offset of 8 the same record
  // offered again stops here, before the duplicate name test.
  if (w[kDataOffsetWord] != 0)
    return refuse(*name + ": word " + std::to_string(kDataOffsetWord) + " (data offset) is " +
                  std::to_string(w[kDataOffsetWord]) + ", not 0");
  if (!isRoutine(w[kConstructorWord]) || !isRoutine(w[kDestructorWord]))
    return refuse(*name + ": constructor or destructor is no routine");
  for (const ClassInfo& c : classes)
    if (equalIgnoringCase(c.name, *name)) return refuse(*name + " is registered already");

  ClassInfo info;
  info.name = *name;
  info.definition = definition;
  info.dataSize = w[kDataSizeWord];
  info.destructor = address(w[kDestructorWord]);

  uint32_t propertyCount = w[kPropertyCountWord];
  const char* properties = static_cast<const char*>(address(w[kPropertyTableWord]));
  // The limit comes before the multiplication below, which then reaches at most 1024 * 10 * 4 =
  // 40960 bytes and cannot wrap a 32-bit size. With a count of zero the table pointer is not
  // looked at.
  if (propertyCount > kMaxRows) return refuse(*name + ": " + std::to_string(propertyCount) + " properties");
  if (propertyCount && !readable(properties, propertyCount * kPropertyWords * sizeof(uint32_t)))
    return refuse(*name + ": property table not readable");
  for (uint32_t i = 0; i < propertyCount; ++i) {
    uint32_t row[kPropertyWords];
    std::memcpy(row, properties + i * sizeof row, sizeof row);
    std::string where = *name + " property row " + std::to_string(i + 1);
    Property p;
    std::optional<std::string> pname = readText(address(row[kPropertyNameWord]));
    std::optional<std::string> ptype = readText(address(row[kPropertyTypeWord]));
    if (!pname || pname->empty()) return refuse(where + ": no name");
    if (!ptype) return refuse(where + ": no type name");
    std::optional<Type> type = typeFromName(*ptype, *name);
    // MemoryBlock gets the same refusal as a name that is no type, so no registered property
    // carries it.
    if (!type || *type == Type::MemoryBlock) return refuse(where + ": unknown type \"" + *ptype + "\"");
    p.name = *pname;
    p.typeName = *ptype;
    p.type = *type;
    p.flags = row[kPropertyFlagsWord];
    p.readRoutine = row[kReadRoutineWord];
    p.writeRoutine = row[kWriteRoutineWord];
    p.parameter = row[kParameterWord];
    bool hostAccess = p.readRoutine == kHostAccess || p.writeRoutine == kHostAccess;
    // One side left to the host is enough to need a valid offset. Subtracting after the first test
    // avoids the wraparound that offset plus size could have. With 12 bytes of data, a Double at 4
    // fits (12 - 4 = 8), but at 8 it is refused (12 - 8 = 4).
    if (hostAccess && (p.parameter > info.dataSize || info.dataSize - p.parameter < fieldSize(p.type)))
      return refuse(where + ": offset " + std::to_string(p.parameter) + " outside the instance data");
    // kHostAccess is a marker, not an address, so it is let through before isRoutine can ask
    // whether it is executable.
    if ((p.readRoutine != kHostAccess && !isRoutine(p.readRoutine)) ||
        (p.writeRoutine != kHostAccess && !isRoutine(p.writeRoutine)))
      return refuse(where + ": accessor is no routine");
    info.properties.push_back(p);
  }

  // The version the plugin was told decides the row layout read, whatever the plugin wrote.
  info.legacyRows = !versionAnswered || *versionAnswered < kFirstVersionWithMethodFlags;
  // This is both the size copied and the step between rows: 12 bytes if the plugin was told 5.5 or
  // never asked, 16 from 5.9 on. A wrong step would misread each row after the first.
  size_t rowBytes = (info.legacyRows ? kLegacyMethodWords : kMethodWords) * sizeof(uint32_t);

  uint32_t methodCount = w[kMethodCountWord];
  const char* methods = static_cast<const char*>(address(w[kMethodTableWord]));
  if (methodCount > kMaxRows) return refuse(*name + ": " + std::to_string(methodCount) + " methods");
  if (methodCount && !readable(methods, methodCount * rowBytes)) return refuse(*name + ": method table not readable");
  for (uint32_t i = 0; i < methodCount; ++i) {
    uint32_t row[kMethodWords] = {};  // a legacy row leaves the flags 0
    std::memcpy(row, methods + i * rowBytes, rowBytes);
    std::string where = *name + " method row " + std::to_string(i + 1) + " (" + std::to_string(rowBytes) +
                        "-byte rows)";
    // Zero is refused here, unlike for constructors and accessors: a method must have its
    // function.
    if (!row[kFunctionWord] || !executable(address(row[kFunctionWord])))
      return refuse(where + ": function is no routine");
    std::optional<std::string> declaration = readText(address(row[kDeclarationWord]));
    if (!declaration) return refuse(where + ": no declaration");
    std::string why;
    std::optional<Method> m = parseDeclaration(*declaration, *name, &why);
    if (!m) return refuse(where + ": " + why);
    std::vector<Type> types;
    for (const Parameter& p : m->parameters) types.push_back(p.type);
    // Looks only at the rows accepted so far, since this one is not yet in info. Overloads may
    // share a name if their parameter types differ; parameter names, result type and letter case
    // do not tell two methods apart.
    if (findMethod(info, m->name, types)) return refuse(where + ": declared twice: " + *declaration);
    m->function = address(row[kFunctionWord]);
    m->secondRoutine = address(row[kSecondRoutineWord]);
    m->flags = row[kMethodFlagsWord];
    info.methods.push_back(*m);
  }

  // Only an accepted record is written to.
  uint32_t offset = config.dataOffset;
  std::memcpy(static_cast<uint32_t*>(const_cast<void*>(definition)) + kDataOffsetWord, &offset, sizeof offset);
  // Returns nothing, so whatever the comparison finds, the class is still registered.
  compareTexts(info);
  // The three lists run in parallel, one entry per class at the same index, so they must grow
  // together.
  classes.push_back(info);
  classOffsets.push_back(offset);
  // Null when the record's constructor word is 0.
  classConstructors.push_back(address(w[kConstructorWord]));
  return true;
}

}  // namespace emu
