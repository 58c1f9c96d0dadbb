// Every allocation of an operation failed in turn (alone, and together with
// every later one), then every host string conversion in turn: each run loads
// the DLL afresh, must not crash, must leave no block, search or reference
// behind, and must give the outcome a failure at that point calls for.
#include <algorithm>

#include "checked_run.h"
#include "emulator/utf8.h"

namespace reliability {
namespace {

using testsupport::ScratchFolder;

enum class Operation { Construct, ConstructFromList, Names, Items, Register };

struct Scenario {
  const char* label;
  Operation operation;
  Reading reading;
  std::optional<double> hostVersion = 2008.0;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.label; }

struct Failure {
  enum What { None, Allocation, Conversion } what = None;
  int number = 0;  // 1-based, counted from the start of the operation
  bool fromThenOn = false;
};

struct Named {
  std::optional<std::wstring> text;
  uint32_t tag = 0;
};

struct Conversion {
  uint32_t target;
  int allocationsBefore;  // made by the operation before this conversion
  int call;               // the per-index call it belongs to, or -1
};

// What one run of an operation left to see.
struct Observed {
  bool registered = false;
  int32_t heapBlocks = 0;
  bool ok = false;
  int32_t count = 0, capacity = 0;
  bool array = false;
  std::optional<std::wstring> folder;
  std::vector<Named> names;  // of the constructed list, or of each Name call
  std::vector<std::optional<std::wstring>> items;
  std::vector<std::pair<int, int>> callAllocations;  // per call: allocations before it, and after it
  std::vector<checking::AllocationRecord> allocations;
  int findFirstAtStart = 0;
  bool handleReading = false;  // a folder was opened
  std::vector<Conversion> conversions;
};

// A name the ANSI reading can only give as "?": a list with it in any other form is not exact.
constexpr wchar_t kOutsideTheCodePage[] = L"\u65e5\u672c.txt";

class Campaign : public testsupport::WithSuiteFolder<Campaign, ::testing::TestWithParam<Scenario>> {
 public:
  static void fill(ScratchFolder& f) {
    f.file(L"a.txt", 3);
    f.file(L"b.txt");
    f.file(kOutsideTheCodePage);
    f.folder(L"sub");
    f.file(L"sub\\x.txt", 5);
    f.file(L"sub\\y.txt");
  }

