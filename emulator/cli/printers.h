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

// What both forms share: a sub-folder that cannot be read is named on stderr.
class Printer : public EntrySink {
 public:
  explicit Printer(Output& out) : out_(out) {}
  void cannotRead(const EntryRecord& entry) override;

 protected:
  Output& out_;
  std::string line_;  // reused: an entry's line allocates nothing once it has grown
};

// A header line, then one object per entry; with recursion each entry also
// carries its path and depth, and each directory its sub-list's listOk. A
// name whose text does not give its host string's bytes back carries them too.
class JsonPrinter : public Printer {
 public:
  JsonPrinter(Output& out, bool recursive) : Printer(out), recursive_(recursive) {}
  void header(const ListHeader& header) override;
  void entry(const EntryRecord& entry) override;

 private:
  bool recursive_;
};

// A header line, then one line per entry: kind, size, modification time
// in UTC, attribute letters, name (indented by depth, control characters and
// backslashes escaped); with recursion a folder whose list is not OK is
// marked unreadable, one not entered so.
class TablePrinter : public Printer {
 public:
  TablePrinter(Output& out, bool recursive) : Printer(out), recursive_(recursive) {}
  void header(const ListHeader& header) override;
  void entry(const EntryRecord& entry) override;

 private:
  bool recursive_;
};

// A per-index method's JSON key: its name with the leading capitals lowered,
// all but one before a lower-case letter (FSSpec fsSpec, HFSUniStr255
// hfsUniStr255).
std::string jsonKey(const std::string& method);

// {"audit": {...}}; with a soak, heapGrowthBytes too (null below 3 rounds).
std::string auditLine(const emu::Audit& audit, bool soaked, std::optional<int64_t> heapGrowthBytes);

// Seconds since 1904-01-01 UTC as "YYYY-MM-DD HH:MM:SS" in UTC; the number of
// seconds itself when FILETIME cannot hold that time.
std::string utcDateTime(double seconds1904);
// R H S D A always (a dash when clear), then the letters of any other bits set.
std::string attributeLetters(uint32_t attributes);
// A name as a terminal should show it, character by character: a backslash
// as \\, a character below 32 or 127 as an escape (\n, \t, \r, \x1b), a C1
// control, U+2028, U+2029 or a bidirectional control as \u{202e}, and a byte
// that is not UTF-8 as \xff, so that no name moves the cursor, starts or
// reorders a row or sends the terminal a command. With backslashes false, a
// backslash stays one backslash.
std::string shownName(const std::string& name, bool backslashes = true);
// A Windows path by the same rules, each backslash (a separator: no name of a
// Windows path holds one) as one backslash; in double quotes when it is empty
// or a name in it begins or ends with a space, so that a name of spaces shows.
std::string shownPath(const std::string& path);
// A string as JSON, quoted; invalid UTF-8 becomes U+FFFD.
void appendJsonString(std::string& out, const std::string& text);

}  // namespace flzcli
