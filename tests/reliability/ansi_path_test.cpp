// The ANSI reading reads the folder it was asked for, or nothing: its path in
// the system encoding must read back as the folder's own path, and is read as
// the code page's characters, double-byte ones included.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "checked_run.h"
#include "emulator/utf8.h"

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
  EXPECT_EQ(run.control().of(SystemCall::FindFirstFileA).calls, 0);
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
  const int32_t before = run.control().of(SystemCall::FindFirstFileA).calls;
  HostObject m = run.list(accented);
  EXPECT_FALSE(run.ok(m));
  EXPECT_EQ(run.control().of(SystemCall::FindFirstFileA).calls, before);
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
// begin with ソ), and names with those second bytes come as their text, with
// their items.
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
  EXPECT_EQ(names, (std::vector<std::wstring>{L"\u30BD.txt", L"\u30DD"}));
  for (int32_t i = 0; i < run.count(l); ++i) EXPECT_EQ(run.itemPath(l, i), asked + L"\\" + *run.name(l, i)) << i;
  EXPECT_TRUE(run.finish());
}

// How the host gives the folder's path in UTF-16: as asked, or not at all
// (its conversion answers nil, or REALConvertString is found only by a later
// lookup than the reading's first).
enum class Utf16 { Given, Fails, FoundLate };

// A host whose conversions to UTF-16 answer nil, the others as asked.
void failUtf16(CheckedRun& run) {
  run.host().config().onHostCall = [&run](const std::string& function) {
    if (function == "REALConvertString")
      run.host().config().conversionsFail = run.host().calls().back().args.at(1) == emu::kUtf16;
  };
}

// RAII for SetFileApisToOEM, the system's own switch.
struct OemFileApis {
  explicit OemFileApis(bool on) : on(on) {
    if (on) SetFileApisToOEM();
  }
  ~OemFileApis() {
    if (on) SetFileApisToANSI();
  }
  bool on;
};

constexpr uint32_t kOemUs = 0x0400;  // the host's code for code page 437

// The file functions in the ANSI page or switched to the OEM one, by the
// layer's control or by SetFileApisToOEM itself: byte E9 is é by code page
// 1252 and Θ by 437, so the folder é, whose path the host gives in 1252, is
// Θ to the OEM page's functions. With the folder's UTF-16 text the bytes
// must read back as it; without it they are converted to the functions'
// page, or the list fails. The folder never lists its sibling's file.
struct Switched {
  const char* label;
  const wchar_t* asked;
  uint32_t systemEncoding;
  bool oem;
  bool byTheLayer;  // else SetFileApisToOEM
  Utf16 utf16;
  Dll dll;
  const wchar_t* lists;  // the file its list holds; null: not OK
};

void PrintTo(const Switched& s, std::ostream* os) { *os << s.label; }

class FileApisSwitchedToOem : public ::testing::TestWithParam<Switched> {};

