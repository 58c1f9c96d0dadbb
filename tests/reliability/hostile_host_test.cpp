// Hosts that lack functions, find them late, or whose programs write the
// list's fields between calls. The class must keep answering, with the right
// value or the empty one, and give back everything it took.
#include <algorithm>
#include <climits>
#include <cstring>
#include <tuple>

#include "checked_run.h"

namespace reliability {
namespace {

using testsupport::ScratchFolder;

// How an answer may come out: right, empty, either of them, or anything but a crash.
enum class Answer { Exact, Nil, Either, Untagged, Any };

struct Expect {
  Answer reading = Answer::Exact;  // Exact: OK and every entry; Nil: OK 0 and Count 0
  Answer names = Answer::Exact;
  Answer items = Answer::Exact;
  Answer folder = Answer::Exact;  // Exact: Folder is the folder item given; Nil: Folder is nil
};

class Workload {
 public:
  Workload(CheckedRun& run, const std::wstring& folder, Reading reading) : folder_(folder), run_(run), reading_(reading) {
    truth_ = listFolder(folder, reading);
    itemFolder_ = folder;
  }

  // Items are expected under this folder path from now on (nullopt: nil).
  void itemsUnder(const std::optional<std::wstring>& folder) { itemFolder_ = folder; }

  const std::vector<FsEntry>& truth() const { return truth_; }

  // Every per-index method at index i: the entry's values (f), or the empty ones.
  void checkIndex(HostObject l, int32_t i, const FsEntry* f, const Expect& e = {}) {
    Expected x;
    if (f) {
      x.entry = f;
      if (e.names != Answer::Nil) x.name = testsupport::recordedName(*f, reading_);
      if (e.items != Answer::Nil && itemFolder_) x.item = testsupport::itemOf(*itemFolder_, nameOf(*f, reading_));
    }
    for (const PerIndexMethod& m : kPerIndexMethods) {
      SCOPED_TRACE(std::string(m.name) + "(" + std::to_string(i) + ")");
      Value v = run_.at(l, m.name, i);
      const Answer a = !f                                ? Answer::Exact
                       : m.kind == PerIndexMethod::Name ? e.names
                       : m.kind == PerIndexMethod::Item ? e.items
                                                        : Answer::Exact;
      if (a == Answer::Exact || a == Answer::Nil) {
        EXPECT_TRUE(testsupport::answersAsExpected(run_.host(), m, v, x));
      } else {
        checkLoosely(m, v, x, a);
      }
    }
  }

  void checkIndex(HostObject l, int32_t i, bool entry, const Expect& e) {
    checkIndex(l, i, entry ? &truth_[static_cast<size_t>(i)] : nullptr, e);
  }

