// Random sequences of constructors, Close, sorts, field writes and accessors on
// a few lists, under random host and platform deficiencies, checked step by step
// against a small model of what the lists must hold. Each seed is one fresh load;
// a failure names its seed and step, and FLZ_RANDOM_SEED=<seed> replays it alone.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <random>
#include <sstream>

#include "checked_run.h"
#include "emulator/utf8.h"

namespace reliability {
namespace {

using testsupport::ScratchFolder;

constexpr int kLists = 4;

// One entry as the model expects it: the file system's record, by the reading that recorded it.
struct ModelEntry {
  FsEntry fs;
  Reading reading;
};

struct ModelList {
  HostObject object = nullptr;
  bool ok = false;
  int32_t count = 0, capacity = 0;
  bool array = false;
  std::vector<ModelEntry> entries;  // recorded, in slot order
  std::optional<std::wstring> folder;  // the path the Folder field names, nullopt for nil
};

// What the host and the platform lack or do for one seed.
struct Environment {
  std::vector<std::string> missing;
  bool hasGetFolderItem = true;
  bool noWideFind = false;
  std::optional<DWORD> wideFindError;
  bool noHandleReading = false;
  std::optional<DWORD> openError;  // the folder open of the handle reading fails so
  bool firstBatchRefused = false;  // the first batch refuses the class
  std::optional<int32_t> batchEntries;  // batches of at most that many entries
  std::optional<checking::FindNextEnd> findNextEnd;
  uint32_t dataOffset = 12;
  std::optional<double> version = 2008.0;

