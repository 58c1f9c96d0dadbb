// Paths given on the command line, in the form the emulated host hands over.
#pragma once

#include <string>

namespace flzcli {

// Whether the program runs under Wine, where a path that starts with one
// slash is a Unix path; on Windows it starts at the current drive's root.
bool runsUnderWine();

// The absolute Windows path that names exactly the folder given on the command
// line, nothing of its names dropped: with unixPaths a Unix path (/home/u/a)
// names Wine's Z: drive (Z:\home\u\a); a relative path is taken from the current folder (X:a
// from drive X's, \a from the current drive's root); "." and ".." are resolved
// by name, as the system resolves them. The system drops a dot that ends a
// name from every name of a plain path, and spaces that end the last name (or
// reads it as a device, CON say) unless a separator follows: so a path with a
// name that ends in a dot takes the \\?\ form, which is read as it stands, and
// one whose last name ends in a space or names a device ends in a separator. A
// path given in the \\?\ form is taken as it is written; one in the \\.\ form,
// which the system tidies as it tidies a plain path, by the same rules.
std::wstring absoluteWindowsPath(const std::wstring& given, bool unixPaths = runsUnderWine());
std::wstring currentFolder();

}  // namespace flzcli
