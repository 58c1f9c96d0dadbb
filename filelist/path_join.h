// The one way paths are joined: the folder's text, one backslash unless it
// already ends with one (a character, not a trail byte), then the tail.
#pragma once

#include <cstddef>
#include <cstring>

#include "filelist/ansi_text.h"
#include "platform/platform.h"

namespace filelist {

// folderChars (> 0) characters of folder text (bytes or UTF-16 units, read
// bytewise: a host string's text may lie at an odd address), the separator,
// and tailChars characters of tail, in a zero-filled block with room for 16
// more characters, so the path ends in zeros. Null when memory is short; the
// caller frees it. Every caller has refused an empty folder text: a lone
// backslash would name a path at the root of the current drive. A prefix of
// up to 8 characters may go before the folder text.
template <typename Char>
Char* JoinPath(const void* folder, size_t folderChars, const Char* tail, size_t tailChars,
               const char* prefix = "", size_t prefixChars = 0) {
  auto* path = static_cast<Char*>(platform::AllocZeroed((prefixChars + folderChars + tailChars + 16) * sizeof(Char)));
  if (!path) return nullptr;
  for (size_t i = 0; i < prefixChars; ++i) path[i] = static_cast<Char>(prefix[i]);
  std::memcpy(path + prefixChars, folder, folderChars * sizeof(Char));
  Char* end = path + prefixChars + folderChars;
  if (!EndsWithBackslash(path + prefixChars, folderChars)) *end++ = '\\';
  std::memcpy(end, tail, tailChars * sizeof(Char));
  return path;
}

}  // namespace filelist
