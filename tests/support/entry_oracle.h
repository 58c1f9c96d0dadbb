// What each per-index method of a list answers at an index, from the file
// system's record of the entry there: the one place that says it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "emulator/host.h"
#include "folder_listing.h"
#include "item_names.h"

namespace testsupport {

using emu::Type;
using emu::Value;

// Checks a result against the empty value of its type (nil, false, 0, 0.0),
// releasing it if it is a handle.
::testing::AssertionResult isEmpty(emu::Host& host, const Value& v);

// A name as a list hands it over: its bytes and their tag.
struct RecordedName {
  std::string bytes;
  uint32_t tag;
};
// How a list made by that reading hands over the entry's name: a wide name in
// UTF-8, or (when the host cannot convert it) in UTF-16; an ANSI name as its
// bytes, in Windows Latin-1.
RecordedName recordedName(const FsEntry& e, Reading reading, bool converted = true);

// The path of the entry's folder item: the folder and the name joined, or
// nullopt for a name that item_names.txt lists as having none.
std::optional<std::wstring> itemOf(const std::wstring& folder, const std::wstring& name);

// What the answers at one index should be.
struct Expected {
  const FsEntry* entry = nullptr;     // the record of the entry there; null: none, every answer is empty
  std::optional<RecordedName> name;   // Name and DisplayName; nullopt: nil
  std::optional<std::wstring> item;   // the path of Item's folder item; nullopt: nil
};
// The entry as a list of `folder` made by that reading holds it.
Expected entryIn(const std::wstring& folder, const FsEntry& e, Reading reading);

// The per-index methods, in the class's order with their result types, and
// what each answers for an entry.
struct PerIndexMethod {
  enum Kind {
    Empty,   // the empty value of its type, whatever the entry
    Record,  // fromRecord of the entry's record
    Name,    // the name as recorded (Expected::name)
    Item,    // a folder item for the entry (Expected::item)
  };
  const char* name;
  Type type;
  Kind kind;
  Value (*fromRecord)(const FsEntry&);  // Record only
};
extern const std::vector<PerIndexMethod> kPerIndexMethods;

// Checks one answer of method m against what is expected at its index,
// releasing it if it is a handle.
::testing::AssertionResult answersAsExpected(emu::Host& host, const PerIndexMethod& m, const Value& v,
                                             const Expected& x);

}  // namespace testsupport
