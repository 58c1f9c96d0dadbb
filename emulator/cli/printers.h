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

// What both forms share: where the lines go, whether the walk enters
// sub-folders, and a sub-folder that cannot be read named on stderr.
class Printer : public EntrySink {
 public:
  Printer(Output& out, bool recursive) : out_(out), recursive_(recursive) {}
  void cannotRead(const EntryRecord& entry) override;

 protected:
  Output& out_;
  bool recursive_;
  std::string line_;  // reused: an entry's line allocates nothing once it has grown
};

// A header line, then one object per entry; with recursion each entry also
// carries its path and depth, and each directory its sub-list's listOk. A
// name whose text does not give its host string's bytes back carries them too.
class JsonPrinter : public Printer {
 public:
  using Printer::Printer;
  void header(const ListHeader& header) override;
  void entry(const EntryRecord& entry) override;
};

// A header line, then one line per entry: kind, size, modification time
// in UTC, attribute letters, name (indented by depth, shown as one reading);
// with recursion a folder whose list is not OK is
// marked unreadable, one not entered so.
class TablePrinter : public Printer {
 public:
  using Printer::Printer;
  void header(const ListHeader& header) override;
  void entry(const EntryRecord& entry) override;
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
// A name or a path as one reading, which a shell reads back as that text: as
// it is where a shell takes it so, else quoted as `ls --quoting-style=shell-escape`
// quotes it (in single quotes, or in double quotes where that spares a \';
// controls, bytes that are not UTF-8 and the characters ls escapes, C1
// controls, U+2028 and U+2029, in $'...' as ls writes them). The
// bidirectional controls, which ls leaves alone, go in $'...' too, as \u and
// four hex digits. So no name moves the cursor, starts or reorders a row or
// sends the terminal a command, and two names never show alike.
void appendShown(std::string& out, const std::string& text);
std::string shown(const std::string& text);
// Why the plugin at that path did not load, the path shown as every path is.
std::string loadFailure(const std::string& error, const std::string& plugin);
// A string as JSON, quoted; invalid UTF-8 becomes U+FFFD.
void appendJsonString(std::string& out, const std::string& text);

}  // namespace flzcli
