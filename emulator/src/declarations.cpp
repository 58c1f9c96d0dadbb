// Method declarations in the host's language:
//   Name            Name(p as type, q as type)            Name(...) as result
// A declaration named by its class is a constructor.
#include <cctype>

#include "internal.h"

namespace emu {

namespace {

// Keeps a reference to the text, so the string must outlive the cursor. The position never passes
// the end of the text, and each read skips leading space first.
struct Cursor {
  const std::string& text;
  size_t at = 0;

  void skipSpace() {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  }
  bool done() {
    skipSpace();
    return at == text.size();
  }
  bool eat(char c) {
    skipSpace();
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  // Gives an empty string, with only space consumed, when the next character cannot start a name.
  // Callers take that as a missing name.
  std::string identifier() {
    skipSpace();
    size_t start = at;
    if (at < text.size() && (std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '_'))
      while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')) ++at;
    return text.substr(start, at - start);
  }
  // Reads a whole identifier before comparing, so "as" is not found at the start of "asset". On a
  // mismatch the position goes back, leaving the word to be read again or reported.
  bool keyword(const char* word) {
    size_t before = at;
    if (equalIgnoringCase(identifier(), word)) return true;
    at = before;
    return false;
  }
};

}  // namespace

const char* typeName(Type type) {
  switch (type) {
    case Type::Void: return "nothing";
    case Type::Integer: return "integer";
    case Type::Double: return "double";
    case Type::Boolean: return "boolean";
    case Type::String: return "string";
    case Type::FolderItem: return "folderitem";
    case Type::MemoryBlock: return "memoryblock";
    case Type::Object: return "object";
  }
  return "?";
}

// The built-in names are tried before the class's own. An empty class name must not be compared: a
// missing type is read as "" and would match it, passing for Object.
std::optional<Type> typeFromName(const std::string& name, const std::string& className) {
  static const std::pair<const char*, Type> kTypes[] = {
      {"integer", Type::Integer}, {"double", Type::Double},         {"boolean", Type::Boolean},
      {"string", Type::String},   {"folderitem", Type::FolderItem}, {"memoryblock", Type::MemoryBlock}};
  for (const auto& t : kTypes)
    if (equalIgnoringCase(name, t.first)) return t.second;
  if (!className.empty() && equalIgnoringCase(name, className)) return Type::Object;
  return std::nullopt;
}

std::optional<Method> parseDeclaration(const std::string& declaration, const std::string& className,
                                       std::string* why) {
  auto fail = [&](const std::string& reason) -> std::optional<Method> {
    *why = "\"" + declaration + "\": " + reason;
    return std::nullopt;
  };
  Method m;
  m.declaration = declaration;
  Cursor c{declaration};
  m.name = c.identifier();
  if (m.name.empty()) return fail("no method name");
  m.constructor = equalIgnoringCase(m.name, className);
  bool hasList = c.eat('(');
  // Empty parentheses are consumed here, so "Name()" has a list without parameters. That differs
  // from plain "Name" once a result type follows.
  if (hasList && !c.eat(')')) {
    // A comma must be followed by another parameter: "F(a as integer,)" comes round again and
    // fails for want of a name.
    do {
      Parameter p;
      p.name = c.identifier();
      if (p.name.empty()) return fail("a parameter without a name");
      if (!c.keyword("as")) return fail("parameter " + p.name + " without 'as'");
      p.typeName = c.identifier();
      std::optional<Type> type = typeFromName(p.typeName, className);
      if (!type) return fail("unknown type '" + p.typeName + "'");
      p.type = *type;
      m.parameters.push_back(p);
    } while (c.eat(','));
    if (!c.eat(')')) return fail("the parameter list is not closed");
  }
  if (c.keyword("as")) {
    if (!hasList) return fail("a result type needs a parameter list");
    if (m.constructor) return fail("a constructor has no result");
    m.resultTypeName = c.identifier();
    std::optional<Type> type = typeFromName(m.resultTypeName, className);
    if (!type) return fail("unknown result type '" + m.resultTypeName + "'");
    m.result = *type;
  }
  // The position counts from zero. For "Close now" the name ends at 5, the search for a
  // parenthesis skips the space to 6, and "now" is not "as", so the message says 6.
  if (!c.done()) return fail("unexpected text at " + std::to_string(c.at));
  return m;
}

}  // namespace emu
