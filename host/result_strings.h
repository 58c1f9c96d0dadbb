// Host strings made for results. Every string given back is a new reference
// that belongs to the caller; nil on any failure.
#pragma once

#include "host/host_types.h"

namespace host {

HostString BuildHostString(const void* bytes, int32_t length, uint32_t encoding);

// A zero-terminated UTF-16 text as a host string, in UTF-8 where the host
// converts it, else in UTF-16.
HostString BuildUtf16HostString(const wchar_t* text);

}  // namespace host
