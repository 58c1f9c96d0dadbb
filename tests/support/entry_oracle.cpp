/*
 * Turns a file system record into the answers a list should give for it, and checks real answers
 * against them. entryIn builds an Expected from one record; kPerIndexMethods, joined from the
 * emulator's method list and kAnswers, says which part of that Expected a method is held to;
 * answersAsExpected then compares, handing the empty cases to isEmpty. Both checks take over a
 * string or folder item they are given and release it, so a caller must not use the handle
 * afterwards.
 */
#include "entry_oracle.h"

#include <windows.h>

#include <cmath>
#include <cstdio>

#include "emulator/dates.h"
#include "emulator/file_list_zek.h"
#include "emulator/utf8.h"
#include "test_support.h"

namespace testsupport {

namespace {

// Both checks below compare booleans through v.i, so that field has to hold exactly 0 or 1 on the
// expected side.
Value boolean(bool b) {
  Value v = Value::Bool(b);
  v.i = b;  // the byte the host reads
  return v;
}

// A directory answers 0.0 whatever size its record carries.
double dataLength(const FsEntry& e) { return e.directory() ? 0.0 : static_cast<double>(e.size); }

// Low byte first and no terminator: L"A" (0x0041) becomes the two bytes 41 00.
std::string utf16Bytes(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

std::string quoted(const std::string& bytes) { return "\"" + bytes + "\""; }

std::string tagged(const std::string& bytes, uint32_t tag) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(tag));
  return quoted(bytes) + " tagged " + hex;
}

}  // namespace

::testing::AssertionResult isEmpty(emu::Host& host, const Value& v) {
  switch (v.type) {
    case Type::Boolean:
      if (v.i == 0) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "boolean byte " << v.i;
    case Type::Integer:
      if (v.i == 0) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "integer " << v.i;
    case Type::Double:
      // -0.0 compares equal to 0.0, so the sign bit is tested separately and a negative zero
      // fails.
      if (v.d == 0.0 && !std::signbit(v.d)) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "double " << v.d;
    case Type::String:
    case Type::FolderItem:
    case Type::MemoryBlock:
    case Type::Object: {
      if (!v.p) return ::testing::AssertionSuccess();
      // The text for the message has to be read before the release, while the handle is still
      // held.
      std::string what = host.isString(v.p) ? "string " + quoted(host.utf8(v.p)) : "a handle";
      host.release(v.p);
      return ::testing::AssertionFailure() << what;
    }
    case Type::Void: break;
  }
  // Reached for Void and for a type the switch does not name: having no result does not count as
  // empty.
  return ::testing::AssertionFailure() << "no result";
}

RecordedName recordedName(const FsEntry& e, Reading reading, bool converted) {
  if (reading == Reading::Ansi) return {e.ansi, emu::kWindowsLatin1};
  return converted ? RecordedName{emu::toUtf8(e.wide), emu::kUtf8} : RecordedName{utf16Bytes(e.wide), emu::kUtf16};
}

std::optional<std::wstring> itemOf(const std::wstring& folder, const std::wstring& name) {
  if (!hasItem(name)) return std::nullopt;
  return joined(folder, name);
}

// The result points at `e` without copying it, so the record, and the vector it may sit in, must
// outlive the Expected and stay unmoved. `converted` keeps its default, so wide names are expected
// in UTF-8.
Expected entryIn(const std::wstring& folder, const FsEntry& e, Reading reading) {
  return {&e, recordedName(e, reading), itemOf(folder, nameOf(e, reading))};
}

