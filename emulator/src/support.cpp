/*
 * Looks up a class's method by name and exact parameter types, so that registration can spot
 * duplicate declarations and argument values can select an overload.
 */
#include "emulator/support.h"

#include <algorithm>
#include <cctype>

#include "emulator/host.h"

namespace emu {

// Texts of different lengths compare unequal.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

namespace {

template <typename Given, typename TypeOf>
const Method* methodMatching(const ClassInfo& info, std::string_view name, const std::vector<Given>& given,
                             TypeOf typeOf) {
  for (const Method& m : info.methods) {
    if (!equalIgnoringCase(m.name, name)) continue;
    // The four-iterator form also compares the counts, so a missing or extra argument is no match.
    // Types are not converted: an integer does not match a double.
    if (std::equal(m.parameters.begin(), m.parameters.end(), given.begin(), given.end(),
                   [&](const Parameter& p, const Given& g) { return p.type == typeOf(g); }))
      return &m;
  }
  return nullptr;
}

}  // namespace

// The result points into info.methods and lasts only while that list is unchanged.
const Method* findMethod(const ClassInfo& info, std::string_view name, const std::vector<Type>& parameters) {
  return methodMatching(info, name, parameters, [](Type t) { return t; });
}

const Method* findMethod(const ClassInfo& info, std::string_view name, const std::vector<Value>& args) {
  return methodMatching(info, name, args, [](const Value& v) { return v.type; });
}

}  // namespace emu
