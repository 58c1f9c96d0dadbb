// What any plugin's host needs beside the Host itself: the language's case
// rule for names and the lookup of a class's methods by it.
#pragma once

#include <string_view>
#include <vector>

namespace emu {

enum class Type;
struct ClassInfo;
struct Method;
struct Value;

// Whether two names are one in the host's language, whose names are
// case-insensitive.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The method of that name (case aside) whose parameters have those types, or
// the types of those arguments; null when there is none. The second form
// allocates nothing, as a call must not.
const Method* findMethod(const ClassInfo& info, std::string_view name, const std::vector<Type>& parameters);
const Method* findMethod(const ClassInfo& info, std::string_view name, const std::vector<Value>& args);

}  // namespace emu
