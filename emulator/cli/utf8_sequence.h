// UTF-8 as both printers read it: a sequence is valid only in its shortest
// form and outside the surrogates.
#pragma once

#include <cstddef>
#include <string>

namespace flzcli {

// The length of the valid UTF-8 sequence at s[k], or 0.
inline size_t utf8Sequence(const std::string& s, size_t k) {
  const auto byte = [&](size_t at) { return at < s.size() ? static_cast<unsigned char>(s[at]) : 0u; };
  const unsigned lead = byte(k);
  size_t length;
  unsigned low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(k + 1) < low || byte(k + 1) > high) return 0;
  for (size_t n = 2; n < length; ++n)
    if ((byte(k + n) & 0xC0) != 0x80) return 0;
  return length;
}

// The code point of a valid sequence of n bytes at s[k].
inline char32_t utf8CodePoint(const std::string& s, size_t k, size_t n) {
  static const unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(s[k]) & kLeadBits[n];
  for (size_t m = 1; m < n; ++m) c = (c << 6) | (static_cast<unsigned char>(s[k + m]) & 0x3F);
  return c;
}

}  // namespace flzcli
