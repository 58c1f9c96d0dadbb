/*
 * Conversion yields a second reference; ConvertedOrKept then lets the original's destructor unlock
 * it, or moves the original out.
 */
#include "host/string_ref.h"

#include <utility>

namespace host {

StringRef StringRef::Converted(HostString s, uint32_t encoding) {
  if (!CanReleaseStrings()) return {};
  return StringRef(REALConvertString(s, encoding));
}

StringRef ConvertedOrKept(StringRef s, uint32_t encoding) {
  if (StringRef converted = StringRef::Converted(s.get(), encoding)) return converted;
  return s;
}

}  // namespace host
