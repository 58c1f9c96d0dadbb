/*
 * Makes host strings from raw bytes, labels them with their encoding, and converts UTF-16 ones to
 * UTF-8.
 */
#include "host/result_strings.h"

#include <cwchar>

#include "host/host_functions.h"
#include "host/string_ref.h"

namespace host {

HostString BuildHostString(const void* bytes, int32_t length, uint32_t encoding) {
  if (!bytes || length == 0) return nullptr;
  HostString s = REALBuildString(static_cast<const char*>(bytes), length);
  if (!s) return nullptr;
  REALSetStringEncoding(s, encoding);
  return s;
}

HostString BuildUtf16HostString(const wchar_t* text) {
  if (!text) return nullptr;
  const size_t units = std::wcslen(text);
  HostString utf16 = BuildHostString(text, static_cast<int32_t>(2 * units), kEncodingUtf16);
  // Without an unlock function, Adopt would return an empty reference and the string would be
  // lost, so the UTF-16 one goes out unconverted.
  if (!utf16 || !CanReleaseStrings()) return utf16;
  return ConvertedOrKept(StringRef::Adopt(utf16), kEncodingUtf8).release();
}

}  // namespace host