  // One round: a list of the folder, every per-index method at every index,
  // the list of its sub-folder, both sorts, Close; the lists are released.
  void round(const Expect& e) {
    // The program lets its folder item go at once: the list has its own reference, or none.
    HostObject item = run_.folderItem(folder_);
    HostObject l = run_.construct({Value::Item(item)});
    run_.drop(item);
    const int32_t n = static_cast<int32_t>(truth_.size());
    const bool entries = run_.ok(l) && run_.count(l) == n;
    if (e.reading == Answer::Exact) {
      EXPECT_TRUE(entries) << "OK " << run_.ok(l) << ", Count " << run_.count(l);
    }
    if (e.reading == Answer::Nil) {
      EXPECT_FALSE(run_.ok(l));
    }
    if (!entries) {
      EXPECT_EQ(run_.count(l), 0);
    }
    if (e.folder == Answer::Exact) {
      EXPECT_EQ(run_.folderOf(l), item);
    }
    if (e.folder == Answer::Nil) {
      EXPECT_EQ(run_.folderOf(l), nullptr);
    }
    if (e.folder == Answer::Either) {
      EXPECT_TRUE(run_.folderOf(l) == item || !run_.folderOf(l));
    }
    for (int32_t i : {INT_MIN, -1, 0, 1, 2, 3, n + 10, INT_MAX}) checkIndex(l, i, entries && i >= 0 && i < n, e);

    int32_t sub = -1;
    for (int32_t i = 0; i < n; ++i)
      if (truth_[static_cast<size_t>(i)].directory()) sub = i;
    HostObject fromList = run_.construct({Value::Obj(l), Value::Int(sub)});
    if (entries && e.items == Answer::Exact) {
      EXPECT_TRUE(run_.ok(fromList));
      EXPECT_EQ(run_.count(fromList), 1);
    }
    if (!run_.ok(fromList)) {
      EXPECT_EQ(run_.count(fromList), 0);
    }

    HostObject blank = run_.construct();
    for (HostObject x : {l, blank}) {
      run_.call(x, "SortByModificationDate");
      run_.call(x, "SortByCreationDate");
    }
    if (entries && e.names == Answer::Exact) {
      std::vector<std::wstring> sorted = run_.names(l), expected;
      for (const FsEntry& f : truth_) expected.push_back(nameOf(f, reading_));
      std::sort(sorted.begin(), sorted.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(sorted, expected) << "a sort lost or doubled an entry";
    }
    run_.call(l, "Close");
    for (int32_t i : {0, 1, n}) checkIndex(l, i, false, e);
    for (HostObject x : {fromList, blank, l}) run_.drop(x);
  }

 private:
  // A name or an item that may be either right or nil, or is held only to its tag.
  void checkLoosely(const PerIndexMethod& m, const Value& v, const Expected& x, Answer a) {
    emu::Host& host = run_.host();
    EXPECT_EQ(v.type, m.type);
    if (m.kind == PerIndexMethod::Name && a == Answer::Either) {
      EXPECT_TRUE(!v.p || textOf(host, v.p) == nameOf(*x.entry, reading_));
    }
    if (m.kind == PerIndexMethod::Name && a == Answer::Untagged) {
      ASSERT_NE(v.p, nullptr);
      EXPECT_EQ(host.encoding(v.p), emu::kNoEncoding);
    }
    if (m.kind == PerIndexMethod::Item && a == Answer::Either) {
      EXPECT_TRUE(!v.p || host.folderPath(v.p) == x.item);
    }
    if (v.p) host.release(v.p);
  }

  std::wstring folder_;
  std::optional<std::wstring> itemFolder_;
  CheckedRun& run_;
  Reading reading_;
  std::vector<FsEntry> truth_;
};

class HostileHost : public testsupport::WithSuiteFolder<HostileHost> {
 public:
  static void fill(ScratchFolder& f) {
    f.file(L"a.txt", 3);
    f.file(L"b.txt");
    f.setAttributes(L"b.txt", FILE_ATTRIBUTE_HIDDEN);
    f.folder(L"sub");
    f.file(L"sub\\x.txt", 7);
  }
};

struct Missing {
  const char* label;
  std::vector<std::string> functions;  // the resolver never knows these
  bool registered;
  Expect wide, ansi;  // expectations for the wide reading and for the ANSI one
  bool noGetFolderItem = false;
};

void PrintTo(const Missing& m, std::ostream* os) { *os << m.label; }

std::vector<std::string> allBut(const std::string& kept) {
  std::vector<std::string> out;
  for (const char* n : emu::kHostFunctionNames)
    if (kept != n) out.push_back(n);
  return out;
}

constexpr Expect kExact{};
constexpr Expect kNotRead{Answer::Nil, Answer::Nil, Answer::Nil, Answer::Exact};
// A host that cannot take a folder item's reference back: the list keeps no
// folder item, so it has no items either, and the reading still runs.
constexpr Expect kNoFolderKept{Answer::Exact, Answer::Exact, Answer::Nil, Answer::Nil};
constexpr Expect kNothing{Answer::Nil, Answer::Nil, Answer::Nil, Answer::Nil};
// Before a function is found, any answer may be empty, but none may be wrong.
constexpr Expect kEarly{Answer::Either, Answer::Either, Answer::Either, Answer::Either};

const Missing kMissing[] = {
    {"RegisterPluginVersion", {"RegisterPluginVersion"}, true, kExact, kExact},
    {"PluginRegisterClass", {"PluginRegisterClass"}, false, {}, {}},
    {"REALGetRBVersion", {"REALGetRBVersion"}, true, kExact, kExact},
    {"REALBuildString", {"REALBuildString"}, true, {Answer::Exact, Answer::Nil, Answer::Nil}, {Answer::Exact, Answer::Nil, Answer::Exact}},
    {"REALSetStringEncoding", {"REALSetStringEncoding"}, true, {Answer::Exact, Answer::Untagged, Answer::Any},
     {Answer::Exact, Answer::Untagged, Answer::Exact}},
    {"REALConvertString", {"REALConvertString"}, true, kExact, kExact},  // only the ANSI reading can run: the test expects it
    {"REALGetFontEncoding", {"REALGetFontEncoding"}, true, kExact, kExact},
    // Strings it could not give back: the class takes none, and reads nothing.
    {"REALUnlockString", {"REALUnlockString"}, true, kNotRead, kNotRead},
    {"REALLockObject", {"REALLockObject"}, true, kNoFolderKept, kNoFolderKept},
    {"REALUnlockObject", {"REALUnlockObject"}, true, kNoFolderKept, kNoFolderKept},
    {"REALLockObjectAndREALUnlockObject", {"REALLockObject", "REALUnlockObject"}, true, kNoFolderKept,
     kNoFolderKept},
    {"REALpathFromFolderItem", {"REALpathFromFolderItem"}, true, kNotRead, kNotRead},
    {"FolderItemFromPath", {"FolderItemFromPath"}, true, kExact, {Answer::Exact, Answer::Exact, Answer::Nil}},
    {"REALLoadGlobalMethod", {"REALLoadGlobalMethod"}, true, {Answer::Exact, Answer::Exact, Answer::Nil}, kExact},
    {"noGetFolderItem", {}, true, {Answer::Exact, Answer::Exact, Answer::Nil}, kExact, true},
    {"all", allBut(""), false, {}, {}},
    {"allButPluginRegisterClass", allBut("PluginRegisterClass"), true, kNothing, kNothing},
};

class MissingFunctions : public HostileHost, public ::testing::WithParamInterface<std::tuple<Missing, Reading>> {};

TEST_P(MissingFunctions, TheClassStillAnswersAndGivesBackEverythingItTook) {
  const auto& [m, reading] = GetParam();
  CheckedRun run;
  ASSERT_TRUE(run.loaded());
  for (const std::string& f : m.functions) run.config().without(f);
  run.config().hasGetFolderItem = !m.noGetFolderItem;
  run.readWith(reading);
  if (!run.start(m.registered)) return;
  EXPECT_EQ(run.registered(), m.registered);
  if (m.registered) {
    const bool noConversion = std::find(m.functions.begin(), m.functions.end(), "REALConvertString") != m.functions.end();
    const Reading effective = noConversion ? Reading::Ansi : reading;
    Workload w(run, folder_->path(), effective);
    w.round(reading != Reading::Ansi ? m.wide : m.ansi);
    w.round(reading != Reading::Ansi ? m.wide : m.ansi);
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Host, MissingFunctions,
                         ::testing::Combine(::testing::ValuesIn(kMissing), ::testing::ValuesIn(kEveryReading)),
                         byLabel);

struct Late {
  const char* label;
  std::vector<std::string> functions;  // known from the second lookup of each
  Expect last;     // what the last round gives once they were found
  bool foundOnce;  // each is asked for at most once in the library's life
  Expect early = kEarly;  // the rounds before
  std::vector<std::string> missing = {};  // never known
};

void PrintTo(const Late& l, std::ostream* os) { *os << l.label; }

const Late kLate[] = {
    {"REALBuildString", {"REALBuildString"}, kExact, false},
    {"REALSetStringEncoding", {"REALSetStringEncoding"}, kExact, false,
     {Answer::Either, Answer::Any, Answer::Any, Answer::Either}},
    {"REALConvertString", {"REALConvertString"}, kExact, false},
    {"REALGetFontEncoding", {"REALGetFontEncoding"}, kExact, false},
    {"REALUnlockString", {"REALUnlockString"}, kExact, false},
    {"REALLockObject", {"REALLockObject"}, kExact, false},
    {"REALUnlockObject", {"REALUnlockObject"}, kExact, false},
    {"REALLockObjectAndREALUnlockObject", {"REALLockObject", "REALUnlockObject"}, kExact, false},
    {"REALLockObjectWithoutREALUnlockObject", {"REALLockObject"}, kNoFolderKept, false, kNoFolderKept,
     {"REALUnlockObject"}},
    {"REALUnlockObjectWithoutREALLockObject", {"REALUnlockObject"}, kNoFolderKept, false, kNoFolderKept,
     {"REALLockObject"}},
    {"REALpathFromFolderItem", {"REALpathFromFolderItem"}, kExact, false},
    {"FolderItemFromPath", {"FolderItemFromPath"}, kExact, false},
    // Looked up once, by the first Item: a late answer comes too late.
    {"REALLoadGlobalMethod", {"REALLoadGlobalMethod"}, {Answer::Exact, Answer::Exact, Answer::Nil}, true},
};

class LateFunctions : public HostileHost, public ::testing::WithParamInterface<std::tuple<Late, Reading>> {};

TEST_P(LateFunctions, AFunctionKnownOnlyFromTheSecondLookupIsUsedFromThenOnAndNeverAskedForAgain) {
  const auto& [l, reading] = GetParam();
  CheckedRun run;
  ASSERT_TRUE(run.loaded());
  for (const std::string& f : l.functions) run.config().knownFrom[f] = 2;
  for (const std::string& f : l.missing) run.config().without(f);
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  Workload w(run, folder_->path(), reading);
  w.round(l.early);
  w.round(l.early);
  w.round(reading != Reading::Ansi || l.functions[0] != "REALLoadGlobalMethod" ? l.last : kExact);
  for (const std::string& f : l.functions)
    EXPECT_LE(run.host().lookupCount(f), l.foundOnce ? 1 : 2) << f << " asked for again after it was found";
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Host, LateFunctions,
                         ::testing::Combine(::testing::ValuesIn(kLate), ::testing::ValuesIn(kEveryReading)),
                         byLabel);

// Tests run once for each reading.
class HostileHostReading : public HostileHost, public ::testing::WithParamInterface<Reading> {};

// A host without REALLockObject, whose program wrote a folder item into a
// list: the list made from an index of it keeps the reference Item handed
// over as its own, and gives it back at Close.
TEST_P(HostileHostReading, WithoutLockingAListFromAnIndexKeepsTheReferenceItemHandedOver) {
  CheckedRun run;
  run.config().without("REALLockObject");
  run.readWith(GetParam());
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder_->path());
  ASSERT_TRUE(run.ok(l));
  EXPECT_EQ(run.folderOf(l), nullptr);
  const int32_t sub = run.indexOf(l, L"sub");
  ASSERT_LT(sub, run.count(l));
  EXPECT_EQ(run.itemPath(l, sub), std::nullopt);
  HostObject none = run.construct({Value::Obj(l), Value::Int(sub)});  // no folder, so no item to list
  EXPECT_FALSE(run.ok(none));
  EXPECT_EQ(run.folderOf(none), nullptr);

  run.host().setProperty(l, "Folder", Value::Item(run.folderItem(folder_->path())));
  HostObject made = run.construct({Value::Obj(l), Value::Int(sub)});
  EXPECT_TRUE(run.ok(made));
  EXPECT_EQ(run.folderPath(made), folder_->join(L"sub"));
  EXPECT_EQ(run.names(made), std::vector<std::wstring>{L"x.txt"});
  EXPECT_EQ(run.itemPath(made, 0), folder_->join(L"sub\\x.txt"));
  run.call(made, "Close");
  EXPECT_EQ(run.folderOf(made), nullptr);
  EXPECT_TRUE(run.finish());
}

// A host without REALUnlockObject, whose program wrote a folder item into a
// list: a list from an index of it would get a reference it can never give
// back, so it asks for no item and keeps none.
TEST_P(HostileHostReading, WithoutUnlockingAListFromAnIndexTakesNoReference) {
  CheckedRun run;
  run.config().without("REALUnlockObject");
  run.readWith(GetParam());
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder_->path());
  ASSERT_TRUE(run.ok(l));
  const int32_t sub = run.indexOf(l, L"sub");
  ASSERT_LT(sub, run.count(l));
  run.host().setProperty(l, "Folder", Value::Item(run.folderItem(folder_->path())));
  const int asked = run.host().callCount("GetFolderItem") + run.host().callCount("FolderItemFromPath");
  HostObject made = run.construct({Value::Obj(l), Value::Int(sub)});
  EXPECT_EQ(run.host().callCount("GetFolderItem") + run.host().callCount("FolderItemFromPath"), asked);
  EXPECT_FALSE(run.ok(made));
  EXPECT_EQ(run.count(made), 0);
  EXPECT_EQ(run.folderOf(made), nullptr);
  run.host().setProperty(l, "Folder", Value::Item(nullptr));
  EXPECT_TRUE(run.finish());  // nothing referenced is left
}

// A host program that writes the list's fields between calls. Whatever Count
// says, an index names an entry only below both Count and the entries recorded;
// sorts, Close and constructing again stay within the recorded entries too.
// Both DLLs: the product's own platform layer under the same host program.
struct Written {
  const char* label;
  int32_t count;
};

void PrintTo(const Written& w, std::ostream* os) { *os << w.label; }

constexpr int32_t kEntries = 40;

class HostWritesCount
    : public testsupport::WithSuiteFolder<HostWritesCount, ::testing::TestWithParam<std::tuple<Written, Dll>>> {
 public:
  // Names ascending, dates descending: a sort reverses what it covers.
  static void fill(ScratchFolder& f) {
    for (int k = 0; k < kEntries; ++k) {
      std::wstring n = L"f" + std::to_wstring(100 + k);
      f.file(n, static_cast<size_t>(k));
      f.setTimes(n, testsupport::kYear2000 + static_cast<uint64_t>(kEntries - k) * testsupport::kFileTimeSecond);
    }
  }
};

TEST_P(HostWritesCount, EveryIndexExtremeSortCloseAndConstructorStaysWithinTheRecordedEntries) {
  const auto& [param, dll] = GetParam();
  const int32_t written = param.count;
  const int32_t named = std::clamp(written, 0, kEntries);
  CheckedRun run(dll);
  ASSERT_TRUE(run.start());
  Workload w(run, folder_->path(), Reading::Wide);
  ASSERT_EQ(w.truth().size(), static_cast<size_t>(kEntries));
  HostObject item = run.folderItem(folder_->path());
  const long long base = run.globalBytesInUse();
  HostObject l = run.construct({Value::Item(item)});
  const long long held = run.globalBytesInUse() - base;
  ASSERT_EQ(run.count(l), kEntries);
  run.host().setProperty(l, "Count", Value::Int(written));

  std::vector<int32_t> indexes{INT_MIN, -1, 0, 1, kEntries - 1, kEntries, kEntries + 9, kEntries + 10, kEntries + 11,
                               1000, INT_MAX};
  if (written > INT_MIN) indexes.push_back(written - 1);
  indexes.push_back(written);
  for (int32_t i : indexes) w.checkIndex(l, i, i >= 0 && i < named ? &w.truth()[static_cast<size_t>(i)] : nullptr);

  // The list made from an index: an entry below both bounds is a file, which
  // gives a list of it that is not OK; an index past the entries gives nothing.
  for (int32_t i : {named - 1, named}) {
    if (i < 0 || i >= written) continue;
    HostObject made = run.construct({Value::Obj(l), Value::Int(i)});
    EXPECT_FALSE(run.ok(made));
    EXPECT_EQ(run.count(made), 0);
    EXPECT_EQ(run.folderPath(made), i < named ? std::optional<std::wstring>(folder_->join(w.truth()[i].wide))
                                              : std::nullopt)
        << i;
  }

  // Creation and the last write are the same time here: both sorts give one order.
  for (const char* sort : {"SortByCreationDate", "SortByModificationDate"}) run.call(l, sort);
  run.host().setProperty(l, "Count", Value::Int(kEntries));
  std::vector<std::wstring> expected;
  for (const FsEntry& f : w.truth()) expected.push_back(f.wide);
  std::reverse(expected.begin(), expected.begin() + named);
  EXPECT_EQ(run.names(l), expected) << "the sorts cover exactly the entries still named";

  // Constructing again and closing let go of every entry, whatever Count says.
  run.host().setProperty(l, "Count", Value::Int(written));
  ASSERT_NO_FATAL_FAILURE(run.constructAgain(l, item));
  EXPECT_EQ(run.count(l), kEntries);
  run.host().setProperty(l, "Count", Value::Int(written));
  run.call(l, "Close");
  EXPECT_LT(run.globalBytesInUse() - base, held / 4) << "Close left entries behind";
  if (run.checking()) {
    EXPECT_EQ(run.control().liveBlocks, 0) << "Close left entries behind";
  }
  run.call(l, "SortByCreationDate");
  run.call(l, "Close");
  EXPECT_EQ(run.count(l), written);
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Counts, HostWritesCount,
                         ::testing::Combine(::testing::Values(Written{"minusOne", -1}, Written{"zero", 0},
                                                              Written{"one", 1}, Written{"intMax", INT_MAX},
                                                              Written{"intMin", INT_MIN},
                                                              Written{"asRecorded", kEntries},
                                                              Written{"endOfTheArray", kEntries + 10},
                                                              Written{"farPast", kEntries + 100000}),
                                            ::testing::Values(Dll::Checked, Dll::Product)),
                         byLabel);

// Folder (and OK) written by the host program: Item and the list made from an
// index follow the folder the field now holds; nothing is released twice.
TEST_P(HostileHostReading, ItemFollowsAFolderTheHostProgramWroteAndNothingIsReleasedTwice) {
  const Reading reading = GetParam();
  ScratchFolder other;
  CheckedRun run;
  run.readWith(reading);
  ASSERT_TRUE(run.start());
  Workload w(run, folder_->path(), reading);
  HostObject l = run.list(folder_->path());
  ASSERT_TRUE(run.ok(l));
  const struct {
    const char* label;
    std::optional<std::wstring> folder;  // written into Folder
    std::optional<std::wstring> named;   // the folder path Item joins the name to, if any
  } cases[] = {{"nil", std::nullopt, std::nullopt},
               {"another folder", other.path(), other.path()},
               {"a file", folder_->join(L"a.txt"), folder_->join(L"a.txt")},
               {"a missing path", folder_->join(L"missing"), folder_->join(L"missing")},
               {"the folder again", folder_->path(), folder_->path()}};
  bool okWritten = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    run.host().setProperty(l, "Folder", Value::Item(c.folder ? run.folderItem(*c.folder) : nullptr));
    run.host().setProperty(l, "OK", Value::Bool(okWritten = !okWritten));
    w.itemsUnder(c.named);
    for (int32_t i = 0; i < run.count(l); ++i) w.checkIndex(l, i, &w.truth()[static_cast<size_t>(i)]);
    HostObject made = run.construct({Value::Obj(l), Value::Int(0)});
    EXPECT_FALSE(run.ok(made));  // a.txt is no folder
    EXPECT_EQ(run.folderPath(made), c.named ? std::optional<std::wstring>(joined(*c.named, L"a.txt")) : std::nullopt);
  }
  run.call(l, "Close");
  EXPECT_EQ(run.folderOf(l), nullptr);
  EXPECT_TRUE(run.finish());
}

// A folder item with an empty path names no folder: nothing is listed (the
// pattern "\*.*" would list the root of the current drive), and Item has no
// folder path to join a name to.
TEST_P(HostileHostReading, AFolderItemWithAnEmptyPathIsNotListed) {
  CheckedRun run;
  run.readWith(GetParam());
  ASSERT_TRUE(run.start());
  HostObject l = run.list(L"");
  EXPECT_FALSE(run.ok(l));
  EXPECT_EQ(run.count(l), 0);
  EXPECT_EQ(run.folderPath(l), std::wstring());
  EXPECT_EQ(run.control().readingsStarted(), 0);
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(Readings, HostileHostReading, ::testing::ValuesIn(kEveryReading), byLabel);

// A host that hands over no resolver at all, and calls the entry point twice:
// start-up finishes without a call to anything, the wide find function is
// looked up once per load, and nothing is left behind.
TEST(NullResolver, StartUpFinishesTwiceAndNothingIsRegisteredOrLeft) {
  CheckedRun run;
  ASSERT_TRUE(run.loaded());
  using Main = void(__cdecl*)(void*);
  auto main = reinterpret_cast<Main>(reinterpret_cast<void*>(GetProcAddress(run.module(), "REALPluginMain")));
  ASSERT_NE(main, nullptr);
  main(nullptr);
  main(nullptr);
  EXPECT_EQ(run.control().of(SystemCall::LoadLibraryA).calls, 1);
  EXPECT_EQ(run.control().liveBlocks, 0);
  // The legacy rows are made once: the second start-up reuses them rather than
  // reading the 12-byte array back as 16-byte rows.
  EXPECT_EQ(run.control().liveHeapBlocks, 1);
  EXPECT_EQ(run.control().log[0].bytes, 25u * 12u);
  EXPECT_TRUE(run.finish());
}

// Two start-ups while the DLL stays loaded: a host without a version, then
// one of 5.9, which reads 16-byte rows and must get them, not the legacy ones
// the first start-up made.
TEST_F(HostileHost, AFiveNineHostAfterAnOlderOneGetsTheSixteenByteRowsAndEveryRoutineAnswers) {
  CheckedRun run;
  run.config().version = std::nullopt;
  ASSERT_TRUE(run.start());
  const emu::ClassInfo* first = run.host().findClass("FileListZEK");
  EXPECT_TRUE(first->legacyRows);
  // The emulator takes a record only with the data offset unwritten, as a
  // host's own process finds it; the first host wrote it.
  std::memset(static_cast<char*>(const_cast<void*>(first->definition)) + 16, 0, 4);
  run.config().version = 5.9;
  ASSERT_TRUE(run.start());
  const emu::ClassInfo& info = *run.host().findClass("FileListZEK");
  EXPECT_FALSE(info.legacyRows);
  ASSERT_EQ(info.methods.size(), 25u);
  for (const emu::Method& m : info.methods) EXPECT_EQ(m.flags, 4u) << m.declaration;
  Workload w(run, folder_->path(), Reading::Wide);
  w.round(kExact);
  EXPECT_EQ(run.control().liveHeapBlocks, 1) << "the legacy rows, made once";
  EXPECT_TRUE(run.finish());
}

}  // namespace
}  // namespace reliability
