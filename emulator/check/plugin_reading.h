// The plugin's lists as the listing walk reads them, gathered a folder at a
// time, each with the system's listings of that folder from right before its
// list was made and from right after its last entry was read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "listing.h"
#include "system_reading.h"

namespace flzcheck {

// A value a row shows: nil, a boolean, a whole number (an integer answer),
// a number (a double answer) or a text.
struct Value {
  enum class Kind { Nil, Boolean, Integer, Number, Text };
  Kind kind = Kind::Nil;
  bool boolean = false;
  int64_t integer = 0;
  double number = 0;
  std::string text;

  static Value of(bool b);
  static Value of(int64_t i);
  static Value of(double d);
  static Value of(std::string s);
  bool operator==(const Value& v) const;
  bool operator!=(const Value& v) const { return !(*this == v); }
};

// One entry, as the plugin answered for it.
struct PluginEntry {
  int32_t index = 0;
  std::optional<std::wstring> name, displayName;  // nullopt: nil
  // The host string's bytes, as hex, where its text does not give them back.
  std::optional<std::string> nameBytes, displayNameBytes;
  std::optional<std::wstring> item;  // the folder item's path; nullopt: nil
  bool visible = false, directory = false;
  double physicalLength = 0, logicalLength = 0, created = 0, modified = 0;
  int32_t attributes = 0;
  // The answers the class reference says are always empty (nil, false, 0)
  // that were not: the method's JSON key and the answer.
  std::vector<std::pair<std::string, Value>> notEmpty;
};

// One folder's list, and the system's listings around it.
struct PluginFolder {
  std::wstring path;      // the path the list was made from
  std::wstring verbatim;  // its \\?\ form, as the system's listings read it
  std::optional<std::wstring> folderProperty;  // the list's Folder; known for the listed folder only
  bool ok = false;
  int32_t count = 0;
  std::vector<PluginEntry> entries;  // in index order
  SystemListing before, after;
};

// A sink for the listing walk that hands on each folder once its list has
// been read to the end, the listed folder last. Between entries it calls
// `between`, which may throw to end the walk (an interrupt, say).
class FolderGatherer : public flzcli::EntrySink {
 public:
  using Done = std::function<void(PluginFolder&)>;
  FolderGatherer(Done done, std::function<void()> between) : done_(std::move(done)), between_(std::move(between)) {}

  void opening(const std::wstring& folder) override;
  void header(const flzcli::ListHeader& header) override;
  void entry(const flzcli::EntryRecord& entry) override;
  void cannotRead(const flzcli::EntryRecord&) override {}
  void closing() override;

 private:
  Done done_;
  std::function<void()> between_;
  std::vector<PluginFolder> open_;  // the listed folder, then each sub-folder on the way down
};

}  // namespace flzcheck
