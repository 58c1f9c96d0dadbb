/*
 * Turns the calls of a listing walk into one record per folder, flanked by system listings.
 * Folders on the way down sit on a stack: opening pushes one, entry files a set of answers under
 * the folder at its depth, and closing lists the folder again, hands the record to the callback
 * and pops it. The walk must pair each opening with a closing, and open a sub-folder before it
 * hands over the entry that stands for it.
 */
#include "plugin_reading.h"

#include <set>

#include "comparison.h"
#include "emulator/utf8.h"
#include "printers.h"

namespace flzcheck {

namespace {

using flzcli::Method;
using flzcli::methodNamed;

std::optional<std::wstring> wide(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return emu::fromUtf8(*text);
}

std::string hex(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // The cast keeps a byte above 0x7f from shifting as a negative number and indexing before the
    // table: 0xe9 gives 14 and 9, so "e9".
    out += kHex[static_cast<unsigned char>(c) >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// Whether an answer is the empty value of its type; the answer.
bool isEmpty(const flzcli::Answer& a, emu::Type type) {
  switch (type) {
    case emu::Type::Boolean: return !a.b;
    case emu::Type::Double: return a.d == 0;
    case emu::Type::Integer: return a.i == 0;
    default: return !a.text;
  }
}
Value answerOf(const flzcli::Answer& a, emu::Type type) {
  switch (type) {
    case emu::Type::Boolean: return Value::of(a.b);
    case emu::Type::Double: return Value::of(a.d);
    case emu::Type::Integer: return Value::of(int64_t{a.i});
    default: return a.text ? Value::of(*a.text) : Value();
  }
}

}  // namespace

Value Value::of(bool b) {
  Value v;
  v.kind = Kind::Boolean;
  v.boolean = b;
  return v;
}
Value Value::of(int64_t i) {
  Value v;
  v.kind = Kind::Integer;
  v.integer = i;
  return v;
}
Value Value::of(double d) {
  Value v;
  v.kind = Kind::Number;
  v.number = d;
  return v;
}
Value Value::of(std::string s) {
  Value v;
  v.kind = Kind::Text;
  v.text = std::move(s);
  return v;
}
bool Value::operator==(const Value& v) const {
  // Compares all the fields, since each of() sets only its own and leaves the others at their
  // defaults. A whole 0 and a double 0 differ by kind, and a NaN equals nothing, itself included.
  return kind == v.kind && boolean == v.boolean && integer == v.integer && number == v.number && text == v.text;
}

void FolderGatherer::opening(const std::wstring& folder) {
  PluginFolder f;
  f.path = folder;
  f.verbatim = verbatimPath(folder);
  f.before = listFolder(f.verbatim);
  open_.push_back(std::move(f));
}

void FolderGatherer::header(const flzcli::ListHeader& header) {
  // The header belongs to the listed folder, which stays at the bottom of the stack; sub-folders
  // get ok from entry and count from closing.
  PluginFolder& root = open_.front();
  if (header.folder) root.folderProperty = emu::fromUtf8(*header.folder);
  root.ok = header.ok;
  root.count = header.count;
}

void FolderGatherer::entry(const flzcli::EntryRecord& e) {
  static const Method kName = methodNamed("Name"), kDisplayName = methodNamed("DisplayName"),
                      kItem = methodNamed("Item"), kVisible = methodNamed("Visible"),
                      kDirectory = methodNamed("Directory"), kPhysical = methodNamed("PhysicalDataLength"),
                      kLogical = methodNamed("LogicalDataLength"), kCreated = methodNamed("CreationDate"),
                      kModified = methodNamed("ModificationDate"), kAttributes = methodNamed("WinFileAttributes");
  // The methods that fill a field of their own. Any other method with a non-empty answer goes into
  // notEmpty, so a method read below but left out here would be reported there as well.
  static const Method kRead[] = {kName, kDisplayName, kItem, kVisible, kDirectory, kPhysical,
                                 kLogical, kCreated, kModified, kAttributes};
  between_();
  PluginEntry p;
  p.index = e.index;
  p.name = wide(e[kName].text);
  p.displayName = wide(e[kDisplayName].text);
  if (e[kName].bytes) p.nameBytes = hex(*e[kName].bytes);
  if (e[kDisplayName].bytes) p.displayNameBytes = hex(*e[kDisplayName].bytes);
  p.item = wide(e[kItem].text);
  p.visible = e[kVisible].b;
  p.directory = e[kDirectory].b;
  p.physicalLength = e[kPhysical].d;
  p.logicalLength = e[kLogical].d;
  p.created = e[kCreated].d;
  p.modified = e[kModified].d;
  p.attributes = e[kAttributes].i;
  const std::vector<emu::PerIndexMethod>& methods = flzcli::perIndexMethods();
  for (size_t k = 0; k < methods.size(); ++k) {
    bool read = false;
    for (const Method m : kRead) read = read || static_cast<size_t>(m) == k;
    if (!read && !isEmpty(e.answers[k], methods[k].result))
      p.notEmpty.emplace_back(flzcli::jsonKey(methods[k].name), answerOf(e.answers[k], methods[k].result));
  }
  // An entry of the folder at its depth; a folder the walk enters has had its
  // list made already, right above.
  if (e.listOk) open_.back().ok = *e.listOk;
  // When a folder at depth 0 is entered, the stack holds two: its list's OK went to the back,
  // open_[1], while its own entry goes to open_[0].
  open_[static_cast<size_t>(e.depth)].entries.push_back(std::move(p));
}

namespace {

// Whether the list holds a name neither listing has: a name that came and
// went between them, or one the plugin made up.
bool namesInNeither(const PluginFolder& f) {
  // System names pass through hostReading because the plugin's names arrive with U+FFFD for a lone
  // surrogate; compared raw, such a name would look made up. Nil names are passed over.
  std::set<std::wstring> listed;
  for (const SystemListing* l : {&f.before, &f.after})
    for (const SystemEntry& e : l->entries) listed.insert(hostReading(e.name));
  for (const PluginEntry& p : f.entries)
    if (p.name && listed.count(*p.name) == 0) return true;
  return false;
}

}  // namespace

void FolderGatherer::closing() {
  PluginFolder& f = open_.back();
  f.after = listFolder(f.verbatim);
  // In doubt, the folder is listed once more: the later listing shows
  // whether it is changing.
  if (f.after.read && namesInNeither(f)) f.after = listFolder(f.verbatim);
  if (open_.size() > 1) f.count = static_cast<int32_t>(f.entries.size());
  // f refers into the stack, so the callback, which may move the record out, runs before the pop.
  done_(f);
  open_.pop_back();
}

}  // namespace flzcheck
