// The small shared rules: paths, dates, names, method lookup and the list of
// per-index methods.
#include <iterator>

#include "sample_host.h"

namespace emutest {
namespace {

TEST(WindowsPath, AUnixPathNamesTheZDriveAndEverySlashTurns) {
  const struct {
    const char* given;
    const char* want;
  } cases[] = {
      {"/home/u/a.dll", "Z:\\home\\u\\a.dll"},
      {"/", "Z:\\"},
      {"//server/share", "\\\\server\\share"},  // not a Unix path
      {"C:\\x\\y", "C:\\x\\y"},
      {"C:/x/y", "C:\\x\\y"},
      {"rel/a", "rel\\a"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(emu::windowsPath(std::string(c.given)), c.want) << c.given;
    EXPECT_EQ(emu::windowsPath(emu::fromUtf8(c.given)), emu::fromUtf8(c.want)) << c.given;
  }
}

TEST(Seconds1904, WholeSecondsFrom1904RoundedDownNegativeBefore) {
  constexpr int64_t k1904 = 95616288000000000;
  constexpr auto kSecond = static_cast<int64_t>(emu::kTicksPerSecond);
  const struct {
    int64_t ticks;
    double want;
  } cases[] = {
      {INT64_MIN, -931898832486.0},
      {-kSecond - 1, -9561628802.0},
      {-kSecond, -9561628801.0},
      {-1, -9561628801.0},  // down, not toward zero
      {0, -9561628800.0},
      {k1904 - 1, -1.0},
      {k1904, 0.0},
      {k1904 + kSecond - 1, 0.0},
      {k1904 + kSecond, 1.0},
      {INT64_MAX, 912775574885.0},
  };
  for (const auto& c : cases) EXPECT_EQ(emu::seconds1904(static_cast<uint64_t>(c.ticks)), c.want) << c.ticks;
}

TEST(SameName, CaseAsideAndNothingElse) {
  EXPECT_TRUE(emu::sameName("SortByCreationDate", "sortbycreationDATE"));
  EXPECT_TRUE(emu::sameName("", ""));
  EXPECT_FALSE(emu::sameName("Name", "Names"));
  EXPECT_FALSE(emu::sameName("Name", "Nam"));
  EXPECT_FALSE(emu::sameName("Item", "Itam"));
}

class FindMethod : public SampleHost {};

TEST_F(FindMethod, ByNameCaseAsideAndByEveryParameterType) {
  load();
  const emu::ClassInfo& probe = *host().findClass("Probe");
  using emu::Type;
  const emu::Method* add = emu::findMethod(probe, "ADD", {Type::Integer, Type::Integer});
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->name, "Add");
  EXPECT_EQ(emu::findMethod(probe, "Add", {emu::Value::Int(1), emu::Value::Int(2)}), add);
  EXPECT_EQ(emu::findMethod(probe, "Add", {Type::Integer}), nullptr);
  EXPECT_EQ(emu::findMethod(probe, "Add", {Type::Integer, Type::Double}), nullptr);
  EXPECT_EQ(emu::findMethod(probe, "Add", {emu::Value::Int(1), emu::Value::Dbl(2)}), nullptr);
  EXPECT_EQ(emu::findMethod(probe, "Subtract", {Type::Integer, Type::Integer}), nullptr);
}

// Each per-index method is declared in the class's contract with the one
// index parameter and its result type, and no other method takes an index.
TEST(PerIndexMethods, AreThoseTheContractDeclaresWithTheirResultTypes) {
  const struct {
    emu::Type type;
    const char* word;
  } words[] = {{emu::Type::Boolean, "boolean"}, {emu::Type::Integer, "integer"}, {emu::Type::Double, "double"},
               {emu::Type::String, "string"},   {emu::Type::FolderItem, "folderitem"},
               {emu::Type::MemoryBlock, "memoryblock"}};
  const emu::ClassTexts contract = emu::fileListZekTexts();
  size_t indexed = 0;
  for (const std::string& d : contract.declarations) indexed += d.find("(index as integer)") != std::string::npos;
  EXPECT_EQ(indexed, std::size(emu::kPerIndexMethods));
  for (const emu::PerIndexMethod& m : emu::kPerIndexMethods) {
    const char* word = nullptr;
    for (const auto& w : words)
      if (w.type == m.result) word = w.word;
    ASSERT_NE(word, nullptr) << m.name;
    const std::string want = std::string(m.name) + "(index as integer) as " + word;
    bool declared = false;
    for (const std::string& d : contract.declarations) declared = declared || emu::sameName(d, want);
    EXPECT_TRUE(declared) << want;
  }
}

}  // namespace
}  // namespace emutest
