#include "host/string_ref.h"

#include <algorithm>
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

StringRef FolderPath(HostObject folder) {
  if (!folder || !CanReleaseStrings()) return {};
  return StringRef::Adopt(REALpathFromFolderItem(folder));
}

StringRef FolderPathInSystemEncoding(StringRef path) {
  if (!path) return {};
  if (StringRef converted = StringRef::Converted(path.get(), REALGetFontEncoding("System"))) return converted;
  const char* text = TextOf(path.get());
  const bool ascii = std::all_of(text, text + NarrowLengthOf(path.get()),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? std::move(path) : StringRef();
}

}  // namespace host
