// The ANSI reading reads the folder it was asked for, or nothing: its path in
// the system encoding must read back as the folder's own path, and is read as
// the code page's characters, double-byte ones included.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "checked_run.h"

namespace reliability {
namespace {

using testsupport::ScratchFolder;

constexpr uint32_t kShiftJis = 0x0420;  // the host's code for code page 932

// The bytes of a text in an encoding, each widened as the checking layer
// records paths and as Windows Latin-1 shows ANSI names.
std::wstring widened(const std::string& bytes) {
  std::wstring out;
  for (char b : bytes) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(b)));
  return out;
}

std::wstring asLatin1(const std::wstring& text, uint32_t encoding) {
  return emu::decode(emu::encode(text, encoding).value(), emu::kWindowsLatin1).value();
}

// A host whose conversion to the system encoding gives look-alikes turns the
// path of İx into that of its sibling Ix: no list, never the sibling's.
TEST(AnsiPath, ALookAlikeOfTheFolderGivesNoList) {
  ASSERT_EQ(emu::encode(L"\u0130x", emu::kWindowsLatin1, true), "Ix") << "the system's look-alike";
  ScratchFolder folder;
  const std::wstring asked = folder.folder(L"\u0130x");
  folder.file(L"\u0130x\\own.txt");
  const std::wstring sibling = folder.folder(L"Ix");
  folder.file(L"Ix\\sibling.txt");
  emu::Config config;
  config.lookAlikes = true;
  CheckedRun run(config);
  run.readWith(Reading::Ansi);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(asked);
  EXPECT_FALSE(run.ok(l));
  EXPECT_EQ(run.count(l), 0);
  EXPECT_EQ(run.control().ansiFindFirstCalls, 0);
  HostObject s = run.list(sibling);
  EXPECT_TRUE(run.ok(s));
  EXPECT_EQ(run.names(s), std::vector<std::wstring>{L"sibling.txt"});
  EXPECT_TRUE(run.finish());
}

// A host that converts nothing: its own text is read only when it is the same
// in every code page.
TEST(AnsiPath, UnconvertedTextIsReadOnlyWhenPureAscii) {
  ScratchFolder folder;
  const std::wstring ascii = folder.folder(L"plain");
  folder.file(L"plain\\a.txt");
  const std::wstring accented = folder.folder(L"caf\u00E9");
  folder.file(L"caf\u00E9\\b.txt");
  emu::Config config;
  config.conversionsFail = true;
  CheckedRun run(config);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(ascii);
  EXPECT_TRUE(run.ok(l));
  EXPECT_EQ(run.names(l), std::vector<std::wstring>{L"a.txt"});
  const int32_t before = run.control().ansiFindFirstCalls;
  HostObject m = run.list(accented);
  EXPECT_FALSE(run.ok(m));
  EXPECT_EQ(run.control().ansiFindFirstCalls, before);
  EXPECT_TRUE(run.finish());
}

// Which code page the file functions use: the ANSI one, or the OEM one after
// the switch (the other stays 1252 or 437).
struct FilePage {
  const char* label;
  std::optional<UINT> ansiPage, oemPage;
  bool switched;
};

void PrintTo(const FilePage& p, std::ostream* os) { *os << p.label; }

void choose(FaultControl& c, const FilePage& p) {
  c.codePage = p.ansiPage;
  c.oemCodePage = p.oemPage;
  c.fileApisOem = p.switched;
}

class DoubleByte : public ::testing::TestWithParam<FilePage> {};

// In code page 932 "ソ" is 83 5C and "ポ" 83 7C: a folder whose name ends in
// ソ gets its separator (without it, ソ*.* lists the parent's entries that
// begin with ソ), and names with those second bytes keep their items.
TEST_P(DoubleByte, CharactersEndingIn5CAnd7CAreNoSeparators) {
  ScratchFolder folder;
  const std::wstring asked = folder.folder(L"\u30BD");
  folder.file(L"\u30BD\\\u30BD.txt");
  folder.file(L"\u30BD\\\u30DD");
  folder.file(L"\u30BDx.txt");  // beside it, in the parent
  emu::Config config;
  config.systemEncoding = kShiftJis;
  CheckedRun run(config);
  run.readWith(Reading::Ansi);
  choose(run.control(), GetParam());
  ASSERT_TRUE(run.start());
  HostObject l = run.list(asked);
  EXPECT_TRUE(run.ok(l));
  EXPECT_EQ(run.control().lastOpened, widened(emu::encode(asked, kShiftJis).value() + "\\*.*"));
  std::vector<std::wstring> names = run.names(l);
  std::sort(names.begin(), names.end());
  std::vector<std::wstring> own{asLatin1(L"\u30BD.txt", kShiftJis), asLatin1(L"\u30DD", kShiftJis)};
  std::sort(own.begin(), own.end());
  EXPECT_EQ(names, own);
  for (int32_t i = 0; i < run.count(l); ++i) {
    // The host reads the byte path by its code page, Wine's 1252 here.
    const std::wstring name = *run.name(l, i);
    const std::wstring wide = name == asLatin1(L"\u30BD.txt", kShiftJis) ? L"\u30BD.txt" : L"\u30DD";
    EXPECT_EQ(run.itemPath(l, i), asLatin1(asked + L"\\" + wide, kShiftJis)) << i;
  }
  EXPECT_TRUE(run.finish());
}