  bool lacks(const std::string& f) const { return std::find(missing.begin(), missing.end(), f) != missing.end(); }
  std::string describe() const {
    std::ostringstream o;
    o << "missing {";
    for (const std::string& m : missing) o << " " << m;
    auto shown = [](const auto& control) { return control ? std::to_string(*control) : std::string("off"); };
    o << " }, GetFolderItem " << hasGetFolderItem << ", noWideFind " << noWideFind << ", wideFindError "
      << shown(wideFindError) << ", noHandleReading " << noHandleReading << ", openError " << shown(openError)
      << ", firstBatchRefused " << firstBatchRefused << ", batchEntries " << shown(batchEntries) << ", findNextEnd "
      << (findNextEnd ? std::to_string(findNextEnd->after) + " with error " + std::to_string(findNextEnd->error)
                      : std::string("off"))
      << ", dataOffset " << dataOffset << ", version " << (version ? std::to_string(*version) : "none");
    return o.str();
  }
};

// Every entry find-first and find-next deliver, "." and ".." included.
int rawEntries(const std::wstring& folder) {
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(joined(folder, L"*.*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int n = 1;
  while (FindNextFileW(h, &d)) ++n;
  FindClose(h);
  return n;
}

// The order the date sort's own steps give: the model's reference.
void referenceSort(std::vector<ModelEntry>& a, int first, int last, bool byCreation) {
  auto key = [&](int k) {
    const FsEntry& f = a[static_cast<size_t>(k)].fs;
    return seconds1904(byCreation ? f.created : f.written);
  };
  const double p = key((first + last) / 2);
  int i = first, j = last;
  while (i <= j) {
    while (key(i) < p) ++i;
    while (key(j) > p) --j;
    if (i <= j) std::swap(a[static_cast<size_t>(i++)], a[static_cast<size_t>(j--)]);
  }
  if (first < j) referenceSort(a, first, j, byCreation);
  if (i < last) referenceSort(a, i, last, byCreation);
}

class RandomSequences : public testsupport::WithSuiteFolder<RandomSequences> {
 public:
  static void fill(ScratchFolder& root) {
    const uint64_t t2000 = testsupport::kYear2000, second = testsupport::kFileTimeSecond;
    const struct {
      const wchar_t* name;
      size_t bytes;
      uint64_t time;
    } files[] = {{L"f1.txt", 10, t2000 + 5 * second},     {L"f2.txt", 0, t2000 + 5 * second},
                 {L"f3.txt", 3, t2000 + 1 * second},      {L"caf\u00E9.txt", 4, t2000 + 9 * second},
                 {L"\u65E5\u672C.txt", 2, t2000 + 5 * second}, {L"hidden.txt", 1, t2000 + 2 * second}};
    for (const auto& f : files) {
      root.file(f.name, f.bytes);
      root.setTimes(f.name, f.time);
    }
    root.setAttributes(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN);
    root.folder(L"d1");
    root.file(L"d1\\x.txt", 6);
    root.file(L"d1\\y.txt");
    root.folder(L"d2");
    root.setTimes(L"d1", t2000 + 3 * second);
    root.setTimes(L"d2", t2000 + 5 * second);
  }

 protected:
  void runSeed(uint32_t seed, int operations);
};

class Sequence {
 public:
  Sequence(CheckedRun& run, const Environment& env, std::mt19937& rng, const ScratchFolder& root)
      : run_(run), env_(env), rng_(rng) {
    for (const std::wstring& p : {root.path(), root.join(L"d1"), root.join(L"d2"), root.join(L"f1.txt"),
                                  root.join(L"missing")})
      items_.push_back({run.folderItem(p), p});
  }

  void step(std::string* what) {
    const int list = pick(kLists);
    ModelList& m = lists_[static_cast<size_t>(list)];
    const int op = pick(100);
    std::ostringstream o;
    o << "list " << list << ": ";
    if (op < 4) {
      run_.host().config().conversionsFail = conversionsFail_ = !conversionsFail_;
      o << "conversions now " << (conversionsFail_ ? "fail" : "work");
    } else if (!m.object || op < 14) {
      replace(m, o);
    } else if (op < 20) {
      const auto& [item, path] = items_[static_cast<size_t>(pick(3))];  // one of the three folders
      o << "folder constructor again for " << emu::toUtf8(path);
      run_.constructAgain(m.object, item);
      reading(m, path);
    } else if (op < 26) {
      o << "Close";
      run_.call(m.object, "Close");
      m.entries.clear();
      m.array = false;
      m.folder.reset();
    } else if (op < 32) {
      const bool byCreation = pick(2);
      o << (byCreation ? "SortByCreationDate" : "SortByModificationDate");
      run_.call(m.object, byCreation ? "SortByCreationDate" : "SortByModificationDate");
      const int n = m.array ? std::min<int64_t>(std::max(m.count, 0), static_cast<int64_t>(m.entries.size())) : 0;
      if (n > 0) referenceSort(m.entries, 0, n - 1, byCreation);
    } else if (op < 37) {
      const int32_t values[] = {-1, 0, INT_MAX, INT_MIN, static_cast<int32_t>(m.entries.size()), pick(20)};
      m.count = pickFrom(values);
      o << "Count := " << m.count;
      run_.host().setProperty(m.object, "Count", Value::Int(m.count));
    } else if (op < 41) {
      const int k = pick(static_cast<int>(items_.size()) + 2);
      HostObject item = k < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(k)].first : nullptr;
      std::optional<std::wstring> path;
      if (item) path = items_[static_cast<size_t>(k)].second;
      if (k == static_cast<int>(items_.size())) {  // a folder item without a path
        item = emptyPath();
        path = L"";
      }
      o << "Folder := " << (path ? emu::toUtf8(*path) : "nil");
      run_.host().setProperty(m.object, "Folder", Value::Item(item));
      m.folder = path;
    } else if (op < 43) {
      m.ok = pick(2);
      o << "OK := " << m.ok;
      run_.host().setProperty(m.object, "OK", Value::Bool(m.ok));
    } else if (op < 46) {
      o << "released";
      run_.drop(m.object);
      m = ModelList{};
    } else {
      access(m, o);
    }
    *what = o.str();
    if (m.object) checkFields(m);
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  template <typename Table>
  auto pickFrom(const Table& table) -> decltype(table[0]) {
    return table[static_cast<size_t>(pick(static_cast<int>(std::size(table))))];
  }

  HostObject emptyPath() {
    if (!empty_) empty_ = run_.folderItem(L"");
    return empty_;
  }

  // A new object in the slot, by one of the three constructors.
  void replace(ModelList& m, std::ostringstream& o) {
    if (m.object) run_.drop(m.object);
    m = ModelList{};
    const int how = pick(3);
    if (how == 0) {
      o << "new FileListZEK";
      m.object = run_.construct();
    } else if (how == 1) {
      const int k = pick(static_cast<int>(items_.size()) + 1);
      if (k == static_cast<int>(items_.size())) {
        o << "new FileListZEK(nil)";
        m.object = run_.construct({Value::Item(nullptr)});
      } else {
        const auto& [item, path] = items_[static_cast<size_t>(k)];
        o << "new FileListZEK(" << emu::toUtf8(path) << ")";
        m.object = run_.construct({Value::Item(item)});
        reading(m, path);
      }
    } else {
      ModelList* other = &lists_[static_cast<size_t>(pick(kLists))];
      if (other == &m || !other->object) other = nullptr;
      const int32_t indexes[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, INT_MAX, INT_MIN};
      const int32_t i = pickFrom(indexes);
      o << "new FileListZEK(" << (other ? "a list" : "nil") << ", " << i << ")";
      m.object = run_.construct({Value::Obj(other ? other->object : nullptr), Value::Int(i)});
      if (other && i >= 0 && i < other->count) {
        if (std::optional<std::wstring> item = expectedItem(*other, i)) {
          reading(m, *item);
          m.folder = *item;  // a lock of its own, or the reference Item handed over
        }
      }
    }
  }

  // The snapshot a folder constructor takes of that path; the folder item is
  // kept only with a lock of the list's own.
  void reading(ModelList& m, const std::wstring& path) {
    HostObject object = m.object;
    m = ModelList{};
    m.object = object;
    if (!env_.lacks("REALLockObject")) m.folder = path;
    if (env_.lacks("REALpathFromFolderItem")) return;
    const bool convertible = !env_.lacks("REALConvertString") && !conversionsFail_;
    // The handle reading gives the wide find functions' answers; they stand in
    // when it cannot start, as on a file or a missing folder. The ANSI ones
    // stand in only where neither the handle nor the wide reading is there.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    const bool handleThere = convertible && !env_.noHandleReading;
    const bool wideThere = convertible && !env_.noWideFind;
    const bool handleRuns = handleThere && isFolder && !env_.openError && !env_.firstBatchRefused;
    Reading s = Reading::Wide;
    if (!handleRuns) {
      if (wideThere && env_.wideFindError == ERROR_FILE_NOT_FOUND) {  // nothing found at all: an empty folder
        m.ok = m.array = true;
        return;
      }
      // The handle or wide reading failed on the folder.
      if (wideThere ? env_.wideFindError.has_value() : handleThere) return;
      if (!wideThere) s = Reading::Ansi;
    }
    if (!isFolder) return;
    // A read that fails before the folder's end (its entries and "." and "..")
    // keeps what it read, not OK.
    const std::optional<checking::FindNextEnd>& end = env_.findNextEnd;
    const bool readFails = end && end->error != ERROR_NO_MORE_FILES && end->after < rawEntries(path);
    for (const FsEntry& f : listFolder(path, s, end ? end->after : -1))
      m.entries.push_back({f, s});
    m.ok = !readFails;
    m.array = m.ok || !m.entries.empty();
    m.count = static_cast<int32_t>(m.entries.size());
    m.capacity = m.ok ? m.count : -1;  // a failed read keeps its untrimmed array
  }

  const ModelEntry* entryAt(const ModelList& m, int32_t i) const {
    if (!m.array || i < 0 || i >= m.count || i >= static_cast<int32_t>(m.entries.size())) return nullptr;
    return &m.entries[static_cast<size_t>(i)];
  }

  std::optional<std::wstring> expectedItem(const ModelList& m, int32_t i) const {
    const ModelEntry* e = entryAt(m, i);
    if (!e || !m.folder || m.folder->empty() || env_.lacks("REALpathFromFolderItem")) return std::nullopt;
    if (e->reading == Reading::Ansi) {
      if (env_.lacks("FolderItemFromPath")) return std::nullopt;
    } else if (!converts() || env_.lacks("REALBuildString") || env_.lacks("REALLoadGlobalMethod") ||
               !env_.hasGetFolderItem) {
      return std::nullopt;
    }
    return testsupport::itemOf(*m.folder, nameOf(e->fs, e->reading));
  }

  bool converts() const { return !env_.lacks("REALConvertString") && !conversionsFail_; }

  // What every per-index method answers at index i now.
  Expected expected(const ModelList& m, int32_t i) const {
    const ModelEntry* e = entryAt(m, i);
    if (!e) return {};
    Expected x;
    x.entry = &e->fs;
    if (!env_.lacks("REALBuildString")) x.name = testsupport::recordedName(e->fs, e->reading, converts());
    x.item = expectedItem(m, i);
    return x;
  }

  void access(const ModelList& m, std::ostringstream& o) {
    const int32_t last = m.count > INT_MIN ? m.count - 1 : INT_MAX;  // Count may be INT_MIN
    const int32_t indexes[] = {-1, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, m.count, last, INT_MAX, INT_MIN};
    const int32_t i = pickFrom(indexes);
    const PerIndexMethod& method = pickFrom(kPerIndexMethods);
    o << method.name << "(" << i << ")";
    EXPECT_TRUE(testsupport::answersAsExpected(run_.host(), method, run_.at(m.object, method.name, i), expected(m, i)));
  }

  void checkFields(const ModelList& m) {
    EXPECT_EQ(run_.ok(m.object), m.ok);
    EXPECT_EQ(run_.count(m.object), m.count);
    EXPECT_EQ(run_.hasEntryArray(m.object), m.array);
    if (m.array) {
      if (m.capacity >= 0) {
        EXPECT_EQ(run_.capacity(m.object), m.capacity) << "trimmed to the entries";
      } else {
        EXPECT_GE(run_.capacity(m.object), static_cast<int32_t>(m.entries.size()));
      }
    }
    std::optional<std::wstring> folder = run_.folderPath(m.object);
    EXPECT_EQ(folder, m.folder);
  }

  CheckedRun& run_;
  const Environment& env_;
  std::mt19937& rng_;
  std::vector<std::pair<HostObject, std::wstring>> items_;
  HostObject empty_ = nullptr;
  ModelList lists_[kLists];
  bool conversionsFail_ = false;
};

void RandomSequences::runSeed(uint32_t seed, int operations) {
  std::mt19937 rng(seed);
  auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
  Environment env;
  // Functions whose absence the model follows. Without REALLockObject a list
  // keeps a folder item only as Item handed it over; the other
  // reference-counting functions are the business of the tests of missing functions.
  for (const char* f : {"REALBuildString", "REALConvertString", "REALpathFromFolderItem", "FolderItemFromPath",
                        "REALLoadGlobalMethod", "REALGetFontEncoding", "RegisterPluginVersion", "REALLockObject"})
    if (chance(12)) env.missing.push_back(f);
  env.hasGetFolderItem = !chance(15);
  env.noWideFind = chance(20);
  if (!chance(80)) env.wideFindError = chance(50) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
  env.noHandleReading = chance(40);
  if (!chance(85)) env.openError = ERROR_ACCESS_DENIED;
  env.firstBatchRefused = chance(15);
  if (!chance(50)) env.batchEntries = static_cast<int32_t>(1 + rng() % 4);
  if (!chance(80)) env.findNextEnd = checking::FindNextEnd{static_cast<int32_t>(rng() % 8)};
  const DWORD findNextError = chance(50) ? ERROR_NO_MORE_FILES : ERROR_NETNAME_DELETED;
  if (env.findNextEnd) env.findNextEnd->error = findNextError;
  const uint32_t offsets[] = {0, 8, 12, 100};
  env.dataOffset = offsets[rng() % 4];
  const std::optional<double> versions[] = {2008.0, 5.8, std::nullopt};
  env.version = versions[rng() % 3];

  SCOPED_TRACE("seed " + std::to_string(seed) + " (replay alone with FLZ_RANDOM_SEED=" + std::to_string(seed) +
               "): " + env.describe());
  CheckedRun run;
  ASSERT_TRUE(run.loaded());
  for (const std::string& f : env.missing) run.config().without(f);
  run.config().hasGetFolderItem = env.hasGetFolderItem;
  run.config().dataOffset = env.dataOffset;
  run.config().version = env.version;
  FaultControl& c = run.control();
  c.of(SystemCall::FindFirstFileW).missing = env.noWideFind;
  if (env.wideFindError) c.of(SystemCall::FindFirstFileW).failure = CallFailure{*env.wideFindError};
  c.of(SystemCall::GetFileInformationByHandleEx).missing = env.noHandleReading;
  if (env.openError) c.of(SystemCall::CreateFileW).failure = CallFailure{*env.openError};
  // Every batch call refused: the first one of each folder handle is, and no later one is made.
  if (env.firstBatchRefused) c.of(SystemCall::GetFileInformationByHandleEx).failure = CallFailure{ERROR_INVALID_PARAMETER};
  c.batchEntries = env.batchEntries;
  c.findNextEnd = env.findNextEnd;
  ASSERT_TRUE(run.start());
  {
    Sequence sequence(run, env, rng, *folder_);
    for (int k = 0; k < operations && !HasFailure(); ++k) {
      std::string what;
      sequence.step(&what);
      if (HasFailure()) ADD_FAILURE() << "at step " << k << ": " << what;
    }
  }
  EXPECT_TRUE(run.finish());
}

TEST_F(RandomSequences, MatchTheModelUnderRandomDeficiencies) {
  int operations = 500;
  if (const char* n = std::getenv("FLZ_RANDOM_OPS")) operations = std::atoi(n);
  if (const char* s = std::getenv("FLZ_RANDOM_SEED")) {
    runSeed(static_cast<uint32_t>(std::strtoul(s, nullptr, 10)), operations);
    return;
  }
  for (uint32_t seed = 1; seed <= 60 && !HasFailure(); ++seed) runSeed(seed, operations);
}

}  // namespace
}  // namespace reliability
