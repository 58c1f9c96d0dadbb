// One folder's comparison: the plugin's list against the system's listings
// from before and after it, with the entries' own data read by path from a
// table.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "comparison.h"
#include "emulator/dates.h"

namespace {

using flzcheck::FileData;
using flzcheck::PluginEntry;
using flzcheck::PluginFolder;
using flzcheck::Row;
using flzcheck::RowKind;
using flzcheck::SystemEntry;

const std::wstring kFolder = L"C:\\f";
const std::wstring kVerbatim = L"\\\\?\\C:\\f";
constexpr uint64_t kTicks2001 = 126227808000000000ULL;

SystemEntry file(const std::wstring& name, uint64_t size = 10) {
  return SystemEntry{name, FILE_ATTRIBUTE_ARCHIVE, size, kTicks2001, kTicks2001 + 10000000};
}

// What a right plugin answers for the entry.
PluginEntry answered(const SystemEntry& s) {
  // Tests break one of these rules at a time. Fields not set here, such as nameBytes and notEmpty,
  // keep their defaults.
  PluginEntry p;
  p.name = p.displayName = s.name;
  p.item = kFolder + L"\\" + s.name;
  p.visible = !(s.attributes & FILE_ATTRIBUTE_HIDDEN);
  p.directory = (s.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  p.physicalLength = p.logicalLength = static_cast<double>(s.size);
  p.created = emu::seconds1904(s.created);
  p.modified = emu::seconds1904(s.written);
  p.attributes = static_cast<int32_t>(s.attributes);
  return p;
}

// The base case: both listings and the plugin's list agree, so no row comes until a test alters
// one side. Nothing keeps the parts in step after that, count included.
PluginFolder folderOf(const std::vector<SystemEntry>& entries) {
  PluginFolder f;
  f.path = kFolder;
  f.verbatim = kVerbatim;
  f.folderProperty = kFolder;
  f.ok = true;
  f.before.read = f.after.read = true;
  f.before.entries = f.after.entries = entries;
  for (const SystemEntry& s : entries) f.entries.push_back(answered(s));
  f.count = static_cast<int32_t>(entries.size());
  return f;
}

// Every entry's own path and its plain path reach it, each name a file of
// its own; `paths` changes what a path reaches (nullopt: it cannot be opened).
struct Reads {
  std::map<std::wstring, std::optional<FileData>> paths;
  std::optional<FileData> operator()(const std::wstring& path, DWORD& error) const {
    auto it = paths.find(path);
    if (it != paths.end()) {
      error = ERROR_ACCESS_DENIED;
      return it->second;
    }
    // Identity hangs on the last path part alone: C:\f\a and \\?\C:\f\a both give "a", so they
    // reach the same file.
    const std::wstring name = path.substr(path.rfind(L'\\') + 1);
    FileData d;
    d.volume = 7;
    // Setting the lowest bit keeps the index odd: never zero, and never the even 2 that a test
    // gives to another entry on volume 7.
    d.fileIndex = std::hash<std::wstring>()(name) | 1;
    return d;
  }
};

std::vector<Row> compared(const PluginFolder& f, const Reads& reads = {}) {
  std::vector<Row> rows;
  flzcheck::compareFolder(f, std::ref(reads), [&](const Row& r) { rows.push_back(r); });
  return rows;
}

// Packs the rows into one line of kind:field:what. An empty field leaves two colons, as in
// "changed::appeared"; the text is cut to 12 characters, hence "the list lac"; a skipped row
// leaves its text out.
std::string kinds(const std::vector<Row>& rows) {
  std::string out;
  for (const Row& r : rows) {
    out += out.empty() ? "" : " ";
    out += r.kind == RowKind::Difference ? "difference" : r.kind == RowKind::Changed ? "changed" : "skipped";
    out += ":" + r.field + (r.what.empty() || r.kind == RowKind::Skipped ? "" : ":" + r.what.substr(0, 12));
  }
  return out;
}

TEST(Comparison, ARightListHasNoRow) {
  // A hidden folder turns visible and directory away from a plain file's answers, and the
  // 5368709120 below needs more than 32 bits.
  SystemEntry folder = file(L"sub", 0);
  folder.attributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN;
  EXPECT_EQ(kinds(compared(folderOf({file(L"a"), file(L"b", 5368709120), folder}))), "");
}

TEST(Comparison, EachAnswerThatDiffersIsOneRowNamingIt) {
  const struct {
    const char* field;
    std::function<void(PluginEntry&)> fault;
  } cases[] = {
      {"name", [](PluginEntry& p) { p.nameBytes = "6100"; }},
      {"displayName", [](PluginEntry& p) { p.displayName = L"b"; }},
      {"visible", [](PluginEntry& p) { p.visible = false; }},
      {"directory", [](PluginEntry& p) { p.directory = true; }},
      {"physicalDataLength", [](PluginEntry& p) { p.physicalLength = 1073741824.0; }},
      {"logicalDataLength", [](PluginEntry& p) { p.logicalLength = 1073741824.0; }},
      {"creationDate", [](PluginEntry& p) { p.created += 1; }},
      {"modificationDate", [](PluginEntry& p) { p.modified -= 1; }},
      {"winFileAttributes", [](PluginEntry& p) { p.attributes |= FILE_ATTRIBUTE_READONLY; }},
      {"isBundle", [](PluginEntry& p) { p.notEmpty.emplace_back("isBundle", flzcheck::Value::of(true)); }},
  };
  for (const auto& c : cases) {
    // The fault goes into the second entry, so the path check proves that the row names the right
    // one. The faulty length 1073741824 is 5368709120 - 4294967296, the size without its upper 32
    // bits.
    PluginFolder f = folderOf({file(L"a"), file(L"big", 5368709120)});
    c.fault(f.entries[1]);
    const std::vector<Row> rows = compared(f);
    EXPECT_EQ(kinds(rows), std::string("difference:") + c.field) << c.field;
    if (rows.size() == 1) {
      EXPECT_EQ(rows[0].path, "C:\\f\\big") << c.field;
    }
  }
  PluginFolder f = folderOf({file(L"big", 5368709120)});
  f.entries[0].logicalLength = 1073741824.0;
  const Row r = compared(f).at(0);
  EXPECT_EQ(r.plugin, flzcheck::Value::of(1073741824.0));
  EXPECT_EQ(r.system, flzcheck::Value::of(5368709120.0));
}

TEST(Comparison, AnAnswerThatChangedBetweenTheListingsIsAChange) {
  PluginFolder f = folderOf({file(L"growing", 10)});
  f.after.entries[0].size = 20;
  // 10 is the size before and 20 the one after; 15 matches neither listing, yet still counts as a
  // change. Both lengths share one row, their names joined by a comma.
  for (const double size : {10.0, 15.0, 20.0}) {
    f.entries[0].logicalLength = f.entries[0].physicalLength = size;
    EXPECT_EQ(kinds(compared(f)), "changed:physicalDataLength,logicalDataLength:changed") << size;
  }
}

TEST(Comparison, EntriesThatCameOrWentAreChangesAndOnlyTheListsOwnFaultsDifferences) {
  const SystemEntry a = file(L"a"), b = file(L"b"), c = file(L"c");
  // With {a} in both listings, a listed b is a difference; once c appears in the second listing,
  // the folder was changing and b counts as having come and gone. A list that lacks b and c but
  // has ok false gives one row on ok, not one for each entry.
  const struct {
    const char* what;
    std::vector<SystemEntry> before, after;
    std::vector<SystemEntry> listed;
    bool ok;
    const char* rows;
  } cases[] = {
      {"listed, then appeared", {a}, {a, b}, {a, b}, true, "changed::appeared"},
      {"listed, then vanished", {a, b}, {a}, {a, b}, true, "changed::vanished"},
      {"appeared after the reading", {a}, {a, b}, {a}, true, "changed::appeared"},
      {"vanished before the reading", {a, b}, {a}, {a}, true, "changed::vanished"},
      {"in no listing, nothing else changed", {a}, {a}, {a, b}, true, "difference:entry"},
      {"in no listing, while others came", {a}, {a, c}, {a, b, c}, true, "changed::came and wen changed::appeared"},
      {"in both listings, not in the list", {a, b}, {a, b}, {a}, true, "difference:entry"},
      {"not in a list that says so", {a, b, c}, {a, b, c}, {a}, false, "difference:ok:the list lac"},
  };
  for (const auto& t : cases) {
    PluginFolder f = folderOf(t.listed);
    f.ok = t.ok;
    f.before.entries = t.before;
    f.after.entries = t.after;
    // Replaces folderOf's count with the size of the first listing, so that no count row mixes in:
    // {a} before and {a, b} listed gives 1.
    f.count = static_cast<int32_t>(t.before.size());
    EXPECT_EQ(kinds(compared(f)), t.rows) << t.what;
  }
}

TEST(Comparison, OkIsFalseExactlyForWhatTheListLeavesOut) {
  // WIN32_FIND_DATAW holds 260 units with the terminator, so this name cannot fit. It joins both
  // listings but not the list, and count stays 1 without a row of its own.
  const SystemEntry longName = file(std::wstring(260, L'n'));
  PluginFolder f = folderOf({file(L"a")});
  f.before.entries.push_back(longName);
  f.after.entries.push_back(longName);
  f.ok = false;
  EXPECT_EQ(kinds(compared(f)), "skipped:");
  f.ok = true;
  EXPECT_EQ(kinds(compared(f)), "skipped: difference:ok");

  PluginFolder dots = folderOf({file(L"a")});
  dots.after.extraDots = 1;
  EXPECT_EQ(kinds(compared(dots)), "skipped: difference:ok");
  dots.ok = false;
  EXPECT_EQ(kinds(compared(dots)), "skipped:");

  PluginFolder counted = folderOf({file(L"a")});
  counted.count = 2;
  EXPECT_EQ(kinds(compared(counted)), "difference:count");
  PluginFolder elsewhere = folderOf({file(L"a")});
  elsewhere.folderProperty = L"C:\\g";
  EXPECT_EQ(kinds(compared(elsewhere)), "difference:folder");
}

TEST(Comparison, AFolderTheSystemCannotListIsSkippedUnlessTheListSaysOk) {
  PluginFolder f = folderOf({});
  f.before.read = f.after.read = false;
  f.after.error = ERROR_ACCESS_DENIED;
  f.ok = false;
  EXPECT_EQ(kinds(compared(f)), "skipped:");
  f.ok = true;
  EXPECT_EQ(kinds(compared(f)), "difference:ok:the system c");
  // Readable before but not after: a list that says ok is now a change, no longer a difference.
  f.before.read = true;
  EXPECT_EQ(kinds(compared(f)), "changed:ok:the folder b");
}

TEST(Comparison, AnItemNamesItsEntryAndANilItemANameNoPlainPathNames) {
  // Same volume as the files Reads makes up, but an even index, which those never have.
  FileData other;
  other.volume = 7;
  other.fileIndex = 2;
  // For CON, Reads lets the plain path reach the entry, yet nil is right: the name alone decides.
  // Windows drops the final dot of a plain "twin.", so that path can reach another entry, as the
  // map has it do. The last case blocks only the verbatim path, and the entry is skipped.
  const struct {
    const char* what;
    std::wstring name;
    std::function<void(PluginEntry&, Reads&)> change;
    const char* rows;
  } cases[] = {
      {"another path", L"a", [](PluginEntry& p, Reads&) { p.item = L"C:\\f\\b"; }, "difference:item"},
      {"a path to another entry", L"a", [&](PluginEntry&, Reads& r) { r.paths[L"C:\\f\\a"] = other; },
       "difference:item:the path nam"},
      {"a path the system cannot open", L"a", [](PluginEntry&, Reads& r) { r.paths[L"C:\\f\\a"] = std::nullopt; },
       "difference:item:the system c"},
      {"nil, where the plain path names the entry", L"a", [](PluginEntry& p, Reads&) { p.item.reset(); },
       "difference:item:that path na"},
      {"nil, for a device name", L"CON", [](PluginEntry& p, Reads&) { p.item.reset(); }, ""},
      {"nil, where the plain path names another entry", L"twin.",
       [&](PluginEntry& p, Reads& r) { p.item.reset(); r.paths[L"C:\\f\\twin."] = other; }, ""},
      {"an entry the system cannot open", L"a",
       [](PluginEntry&, Reads& r) { r.paths[kVerbatim + L"\\a"] = std::nullopt; }, "skipped:"},
  };
  for (const auto& c : cases) {
    PluginFolder f = folderOf({file(c.name)});
    Reads reads;
    c.change(f.entries[0], reads);
    EXPECT_EQ(kinds(compared(f, reads)), c.rows) << c.what;
  }
}

TEST(Comparison, NamesAsTheHostReadsThemAndTheDeviceNames) {
  // A lone surrogate becomes U+FFFD, a proper pair stays. The literal is split after \xd800
  // because the escape would take the b as one more hex digit.
  EXPECT_EQ(flzcheck::hostReading(L"a\xd800" L"b\xdc00\xd83d\xde00"), L"a\ufffd" L"b\ufffd\xd83d\xde00");
  // Letter case, an extension and a space before the dot make no difference; superscript one and
  // three count as digits.
  for (const wchar_t* name : {L"CON", L"nul.txt", L"com1", L"LPT9.x", L"COM\u00b9", L"lpt\u00b3.txt", L"CONIN$",
                              L"conout$.txt", L"AUX .log"})
    EXPECT_TRUE(flzcheck::isDeviceName(name)) << name;
  // A longer word, a second digit, a zero, a missing digit or superscript four leaves an ordinary
  // name.
  for (const wchar_t* name : {L"CONSOLE", L"com10", L"COM0", L"LPT", L"xCON", L"COM\u2074"})
    EXPECT_FALSE(flzcheck::isDeviceName(name)) << name;
}

}  // namespace