// The file functions switched to the OEM code page, by the layer's control or
// by SetFileApisToOEM itself: byte E9 is é by code page 1252 and Θ by 437, so
// the folder é, whose path the host gives in 1252, is Θ to the find
// functions. It never lists Θ's file; Θ, by a host whose system encoding is
// 437, lists its own.
struct Switched {
  const char* label;
  const wchar_t* asked;
  uint32_t systemEncoding;
  bool byTheLayer;  // else SetFileApisToOEM
  Dll dll;
  bool ok;
};

void PrintTo(const Switched& s, std::ostream* os) { *os << s.label; }

class FileApisSwitchedToOem : public ::testing::TestWithParam<Switched> {};

TEST_P(FileApisSwitchedToOem, TheFolderIsReadByTheOemPageOrNotAtAll) {
  const Switched& p = GetParam();
  ScratchFolder folder;
  folder.folder(L"\u00E9");
  folder.file(L"\u00E9\\e-acute.txt");
  folder.folder(L"\u0398");
  folder.file(L"\u0398\\theta.txt");
  ASSERT_EQ(emu::encode(L"\u00E9", emu::kWindowsLatin1), emu::encode(L"\u0398", 0x0400));
  emu::Config config;
  config.systemEncoding = p.systemEncoding;
  CheckedRun run(config, p.dll);
  run.readWith(Reading::Ansi);
  if (p.byTheLayer) run.control().fileApisOem = true;
  struct OemFileApis {
    explicit OemFileApis(bool on) : on(on) {
      if (on) SetFileApisToOEM();
    }
    ~OemFileApis() {
      if (on) SetFileApisToANSI();
    }
    bool on;
  } oem(!p.byTheLayer);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder.join(p.asked));
  EXPECT_EQ(run.ok(l), p.ok);
  const std::wstring own = std::wstring(p.asked) == L"\u0398" ? L"theta.txt" : L"e-acute.txt";
  EXPECT_EQ(run.names(l), p.ok ? std::vector<std::wstring>{own} : std::vector<std::wstring>{});
  if (p.ok) {
    EXPECT_EQ(run.itemPath(l, 0).has_value(), true);
  }
  EXPECT_TRUE(run.finish());
}

constexpr uint32_t kOemUs = 0x0400;  // the host's code for code page 437

INSTANTIATE_TEST_SUITE_P(
    AnsiPath, FileApisSwitchedToOem,
    ::testing::Values(Switched{"eAcuteByTheLayer", L"\u00E9", emu::kWindowsLatin1, true, Dll::Checked, false},
                      Switched{"eAcuteBySetFileApisToOEM", L"\u00E9", emu::kWindowsLatin1, false, Dll::Checked, false},
                      Switched{"eAcuteBySetFileApisToOEMProduct", L"\u00E9", emu::kWindowsLatin1, false, Dll::Product,
                               false},
                      Switched{"thetaByTheLayer", L"\u0398", kOemUs, true, Dll::Checked, true},
                      Switched{"thetaBySetFileApisToOEM", L"\u0398", kOemUs, false, Dll::Checked, true}),
    byLabel);

// A made-up ANSI name ending in a lead byte without its second byte is no text
// of code page 932: no path names it, so it has no item.
void __cdecl cutName(void*, int32_t, bool wide, void* data) {
  if (!wide) std::strcpy(static_cast<WIN32_FIND_DATAA*>(data)->cFileName, "a\x83");
}

TEST_P(DoubleByte, ANameThatIsNoTextOfTheCodePageHasNoItem) {
  ScratchFolder folder;
  folder.file(L"b.txt");
  emu::Config config;
  config.systemEncoding = kShiftJis;
  CheckedRun run(config);
  run.readWith(Reading::Ansi);
  FaultControl& c = run.control();
  choose(c, GetParam());
  ASSERT_TRUE(run.start());
  c.syntheticEntries = 1;
  c.describeSynthetic = &cutName;
  HostObject l = run.list(folder.path());
  c.syntheticEntries = {};
  c.describeSynthetic = nullptr;
  ASSERT_TRUE(run.ok(l));
  const std::vector<std::wstring> names = run.names(l);
  ASSERT_EQ(names.size(), 2u);
  for (int32_t i = 0; i < 2; ++i) {
    if (names[static_cast<size_t>(i)] == L"b.txt")
      EXPECT_EQ(run.itemPath(l, i), folder.join(L"b.txt"));
    else
      EXPECT_EQ(run.itemPath(l, i), std::nullopt) << "the cut name";
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(AnsiPath, DoubleByte,
                         ::testing::Values(FilePage{"ansiPage", 932, {}, false},
                                           FilePage{"oemPageAfterTheSwitch", {}, 932, true}),
                         byLabel);

}  // namespace
}  // namespace reliability
