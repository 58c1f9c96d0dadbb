#include "filelist/path_rules.h"

#include <cstring>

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

inline bool IsLeadSurrogate(uint32_t c) { return c - 0xD800 < 0x400; }
inline bool IsTrailSurrogate(uint32_t c) { return c - 0xDC00 < 0x400; }

// A surrogate without its partner: UTF-8 cannot carry it, so the host reads
// U+FFFD in its place, and the path names another entry, or none.
bool IsLoneSurrogate(const wchar_t* name, size_t k) {
  if (IsTrailSurrogate(name[k])) return k == 0 || !IsLeadSurrogate(name[k - 1]);
  return IsLeadSurrogate(name[k]) && !IsTrailSurrogate(name[k + 1]);  // the terminator is no partner
}

// The system takes COM and LPT with a superscript 1, 2 or 3 (U+00B9, U+00B2,
// U+00B3) for devices too.
bool IsDeviceDigit(wchar_t c) { return (c >= '1' && c <= '9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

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

bool NamesOnlyItself(const wchar_t* name) {
  size_t n = 0;
  for (; name[n]; ++n) {
    const wchar_t c = name[n];
    if (c < 32 || (c < 128 && std::strchr("\\/:*?\"<>|", static_cast<int>(c)))) return false;
    if (IsLoneSurrogate(name, n)) return false;
  }
  if (n == 0 || name[n - 1] == '.' || name[n - 1] == ' ') return false;
  size_t base = 0;  // the part before the first dot, trailing spaces left out
  while (base < n && name[base] != '.') ++base;
  while (base > 0 && name[base - 1] == ' ') --base;
  auto upper = [name](size_t k) { return name[k] >= 'a' && name[k] <= 'z' ? name[k] - 'a' + 'A' : name[k]; };
  auto is = [&](const char* device) {
    for (size_t k = 0; k < 3; ++k)
      if (upper(k) != device[k]) return false;
    return true;
  };
  if (base == 3) return !(is("CON") || is("PRN") || is("AUX") || is("NUL"));
  if (base == 4 && IsDeviceDigit(name[3])) return !(is("COM") || is("LPT"));
  return true;
}

bool AnsiNameOnlyItself(const char* name) {
  wchar_t wide[MAX_PATH];
  return WideNameOf(name, wide) && NamesOnlyItself(wide);
}

}  // namespace filelist
