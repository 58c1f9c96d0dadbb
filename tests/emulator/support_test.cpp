// The small shared rules: paths, dates, names, method lookup and the class's
// per-index methods; and the tests' scratch folders.
#include <windows.h>

#include "emulator/dates.h"
#include "emulator/file_list_zek.h"
#include "emulator/support.h"
#include "emulator/utf8.h"
#include "emulator/windows_path.h"
#include "sample_host.h"
#include "test_support.h"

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

TEST(EqualIgnoringCase, CaseAsideAndNothingElse) {
  EXPECT_TRUE(emu::equalIgnoringCase("SortByCreationDate", "sortbycreationDATE"));
  EXPECT_TRUE(emu::equalIgnoringCase("", ""));
  EXPECT_FALSE(emu::equalIgnoringCase("Name", "Names"));
  EXPECT_FALSE(emu::equalIgnoringCase("Name", "Nam"));
  EXPECT_FALSE(emu::equalIgnoringCase("Item", "Itam"));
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

// The methods that answer for one entry are read from the contract: those
// taking the index alone, in row order, each with its declared result; not
// Close, the sorts or the constructor that takes a list and an index.
TEST(PerIndexMethods, AreTheContractsDeclarationsOfTheIndexAlone) {
  using emu::Type;
  const std::vector<emu::PerIndexMethod>& methods = emu::fileListZekPerIndexMethods();
  ASSERT_EQ(methods.size(), 19u);
  const struct {
    size_t at;
    const char* name;
    Type result;
  } cases[] = {
      {0, "IsBundle", Type::Boolean},
      {2, "FSSpec", Type::MemoryBlock},
      {7, "Name", Type::String},
      {11, "Item", Type::FolderItem},
      {15, "LogicalResourceLength", Type::Double},  // the last before Close and the constructors
      {16, "CreationDate", Type::Double},
      {18, "WinFileAttributes", Type::Integer},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(methods[c.at].name, c.name) << c.at;
    EXPECT_EQ(methods[c.at].result, c.result) << c.name;
  }
}

// ./run test removes, and blames on the tests, what carries its run's mark.
TEST(ScratchFolder, TheNameBeginsWithTheRunsMark) {
  wchar_t mark[64];
  const DWORD n = GetEnvironmentVariableW(L"FLZ_TEST_MARK", mark, 64);
  const std::wstring prefix = n > 0 && n < 64 ? std::wstring(mark, n) : L"flz-";
  testsupport::ScratchFolder folder;
  const std::wstring name = folder.path().substr(folder.path().rfind(L'\\') + 1);
  EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << emu::toUtf8(name);
}

}  // namespace
}  // namespace emutest
