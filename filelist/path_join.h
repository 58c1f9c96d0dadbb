// The one way paths are joined: the folder's text, one backslash unless it
// already ends with one (a character, not a trail byte), then the tail.
#pragma once

#include <cstddef>
#include <cstring>

#include "filelist/ansi_text.h"
#include "platform/owned_block.h"

namespace filelist {

// folderChars (> 0) characters of folder text (bytes or UTF-16 units, read
// bytewise: a host string's text may lie at an odd address), the separator,
// and tailChars characters of tail, in a zero-filled block with room for 16
// more characters, so the path ends in zeros. Empty when memory is short.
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

}  // namespace filelist
