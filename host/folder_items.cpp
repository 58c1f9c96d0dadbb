/*
 * Gets a folder item's path, brings a path into the system encoding, and finds the item at a path.
 * The first two pass strings on in a StringRef, which gives them back on each way out;
 * ResolveGetFolderItem works on the caller's bare handles.
 */
#include "host/folder_items.h"

#include <algorithm>
#include <utility>

#include "host/host_functions.h"

namespace host {

StringRef FolderPath(HostObject folder) {
  // Checked before the call: Adopt would drop a reference already taken, and the host would never
  // get it back.
  if (!folder || !CanReleaseStrings()) return {};
  return StringRef::Adopt(REALpathFromFolderItem(folder));
}

StringRef FolderPathInSystemEncoding(StringRef path, uint32_t* encoding) {
  if (!path) return {};
  const uint32_t font = REALGetFontEncoding("System");
  if (encoding) *encoding = font;
  if (StringRef converted = StringRef::Converted(path.get(), font)) return converted;
  const char* text = TextOf(path.get());
  const bool ascii = std::all_of(text, text + NarrowLengthOf(path.get()),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? std::move(path) : StringRef();
}

namespace {

using GetFolderItemMethod = HostObject(__cdecl*)(HostString path, int32_t pathMode);

constexpr char kGetFolderItemPrototype[] = "GetFolderItem(path as string, pathMode as integer) as folderitem";

GetFolderItemMethod g_getFolderItem = nullptr;
bool g_getFolderItemTried = false;

}  // namespace

HostObject ResolveGetFolderItem(HostString path) {
  if (!g_getFolderItem) {
    if (g_getFolderItemTried) return nullptr;
    // Set before the lookup, so that a failed one is not repeated by later calls.
    g_getFolderItemTried = true;
    g_getFolderItem = reinterpret_cast<GetFolderItemMethod>(REALLoadGlobalMethod("", kGetFolderItemPrototype));
    if (!g_getFolderItem) return nullptr;
  }
  // cppcheck-suppress CastIntegerToAddressAtReturn ; it misreads the method's pointer type
  return g_getFolderItem(path, 0);
}

}  // namespace host