namespace {

// fromRecord is null for the Name and Item kinds, whose answers come from Expected instead.
struct Answer {
  const char* method;
  PerIndexMethod::Kind kind;
  Value (*fromRecord)(const FsEntry&);
};
// What the methods that answer from the entry answer; every other one answers
// the empty value of its type.
const Answer kAnswers[] = {
    {"Name", PerIndexMethod::Name, nullptr},
    {"DisplayName", PerIndexMethod::Name, nullptr},
    {"Item", PerIndexMethod::Item, nullptr},
    {"Visible", PerIndexMethod::Record,
     [](const FsEntry& e) { return boolean(!(e.attributes & FILE_ATTRIBUTE_HIDDEN)); }},
    {"Directory", PerIndexMethod::Record, [](const FsEntry& e) { return boolean(e.directory()); }},
    {"PhysicalDataLength", PerIndexMethod::Record, [](const FsEntry& e) { return Value::Dbl(dataLength(e)); }},
    {"LogicalDataLength", PerIndexMethod::Record, [](const FsEntry& e) { return Value::Dbl(dataLength(e)); }},
    {"CreationDate", PerIndexMethod::Record, [](const FsEntry& e) { return Value::Dbl(emu::seconds1904(e.created)); }},
    {"ModificationDate", PerIndexMethod::Record,
     [](const FsEntry& e) { return Value::Dbl(emu::seconds1904(e.written)); }},
    {"WinFileAttributes", PerIndexMethod::Record,
     [](const FsEntry& e) { return Value::Int(static_cast<int32_t>(e.attributes)); }},
};

// Each method starts as Empty and changes kind only if kAnswers has its exact name, so a new
// emulator method is expected to answer empty until it gets a row there. A row whose name the
// emulator lacks has no effect. The table keeps pointers to the emulator's name strings, which
// must live as long as it does.
std::vector<PerIndexMethod> oracleTable() {
  std::vector<PerIndexMethod> table;
  for (const emu::PerIndexMethod& m : emu::fileListZekPerIndexMethods()) {
    table.push_back({m.name.c_str(), m.result, PerIndexMethod::Empty, nullptr});
    for (const Answer& a : kAnswers)
      if (a.method == m.name) {
        table.back().kind = a.kind;
        table.back().fromRecord = a.fromRecord;
      }
  }
  return table;
}

}  // namespace

// Filled during static initialization, so initializers in other source files cannot count on it
// being ready.
const std::vector<PerIndexMethod> kPerIndexMethods = oracleTable();

::testing::AssertionResult answersAsExpected(emu::Host& host, const PerIndexMethod& m, const Value& v,
                                             const Expected& x) {
  // The type is settled first because the code below picks the field of v to read by m.type and
  // m.kind.
  if (v.type != m.type) {
    isEmpty(host, v);  // releases it
    return ::testing::AssertionFailure() << "a result of another type";
  }
  // Each expected part is judged separately: for a name without an item, Item must be nil while
  // Name is still compared in full. Past this point x.entry is set, and so is the part that m.kind
  // needs.
  const bool nil = !x.entry || m.kind == PerIndexMethod::Empty || (m.kind == PerIndexMethod::Name && !x.name) ||
                   (m.kind == PerIndexMethod::Item && !x.item);
  if (nil) return isEmpty(host, v);
  switch (m.kind) {
    case PerIndexMethod::Record: {
      const Value want = m.fromRecord(*x.entry);
      // Doubles must match exactly, with no tolerance; integers and booleans both go through i.
      const bool same = m.type == Type::Double ? v.d == want.d : v.i == want.i;
      if (same) return ::testing::AssertionSuccess();
      if (m.type == Type::Double) return ::testing::AssertionFailure() << v.d << ", not " << want.d;
      return ::testing::AssertionFailure() << v.i << ", not " << want.i;
    }
    case PerIndexMethod::Name: {
      if (!v.p) return ::testing::AssertionFailure() << "nil, not " << quoted(x.name->bytes);
      // Bytes and tag are copied out before the release, since both are needed for the comparison
      // and the message.
      const std::string bytes = host.bytes(v.p);
      const uint32_t tag = host.encoding(v.p);
      host.release(v.p);
      // The right bytes under another tag fail too.
      if (bytes == x.name->bytes && tag == x.name->tag) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << tagged(bytes, tag) << ", not " << tagged(x.name->bytes, x.name->tag);
    }
    case PerIndexMethod::Item: {
      if (!v.p) return ::testing::AssertionFailure() << "nil, not " << emu::toUtf8(*x.item);
      const std::optional<std::wstring> path = host.folderPath(v.p);
      host.release(v.p);
      // x.item holds a value here, so a handle that yields no path can't compare equal.
      if (path == x.item) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << (path ? emu::toUtf8(*path) : "not a folder item") << ", not "
                                           << emu::toUtf8(*x.item);
    }
    case PerIndexMethod::Empty: break;
  }
  return ::testing::AssertionFailure() << "no such kind";
}

}  // namespace testsupport
