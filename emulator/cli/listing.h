// The listing walk: what a host program reads through the class, handed on one
// entry at a time, so that nothing the host handed out is held once an entry
// has been read and nothing of the listing is held once it has been handed on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulator/file_list_zek.h"
#include "emulator/host.h"

namespace flzcli {

enum class Sort { None, Creation, Modification };

struct WalkOptions {
  Sort sort = Sort::None;
  bool recursive = false;
};

// The listed folder's list, as read before its entries.
struct ListHeader {
  std::optional<std::string> folder;  // the path of the Folder property, or nil
  bool ok = false;
  int32_t count = 0;
};

// One per-index method's answer. Strings are UTF-8, decoded by their
// encoding tag; a folder item is its path; nullopt stands for nil.
struct Answer {
  bool b = false;
  double d = 0;
  int32_t i = 0;
  std::optional<std::string> text;
  // A string's own bytes where its UTF-8 text above does not give them back;
  // nullopt where it does.
  std::optional<std::string> bytes;
};

// The per-index methods of the class, as its contract declares them, and
// where the listing finds the answers it reads itself.
const std::vector<emu::PerIndexMethod>& perIndexMethods();
enum class Method : size_t;  // a position in perIndexMethods()
Method methodNamed(const char* name);

// One index of a list, every per-index method's answer.
struct EntryRecord {
  int32_t index = 0;
  int depth = 0;     // 0 for the entries of the listed folder itself
  std::string path;  // relative to the listed folder, joined with backslashes
  std::vector<Answer> answers;  // in the order of perIndexMethods()
  // A directory of a recursive walk: the OK of the list made for it; nullopt
  // for a folder not entered (a link to a folder, a folder without an item, a
  // folder already on the path down) and for every other entry.
  std::optional<bool> listOk;

  const Answer& operator[](Method m) const { return answers[static_cast<size_t>(m)]; }
  // The answers the listing itself reads.
  const std::optional<std::string>& name() const;
  const std::optional<std::string>& item() const;
  bool directory() const;
  int32_t winFileAttributes() const;
};

// Told the header, then each entry as it is read: in index order, and with
// recursion each directory's entries right after it.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  virtual void header(const ListHeader& header) = 0;
  virtual void entry(const EntryRecord& entry) = 0;
  // A sub-folder whose list is not OK, right after its entry.
  virtual void cannotRead(const EntryRecord& entry) = 0;
  // Around each list the walk makes: right before it makes the list of that
  // folder (the path the walk was given, or a sub-folder's Item), and once it
  // has handed on the list's last entry, right before it closes the list.
  virtual void opening(const std::wstring& /*folder*/) {}
  virtual void closing() {}
};

extern const char kClassName[];  // "FileListZEK"

// What the walk needs of the class and the class does not have, one
// description each; empty when the walk can run.
std::vector<std::string> missingMembers(const emu::ClassInfo& info, const WalkOptions& options);

struct WalkResult {
  ListHeader header;
  int64_t entries = 0;
  int64_t unreadable = 0;  // sub-folders whose list is not OK
};

// Builds the list for the folder at that Windows path, sorts it if asked,
// reads every per-index method of every entry (entering directories, if asked,
// but not links to folders, folders without an item or folders already on the
// path down), then closes and releases every list, string and folder item.
WalkResult walk(emu::Host& host, const std::wstring& folder, const WalkOptions& options, EntrySink& sink);

// The same for a list already made, which it takes over: the listed folder's
// path (a Windows path) keeps a walk from entering it again.
WalkResult walkList(emu::Host& host, emu::HostObject list, const std::wstring& folder, const WalkOptions& options,
                    EntrySink& sink);

}  // namespace flzcli
