#include "filelist/path_rules.h"

#include <cstring>
#include <cwchar>

namespace filelist {
namespace {

// The file functions need the \\?\ form of a path from this length on, short of MAX_PATH.
constexpr uint32_t kLongPath = 248;

// A path in the \\?\ or \\.\ form, which the plugin leaves to the system: one
// in the \\?\ form is read as it stands, one in the \\.\ form the system
// tidies once, as it tidies a plain one.
bool IsPrefixed(const wchar_t* path) {
  return path[0] == '\\' && path[1] == '\\' && (path[2] == '?' || path[2] == '.') && path[3] == '\\';
}

// The system's tidy form of the zero-terminated path (its "/", ".", "..",
// doubled separators and trailing dots resolved) and its length; null when
// the system cannot tidy it or memory is short.
platform::OwnedBlock<wchar_t> Tidied(const wchar_t* path, DWORD& chars) {
  const DWORD room = platform::GetFullPathNameW(path, 0, nullptr);
  if (room == 0) return nullptr;
  auto tidy = platform::AllocOwned<wchar_t>(room);
  if (!tidy) return nullptr;
  chars = platform::GetFullPathNameW(path, room, tidy.get());
  if (chars - 1 >= room - 1) return nullptr;  // 0, a failure, wraps past the room too
  return tidy;
}

// Whether the path's chars characters end in a backslash and the tail.
bool EndsWithTail(const wchar_t* path, size_t chars, const wchar_t* tail, size_t tailChars) {
  return chars > tailChars && path[chars - tailChars - 1] == L'\\' &&
         std::wmemcmp(path + chars - tailChars, tail, tailChars) == 0;
}

// The prefix, then chars characters of path.
template <size_t N>
platform::OwnedBlock<wchar_t> Prefixed(const wchar_t (&prefix)[N], const wchar_t* path, size_t chars) {
  auto out = platform::AllocOwned<wchar_t>(N + chars);
  if (!out) return out;
  std::wmemcpy(out.get(), prefix, N - 1);
  std::wmemcpy(out.get() + N - 1, path, chars);
  return out;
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

platform::OwnedBlock<wchar_t> PathInFolder(const char* text, uint32_t n, const wchar_t* tail, size_t tailChars) {
  auto joined = JoinPath<wchar_t>(text, n, tail, tailChars);
  if (!joined || n < kLongPath || IsPrefixed(joined.get())) return joined;
  DWORD chars = 0;
  auto tidy = Tidied(joined.get(), chars);
  // A tidied path that lost its tail no longer names what is in the folder.
  if (!tidy || !EndsWithTail(tidy.get(), chars, tail, tailChars)) return nullptr;
  // Tidied once, it goes as it stands: the system would tidy a plain or
  // \\.\ text again, and each tidying drops one more trailing dot.
  if (IsPrefixed(tidy.get())) {
    tidy[2] = L'?';  // \\.\X:\... and \\?\X:\... name the same
    return tidy;
  }
  if (tidy[0] == L'\\')  // tidy paths are X:\... or \\server\share\...
    return Prefixed(L"\\\\?\\UNC", tidy.get() + 1, chars - 1);
  return Prefixed(L"\\\\?\\", tidy.get(), chars);
}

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
  auto is = [&](const char* device) {  // the base's first characters, case aside
    for (size_t k = 0; device[k]; ++k)
      if (upper(k) != device[k]) return false;
    return true;
  };
  if (base == 3) return !(is("CON") || is("PRN") || is("AUX") || is("NUL"));
  if (base == 4 && IsDeviceDigit(name[3])) return !(is("COM") || is("LPT"));
  // The console's own names.
  if (base == 6) return !is("CONIN$");
  if (base == 7) return !is("CONOUT$");
  return true;
}

bool AnsiNameOnlyItself(const char* name) {
  wchar_t wide[MAX_PATH];
  return WideNameOf(name, kLatin1Page, wide) && NamesOnlyItself(wide);
}

}  // namespace filelist
