// The Windows code pages the host's text-encoding codes stand for.
#pragma once

#include <cstdint>

namespace host {

// The code page of an encoding code: the Windows and DOS pages, and UTF-8;
// 0 for any other code, whose bytes only the host can read.
uint32_t CodePageOf(uint32_t encoding);

}  // namespace host
