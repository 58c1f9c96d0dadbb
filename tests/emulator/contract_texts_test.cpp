// A class held to its contract's exact texts: each text the plugin hands over
// that differs from the contract's is one contract failure, however loosely
// the host itself matches names.
#include "emulator/file_list_zek.h"
#include "sample_host.h"

namespace emutest {
namespace {

using emu::Value;

// The sample plugin's own texts, as its source gives them.
emu::ClassTexts probeTexts() {
  emu::ClassTexts t;
  t.name = "Probe";
  // The order counts: the plants index these rows from 0, while the audit numbers them from 1.
  t.properties = {{"Count", "Integer"}, {"Flag", "Boolean"}, {"Item", "Folderitem"}, {"Made", "Integer"}};
  emu::Host h;  // the declarations as registered, read from a plain load
  EXPECT_TRUE(h.load(samplePlugin())) << h.error();
  for (const emu::Method& m : h.findClass("Probe")->methods) t.declarations.push_back(m.declaration);
  t.fontName = "System";
  t.globalMethod = {{"", "GetFolderItem(path as string, pathMode as integer) as folderitem"}};
  return t;
}

// One deliberate change to the expected texts. The plugin stays as it is, so in each message its
// real text comes first and the planted one follows "not".
struct Plant {
  const char* name;
  void (*plant)(emu::ClassTexts&);
  const char* failure;  // what the audit says; null: none
  int failures = 1;
};

// GoogleTest finds this by argument-dependent lookup and prints the plant's name in place of the
// struct's raw bytes.
void PrintTo(const Plant& p, std::ostream* os) { *os << p.name; }

// Indexes here start at 0 and the messages' rows at 1, so declarations[9] is reported as row 10.
// Swapping entries 4 and 5 makes rows 5 and 6 both differ, hence two failures. An extra row counts
// once, as 28 against 29. The names become test name suffixes, so they must be unique and hold
// only letters, digits or underscores.
const Plant kPlants[] = {
    {"none", [](emu::ClassTexts&) {}, nullptr},
    {"className", [](emu::ClassTexts& t) { t.name = "PROBE"; }, "Probe class name: \"Probe\", not \"PROBE\""},
    {"propertyType", [](emu::ClassTexts& t) { t.properties[0].typeName = "integer"; },
     "Probe property row 1 type: \"Integer\", not \"integer\""},
    {"propertyName", [](emu::ClassTexts& t) { t.properties[3].name = "made"; },
     "Probe property row 4 name: \"Made\", not \"made\""},
    {"declarationCase",
     [](emu::ClassTexts& t) { t.declarations[9] = "Add(a as integer, b as integer) as Integer"; },
     "Probe method row 10: \"Add(a as integer, b as integer) as integer\", not \"Add(a as integer, b as integer) as Integer\""},
    {"declarationOrder", [](emu::ClassTexts& t) { std::swap(t.declarations[4], t.declarations[5]); },
     "Probe method row 5: \"DataOffset() as integer\", not \"RowBytes() as integer\"", 2},
    {"oneRowMore", [](emu::ClassTexts& t) { t.declarations.push_back("Extra"); }, "Probe: 28 method rows, not 29"},
    {"fontName", [](emu::ClassTexts& t) { t.fontName = "system"; },
     "REALGetFontEncoding given the font \"System\", not \"system\""},
    {"prototype",
     [](emu::ClassTexts& t) { t.globalMethod->second = "GetFolderItem(path as string, pathMode as Integer) as folderitem"; },
     "REALLoadGlobalMethod given the module \"\" and the prototype \"GetFolderItem(path as string, pathMode as "
     "integer) as folderitem\", not \"\" and \"GetFolderItem(path as string, pathMode as Integer) as folderitem\""},
    {"module", [](emu::ClassTexts& t) { t.globalMethod->first = "FolderItems"; }, "not \"FolderItems\" and"},
};

class ContractTexts : public SampleHost, public ::testing::WithParamInterface<Plant> {};

TEST_P(ContractTexts, EachTextThatDiffersIsOneContractFailure) {
  emu::ClassTexts texts = probeTexts();
  // The plant must come before the contracts are filled in, because the list there takes a copy of
  // texts.
  GetParam().plant(texts);
  emu::Config config;
  // The contract of another class is carried along; the "none" row expects it to add no failure.
  config.contracts = {emu::fileListZekTexts(), texts};
  load(config);
  // The texts handed over after registration: a font name and a prototype.
  emu::HostObject o = probe();
  emu::HostObject item = host().folderItemUtf8("C:\\a");
  // SystemPath makes the plugin hand over its font name, and Resolve below its global method's
  // prototype. Without these two calls the fontName, prototype and module rows would have nothing
  // to fail on.
  host().release(call(o, "SystemPath", {Value::Item(item)}).p);
  emu::HostString path = host().makeUtf8("C:\\a");
  host().release(call(o, "Resolve", {Value::Str(path)}).p);
  host().release(path);
  host().release(item);
  host().release(o);

  emu::Audit a = host().audit();
  // The unchanged contract must give no failure at all. This return leaves the fixture's expected
  // count untouched.
  if (!GetParam().failure) {
    EXPECT_EQ(a.contractFailures, 0) << a.describe();
    return;
  }
  EXPECT_EQ(a.contractFailures, GetParam().failures) << a.describe();
  // Only one message is looked for; where a plant causes two failures, the count above covers the
  // other.
  EXPECT_NE(a.describe().find(GetParam().failure), std::string::npos) << a.describe();
  expectedContractFailures = GetParam().failures;
}

// Names each test after its plant, so a failing row can be picked out or run by itself.
INSTANTIATE_TEST_SUITE_P(Plants, ContractTexts, ::testing::ValuesIn(kPlants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace emutest
