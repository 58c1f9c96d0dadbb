// The folders the bench lists: empty files with names of 32 characters and
// distinct modification dates in an order unrelated to the names, made once
// under the work folder and reused while they are complete.
#pragma once

#include <string>

namespace bench {

// The letters of the names: ASCII, or Greek, which no byte per character holds.
enum class Script { Ascii, Greek };

// The folder of `count` entries, made if need be; empty with *error set when
// it cannot be made or a folder of that name holds something else.
std::wstring PrepareFolder(const std::wstring& work, int count, std::string* error, Script script = Script::Ascii);

// A folder that holds nothing but "." and "..".
std::wstring PrepareEmptyFolder(const std::wstring& work, std::string* error);

// "<folder>\*.*", as the plugin's own pattern.
std::wstring PatternOf(const std::wstring& folder);

}  // namespace bench
