// Folder items and their paths: the path the host gives for a folder item,
// that path in the system encoding, and the host's GetFolderItem for a path.
#pragma once

#include <cstdint>

#include "host/host_types.h"
#include "host/string_ref.h"

namespace host {

// The folder's path as the host gives it; empty without a folder, without a
// path, or when the host could not take the reference back.
StringRef FolderPath(HostObject folder);

// The folder's path (as FolderPath gave it: a construction asks for it once)
// in the encoding of the host's system font, whose code goes to *encoding.
// Where the host cannot convert it, its own text, but only when that is
// plain ASCII: the same bytes in every code page. Empty otherwise.
StringRef FolderPathInSystemEncoding(StringRef path, uint32_t* encoding = nullptr);

// The host's GetFolderItem for a full path; looked up on first use, once.
// The caller keeps its reference to path; the item is a new reference of the
// caller's, or nil.
HostObject ResolveGetFolderItem(HostString path);

}  // namespace host
