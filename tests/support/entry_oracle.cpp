#include "entry_oracle.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cwctype>

#include "test_support.h"

namespace testsupport {

namespace {

Value boolean(bool b) {
  Value v = Value::Bool(b);
  v.i = b;  // the byte the host reads
  return v;
}

double dataLength(const FsEntry& e) { return e.directory() ? 0.0 : static_cast<double>(e.size); }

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

double seconds1904(uint64_t fileTime) {
  return static_cast<double>(static_cast<int64_t>(fileTime / 10000000) - 9561628800LL);
}

::testing::AssertionResult isEmpty(emu::Host& host, const Value& v) {
  switch (v.type) {
    case Type::Boolean:
      if (v.i == 0) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "boolean byte " << v.i;
    case Type::Integer:
      if (v.i == 0) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "integer " << v.i;
    case Type::Double:
      if (v.d == 0.0 && !std::signbit(v.d)) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "double " << v.d;
    case Type::String:
    case Type::FolderItem:
    case Type::MemoryBlock:
    case Type::Object: {
      if (!v.p) return ::testing::AssertionSuccess();
      std::string what = host.isString(v.p) ? "string " + quoted(host.utf8(v.p)) : "a handle";
      host.release(v.p);
      return ::testing::AssertionFailure() << what;
    }
    case Type::Void: break;
  }
  return ::testing::AssertionFailure() << "no result";
}

RecordedName recordedName(const FsEntry& e, Scan scan, bool converted) {
  if (scan == Scan::Ansi) return {e.ansi, emu::kWindowsLatin1};
  return converted ? RecordedName{narrow(e.wide), emu::kUtf8} : RecordedName{utf16Bytes(e.wide), emu::kUtf16};
}

std::optional<std::wstring> itemOf(const std::wstring& folder, const std::wstring& name) {
  if (name.empty() || name.back() == L'.' || name.back() == L' ') return std::nullopt;
  for (wchar_t c : name)
    if (c < 32 || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos) return std::nullopt;
  std::wstring base = name.substr(0, name.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) c = static_cast<wchar_t>(std::towupper(c));
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"})
    if (base == device) return std::nullopt;
  if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) && base[3] >= L'1' &&
      base[3] <= L'9')
    return std::nullopt;
  return joined(folder, name);
}

Expected entryIn(const std::wstring& folder, const FsEntry& e, Scan scan) {
  return {&e, recordedName(e, scan), itemOf(folder, nameOf(e, scan))};
}

const PerIndexMethod kPerIndexMethods[19] = {
    {"IsBundle", Type::Boolean, PerIndexMethod::Empty, nullptr},
    {"FinderFlags", Type::Integer, PerIndexMethod::Empty, nullptr},
    {"FSSpec", Type::MemoryBlock, PerIndexMethod::Empty, nullptr},
    {"FSRef", Type::MemoryBlock, PerIndexMethod::Empty, nullptr},
    {"HFSUniStr255", Type::MemoryBlock, PerIndexMethod::Empty, nullptr},
    {"Creator", Type::String, PerIndexMethod::Empty, nullptr},
    {"Type", Type::String, PerIndexMethod::Empty, nullptr},
    {"Name", Type::String, PerIndexMethod::Name, nullptr},
    {"DisplayName", Type::String, PerIndexMethod::Name, nullptr},
    {"Visible", Type::Boolean, PerIndexMethod::Record,
     [](const FsEntry& e) { return boolean(!(e.attributes & FILE_ATTRIBUTE_HIDDEN)); }},
    {"Directory", Type::Boolean, PerIndexMethod::Record, [](const FsEntry& e) { return boolean(e.directory()); }},
    {"Item", Type::FolderItem, PerIndexMethod::Item, nullptr},
    {"PhysicalDataLength", Type::Double, PerIndexMethod::Record,
     [](const FsEntry& e) { return Value::Dbl(dataLength(e)); }},
    {"LogicalDataLength", Type::Double, PerIndexMethod::Record,
     [](const FsEntry& e) { return Value::Dbl(dataLength(e)); }},
    {"PhysicalResourceLength", Type::Double, PerIndexMethod::Empty, nullptr},
    {"LogicalResourceLength", Type::Double, PerIndexMethod::Empty, nullptr},
    {"CreationDate", Type::Double, PerIndexMethod::Record,
     [](const FsEntry& e) { return Value::Dbl(seconds1904(e.created)); }},
    {"ModificationDate", Type::Double, PerIndexMethod::Record,
     [](const FsEntry& e) { return Value::Dbl(seconds1904(e.written)); }},
    {"WinFileAttributes", Type::Integer, PerIndexMethod::Record,
     [](const FsEntry& e) { return Value::Int(static_cast<int32_t>(e.attributes)); }},
};

::testing::AssertionResult answersAsExpected(emu::Host& host, const PerIndexMethod& m, const Value& v,
                                             const Expected& x) {
  if (v.type != m.type) {
    isEmpty(host, v);  // releases it
    return ::testing::AssertionFailure() << "a result of another type";
  }
  const bool nil = !x.entry || m.kind == PerIndexMethod::Empty || (m.kind == PerIndexMethod::Name && !x.name) ||
                   (m.kind == PerIndexMethod::Item && !x.item);
  if (nil) return isEmpty(host, v);
  switch (m.kind) {
    case PerIndexMethod::Record: {
      const Value want = m.fromRecord(*x.entry);
      const bool same = m.type == Type::Double ? v.d == want.d : v.i == want.i;
      if (same) return ::testing::AssertionSuccess();
      if (m.type == Type::Double) return ::testing::AssertionFailure() << v.d << ", not " << want.d;
      return ::testing::AssertionFailure() << v.i << ", not " << want.i;
    }
    case PerIndexMethod::Name: {
      if (!v.p) return ::testing::AssertionFailure() << "nil, not " << quoted(x.name->bytes);
      const std::string bytes = host.bytes(v.p);
      const uint32_t tag = host.encoding(v.p);
      host.release(v.p);
      if (bytes == x.name->bytes && tag == x.name->tag) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << tagged(bytes, tag) << ", not " << tagged(x.name->bytes, x.name->tag);
    }
    case PerIndexMethod::Item: {
      if (!v.p) return ::testing::AssertionFailure() << "nil, not " << narrow(*x.item);
      const std::optional<std::wstring> path = host.folderPath(v.p);
      host.release(v.p);
      if (path == x.item) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << (path ? narrow(*path) : "not a folder item") << ", not "
                                           << narrow(*x.item);
    }
    case PerIndexMethod::Empty: break;
  }
  return ::testing::AssertionFailure() << "no such kind";
}

}  // namespace testsupport
