#include "filelist/path_rules.h"

namespace filelist {
namespace {

// The file functions need the \\?\ form of a path from this length on, short of MAX_PATH.
constexpr uint32_t kLongPath = 248;

DWORD FullPathOf(const wchar_t* path, DWORD room, wchar_t* out) { return platform::GetFullPathNameW(path, room, out); }
DWORD FullPathOf(const char* path, DWORD room, char* out) { return platform::GetFullPathNameA(path, room, out); }

// Paths in the \\?\ or \\.\ form are read as they stand.
template <typename At>
bool IsVerbatim(At at) {
  return at(0) == '\\' && at(1) == '\\' && (at(2) == '?' || at(2) == '.') && at(3) == '\\';
}

// The system's tidy form of the path (its "/", ".", "..", doubled separators
// and trailing dots resolved) and its length; null when the system
// cannot tidy it or memory is short.
template <typename Char>
platform::OwnedBlock<Char> Tidied(const char* text, uint32_t n, DWORD& chars) {
  const auto plain = platform::AllocOwned<Char>(n + 1);
  if (!plain) return nullptr;
  std::memcpy(plain.get(), text, n * sizeof(Char));
  const DWORD room = FullPathOf(plain.get(), 0, nullptr);
  if (room == 0) return nullptr;
  auto tidy = platform::AllocOwned<Char>(room);
  if (!tidy) return nullptr;
  chars = FullPathOf(plain.get(), room, tidy.get());
  if (chars - 1 >= room - 1) return nullptr;  // 0, a failure, wraps past the room too
  return tidy;
}

}  // namespace

template <typename Char>
platform::OwnedBlock<Char> PathInFolder(const char* text, uint32_t n, const Char* tail, size_t tailChars) {
  const auto at = [text](size_t i) {
    Char c;
    std::memcpy(&c, text + i * sizeof(Char), sizeof c);  // the host's text may lie at an odd address
    return c;
  };
  if (n < kLongPath || IsVerbatim(at)) return JoinPath<Char>(text, n, tail, tailChars);
  DWORD chars = 0;
  const auto tidy = Tidied<Char>(text, n, chars);
  if (!tidy) return nullptr;
  const auto tidyAt = [&tidy](size_t i) { return tidy[i]; };
  if (chars < kLongPath || IsVerbatim(tidyAt)) return JoinPath<Char>(tidy.get(), chars, tail, tailChars);
  if (tidy[0] == '\\')  // tidy paths are X:\... or \\server\share\...
    return JoinPath<Char>(tidy.get() + 2, chars - 2, tail, tailChars, "\\\\?\\UNC\\", 8);
  return JoinPath<Char>(tidy.get(), chars, tail, tailChars, "\\\\?\\", 4);
}

template platform::OwnedBlock<char> PathInFolder(const char*, uint32_t, const char*, size_t);
template platform::OwnedBlock<wchar_t> PathInFolder(const char*, uint32_t, const wchar_t*, size_t);

}  // namespace filelist
