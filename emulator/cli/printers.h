// The two forms of a listing: JSON lines for programs, a table for people.
// Each prints an entry as it is told of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "emulator/host.h"
#include "listing.h"
#include "output.h"

namespace flzcli {

// A header line, then one object per entry; with recursion each entry also
// carries its path and depth, and each directory its sub-list's listOk.
class JsonPrinter : public EntrySink {
 public:
  JsonPrinter(Output& out, bool recursive) : out_(out), recursive_(recursive) {}
  void header(const ListHeader& header) override;
  void entry(const EntryRecord& entry) override;

 private:
  Output& out_;
  bool recursive_;
};

// A header line, then one line per entry: kind, size, local modification
// time, attribute letters, name (indented by depth); a folder whose list is
// not OK is marked unreadable.
class TablePrinter : public EntrySink {
 public:
  explicit TablePrinter(Output& out) : out_(out) {}
  void header(const ListHeader& header) override;
  void entry(const EntryRecord& entry) override;

 private:
  Output& out_;
};

// {"audit": {...}}; with a soak, heapGrowthBytes too (null below 3 rounds).
std::string auditLine(const emu::Audit& audit, bool soaked, std::optional<int64_t> heapGrowthBytes);

// Seconds since 1904-01-01 UTC as a local "YYYY-MM-DD HH:MM:SS"; the number of
// seconds itself when the platform cannot express that time.
std::string localDateTime(double seconds1904);
// R H S D A always (a dash when clear), then the letters of any other bits set.
std::string attributeLetters(uint32_t attributes);

}  // namespace flzcli
