// The two forms of a listing: JSON lines for programs, a table for people.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "emulator/host.h"
#include "listing.h"

namespace flzcli {

// A header line, then one object per entry; with recursion each entry also
// carries its path and depth.
std::string jsonListing(const Listing& listing, bool recursive);
// {"audit": {...}}, with the heap growth when it was measured.
std::string auditLine(const emu::Audit& audit, std::optional<int64_t> heapGrowthBytes);

// A header line, then one line per entry: kind, size, local modification
// time, attribute letters, name (indented by depth).
std::string tableListing(const Listing& listing);

// Seconds since 1904-01-01 UTC as a local "YYYY-MM-DD HH:MM:SS"; the number of
// seconds itself when the platform cannot express that time.
std::string localDateTime(double seconds1904);
// R H S D A always (a dash when clear), then the letters of any other bits set.
std::string attributeLetters(uint32_t attributes);

}  // namespace flzcli
