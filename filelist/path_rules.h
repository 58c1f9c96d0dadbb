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
// a path at the root of the current drive. A prefix of up to 8 characters may
// go before the folder text.
template <typename Char>
platform::OwnedBlock<Char> JoinPath(const void* folder, size_t folderChars, const Char* tail, size_t tailChars,
                                    const char* prefix = "", size_t prefixChars = 0) {
  auto path = platform::AllocOwned<Char>(prefixChars + folderChars + tailChars + 16);
  if (!path) return path;
  for (size_t i = 0; i < prefixChars; ++i) path[i] = static_cast<Char>(prefix[i]);
  std::memcpy(path.get() + prefixChars, folder, folderChars * sizeof(Char));
  Char* end = path.get() + prefixChars + folderChars;
  if (!EndsWithBackslash(path.get() + prefixChars, folderChars)) *end++ = '\\';
  std::memcpy(end, tail, tailChars * sizeof(Char));
  return path;
}

// The path of the folder whose path is n characters of text (n > 0), with the
// tail after it; empty when memory is short or the path cannot be tidied. A
// short path goes as the host gives it: the system tidies it itself. A long
// one is tidied first, as the \\?\ form is read as it stands, and its tidy
// length decides: from 248 characters on it gets that form (\\?\UNC\server\share
// for \\server\share).
template <typename Char>
platform::OwnedBlock<Char> PathInFolder(const char* text, uint32_t n, const Char* tail, size_t tailChars);
extern template platform::OwnedBlock<char> PathInFolder(const char*, uint32_t, const char*, size_t);
extern template platform::OwnedBlock<wchar_t> PathInFolder(const char*, uint32_t, const wchar_t*, size_t);

// A folder's "." and ".." are no entries; every other name is, dot-names included.
template <typename Char>
bool IsSelfOrParent(DWORD attributes, const Char* name, size_t chars) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && name[0] == '.' &&
         (chars == 1 || (chars == 2 && name[1] == '.'));
}

// Whether a path of the folder and this name names this entry and nothing else:
// path parsing splits at separators, reads wildcards, streams and control
// characters, strips a trailing dot or space, climbs at "." and "..", and
// turns a device name, with any extension, into the device; and the host
// must be able to carry the name.
bool NamesOnlyItself(const wchar_t* name);

// An ANSI name is held to the same rule by its characters, not its bytes.
bool AnsiNameOnlyItself(const char* name);

}  // namespace filelist
