// The host's handles and the two words of a host string that the plugin reads.
#pragma once

#include <cstdint>
#include <cstring>

namespace host {

// An opaque, reference-counted host object (a folder item, an object of the class).
using HostObject = void*;

// A host string record. Only the buffer (text from its second byte) and the
// byte length are ever read; the other words are the host's.
struct HostStringRecord {
  uint32_t hostWord0;
  const char* buffer;
  uint32_t hostWord2;
  int32_t length;
};
using HostString = HostStringRecord*;

using HostResolver = void*(__cdecl*)(const char* name);

// Encoding codes of the host.
constexpr uint32_t kEncodingUtf16 = 0x0100;
constexpr uint32_t kEncodingWindowsLatin1 = 0x0500;
constexpr uint32_t kEncodingUtf8 = 0x08000100;

inline const char* TextOf(HostString s) { return s ? s->buffer + 1 : ""; }
inline uint32_t ByteLengthOf(HostString s) { return s && s->length > 0 ? static_cast<uint32_t>(s->length) : 0; }

// Bytes of 8-bit text before its terminator, never past the length word.
inline uint32_t NarrowLengthOf(HostString s) {
  return static_cast<uint32_t>(strnlen(TextOf(s), ByteLengthOf(s)));
}

// 16-bit units of UTF-16 text before its terminator, never past the length word.
// The text starts at an odd address, so it is read bytewise.
inline uint32_t WideLengthOf(HostString s) {
  const char* text = TextOf(s);
  const uint32_t units = ByteLengthOf(s) / 2;
  for (uint32_t n = 0; n < units; ++n)
    if (text[2 * n] == 0 && text[2 * n + 1] == 0) return n;
  return units;
}

}  // namespace host