 protected:
  Observed runOnce(const Failure& failure);
};

Observed Campaign::runOnce(const Failure& failure) {
  const Scenario& s = GetParam();
  Observed seen;
  CheckedRun run;
  if (!run.loaded()) return seen;
  FaultControl& c = run.control();
  run.readWith(s.reading);
  run.config().version = s.hostVersion;

  int base = 0;
  int call = -1;
  auto arm = [&] {
    base = c.allocations;
    seen.findFirstAtStart = c.readingsStarted();
    if (failure.what == Failure::Allocation) {
      c.failAt = base + failure.number - 1;  // numbered from 1 within the operation
      c.failFromThenOn = failure.fromThenOn;
    }
    if (run.registered() || s.operation != Operation::Register) {
      auto conversions = std::make_shared<int>(0);
      run.host().config().onHostCall = [&, conversions](const std::string& function) {
        bool fail = false;
        if (function == "REALConvertString") {
          ++*conversions;
          fail = failure.what == Failure::Conversion && *conversions == failure.number;
          if (failure.what == Failure::None)
            seen.conversions.push_back({0, c.allocations - base, call});
        }
        run.host().config().conversionsFail = fail;
      };
    }
  };
  auto disarm = [&] {
    c.failAt = {};
    for (int i = base; i < std::min(c.allocations, FaultControl::kLogSize); ++i) seen.allocations.push_back(c.log[i]);
    seen.handleReading = c.of(SystemCall::CreateFileW).calls > 0;
    if (!run.registered()) return;
    run.host().config().onHostCall = nullptr;
    run.host().config().conversionsFail = false;
    // The operation's conversions are the last ones in the call log.
    std::vector<uint32_t> targets;
    for (const emu::HostCall& hc : run.host().calls())
      if (hc.name == "REALConvertString") targets.push_back(hc.args[1]);
    const size_t first = targets.size() - seen.conversions.size();
    for (size_t k = 0; k < seen.conversions.size(); ++k) seen.conversions[k].target = targets[first + k];
  };

  if (s.operation == Operation::Register) {
    arm();
    run.start(false);
    disarm();
    seen.registered = run.registered();
    seen.heapBlocks = c.liveHeapBlocks;
    EXPECT_EQ(run.host().callCount("PluginRegisterClass"), seen.registered ? 1 : 0);
    EXPECT_TRUE(run.finish());
    return seen;
  }
  if (!run.start()) return seen;
  seen.registered = true;
  HostObject item = run.folderItem(folder_->path());
  HostObject setUp = nullptr;
  std::vector<std::wstring> setUpNames;
  int32_t sub = -1;
  if (s.operation != Operation::Construct) {
    setUp = run.construct({Value::Item(item)});
    setUpNames = run.names(setUp);
    EXPECT_EQ(setUpNames.size(), 4u);
    for (size_t i = 0; i < setUpNames.size(); ++i)
      if (setUpNames[i] == L"sub") sub = static_cast<int32_t>(i);
  }

  HostObject made = nullptr;
  arm();
  switch (s.operation) {
    case Operation::Construct: made = run.construct({Value::Item(item)}); break;
    case Operation::ConstructFromList: made = run.construct({Value::Obj(setUp), Value::Int(sub)}); break;
    case Operation::Names:
    case Operation::Items:
      for (call = 0; call < run.count(setUp); ++call) {
        const int before = c.allocations - base;
        if (s.operation == Operation::Names) {
          Named n;
          Value v = run.at(setUp, "Name", call);
          if (v.p) {
            n.text = textOf(run.host(), v.p);
            n.tag = run.host().encoding(v.p);
            run.host().release(v.p);
          }
          seen.names.push_back(n);
        } else {
          Value v = run.at(setUp, "Item", call);
          seen.items.push_back(v.p ? run.host().folderPath(v.p) : std::nullopt);
          if (v.p) run.host().release(v.p);
        }
        seen.callAllocations.emplace_back(before, c.allocations - base);
      }
      call = -1;
      break;
    case Operation::Register: break;
  }
  disarm();

  if (made) {
    seen.ok = run.ok(made);
    seen.count = run.count(made);
    seen.capacity = run.capacity(made);
    seen.array = run.hasEntryArray(made);
    seen.folder = run.folderPath(made);
    for (int32_t i = 0; i < seen.count; ++i) {
      Named n;
      n.text = run.name(made, i, &n.tag);
      seen.names.push_back(n);
    }
  }
  if (setUp) {
    EXPECT_EQ(run.names(setUp), setUpNames) << "the list used by the operation changed";
  }
  EXPECT_TRUE(run.finish());
  return seen;
}

enum class Role { InReading, ItemBuffer, BeforeReading, AfterReading };

const char* roleName(Role r) {
  switch (r) {
    case Role::InReading: return "a block taken while the folder is read";
    case Role::ItemBuffer: return "Item's path buffer";
    case Role::BeforeReading: return "the pattern, the folder's path or the batch buffer";
    case Role::AfterReading: return "the trimmed array";
  }
  return "";
}

// What an allocation of a construction was for, from what the layer saw: the
// array's growth and the record blocks are taken while the search is open, the
// pattern before it, the trimmed array after it. The handle reading's batch
// buffer is the first block taken while its folder is open: nothing is read
// without it. Item of an ANSI entry first reads its folder's path back.
Role roleOf(const Observed& dry, int number, Operation op, Reading reading) {
  const checking::AllocationRecord& r = dry.allocations[static_cast<size_t>(number - 1)];
  const bool firstWhileOpen = number == 1 || dry.allocations[static_cast<size_t>(number - 2)].openSearches == 0;
  if (r.openSearches > 0 && firstWhileOpen && r.bytes == 64 * 1024 && dry.handleReading) return Role::BeforeReading;
  if (r.openSearches > 0) return Role::InReading;
  if (op == Operation::ConstructFromList && number <= (reading == Reading::Ansi ? 2 : 1)) return Role::ItemBuffer;
  return r.findFirstCalls == dry.findFirstAtStart ? Role::BeforeReading : Role::AfterReading;
}

// Whether `got` is `all` with exactly one name left out.
bool OneLeftOut(const std::vector<Named>& got, const std::vector<Named>& all) {
  if (got.size() + 1 != all.size()) return false;
  size_t k = 0;
  while (k < got.size() && got[k].text == all[k].text) ++k;
  for (; k < got.size(); ++k)
    if (got[k].text != all[k + 1].text) return false;
  return true;
}

bool APrefix(const std::vector<Named>& got, const std::vector<Named>& all) {
  if (got.size() >= all.size()) return false;
  for (size_t k = 0; k < got.size(); ++k)
    if (got[k].text != all[k].text) return false;
  return true;
}

// A construction that took nothing: not OK, no entries, no array; without the
// folder item when Item's path buffer failed.
Observed notRead(const Observed& dry, bool noItem) {
  Observed e = dry;
  e.ok = false;
  e.count = e.capacity = 0;
  e.array = false;
  e.names.clear();
  if (noItem) e.folder.reset();
  return e;
}

std::string describe(const std::optional<std::wstring>& s) { return s ? emu::toUtf8(*s) : "nil"; }

void expectList(const Observed& got, const Observed& want, bool compareTags, bool compareCapacity = true) {
  EXPECT_EQ(got.ok, want.ok);
  EXPECT_EQ(got.count, want.count);
  if (compareCapacity) {
    EXPECT_EQ(got.capacity, want.capacity);
  }
  EXPECT_EQ(got.array, want.array);
  EXPECT_EQ(describe(got.folder), describe(want.folder));
  ASSERT_EQ(got.names.size(), want.names.size());
  for (size_t i = 0; i < got.names.size(); ++i) {
    EXPECT_EQ(describe(got.names[i].text), describe(want.names[i].text)) << "Name(" << i << ")";
    if (compareTags) {
      EXPECT_EQ(got.names[i].tag, want.names[i].tag) << "Name(" << i << ")";
    }
  }
}

TEST_P(Campaign, EveryAllocationFailingInTurnGivesItsEmptyResultAndLeavesNothingBehind) {
  const Scenario& s = GetParam();
  const Observed dry = runOnce({});
  ASSERT_TRUE(dry.registered);
  const bool construction = s.operation == Operation::Construct || s.operation == Operation::ConstructFromList;
  if (construction) {
    ASSERT_TRUE(dry.ok);
    ASSERT_EQ(dry.count, s.operation == Operation::Construct ? 4 : 2);
    for (const Named& n : dry.names) EXPECT_EQ(n.tag, s.reading != Reading::Ansi ? emu::kUtf8 : emu::kWindowsLatin1);
  }
  if (s.operation == Operation::Register) {
    EXPECT_EQ(dry.heapBlocks, 1) << "the legacy rows";
  }
  const int n = static_cast<int>(dry.allocations.size());
  ASSERT_LT(n, FaultControl::kLogSize);
  for (int k = 1; construction && k <= n; ++k)
    if (roleOf(dry, k, s.operation, s.reading) == Role::AfterReading) {
      EXPECT_EQ(dry.allocations[static_cast<size_t>(k - 1)].bytes, (dry.count + 11) * sizeof(void*))
          << "the array trimmed to the entries and its 10 null slots";
    }
  for (bool fromThenOn : {false, true})
    for (int k = 1; k <= n; ++k) {
      const checking::AllocationRecord& r = dry.allocations[static_cast<size_t>(k - 1)];
      const Role role = construction ? roleOf(dry, k, s.operation, s.reading) : Role::InReading;
      SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(n) +
                   (r.kind == checking::kHeapBlock ? " (heap, " : " (global, ") + std::to_string(r.bytes) + " bytes" +
                   (construction ? std::string(", ") + roleName(role) : "") + ")" +
                   (fromThenOn ? " and every later one" : "") + " failing");
      const Observed got = runOnce({Failure::Allocation, k, fromThenOn});
      switch (s.operation) {
        case Operation::Register:
          EXPECT_FALSE(got.registered) << "an old host must not get rows it would misread";
          EXPECT_EQ(got.heapBlocks, 0);
          break;
        case Operation::Construct:
        case Operation::ConstructFromList:
          switch (role) {
            case Role::InReading:  // that entry left out, or the entries from it on: not complete
              EXPECT_FALSE(got.ok);
              EXPECT_EQ(got.count, static_cast<int32_t>(got.names.size()));
              EXPECT_GE(got.capacity, got.count);
              EXPECT_TRUE(fromThenOn ? APrefix(got.names, dry.names) : OneLeftOut(got.names, dry.names));
              EXPECT_EQ(got.array, got.count > 0);
              EXPECT_EQ(describe(got.folder), describe(dry.folder));
              break;
            case Role::AfterReading: expectList(got, dry, true, false); break;  // the larger array stays
            default: expectList(got, notRead(dry, role == Role::ItemBuffer), true); break;
          }
          if (got.ok && s.reading != Reading::Ansi) {
            for (const Named& name : got.names) EXPECT_EQ(name.tag, emu::kUtf8) << "an exact list is all UTF-8";
            if (s.operation == Operation::Construct) {
              EXPECT_NE(std::find_if(got.names.begin(), got.names.end(),
                                     [](const Named& name) { return name.text == kOutsideTheCodePage; }),
                        got.names.end());
            }
          }
          break;
        case Operation::Names:
        case Operation::Items:
          for (size_t i = 0; i < dry.callAllocations.size(); ++i) {
            const auto [before, after] = dry.callAllocations[i];
            const bool fails = fromThenOn ? after >= k : (before < k && k <= after);
            if (s.operation == Operation::Names) {
              ASSERT_EQ(got.names.size(), dry.names.size());
              EXPECT_EQ(describe(got.names[i].text), fails ? "nil" : describe(dry.names[i].text)) << i;
            } else {
              ASSERT_EQ(got.items.size(), dry.items.size());
              EXPECT_EQ(describe(got.items[i]), fails ? "nil" : describe(dry.items[i])) << "Item(" << i << ")";
            }
          }
          break;
      }
    }
}

// A host that cannot convert one string: the reading goes the ANSI way, a name
// stays in UTF-16, and only a wide entry whose folder path could not be had
// in UTF-16 gets no item (an ANSI one then takes the path in the system
// encoding as it is).
using ConversionCampaign = Campaign;

TEST_P(ConversionCampaign, EveryConversionFailingInTurnDegradesOnlyWhatNeededIt) {
  const Scenario& s = GetParam();
  const Observed dry = runOnce({});
  ASSERT_TRUE(dry.registered);
  for (size_t k = 1; k <= dry.conversions.size(); ++k) {
    const Conversion& cv = dry.conversions[k - 1];
    SCOPED_TRACE("conversion " + std::to_string(k) + " of " + std::to_string(dry.conversions.size()) +
                 " (to encoding " + std::to_string(cv.target) + ") failing");
    const Observed got = runOnce({Failure::Conversion, static_cast<int>(k)});
    const bool itemsFolderPath = cv.target == emu::kUtf16 && (cv.call >= 0 || cv.allocationsBefore == 0);
    switch (s.operation) {
      case Operation::Construct: {
        // Without a UTF-16 path for the reading the ANSI reading lists the folder,
        // with the names it can give.
        Observed want = dry;
        if (s.reading != Reading::Ansi && k == dry.conversions.size()) {
          want.names.clear();
          for (const FsEntry& e : listFolder(folder_->path(), Reading::Ansi)) want.names.push_back({nameOf(e, Reading::Ansi)});
        }
        expectList(got, want, false);
        break;
      }
      case Operation::ConstructFromList:
        expectList(got, itemsFolderPath && s.reading != Reading::Ansi ? notRead(dry, true) : dry, false);
        break;
      case Operation::Names:
        ASSERT_EQ(got.names.size(), dry.names.size());
        for (size_t i = 0; i < got.names.size(); ++i)
          EXPECT_EQ(describe(got.names[i].text), describe(dry.names[i].text)) << "Name(" << i << ")";
        break;
      case Operation::Items:
        ASSERT_EQ(got.items.size(), dry.items.size());
        for (size_t i = 0; i < got.items.size(); ++i) {
          const bool nil = itemsFolderPath && cv.call == static_cast<int>(i) && s.reading != Reading::Ansi;
          EXPECT_EQ(describe(got.items[i]), nil ? "nil" : describe(dry.items[i])) << "Item(" << i << ")";
        }
        break;
      case Operation::Register: break;
    }
  }
}

const Scenario kOperations[] = {
    {"constructWide", Operation::Construct, Reading::Wide},
    {"constructAnsi", Operation::Construct, Reading::Ansi},
    {"nameWide", Operation::Names, Reading::Wide},
    {"nameAnsi", Operation::Names, Reading::Ansi},
    {"itemWide", Operation::Items, Reading::Wide},
    {"itemAnsi", Operation::Items, Reading::Ansi},
    {"fromListWide", Operation::ConstructFromList, Reading::Wide},
    {"fromListAnsi", Operation::ConstructFromList, Reading::Ansi},
    {"constructHandle", Operation::Construct, Reading::Handle},
    {"itemHandle", Operation::Items, Reading::Handle},
    {"fromListHandle", Operation::ConstructFromList, Reading::Handle},
};
const Scenario kRegistrations[] = {
    {"registerHost5_8", Operation::Register, Reading::Wide, 5.8},
    {"registerHostWithoutVersion", Operation::Register, Reading::Wide, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Operations, Campaign, ::testing::ValuesIn(kOperations), byLabel);
INSTANTIATE_TEST_SUITE_P(Registration, Campaign, ::testing::ValuesIn(kRegistrations), byLabel);
// Registration converts nothing.
INSTANTIATE_TEST_SUITE_P(Operations, ConversionCampaign, ::testing::ValuesIn(kOperations), byLabel);

}  // namespace
}  // namespace reliability
