// The rules of the list's paths: how a folder's text and a name are joined,
// when a path takes its long form, which names are no entries, and which
// names a path of the folder names alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "filelist/ansi_text.h"
#include "platform/owned_block.h"

namespace filelist {

// The one way paths are joined: folderChars (> 0) characters of folder text
// (bytes or UTF-16 units, read bytewise: a host string's text may lie at an
// odd address), one backslash unless it already ends with one (a character,
// not a trail byte), and tailChars characters of tail, in a zero-filled block
// with room for 16 more characters, so the path ends in zeros. Empty when
// memory is short.
// Every caller has refused an empty folder text: a lone backslash would name
// a path at the root of the current drive.
template <typename Char>
platform::OwnedBlock<Char> JoinPath(const void* folder, size_t folderChars, const Char* tail, size_t tailChars) {
  auto path = platform::AllocOwned<Char>(folderChars + tailChars + 16);
  if (!path) return path;
  std::memcpy(path.get(), folder, folderChars * sizeof(Char));
  Char* end = path.get() + folderChars;
  if (!EndsWithBackslash(path.get(), folderChars)) *end++ = '\\';
  std::memcpy(end, tail, tailChars * sizeof(Char));
  return path;
}

// The handle and wide readings' path of the folder whose path is n units of UTF-16 text
// (n > 0), with the tail after it (the pattern, or nothing for a folder
// handle); empty when memory is short or the path cannot be tidied. A path
// shorter than 248 units goes as the host gives it: the system tidies it
// itself. A longer one needs the \\?\ form, which is read as it stands, so it
// is tidied first, tail included, and goes in that form whatever its tidied
// length (\\?\UNC\server\share for \\server\share): tidied twice, a name would
// lose a second trailing dot. The tail keeps the system's end-of-path rules
// (trailing spaces and dots dropped, device names) off the folder's own last
// name.
platform::OwnedBlock<wchar_t> PathInFolder(const char* text, uint32_t n, const wchar_t* tail, size_t tailChars);

// Whether a name is "." or "..", the names a folder gives itself and its
// parent; only a directory's can be those.
template <typename Char>
bool IsDotName(const Char* name, size_t chars) {
  return (chars == 1 || chars == 2) && name[0] == '.' && name[chars - 1] == '.';
}

// Whether a path of the folder and this name names this entry and nothing else:
// path parsing splits at separators, reads wildcards, streams and control
// characters, strips a trailing dot or space, climbs at "." and "..", and
// turns a device name (the console's CONIN$ and CONOUT$ among them), with any
// extension, into the device; and the host
// must be able to carry the name.
bool NamesOnlyItself(const wchar_t* name);

// An ANSI name (bytes of kLatin1Page) is held to the same rule by its
// characters, not its bytes.
bool AnsiNameOnlyItself(const char* name);

}  // namespace filelist
