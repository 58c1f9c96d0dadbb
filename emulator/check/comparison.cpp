/*
 * Judges the plugin's listing of a folder against two listings by the system, one from before it
 * and one from after. Entries are grouped by name, and the k-th of each listing in a group are
 * compared as one. Where the system's two listings disagree, the folder changed meanwhile and the
 * plugin is not blamed; where they agree, an answer that departs from them is a difference. Every
 * row passes through one method, which counts it and hands it to the caller's sink.
 */
#include "comparison.h"

#include <algorithm>
#include <cwctype>

#include "emulator/dates.h"
#include "emulator/utf8.h"

namespace flzcheck {

namespace {

constexpr size_t kLongestName = 259;  // longer names the list leaves out, with OK false

std::string utf8(const std::wstring& s) { return emu::toUtf8(s); }

Value text(const std::optional<std::wstring>& s) { return s ? Value::of(utf8(*s)) : Value(); }

// A drive's root already ends in a backslash: "C:\" and "a" give "C:\a", not "C:\\a".
std::wstring joined(const std::wstring& folder, const std::wstring& name) {
  return folder + (!folder.empty() && folder.back() == L'\\' ? L"" : L"\\") + name;
}

bool sameEntry(const FileData& x, const FileData& y) {
  if (x.volume != y.volume || x.fileIndex != y.fileIndex) return false;
  // Without file identities, the data the two paths give must be one file's.
  return x.fileIndex != 0 ||
         (x.attributes == y.attributes && x.size == y.size && x.created == y.created && x.written == y.written);
}

std::string describe(const FileData& d) {
  // The longest text is 13 + 8 + 7 + 20 = 48 characters (eight hex digits, a 20-digit size), so it
  // fits.
  char line[96];
  std::snprintf(line, sizeof line, "attributes 0x%x, size %llu", d.attributes, static_cast<unsigned long long>(d.size));
  return line;
}

// A name's answer as the plugin gave it: its text, or its bytes where the
// text does not give them back.
Value nameAnswer(const std::optional<std::wstring>& name, const std::optional<std::string>& bytes) {
  if (bytes) return Value::of("bytes " + *bytes);
  return text(name);
}

struct Field {
  const char* key;
  Value plugin, before, after;
};

// Puts the system's data into the form the plugin answers in, so that the three values of a field
// compare directly. Names go through hostReading, and a folder's size counts as 0 whatever the
// system gives.
std::vector<Field> fields(const PluginEntry& p, const SystemEntry& a, const SystemEntry& b) {
  auto named = [](const SystemEntry& s) { return Value::of(utf8(hostReading(s.name))); };
  auto visible = [](const SystemEntry& s) { return Value::of((s.attributes & FILE_ATTRIBUTE_HIDDEN) == 0); };
  auto directory = [](const SystemEntry& s) { return Value::of((s.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0); };
  auto size = [](const SystemEntry& s) {
    return Value::of((s.attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0.0 : static_cast<double>(s.size));
  };
  auto created = [](const SystemEntry& s) { return Value::of(emu::seconds1904(s.created)); };
  auto written = [](const SystemEntry& s) { return Value::of(emu::seconds1904(s.written)); };
  // Through int32_t the top bit becomes the sign: 0x80000020 is compared as -2147483616.
  auto attributes = [](const SystemEntry& s) { return Value::of(int64_t{static_cast<int32_t>(s.attributes)}); };
  return {
      {"name", nameAnswer(p.name, p.nameBytes), named(a), named(b)},
      {"displayName", nameAnswer(p.displayName, p.displayNameBytes), named(a), named(b)},
      {"visible", Value::of(p.visible), visible(a), visible(b)},
      {"directory", Value::of(p.directory), directory(a), directory(b)},
      {"physicalDataLength", Value::of(p.physicalLength), size(a), size(b)},
      {"logicalDataLength", Value::of(p.logicalLength), size(a), size(b)},
      {"creationDate", Value::of(p.created), created(a), created(b)},
      {"modificationDate", Value::of(p.modified), written(a), written(b)},
      {"winFileAttributes", Value::of(int64_t{p.attributes}), attributes(a), attributes(b)},
  };
}

class FolderComparison {
 public:
  FolderComparison(const PluginFolder& f, const ReadByPath& read, const RowSink& emit)
      : f_(f), read_(read), emit_(emit) {}

  // Call it once per object: the groups and totals build up in members. pairEntries must come
  // before the first sameNames, which would find no groups and answer true.
  Totals run() {
    t_.folders = 1;
    t_.entries = static_cast<int64_t>(f_.entries.size());
    const std::string folder = utf8(f_.path);
    if (f_.folderProperty && *f_.folderProperty != f_.path)
      difference(folder, "folder", text(f_.folderProperty), Value::of(folder));
    if (!f_.before.read || !f_.after.read) {
      unread(folder);
      return t_;
    }
    pairEntries();
    bool leftOut = f_.before.extraDots > 0 || f_.after.extraDots > 0;
    if (leftOut) skipped(folder, "an entry named \".\" or \"..\" beside the folder's own, which the list leaves out");
    int64_t missing = 0;
    for (const Group& g : groups_) {
      // The longest of the three sets the rounds, and a listing that runs out gives null. With two
      // entries of a name before, one after and two in the list, round 0 compares all three and
      // round 1 reports "vanished".
      const size_t n = std::max({g.a.size(), g.b.size(), g.p.size()});
      for (size_t k = 0; k < n; ++k) {
        const SystemEntry* a = k < g.a.size() ? &f_.before.entries[g.a[k]] : nullptr;
        const SystemEntry* b = k < g.b.size() ? &f_.after.entries[g.b[k]] : nullptr;
        const PluginEntry* p = k < g.p.size() ? &f_.entries[g.p[k]] : nullptr;
        const std::wstring& name = a ? a->name : b ? b->name : *p->name;
        const std::string path = utf8(joined(f_.path, name));
        if (a && b && p) {
          stayed(path, *p, *a, *b);
        } else if (a && b) {
          if (b->name.size() > kLongestName) {
            leftOut = true;
            skipped(path, "a name longer than 259 units, which the list leaves out");
          } else if (f_.ok) {
            difference(path, "entry", Value(), Value::of(utf8(b->name)));
          } else {
            ++missing;  // the list says it is not complete: one row says so
          }
        } else if (a || b) {
          changed(path, b ? "appeared" : "vanished");
        } else if (!sameNames()) {
          changed(path, "came and went");  // between the two listings, as others did
        } else {
          difference(path, "entry", text(p->name), Value());
        }
      }
    }
    // OK must be true exactly when nothing had to be left out; a mismatch either way gives one
    // row. A list with OK false that lacks three entries, none of them for a permitted reason,
    // gets this single row and not three.
    const bool complete = !leftOut;  // what OK should say
    if (f_.ok != complete) {
      Row r = row(RowKind::Difference, folder, "ok");
      r.plugin = Value::of(f_.ok);
      r.system = Value::of(complete);
      if (missing) r.what = "the list lacks " + std::to_string(missing) + " of the entries the system lists";
      emit(r);
    }
    // The number to expect is certain only for a complete list of a folder whose names held still,
    // so the count is not judged otherwise.
    if (f_.ok && complete && sameNames() && static_cast<size_t>(f_.count) != f_.before.entries.size())
      difference(folder, "count", Value::of(int64_t{f_.count}), Value::of(static_cast<int64_t>(f_.before.entries.size())));
    return t_;
  }

 private:
  struct Group {
    std::vector<size_t> a, b, p;  // positions in before, after, the list
  };

  // Entries of the three listings with the same name (as the host reads it)
  // are paired in their listings' order.
  void pairEntries() {
    // Sorting by name, then listing (0 before, 1 after, 2 the plugin's), then position brings
    // equal names together and keeps each listing's own order inside its group.
    std::vector<std::pair<std::wstring, std::pair<int, size_t>>> keys;
    for (size_t k = 0; k < f_.before.entries.size(); ++k) keys.push_back({hostReading(f_.before.entries[k].name), {0, k}});
    for (size_t k = 0; k < f_.after.entries.size(); ++k) keys.push_back({hostReading(f_.after.entries[k].name), {1, k}});
    for (size_t k = 0; k < f_.entries.size(); ++k) keys.push_back({f_.entries[k].name.value_or(L""), {2, k}});
    std::sort(keys.begin(), keys.end());
    for (size_t k = 0; k < keys.size(); ++k) {
      if (k == 0 || keys[k].first != keys[k - 1].first) groups_.emplace_back();
      Group& g = groups_.back();
      (keys[k].second.first == 0 ? g.a : keys[k].second.first == 1 ? g.b : g.p).push_back(keys[k].second.second);
    }
  }

  // Compares how often each name occurs, not which file bears it: a file deleted and made again
  // under its name between the listings still counts as the same here.
  bool sameNames() const {
    for (const Group& g : groups_)
      if (g.a.size() != g.b.size()) return false;
    return true;
  }

  // A field is held against the plugin only if the system gave the same value before and after. If
  // a file grows from 10 to 20 bytes, both length fields go into one "changed" row, whichever size
  // the plugin gave.
  void stayed(const std::string& path, const PluginEntry& p, const SystemEntry& a, const SystemEntry& b) {
    std::string changedFields;
    for (const Field& field : fields(p, a, b)) {
      if (field.before != field.after) {
        changedFields += (changedFields.empty() ? "" : ",") + std::string(field.key);
      } else if (field.plugin != field.before) {
        difference(path, field.key, field.plugin, field.before);
      }
    }
    for (const auto& [key, answer] : p.notEmpty) difference(path, key, answer, Value());
    if (!changedFields.empty()) {
      Row r = row(RowKind::Changed, path, changedFields);
      r.what = "changed";
      emit(r);
    }
    checkItem(path, p, b);
  }

  // The item names the entry: its path is the folder's and the name, and the
  // system opens the entry itself by it. An entry without one has a name no
  // plain path names: the plain path reaches another entry, or none.
  void checkItem(const std::string& path, const PluginEntry& p, const SystemEntry& s) {
    // The verbatim path gives the entry's own data first, as the measure for whatever the plain
    // path reaches. Without it nothing can be judged, so the entry is skipped.
    DWORD error = 0;
    const std::optional<FileData> own = read_(entryPath(f_.verbatim, s.name), error);
    if (!own) {
      skipped(path, "the system cannot open it by its path: " + systemMessage(error));
      return;
    }
    const std::wstring plain = joined(f_.path, s.name);
    if (!p.item) {
      // For these names a missing item is right without a trial: a device name would reach the
      // device, and a name with a lone surrogate does not survive the host's reading.
      if (isDeviceName(s.name) || hostReading(s.name) != s.name) return;
      // For other names the plain path must miss the entry to justify the missing item. Windows
      // drops the final dot of "a.", for example, so that path reaches "a" or nothing.
      const std::optional<FileData> reached = read_(plain, error);
      if (reached && sameEntry(*reached, *own)) {
        Row r = row(RowKind::Difference, path, "item");
        r.system = Value::of(utf8(plain));
        r.what = "that path names the entry";
        emit(r);
      }
      return;
    }
    if (*p.item != plain) {
      difference(path, "item", text(p.item), Value::of(utf8(plain)));
      return;
    }
    std::optional<FileData> reached = read_(*p.item, error);
    // A plain path this long is read in the long form, as the host would have to.
    if (!reached && p.item->size() >= MAX_PATH) reached = read_(verbatimPath(*p.item), error);
    if (!reached || !sameEntry(*reached, *own)) {
      Row r = row(RowKind::Difference, path, "item");
      r.plugin = Value::of(utf8(*p.item));
      r.system = Value::of(utf8(plain));
      r.what = reached ? "the path names another entry: " + describe(*reached) + ", this one " + describe(*own)
                       : "the system cannot open the path: " + systemMessage(error);
      emit(r);
    }
  }

  // Reached when at least one system listing failed. If only one did, the folder changed; if both
  // did, the plugin must answer OK false as well, and the row is then a skip, not a pass.
  void unread(const std::string& folder) {
    if (f_.before.read != f_.after.read) {
      Row r = row(RowKind::Changed, folder, "ok");
      r.what = f_.after.read ? "the folder became readable" : "the folder became unreadable";
      emit(r);
      return;
    }
    const std::string why = systemMessage(f_.after.error);
    if (f_.ok) {
      Row r = row(RowKind::Difference, folder, "ok");
      r.plugin = Value::of(true);
      r.system = Value::of(false);
      r.what = "the system cannot list it: " + why;
      emit(r);
    } else {
      skipped(folder, "the system cannot list it either: " + why);
    }
  }

  Row row(RowKind kind, const std::string& path, const std::string& field) const {
    Row r;
    r.kind = kind;
    r.path = path;
    r.field = field;
    return r;
  }
  void difference(const std::string& path, const std::string& field, Value plugin, Value system) {
    Row r = row(RowKind::Difference, path, field);
    r.plugin = std::move(plugin);
    r.system = std::move(system);
    emit(r);
  }
  void changed(const std::string& path, const char* what) {
    Row r = row(RowKind::Changed, path, "");
    r.what = what;
    emit(r);
  }
  void skipped(const std::string& path, const std::string& why) {
    Row r = row(RowKind::Skipped, path, "");
    r.what = why;
    emit(r);
  }
  // Rows must go through here and not straight to emit_, or the totals would miss them. A kind
  // other than Difference and Changed counts as skipped, so a new kind needs its own branch.
  void emit(const Row& r) {
    (r.kind == RowKind::Difference ? t_.differences : r.kind == RowKind::Changed ? t_.changed : t_.skipped) += 1;
    emit_(r);
  }

  // These three are references: the caller's objects must outlive the comparison, as they do in
  // compareFolder, where it lives for one expression.
  const PluginFolder& f_;
  const ReadByPath& read_;
  const RowSink& emit_;
  std::vector<Group> groups_;
  Totals t_;
};

}  // namespace

Totals& Totals::operator+=(const Totals& t) {
  entries += t.entries;
  folders += t.folders;
  differences += t.differences;
  changed += t.changed;
  skipped += t.skipped;
  return *this;
}

Totals compareFolder(const PluginFolder& folder, const ReadByPath& read, const RowSink& emit) {
  return FolderComparison(folder, read, emit).run();
}

// Replaces each surrogate without its partner by U+FFFD and keeps whole pairs, so the length
// stays: D83D DE00 is unchanged, D83D 0041 becomes FFFD 0041. Different names can thus read alike,
// which is why a group may hold several entries of one listing.
std::wstring hostReading(const std::wstring& name) {
  std::wstring out = name;
  for (size_t k = 0; k < out.size(); ++k) {
    const wchar_t c = out[k];
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < out.size() && out[k + 1] >= 0xDC00 && out[k + 1] <= 0xDFFF) {
      // Steps over the low half, which the next round would otherwise take for a lone one.
      ++k;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out[k] = 0xFFFD;
    }
  }
  return out;
}

bool isDeviceName(const std::wstring& name) {
  // Only the part before the first dot counts, without trailing spaces and in capitals: "nul .txt"
  // becomes "NUL" and is a device.
  std::wstring base = name.substr(0, name.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) c = static_cast<wchar_t>(std::towupper(c));
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* d : kDevices)
    if (base == d) return true;
  // Exactly one digit must follow, so "COM10" fails by its length and "COM0" by its digit; the
  // superscripts 1, 2 and 3 count as digits too.
  if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0)) return false;
  const wchar_t digit = base[3];
  return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

}  // namespace flzcheck