TEST_P(FileApisSwitchedToOem, TheFolderIsReadByTheFileFunctionsPageOrNotAtAll) {
  const Switched& p = GetParam();
  ScratchFolder folder;
  folder.folder(L"\u00E9");
  folder.file(L"\u00E9\\e-acute.txt");
  folder.folder(L"\u0398");
  folder.file(L"\u0398\\theta.txt");
  ASSERT_EQ(emu::encode(L"\u00E9", emu::kWindowsLatin1), emu::encode(L"\u0398", kOemUs));
  emu::Config config;
  config.systemEncoding = p.systemEncoding;
  if (p.utf16 == Utf16::FoundLate) config.knownFrom["REALConvertString"] = 2;
  CheckedRun run(config, p.dll);
  if (p.utf16 == Utf16::Given || run.checking()) run.readWith(Reading::Ansi);
  if (p.oem && p.byTheLayer) run.control().fileApisOem = true;
  OemFileApis oem(p.oem && !p.byTheLayer);
  ASSERT_TRUE(run.start());
  if (p.utf16 == Utf16::Fails) failUtf16(run);
  const std::wstring asked = folder.join(p.asked);
  HostObject l = run.list(asked);
  EXPECT_EQ(run.ok(l), p.lists != nullptr);
  EXPECT_EQ(run.names(l), p.lists ? std::vector<std::wstring>{p.lists} : std::vector<std::wstring>{});
  if (p.lists) {
    const std::optional<std::wstring> item = run.itemPath(l, 0);
    EXPECT_TRUE(!item || *item == joined(asked, p.lists)) << emu::toUtf8(item.value_or(L""));
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(
    AnsiPath, FileApisSwitchedToOem,
    ::testing::Values(
        Switched{"eAcuteByTheLayer", L"\u00E9", emu::kWindowsLatin1, true, true, Utf16::Given, Dll::Checked, nullptr},
        Switched{"eAcuteBySetFileApisToOEM", L"\u00E9", emu::kWindowsLatin1, true, false, Utf16::Given, Dll::Checked,
                 nullptr},
        Switched{"eAcuteBySetFileApisToOEMProduct", L"\u00E9", emu::kWindowsLatin1, true, false, Utf16::Given,
                 Dll::Product, nullptr},
        Switched{"thetaByTheLayer", L"\u0398", kOemUs, true, true, Utf16::Given, Dll::Checked, L"theta.txt"},
        Switched{"thetaBySetFileApisToOEM", L"\u0398", kOemUs, true, false, Utf16::Given, Dll::Checked, L"theta.txt"},
        // No UTF-16 text: the bytes of 1252 converted to 437's.
        Switched{"eAcuteOemWithoutUtf16", L"\u00E9", emu::kWindowsLatin1, true, true, Utf16::Fails, Dll::Checked,
                 L"e-acute.txt"},
        Switched{"eAcuteOemWithConversionFoundLate", L"\u00E9", emu::kWindowsLatin1, true, true, Utf16::FoundLate,
                 Dll::Checked, L"e-acute.txt"},
        Switched{"eAcuteBySetFileApisToOEMWithoutUtf16Product", L"\u00E9", emu::kWindowsLatin1, true, false,
                 Utf16::Fails, Dll::Product, L"e-acute.txt"},
        Switched{"eAcuteBySetFileApisToOEMWithConversionFoundLateProduct", L"\u00E9", emu::kWindowsLatin1, true,
                 false, Utf16::FoundLate, Dll::Product, L"e-acute.txt"},
        Switched{"eAcuteAnsiPageWithoutUtf16", L"\u00E9", emu::kWindowsLatin1, false, true, Utf16::Fails,
                 Dll::Checked, L"e-acute.txt"},
        Switched{"eAcuteAnsiPageWithConversionFoundLate", L"\u00E9", emu::kWindowsLatin1, false, true,
                 Utf16::FoundLate, Dll::Checked, L"e-acute.txt"},
        // Θ has no form in 1252: no list by the ANSI page, its own by the OEM one.
        Switched{"thetaAnsiPageWithoutUtf16", L"\u0398", kOemUs, false, true, Utf16::Fails, Dll::Checked, nullptr},
        Switched{"thetaAnsiPageWithConversionFoundLate", L"\u0398", kOemUs, false, true, Utf16::FoundLate,
                 Dll::Checked, nullptr},
        Switched{"thetaOemWithoutUtf16", L"\u0398", kOemUs, true, true, Utf16::Fails, Dll::Checked, L"theta.txt"}),
    byLabel);

// Names as the page they were read in gives them: under the OEM page 437,
// é.txt is bytes 82 2E..., which Windows Latin-1 reads as ‚.txt, the name of
// its neighbour. Each name is its text, and no Item names the other file.
class OemNames : public ::testing::TestWithParam<std::tuple<Utf16, Dll>> {};

TEST_P(OemNames, AreTheirTextAndTheirItemsTheirOwn) {
  const auto& [utf16, dll] = GetParam();
  ScratchFolder folder;
  const std::wstring eAcute = L"\u00E9.txt", quote = L"\u201A.txt";
  folder.file(eAcute, 1);
  folder.file(quote, 2);
  CheckedRun run(dll);
  if (run.checking()) {
    run.readWith(Reading::Ansi);
    run.control().fileApisOem = true;
  }
  OemFileApis oem(!run.checking());
  ASSERT_TRUE(run.start());
  if (utf16 == Utf16::Fails) failUtf16(run);
  HostObject l = run.list(folder.path());
  if (run.checking()) {
    EXPECT_EQ(run.control().of(SystemCall::FindFirstFileA).calls, 1);
  }
  const std::vector<std::wstring> names = run.names(l);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(std::find(names.begin(), names.end(), eAcute), names.end()) << emu::toUtf8(names[0]);
  for (int32_t i = 0; i < 2; ++i) {
    const std::optional<std::wstring> item = run.itemPath(l, i);
    SCOPED_TRACE(emu::toUtf8(names[static_cast<size_t>(i)]) + ": " + emu::toUtf8(item.value_or(L"nil")));
    EXPECT_TRUE(!item || *item == folder.join(names[static_cast<size_t>(i)]));
    EXPECT_NE(item, folder.join(names[static_cast<size_t>(i)] == eAcute ? quote : eAcute));
  }
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(AnsiPath, OemNames,
                         ::testing::Values(std::tuple{Utf16::Given, Dll::Checked},
                                           std::tuple{Utf16::Fails, Dll::Checked},
                                           std::tuple{Utf16::Fails, Dll::Product}),
                         [](const auto& info) {
                           const Utf16 u = std::get<0>(info.param);
                           return std::string(u == Utf16::Given ? "utf16Given" : "withoutUtf16") + "_" +
                                  labelOf(std::get<1>(info.param));
                         });

// The host reads the path FolderItemFromPath is given in its system
// encoding: a name read in code page 1252 is converted to it, and has no item
// where it has no form there (õ is not in code page 1250; ä is E4 in both).
TEST(AnsiPath, AnItemsNameIsInTheSystemEncoding) {
  ScratchFolder folder;
  folder.file(L"\u00E4.txt");
  folder.file(L"\u00F5.txt");
  emu::Config config;
  config.systemEncoding = 0x0501;  // code page 1250
  CheckedRun run(config);
  run.readWith(Reading::Ansi);
  ASSERT_TRUE(run.start());
  HostObject l = run.list(folder.path());
  ASSERT_TRUE(run.ok(l));
  ASSERT_EQ(run.names(l), (std::vector<std::wstring>{L"\u00E4.txt", L"\u00F5.txt"}));
  EXPECT_EQ(run.itemPath(l, 0), folder.join(L"\u00E4.txt"));
  EXPECT_EQ(run.itemPath(l, 1), std::nullopt);
  EXPECT_TRUE(run.finish());
}

// A made-up ANSI name ending in a lead byte without its second byte is no text
// of code page 932, and no name the system gives: no path names it, and it
// cannot be shown as text. It is left out, and the list is not complete.
void __cdecl cutName(void*, int32_t, bool wide, void* data) {
  if (!wide) std::strcpy(static_cast<WIN32_FIND_DATAA*>(data)->cFileName, "a\x83");
}

TEST_P(DoubleByte, ANameThatIsNoTextOfTheCodePageIsLeftOut) {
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
  EXPECT_FALSE(run.ok(l));
  EXPECT_EQ(run.names(l), std::vector<std::wstring>{L"b.txt"});
  EXPECT_EQ(run.itemPath(l, 0), folder.join(L"b.txt"));
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(AnsiPath, DoubleByte,
                         ::testing::Values(FilePage{"ansiPage", 932, {}, false},
                                           FilePage{"oemPageAfterTheSwitch", {}, 932, true}),
                         byLabel);

}  // namespace
}  // namespace reliability
