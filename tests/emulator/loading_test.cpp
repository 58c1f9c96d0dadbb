// Loading a plugin: the resolver, its log, the version and registration.
#include <windows.h>

#include <algorithm>

#include "emulator/windows_path.h"
#include "sample_host.h"

namespace emutest {
namespace {

using emu::Value;

// Loads the sample plugin into an emulated host under different configurations and checks what the
// host recorded: lookups, calls, registered classes and load errors. Tests on the shared fixture
// call load() first, take an object from probe() and drive the plugin through its methods. They
// release the strings and objects they were given, because the fixture's TearDown expects none to
// be left. The Refusal and LoadingErrors tests expect loads to fail, so they build a Host of their
// own, which that audit does not see.
class Loading : public SampleHost {};

TEST_F(Loading, ServesTheThirteenNamesExactlyAndLogsEveryLookup) {
  load();
  EXPECT_EQ(host().lookups().front(), "RegisterPluginVersion");
  EXPECT_EQ(host().registeredPluginVersion(), 9);
  EXPECT_EQ(host().lookupCount("PluginRegisterClass"), 1);
  EXPECT_EQ(host().callCount("PluginRegisterClass"), 1);

  emu::HostObject o = probe();
  // Asks through the plugin rather than the host, so the resolver logs these lookups after those
  // of start-up. The string is released at once to keep the audit at zero.
  auto knows = [&](const std::string& name) {
    emu::HostString s = host().makeUtf8(name);
    bool b = call(o, "Knows", {Value::Str(s)}).b;
    host().release(s);
    return b;
  };
  for (const char* name : emu::kHostFunctionNames) EXPECT_TRUE(knows(name)) << name;
  EXPECT_FALSE(knows("realbuildstring"));  // names are exact, case included
  EXPECT_FALSE(knows("REALGetStringData"));
  EXPECT_FALSE(knows(""));
  EXPECT_EQ(host().lookups().back(), "");
  EXPECT_EQ(host().lookupCount("REALGetStringData"), 1);
  EXPECT_EQ(host().lookupCount("RegisterPluginVersion"), 2);  // at start-up, then ours
  host().release(o);
}

TEST_F(Loading, FunctionKnownFromItsThirdLookupOn) {
  emu::Config config;
  // The number is the lookup from which the resolver serves the name: 3 refuses the first two.
  config.knownFrom["REALBuildString"] = 3;
  load(config);
  emu::HostObject o = probe();
  emu::HostString s = host().makeUtf8("abc");
  std::vector<std::string> got;
  // Lookups 1 and 2 fail and Copy answers nil; lookup 3 finds the function and the text comes
  // back; the fourth round uses the function already found. A nil becomes "<nil>" so that the
  // whole sequence can be compared at once.
  for (int i = 0; i < 4; ++i) got.push_back(host().callString(o, "Copy", {Value::Str(s)}).value_or("<nil>"));
  EXPECT_EQ(got, (std::vector<std::string>{"<nil>", "<nil>", "abc", "abc"}));
  EXPECT_EQ(host().lookupCount("REALBuildString"), 3);  // found at the third, never asked again
  EXPECT_EQ(host().callCount("REALBuildString"), 2);
  host().release(s);
  host().release(o);
}

TEST_F(Loading, FunctionNeverKnownAndChangesBetweenCalls) {
  emu::Config config;
  config.without("RegisterPluginVersion");
  load(config);
  EXPECT_FALSE(host().registeredPluginVersion());
  EXPECT_NE(host().findClass("Probe"), nullptr);  // start-up went on

  emu::HostObject o = probe();
  // 0 keeps the name unknown for good, and the running host obeys the change at the next lookup.
  host().config().knownFrom["REALLoadGlobalMethod"] = 0;
  emu::HostString path = host().makeUtf8("C:\\x");
  EXPECT_EQ(call(o, "Resolve", {Value::Str(path)}).p, nullptr);
  // Without an entry the name is served again. Resolve then succeeds, so the plugin cannot have
  // settled for its earlier miss.
  host().config().knownFrom.erase("REALLoadGlobalMethod");
  emu::Value item = call(o, "Resolve", {Value::Str(path)});
  EXPECT_TRUE(host().isFolderItem(item.p));
  host().release(item.p);
  host().release(path);
  host().release(o);
}

TEST_F(Loading, WithoutHistoryNothingIsLoggedAndReleasedRecordsGo) {
  emu::Config config;
  config.keepHistory = false;
  load(config);
  emu::HostObject o = probe();
  emu::HostString s = host().makeUtf8("abc");
  EXPECT_EQ(host().callString(o, "Copy", {Value::Str(s)}), "abc");
  EXPECT_TRUE(host().calls().empty());
  EXPECT_TRUE(host().lookups().empty());
  EXPECT_EQ(host().lookupCount("REALBuildString"), 1);  // counts are kept
  EXPECT_EQ(host().callCount("REALBuildString"), 1);
  host().release(s);
  // With history kept, a released string would still be recognised as a dead record.
  EXPECT_FALSE(host().isString(s));
  host().release(o);
}

TEST_F(Loading, AFailureOfTheEmulatorItselfIsTheHostsNotAContractFailure) {
  emu::Config config;
  // The hook is given the name of the function being called; throwing here imitates the emulator
  // running out of memory inside REALBuildString.
  config.onHostCall = [](const std::string& function) {
    if (function == "REALBuildString") throw std::bad_alloc();
  };
  load(config);
  emu::HostObject o = probe();
  emu::HostString s = host().makeUtf8("abc");
  EXPECT_EQ(host().callString(o, "Copy", {Value::Str(s)}), std::nullopt);  // the plugin is answered nil
  host().release(s);
  host().release(o);
  emu::Audit a = host().audit();
  // TearDown compares contract failures but not host failures, so these have to be checked here.
  EXPECT_EQ(a.hostFailures, 1);
  EXPECT_EQ(a.firstHostFailure, "REALBuildString failed inside the emulator: std::bad_alloc");
  EXPECT_EQ(a.contractFailures, 0);
  EXPECT_FALSE(a.clean());
  EXPECT_NE(a.describe().find("host: REALBuildString failed inside the emulator: std::bad_alloc"), std::string::npos)
      << a.describe();
}

struct LayoutCase {
  // Becomes part of the test name, where GoogleTest takes only letters, digits and underscores,
  // hence v5_8 for 5.8.
  const char* name;
  std::optional<double> version;
  int versionKnownFrom;  // the lookup from which the resolver serves REALGetRBVersion
  bool legacy;
  double versionSeen;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RowLayout : public SampleHost, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RowLayout, VersionDecidesTheRowsReadAndTheyCanBeCalled) {
  const LayoutCase& c = GetParam();
  emu::Config config;
  config.version = c.version;
  config.knownFrom["REALGetRBVersion"] = c.versionKnownFrom;
  load(config);
  const emu::ClassInfo* info = host().findClass("Probe");
  ASSERT_NE(info, nullptr);
  // Host and plugin must settle on the same row size: with lookupKnownLate the host is at 2008.0,
  // yet it reads legacy rows because the plugin was told no version.
  EXPECT_EQ(info->legacyRows, c.legacy);
  ASSERT_EQ(info->methods.size(), 28u);
  EXPECT_EQ(info->methods[3].declaration, "Close");
  EXPECT_EQ(info->methods[3].flags, c.legacy ? 0u : 4u);
  // The last of the 28 rows: with the wrong row size the reading would have drifted by 27 times 4
  // bytes here.
  EXPECT_EQ(info->methods[27].declaration, "Scribble(at as integer)");

  emu::HostObject o = probe();
  EXPECT_EQ(call(o, "RowBytes").i, c.legacy ? 12 : 16);
  EXPECT_EQ(call(o, "HostVersion").d, c.versionSeen);
  EXPECT_EQ(call(o, "Add", {Value::Int(40), Value::Int(2)}).i, 42);
  host().release(o);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, RowLayout,
    ::testing::Values(LayoutCase{"v5_8", 5.8, 1, true, 5.8}, LayoutCase{"v5_9", 5.9, 1, false, 5.9},
                      LayoutCase{"v2008", 2008.0, 1, false, 2008.0},
                      LayoutCase{"none", std::nullopt, 1, true, 0.0},
                      LayoutCase{"lookupUnknown", 2008.0, 0, true, 0.0},
                      // The plugin asks once, too early: it was told no version.
                      LayoutCase{"lookupKnownLate", 2008.0, 2, true, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The sample plugin breaks its record on request.
struct FaultCase {
  const char* fault;
  std::optional<double> version;
  const char* reason;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.fault; }

class Refusal : public SampleHost, public ::testing::WithParamInterface<FaultCase> {
 protected:
  // The variable belongs to the process, so a fault left set after a failed assertion would spoil
  // later loads.
  void TearDown() override {
    SetEnvironmentVariableA("SAMPLE_PLUGIN_FAULT", nullptr);
    SampleHost::TearDown();
  }
};

TEST_P(Refusal, MalformedRecordIsRefused) {
  const FaultCase& c = GetParam();
  SetEnvironmentVariableA("SAMPLE_PLUGIN_FAULT", c.fault);
  emu::Config config;
  config.version = c.version;
  // SampleHost::load() asserts success, so it cannot serve here.
  emu::Host h(config);
  EXPECT_FALSE(h.load(samplePlugin()));
  EXPECT_NE(h.error().find(c.reason), std::string::npos) << h.error();
  EXPECT_EQ(h.findClass("Probe"), nullptr);

  // The same plugin, unbroken, loads again afterwards.
  SetEnvironmentVariableA("SAMPLE_PLUGIN_FAULT", nullptr);
  // The same Host is used again, which shows that a refusal leaves nothing that blocks the next
  // load.
  EXPECT_TRUE(h.load(samplePlugin())) << h.error();
  EXPECT_TRUE(h.audit().clean()) << h.audit().describe();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Refusal,
    ::testing::Values(FaultCase{"version", 2008.0, "record version 8"}, FaultCase{"name", 2008.0, "no class name"},
                      FaultCase{"offset", 2008.0, "word 4 (data offset) is 4"},
                      FaultCase{"declaration", 2008.0, "unknown type 'wholenumber'"},
                      FaultCase{"property", 2008.0, "outside the instance data"},
                      FaultCase{"rows", 5.8, "(12-byte rows)"}),
    [](const auto& info) { return std::string(info.param.fault); });

TEST(LoadingErrors, MissingDllOrEntryPointIsReported) {
  emu::Host h;
  EXPECT_FALSE(h.load("Z:\\no\\such\\plugin.dll"));
  EXPECT_NE(h.error().find("cannot load"), std::string::npos) << h.error();
  // Exports only a decorated name, so the plain one is not found.
  EXPECT_FALSE(h.load(emu::windowsPath(FLZ_DLL_flz_bad_decorated)));
  EXPECT_NE(h.error().find("has no REALPluginMain"), std::string::npos) << h.error();
  // Neither attempt got as far as asking the resolver for a name.
  EXPECT_TRUE(h.lookups().empty());
}

}  // namespace
}  // namespace emutest
