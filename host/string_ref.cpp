#include "host/string_ref.h"

#include <utility>

namespace host {

StringRef ConvertedOrKept(StringRef s, uint32_t encoding) {
  if (HostString converted = REALConvertString(s.get(), encoding)) return StringRef(converted);
  return s;
}

StringRef FolderPath(HostObject folder) {
  if (!folder || !CanReleaseStrings()) return {};
  return StringRef(REALpathFromFolderItem(folder));
}

}  // namespace host
