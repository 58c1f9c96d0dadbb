// Text as the ANSI file functions read it: bytes of the code page they use
// (the ANSI one, or the OEM one once a program has switched them), read as
// that code page's characters: in a double-byte code page the second byte of
// a character may be 0x5C or 0x7C, and is then no backslash or bar.
#pragma once

#include <cstddef>

#include "host/string_ref.h"
#include "platform/platform.h"

namespace filelist {

// Whether the last character of the text (bytes > 0) is a backslash.
bool EndsWithBackslash(const char* text, size_t bytes);
inline bool EndsWithBackslash(const wchar_t* text, size_t units) { return text[units - 1] == L'\\'; }

// The name's characters as UTF-16, terminator included; false when the bytes
// are no text of the code page, or too many.
bool WideNameOf(const char* name, wchar_t (&wide)[MAX_PATH]);

// Whether the ANSI functions take this zero-terminated path: at most MAX_PATH
// characters with the terminator, in any form.
bool FitsAnsiFunctions(const char* path);

// The folder's path for the ANSI functions: its path in the system encoding.
// Where the host gives the folder's UTF-16 text, the bytes must read back, as
// the ANSI functions read them, as exactly that text: a conversion to
// look-alikes names another folder. Empty otherwise, or when memory is short.
host::StringRef AnsiFolderPath(host::StringRef path, host::HostString utf16);

}  // namespace filelist
