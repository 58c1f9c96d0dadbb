// The cases. Each makes what it is named for in its folder, in the verbatim
// form where a name needs it, checks the folder as any folder is checked, and
// holds the list to what the class reference promises for the case.
#include <windows.h>
#include <aclapi.h>
#include <winioctl.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "emulator/dates.h"
#include "emulator/utf8.h"
#include "interrupts.h"
#include "printers.h"
#include "scratch_cases.h"
#include "scratch_folder.h"
#include "system_reading.h"

namespace flzcheck {

namespace {

using flzcli::Sort;
using flzcli::WalkOptions;
using Names = std::vector<std::wstring>;

constexpr WalkOptions kRecursive{Sort::None, true};

std::string utf8(const std::wstring& s) { return emu::toUtf8(s); }
std::string quoted(const std::wstring& s) { return flzcli::shown(utf8(s)); }

// Ticks of 100 ns since 1601, UTC, the unit file times are kept in. The weekday is passed as 0
// because the conversion ignores it. The high half is widened before the shift, since shifting a
// 32-bit value by 32 is undefined.
uint64_t fileTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms = 0) {
  const SYSTEMTIME t{year, month, 0, day, hour, minute, second, ms};
  FILETIME f{};
  SystemTimeToFileTime(&t, &f);
  return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

std::string shownTime(uint64_t ticks) { return flzcli::utcDateTime(emu::seconds1904(ticks)); }

// The listed folder's list: OK, and exactly these names.
void expectListed(CaseRun& run, const PluginFolder& f, Names names) {
  run.expect(f.ok, "OK is true");
  Names got;
  // A nil name is kept as a text no case makes, so it fails the comparison instead of dropping out
  // of it.
  for (const PluginEntry& e : f.entries) got.push_back(e.name.value_or(L"(nil)"));
  // Both sides are sorted, since this makes no claim about order. Duplicates stay in, so a name
  // listed twice, or one left over in the folder, makes the two unequal.
  std::sort(got.begin(), got.end());
  std::sort(names.begin(), names.end());
  run.expect(got == names, "the list holds the " + std::to_string(names.size()) + " names made, each once");
}

void files(CaseRun& run, const Names& names) {
  for (const std::wstring& n : names) run.makeFile(n);
}

// The names made are the names the system lists: a file system that stores
// another name (one cut to fit its limit, say) skips the case.
void systemHolds(CaseRun& run, const Names& names) {
  // Reads the system's own listing, so a name the file system altered is told apart from one the
  // plugin got wrong. Cases call this after making the files and before checking the plugin's
  // list.
  const SystemListing listed = listFolder(verbatimPath(run.folder()));
  for (const std::wstring& n : names) {
    bool found = false;
    for (const SystemEntry& e : listed.entries) found = found || e.name == n;
    if (!found)
      throw Skip{"the file system keeps another name than the one made, " + (n.size() > 40 ? "" : quoted(n) + ", ") +
                 "of " + std::to_string(n.size()) + " units: the folder lists no entry of that name"};
  }
}

// Names of one kind: made, and listed exactly (the check compares each name,
// unit for unit, and opens each Item).
void namesCase(CaseRun& run, const Names& names) {
  files(run, names);
  systemHolds(run, names);
  expectListed(run, run.check().back(), names);
}

// Names no path names exactly: each is listed, with every answer, and no Item.
void namesWithoutItem(CaseRun& run, const Names& without, const Names& with = {}) {
  Names all = without;
  all.insert(all.end(), with.begin(), with.end());
  files(run, all);
  systemHolds(run, all);
  const PluginFolder f = run.check().back();
  expectListed(run, f, all);
  for (const std::wstring& n : without) run.expect(!CaseRun::entryNamed(f, n).item, "the Item of " + quoted(n) + " is nil");
  for (const std::wstring& n : with) run.expect(CaseRun::entryNamed(f, n).item.has_value(), "the Item of " + quoted(n) + " is not nil");
}

// Returns 0 when the volume cannot be read, which callers take as no feature supported, and then
// leaves longest as it was, so the caller's own default stands.
uint32_t volumeFlags(const std::wstring& folder, DWORD* longest = nullptr) {
  wchar_t root[MAX_PATH + 1];
  DWORD serial = 0, maxName = 0, flags = 0;
  if (!GetVolumePathNameW(folder.c_str(), root, MAX_PATH + 1) ||
      !GetVolumeInformationW(root, nullptr, 0, &serial, &maxName, &flags, nullptr, 0))
    return 0;
  if (longest) *longest = maxName;
  return flags;
}

void latin1(CaseRun& run) { namesCase(run, {L"café.txt", L"Ærøskøbing", L"naïve résumé.doc", L"ß", L"ÿ", L"¡¿ «»"}); }
void greek(CaseRun& run) { namesCase(run, {L"Ελληνικά", L"αβγ.txt", L"ΣΊΣΥΦΟΣ", L"ς"}); }
void cjk(CaseRun& run) { namesCase(run, {L"日本語.txt", L"中文", L"한국어", L"ソ表", L"〜"}); }
void surrogatePairs(CaseRun& run) { namesCase(run, {L"😀", L"𝄞 music", L"𠀋", L"a😀b"}); }

// The longest name the volume takes, of one unit a character or of wide
// ones ending in a surrogate pair.
void longestName(CaseRun& run, bool wide) {
  DWORD longest = 255;
  volumeFlags(run.folder(), &longest);
  // Capped at 255 even if the volume reports more. With 255 the wide name is 253 ideographs and a
  // pair of two units, 763 bytes in UTF-8; the other is 251 letters and ".txt".
  const size_t units = std::min<DWORD>(longest, 255);
  namesCase(run, {wide ? std::wstring(units - 2, L'語') + L"😀" : std::wstring(units - 4, L'n') + L".txt"});
  run.note("a name of " + std::to_string(units) + " units");
}
// These two fit the table's signature; the row that names longestName picks this overload by its
// type.
void longestName(CaseRun& run) { longestName(run, false); }
void longestWideName(CaseRun& run) { longestName(run, true); }

// Names that look the same or fold into each other but are different: precomposed and combining é,
// the letter K and the Kelvin sign U+212A, full-width and plain letters. Normalising anywhere on
// the way would merge two of them or change one, and the list would no longer match.
void lookAlikes(CaseRun& run) {
  namesCase(run, {L"ABC", L"ＡＢＣ", L"\u00e9", L"e\u0301", L"ﬁle", L"file", L"K", L"\u212a", L"．", L"．．"});
}

// Windows strips trailing dots from a plain path, so no such path reaches these files. "twin" is
// the file that a plain path to "twin." would open.
void trailingDots(CaseRun& run) { namesWithoutItem(run, {L"twin.", L"dots..", L"..."}, {L"twin"}); }
// Trailing spaces are stripped the same way, but a leading space is kept, so " leading" has an
// Item.
void trailingSpaces(CaseRun& run) { namesWithoutItem(run, {L"twin ", L"spaces  "}, {L"twin", L" leading"}); }
// A device name counts with an extension and in any letter case. CONSOLE and com10 only begin like
// one, since the port digits end at 9, so they keep their Items.
void deviceNames(CaseRun& run) {
  namesWithoutItem(run, {L"CON", L"nul.txt", L"AUX", L"PRN.log", L"com1", L"LPT9.x"}, {L"CONSOLE", L"com10"});
}
void consoleNames(CaseRun& run) { namesWithoutItem(run, {L"CONIN$", L"conout$.txt", L"CONOUT$"}); }
void superscriptDevices(CaseRun& run) { namesWithoutItem(run, {L"COM\u00b9", L"COM\u00b2.txt", L"LPT\u00b3"}); }

void loneSurrogate(CaseRun& run) {
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the b would
  // join \xd800.
  const std::wstring name = L"a\xd800" L"b";
  run.makeFile(name);
  // Not run through namesCase: the host reads the surrogate as U+FFFD, so the list never holds the
  // name as it was made.
  const PluginFolder f = run.check().back();
  run.expect(f.ok && f.entries.size() == 1, "OK is true, and the one entry is listed");
  const PluginEntry& e = CaseRun::entryNamed(f, L"a\ufffd" L"b");
  run.expect(!e.item, "its Item is nil");
}

void punctuation(CaseRun& run) {
  namesCase(run, {L"!#$%&'()+,;=@[]^_`{}~", L"a b", L"50% off", L"semi;colon", L"[brackets]", L"x,y", L"a^b", L"-dash"});
}

void dotNames(CaseRun& run) {
  run.makeFolder(L".git");
  files(run, {L".hidden", L"plain", L"a.b.c"});
  expectListed(run, run.check().back(), {L".git", L".hidden", L"plain", L"a.b.c"});
}

void caseTwins(CaseRun& run) {
  // The folder is made case-sensitive where the system can (NTFS with the
  // per-folder flag); elsewhere the second name opens the first.
  using SetInformation = LONG(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, int);
  using ToError = ULONG(NTAPI*)(LONG);
  // Both functions are looked up at run time; if either is not found, the flag stays unset and the
  // skip's text says so.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto set = reinterpret_cast<SetInformation>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")));
  auto toError = reinterpret_cast<ToError>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
  std::string flag = "the folder's case-sensitive flag was not set";
  // Opening a folder this way needs FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE folder = CreateFileW(verbatimPath(run.folder()).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder != INVALID_HANDLE_VALUE && set && toError) {
    IO_STATUS_BLOCK io{};
    ULONG caseSensitive = 1;  // FILE_CS_FLAG_CASE_SENSITIVE_DIR
    const LONG status = set(folder, &io, &caseSensitive, sizeof caseSensitive, 71 /* FileCaseSensitiveInformation */);
    flag = status == 0 ? "the folder is flagged case-sensitive" : "flagging the folder case-sensitive failed: " + systemMessage(toError(status));
  }
  if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
  // The flag has to be in place by now, as it decides whether the next name is a second file or
  // the first one again.
  run.makeFile(L"Twin");
  try {
    run.makeFile(L"twin");
  } catch (const Skip& s) {
    // Thrown anew with the outcome of the flagging added, so the reader learns why the folder
    // stayed case-insensitive.
    throw Skip{"the folder is not case-sensitive: " + s.reason + "; " + flag};
  }
  namesCase(run, {L"Twin", L"twin"});
}

void sizeZero(CaseRun& run) {
  run.makeFile(L"empty");
  run.makeFolder(L"folder");
  const PluginFolder f = run.check().back();
  expectListed(run, f, {L"empty", L"folder"});
  // The folder counts as well: its sizes are held to 0 like those of the empty file.
  for (const PluginEntry& e : f.entries) run.expect(e.logicalLength == 0 && e.physicalLength == 0, "size 0: " + quoted(*e.name));
}

void pastFourGiB(CaseRun& run) {
  // Sizes on both sides of the 32-bit limit. 4GiB-1 fits the low half alone, 4GiB has a low half
  // of 0, and 5GiB+7 has both halves set (1 and 0x40000007), so a half that is lost or swapped
  // shows.
  const struct {
    const wchar_t* name;
    uint64_t size;
  } sizes[] = {{L"4GiB-1", 0xFFFFFFFFull}, {L"4GiB", 0x100000000ull}, {L"5GiB+7", 0x140000007ull}};
  const bool sparse = (volumeFlags(run.folder()) & FILE_SUPPORTS_SPARSE_FILES) != 0;
  // Without sparse files the system may have to allocate the full sizes. If the free space cannot
  // be read, the case goes ahead and lets SetEndOfFile decide.
  if (!sparse) {
    ULARGE_INTEGER free{};
    if (GetDiskFreeSpaceExW(run.folder().c_str(), &free, nullptr, nullptr) && free.QuadPart < 0x400000000ull)
      throw Skip{"the file system has no sparse files, and less than 16 GiB are free for the files' 13 GiB"};
  }
  for (const auto& s : sizes) {
    HANDLE file = CreateFileW(run.verbatim(s.name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) run.skip("CreateFileW", GetLastError());
    DWORD ignored = 0;
    // The mark comes before the size is set, so that the range can be a hole that takes no space.
    if (sparse) DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(s.size);
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!sized) run.skip("SetEndOfFile(" + std::to_string(s.size) + " bytes)", error);
  }
  const PluginFolder f = run.check().back();
  for (const auto& s : sizes) {
    const PluginEntry& e = CaseRun::entryNamed(f, s.name);
    // Doubles hold whole numbers exactly up to 2^53, so plain equality is right. The physical
    // length is expected to be the full size too, even for a sparse file that occupies almost
    // nothing.
    run.expect(e.logicalLength == static_cast<double>(s.size) && e.physicalLength == static_cast<double>(s.size),
               "the size of " + quoted(s.name) + " is " + std::to_string(s.size));
  }
  if (sparse) run.note("sparse files");
}

// Files dated as asked, where the file system keeps those dates; each read
// back as seconds since 1904.
struct Dated {
  const wchar_t* name;
  uint64_t ticks;
  double seconds1904;
};
void datesCase(CaseRun& run, const std::vector<Dated>& dated) {
  for (const Dated& d : dated) {
    run.makeFile(d.name);
    // Compared with what was read back, tick for tick, because file systems round: one with
    // two-second steps cannot keep an odd second, and that is not held against the plugin.
    const FileData kept = run.setTimes(d.name, d.ticks, d.ticks);
    if (kept.written != d.ticks || kept.created != d.ticks)
      throw Skip{"the file system keeps " + shownTime(d.ticks) + " as " + shownTime(kept.written) + " (written), " +
                 shownTime(kept.created) + " (created)"};
  }
  const PluginFolder f = run.check().back();
  for (const Dated& d : dated) {
    const PluginEntry& e = CaseRun::entryNamed(f, d.name);
    char want[40];
    std::snprintf(want, sizeof want, "%.0f", d.seconds1904);
    run.expect(e.created == d.seconds1904 && e.modified == d.seconds1904, "both dates of " + quoted(d.name) + " read " + want);
  }
}
// One second after the start of 1601, so the answer is 1 minus the seconds between 1601 and 1904,
// far below zero.
void dates1601(CaseRun& run) { datesCase(run, {{L"1601", emu::kTicksPerSecond, 1.0 - emu::kSeconds1601To1904}}); }
// The half second shows the rounding: -0.5 goes down to -1. Cutting off toward zero would give 0,
// the same answer as for 1904 itself.
void dates1904(CaseRun& run) {
  datesCase(run, {{L"1904", fileTime(1904, 1, 1, 0, 0, 0), 0.0},
                  {L"half a second before 1904", fileTime(1903, 12, 31, 23, 59, 59, 500), -1.0}});
}
// The first second past a signed 32-bit Unix time: 2147483648 seconds since 1970 plus 2082844800
// from 1904 to 1970 make 4230328448.
void dates2038(CaseRun& run) { datesCase(run, {{L"2038", fileTime(2038, 1, 19, 3, 14, 8), 4230328448.0}}); }
void dates30827(CaseRun& run) {
  const uint64_t last = fileTime(30827, 12, 31, 23, 59, 59);
  datesCase(run, {{L"30827", last, emu::seconds1904(last)}});
}

void everyAttribute(CaseRun& run) {
  const struct {
    const wchar_t* name;
    DWORD bits;
  } set[] = {{L"READONLY", FILE_ATTRIBUTE_READONLY},
             {L"HIDDEN", FILE_ATTRIBUTE_HIDDEN},
             {L"SYSTEM", FILE_ATTRIBUTE_SYSTEM},
             {L"ARCHIVE", FILE_ATTRIBUTE_ARCHIVE},
             {L"NORMAL", FILE_ATTRIBUTE_NORMAL},
             {L"TEMPORARY", FILE_ATTRIBUTE_TEMPORARY},
             {L"OFFLINE", FILE_ATTRIBUTE_OFFLINE},
             {L"NOT_CONTENT_INDEXED", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
             {L"all of them", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED}};
  std::string kept, dropped;
  Names names;
  for (const auto& s : set) {
    run.makeFile(s.name);
    names.push_back(s.name);
    if (!SetFileAttributesW(run.verbatim(s.name).c_str(), s.bits)) run.skip("SetFileAttributesW", GetLastError());
    const DWORD now = GetFileAttributesW(run.verbatim(s.name).c_str());
    // Only single attributes are sorted into kept and dropped. NORMAL means that no other is set,
    // and set[8] is the row of all of them, so a row inserted before it must move that index.
    if (s.bits != FILE_ATTRIBUTE_NORMAL && s.bits != set[8].bits)
      ((now & s.bits) ? kept : dropped) += " " + utf8(s.name);
  }
  run.makeFolder(L"read-only hidden folder");
  names.push_back(L"read-only hidden folder");
  if (!SetFileAttributesW(run.verbatim(L"read-only hidden folder").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN))
    run.skip("SetFileAttributesW", GetLastError());
  expectListed(run, run.check().back(), names);
  // Which attributes stick depends on the file system, so this is a note and not an expectation.
  run.note("the system keeps" + (kept.empty() ? " none" : kept) + (dropped.empty() ? "" : "; drops" + dropped));
}

// An attribute set by an operation of its own; skipped where the system has
// no such operation or does not show the attribute after it.
void setByOperation(CaseRun& run, DWORD attribute, const char* operation, bool (*apply)(const std::wstring& path)) {
  run.makeFile(L"file", 4096);
  const std::wstring path = run.verbatim(L"file");
  if (!apply(path)) run.skip(operation, GetLastError());
  if (!(GetFileAttributesW(path.c_str()) & attribute))
    throw Skip{std::string(operation) + " answered success, but the system shows no such attribute on the file"};
  const PluginFolder f = run.check().back();
  run.expect((static_cast<DWORD>(CaseRun::entryNamed(f, L"file").attributes) & attribute) != 0, "the attribute is set");
}
void compressed(CaseRun& run) {
  setByOperation(run, FILE_ATTRIBUTE_COMPRESSED, "FSCTL_SET_COMPRESSION", [](const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    USHORT format = COMPRESSION_FORMAT_DEFAULT;
    DWORD ignored = 0;
    const bool done = DeviceIoControl(file, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &ignored, nullptr);
    // The error is carried past CloseHandle, because the caller reads GetLastError after this
    // returns false.
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return done;
  });
}
void encrypted(CaseRun& run) {
  setByOperation(run, FILE_ATTRIBUTE_ENCRYPTED, "EncryptFileW",
                 [](const std::wstring& path) { return EncryptFileW(path.c_str()) != FALSE; });
}

void pastMaxPath(CaseRun& run) {
  std::wstring relative;
  // Adds levels of 100 units until the plain path exceeds 300 units (MAX_PATH is 260). From a base
  // of 50 units the lengths run 50, 151, 252, 353, so three levels are made. Each level is made
  // before the next, as a folder needs its parent.
  while (run.plain(relative).size() <= MAX_PATH + 40) {
    relative += (relative.empty() ? L"" : L"\\") + std::wstring(100, L'd');
    run.makeFolder(relative);
  }
  files(run, {relative + L"\\a.txt", relative + L"\\b.txt"});
  run.makeFolder(relative + L"\\sub");
  const std::vector<PluginFolder> f = run.check(run.plain(relative), kRecursive);
  expectListed(run, f.back(), {L"a.txt", L"b.txt", L"sub"});
  run.note("a path of " + std::to_string(run.plain(relative).size()) + " units");
}

// A link to a folder reads as a directory with the reparse bit, and the walk
// does not enter it.
void expectLink(CaseRun& run, const std::wstring& name, bool directory) {
  // The listed folder comes last, after the sub-folders the walk entered, hence back().
  const PluginFolder f = run.check(L"", kRecursive).back();
  const PluginEntry& e = CaseRun::entryNamed(f, name);
  run.expect((static_cast<DWORD>(e.attributes) & FILE_ATTRIBUTE_REPARSE_POINT) != 0, quoted(name) + " has the reparse bit");
  run.expect(e.directory == directory, quoted(name) + (directory ? " is a directory" : " is not a directory"));
}

void junction(CaseRun& run) {
  run.makeFolder(L"target");
  run.makeFile(L"target\\inside");
  run.makeFolder(L"junction");
  // FILE_FLAG_OPEN_REPARSE_POINT opens the folder itself and not what it may lead to, so the
  // reparse data lands on it.
  HANDLE link = CreateFileW(run.verbatim(L"junction").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (link == INVALID_HANDLE_VALUE) run.skip("opening the junction's folder", GetLastError());
  const std::wstring target = run.verbatim(L"target").substr(4);  // the plain full path
  const std::wstring substitute = L"\\??\\" + target;
  // A mount point's reparse data: the tag, then the two names, each with its zero.
  std::vector<BYTE> data(16 + (substitute.size() + target.size() + 2) * sizeof(wchar_t));
  auto word = [&](size_t at, size_t value) {
    data[at] = static_cast<BYTE>(value);
    data[at + 1] = static_cast<BYTE>(value >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::copy_n(reinterpret_cast<const BYTE*>(&tag), 4, data.begin());
  // The data length leaves out the 8-byte header, and the name lengths leave out the closing
  // zeros; all count bytes. For a target C:\t (4 units) the substitute has 8 units: the buffer is
  // 16 + 14 * 2 = 44 bytes, this field 36, the substitute lies at 0 with length 16, and the
  // display name at 18 with length 8.
  word(4, data.size() - 8);
  word(8, 0);
  word(10, substitute.size() * 2);
  word(12, (substitute.size() + 1) * 2);
  word(14, target.size() * 2);
  std::copy_n(reinterpret_cast<const BYTE*>(substitute.c_str()), (substitute.size() + 1) * 2, data.begin() + 16);
  std::copy_n(reinterpret_cast<const BYTE*>(target.c_str()), (target.size() + 1) * 2,
              data.begin() + 16 + (substitute.size() + 1) * 2);
  DWORD ignored = 0;
  const bool made = DeviceIoControl(link, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()), nullptr,
                                    0, &ignored, nullptr);
  const DWORD error = GetLastError();
  CloseHandle(link);
  if (!made) run.skip("FSCTL_SET_REPARSE_POINT", error);
  expectLink(run, L"junction", true);
}

void symbolicLinks(CaseRun& run) {
  run.makeFolder(L"target");
  run.makeFile(L"target file");
  const DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE, with developer mode
  const struct {
    const wchar_t *link, *target;
    DWORD flags;
  } links[] = {{L"folder link", L"target", SYMBOLIC_LINK_FLAG_DIRECTORY}, {L"file link", L"target file", 0}};
  // The targets are relative, so each link resolves against the folder it is in.
  for (const auto& [link, target, flags] : links) {
    const std::wstring path = run.verbatim(link);
    bool made = CreateSymbolicLinkW(path.c_str(), target, flags | unprivileged);
    // Systems that do not know the unprivileged flag reject it as an invalid parameter; the second
    // try leaves it out and then needs the privilege.
    if (!made && GetLastError() == ERROR_INVALID_PARAMETER) made = CreateSymbolicLinkW(path.c_str(), target, flags);
    if (!made) run.skip("CreateSymbolicLinkW", GetLastError());
    // GetFileAttributesW reads the link and does not follow it, so this finds out whether a link
    // exists, not whether its target does.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
      throw Skip{"CreateSymbolicLinkW answered success, but no link is there: " + systemMessage(GetLastError())};
  }
  expectLink(run, L"folder link", true);
  expectLink(run, L"file link", false);
}

void hardLink(CaseRun& run) {
  run.makeFile(L"original", 12345);
  if (!CreateHardLinkW(run.verbatim(L"link").c_str(), run.verbatim(L"original").c_str(), nullptr))
    run.skip("CreateHardLinkW", GetLastError());
  const PluginFolder f = run.check().back();
  // A hard link is a second entry for the same file, so both names have to be listed; the link
  // count is only noted.
  expectListed(run, f, {L"original", L"link"});
  run.expect(CaseRun::entryNamed(f, L"link").logicalLength == 12345, "the link has the original's size");
  run.note("the file has " + std::to_string(run.dataOf(L"link").links) + " links");
}

void beingWritten(CaseRun& run) {
  HANDLE file = CreateFileW(run.verbatim(L"growing").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) run.skip("CreateFileW", GetLastError());
  // Closes the file on return and on a throw alike; until then it stays open, which the case
  // depends on.
  std::unique_ptr<void, decltype(&CloseHandle)> open(file, CloseHandle);
  const std::vector<char> block(65536, 'x');
  DWORD written = 0;
  for (int k = 0; k < 3; ++k)
    if (!WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr)) run.skip("WriteFile", GetLastError());
  FlushFileBuffers(file);
  const PluginFolder f = run.check().back();  // while the file is open
  expectListed(run, f, {L"growing"});
  char size[64];
  // 3 blocks of 65536 make 196608. The size is noted and not asserted, since a directory entry may
  // lag behind a file that is still open.
  std::snprintf(size, sizeof size, "open with 196608 bytes written: listed with %.0f", CaseRun::entryNamed(f, L"growing").logicalLength);
  run.note(size);
}

void changingFolder(CaseRun& run) {
  constexpr int kStaying = 2000;
  Names staying;
  for (int k = 0; k < kStaying; ++k) {
    // Looked at every 200 files, so an interrupt need not wait for all 2000.
    if (k % 200 == 0) stopIfInterrupted();
    wchar_t name[32];
    std::swprintf(name, 32, L"stays %04d", k);
    staying.push_back(name);
    run.makeFile(name);
  }
  // Files come and go from the moment the list asks the host for the
  // folder's path until the list is made.
  std::atomic<bool> stop{false};
  std::atomic<int> churned{0}, failed{0};
  std::atomic<DWORD> firstError{0};
  std::thread churn;
  const std::wstring folder = verbatimPath(run.folder());
  // The first host call starts the thread; later ones find it joinable and return at once. The
  // hook and the thread use this function's locals by reference, so the hook must be cleared and
  // the thread joined before the function is left.
  run.host().config().onHostCall = [&](const std::string&) {
    if (churn.joinable()) return;
    churn = std::thread([&] {
      for (int k = 0; !stop; ++k) {
        HANDLE f = CreateFileW(entryPath(folder, L"comes " + std::to_wstring(k)).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
          CloseHandle(f);
        } else if (failed++ == 0) {
          firstError = GetLastError();
        }
        // Each file goes eight rounds after it came, so about eight exist at a time: round 8
        // deletes "comes 0".
        if (k >= 8) DeleteFileW(entryPath(folder, L"comes " + std::to_wstring(k - 8)).c_str());
        ++churned;
      }
    });
    while (churned < 4) Sleep(1);  // the changes have begun
  };
  std::vector<PluginFolder> f;
  try {
    f = run.check(L"", {}, false);
  } catch (...) {
    // Destroying a thread that is still joinable ends the process, so it is stopped and joined
    // here before the exception goes on.
    stop = true;
    if (churn.joinable()) churn.join();
    run.host().config().onHostCall = nullptr;
    throw;
  }
  stop = true;
  if (churn.joinable()) churn.join();
  run.host().config().onHostCall = nullptr;
  run.expect(f.back().ok, "OK is true");
  int listed = 0;
  // Only the staying names are counted; how many of the others are seen depends on timing.
  for (const PluginEntry& e : f.back().entries) listed += e.name && e.name->rfind(L"stays ", 0) == 0;
  run.expect(listed == kStaying, "each of the 2000 entries that stayed is listed once");
  run.note(std::to_string(churned - failed) + " files made meanwhile" +
           (failed ? ", " + std::to_string(failed.load()) + " not: " + systemMessage(firstError) : ""));
}

void unreadableFolder(CaseRun& run) {
  run.makeFolder(L"locked");
  run.makeFile(L"locked\\inside");
  const std::wstring path = run.verbatim(L"locked");
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sid;
  if (!CreateWellKnownSid(WinWorldSid, nullptr, sid, &sidSize)) run.skip("CreateWellKnownSid", GetLastError());
  PACL old = nullptr, denying = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                                      nullptr, &descriptor);
  if (error != ERROR_SUCCESS) run.skip("GetNamedSecurityInfoW", error);
  EXPLICIT_ACCESSW deny{};
  deny.grfAccessPermissions = FILE_LIST_DIRECTORY;
  deny.grfAccessMode = DENY_ACCESS;
  deny.grfInheritance = NO_INHERITANCE;
  // The trustee keeps a pointer to sid and no copy, so the buffer must last until SetEntriesInAclW
  // has run.
  BuildTrusteeWithSidW(&deny.Trustee, sid);
  // The new list is old plus one denial, put ahead of the grants so that it wins. old points into
  // descriptor, which is why that is freed only afterwards.
  error = SetEntriesInAclW(1, &deny, old, &denying);
  if (error == ERROR_SUCCESS)
    error = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, denying, nullptr);
  LocalFree(denying);
  LocalFree(descriptor);
  // The rights come back whatever happens, so that the folder can be removed.
  struct Reopen {
    std::wstring path;
    ~Reopen() { openToEveryone(path); }
  } reopen{path};
  // Tested only now, after reopen exists, so that its destructor also runs when this skips.
  if (error != ERROR_SUCCESS) run.skip("SetNamedSecurityInfoW", error);
  if (listFolder(path).read)
    throw Skip{"the system still lists the folder after everyone was denied listing it (this user passes every "
               "access check, or the file system keeps no rights)"};
  const PluginFolder f = run.check(run.plain(L"locked")).back();
  run.expect(!f.ok && f.entries.empty(), "OK is false, and Count 0");
}

// A list of a list's sub-folder (each one of a walk), of a file, and of an
// index out of range.
void subLists(CaseRun& run) {
  run.makeFolder(L"a");
  run.makeFolder(L"a\\b");
  run.makeFolder(L"a\\b\\c");
  files(run, {L"f.txt", L"a\\in a", L"a\\b\\in b", L"a\\b\\c\\in c"});
  const std::vector<PluginFolder> walked = run.check(L"", kRecursive);
  run.expect(walked.size() == 4, "the walk made a list of each of the 4 folders, each from another list");
  emu::Host& h = run.host();
  emu::HostObject item = h.folderItem(run.folder());
  emu::HostObject list = h.construct("FileListZEK", {emu::Value::Item(item)});
  // Given back right after the constructor has had it and before the result is tested, so that it
  // is released either way.
  h.release(item);
  if (!list) throw std::runtime_error("the class could not construct a list from a folder item");
  const int32_t count = h.property(list, "Count").i;
  // Found by name, because the case relies on no order. If the file is not listed, this stays -1,
  // and the expectation on a file's list fails.
  int32_t file = -1;
  for (int32_t i = 0; i < count; ++i)
    if (h.callString(list, "Name", {emu::Value::Int(i)}) == std::optional<std::string>("f.txt")) file = i;
  struct Sub {
    bool ok;
    int32_t count;
    std::optional<std::wstring> folder;
  };
  // Makes the list of one entry of another list and reads what it needs before closing it. A nil
  // Folder stays nullopt, so it cannot be mistaken for an empty path.
  auto sub = [&](emu::HostObject from, int32_t index) {
    emu::HostObject s = h.construct("FileListZEK", {emu::Value::Obj(from), emu::Value::Int(index)});
    if (!s) throw std::runtime_error("the class could not construct a list from another list");
    Sub out{h.property(s, "OK").b, h.property(s, "Count").i, std::nullopt};
    if (void* f = h.property(s, "Folder").p) out.folder = h.folderPath(f);
    h.call(s, "Close");
    h.release(s);
    return out;
  };
  const Sub ofFile = sub(list, file);
  run.expect(!ofFile.ok && ofFile.folder == run.plain(L"f.txt"), "the list of a file's index: OK false, Folder that file");
  // count is the first index past the end, and -1 the one before the start.
  for (const int32_t index : {count, -1}) {
    const Sub out = sub(list, index);
    run.expect(!out.ok && out.count == 0 && !out.folder, "the list of index " + std::to_string(index) + ": empty");
  }
  const Sub ofNil = sub(nullptr, 0);
  run.expect(!ofNil.ok && ofNil.count == 0 && !ofNil.folder, "the list of a nil list: empty");
  h.call(list, "Close");
  h.release(list);
}

void sorts(CaseRun& run) {
  // Modification dates in an order the names do not have, creation dates in
  // the opposite one, and three entries dated alike.
  const int order[] = {3, 1, 5, 2, 4};
  for (int k = 0; k < 5; ++k) {
    const std::wstring name = L"s" + std::to_wstring(k + 1);
    run.makeFile(name);
    // With order 3, 1, 5, 2, 4 the second time puts the files as s2, s4, s1, s5, s3 and the first
    // as s3, s5, s1, s4, s2, so neither sort can pass by leaving them in name order.
    run.setTimes(name, fileTime(2010 - order[k], 1, 1, 0, 0, 0), fileTime(2000 + order[k], 1, 1, 0, 0, 0));
  }
  for (const wchar_t* tie : {L"tie a", L"tie b", L"tie c"}) {
    run.makeFile(tie);
    // All three share one instant in both dates, so the dates give them no order among themselves.
    run.setTimes(tie, fileTime(2003, 6, 1, 0, 0, 0), fileTime(2003, 6, 1, 0, 0, 0));
  }
  std::string ties;
  for (const auto& [sort, key] : {std::pair{Sort::Modification, "modification"}, std::pair{Sort::Creation, "creation"}}) {
    const PluginFolder f = run.check(L"", {sort, false}).back();
    expectListed(run, f, {L"s1", L"s2", L"s3", L"s4", L"s5", L"tie a", L"tie b", L"tie c"});
    bool ascending = true;
    std::string order;
    for (size_t k = 0; k < f.entries.size(); ++k) {
      const PluginEntry& e = f.entries[k];
      const double date = sort == Sort::Modification ? e.modified : e.created;
      // Not below its predecessor is enough, so equal dates pass; the order the ties end in is
      // only gathered for the note.
      if (k > 0) ascending = ascending && date >= (sort == Sort::Modification ? f.entries[k - 1].modified : f.entries[k - 1].created);
      if (e.name && e.name->rfind(L"tie ", 0) == 0) order += (order.empty() ? "" : ", ") + utf8(e.name->substr(4));
    }
    run.expect(ascending, std::string("by ") + key + " date: ascending");
    ties += std::string(ties.empty() ? "" : "; ") + "by " + key + ": the ties a, b, c end " + order;
  }
  // By one date, then by the other: in the order of the second alone.
  emu::Host& h = run.host();
  emu::HostObject item = h.folderItem(run.folder());
  emu::HostObject list = h.construct("FileListZEK", {emu::Value::Item(item)});
  h.release(item);
  if (!list) throw std::runtime_error("the class could not construct a list from a folder item");
  h.call(list, "SortByModificationDate");
  h.call(list, "SortByCreationDate");
  bool ascending = true;
  // Below any date a file can have, so the first entry passes.
  double last = -1e300;
  for (int32_t i = 0; i < h.property(list, "Count").i; ++i) {
    const double date = h.call(list, "CreationDate", {emu::Value::Int(i)})->d;
    ascending = ascending && date >= last;
    last = date;
  }
  h.call(list, "Close");
  h.release(list);
  run.expect(ascending, "sorted by modification, then by creation: in creation order");
  run.note(ties);
}

void emptyFolder(CaseRun& run) {
  const PluginFolder f = run.check().back();
  run.expect(f.ok && f.count == 0 && f.entries.empty(), "OK true, Count 0");
}

void missingFolder(CaseRun& run) {
  const PluginFolder f = run.check(run.plain(L"missing")).back();
  run.expect(!f.ok && f.count == 0, "OK false, Count 0");
}

void fileAsFolder(CaseRun& run) {
  run.makeFile(L"file", 10);
  const PluginFolder f = run.check(run.plain(L"file")).back();
  run.expect(!f.ok && f.count == 0, "OK false, Count 0");
}

void manyEntries(CaseRun& run) {
  Names names;
  for (int k = 0; k < 3000; ++k) {
    if (k % 200 == 0) stopIfInterrupted();
    wchar_t name[128];
    // Eleven units of "entry 0000 " and 90 of x make 101 a name, within the 128 of the buffer, and
    // 303000 units of names in all.
    std::swprintf(name, 128, L"entry %04d %ls", k, std::wstring(90, L'x').c_str());
    names.push_back(name);
    run.makeFile(name);
  }
  expectListed(run, run.check().back(), names);
}

// A folder whose name the plain form would change, beside the folder it
// would become: handed over as flz-list hands it, it lists itself.
void namedFolder(CaseRun& run, const std::wstring& name, const std::wstring& sibling) {
  // Each folder holds one file named after the folder, so the list itself tells which of the two
  // was opened: for "q " it must hold "in [q ]", and "in [q]" would mean the space was lost on the
  // way.
  for (const std::wstring& folder : {name, sibling}) {
    run.makeFolder(folder);
    run.makeFile(folder + L"\\in [" + folder + L"]");
  }
  expectListed(run, run.check(run.plain(name)).back(), {L"in [" + name + L"]"});
}
void folderWithSpace(CaseRun& run) { namedFolder(run, L"q ", L"q"); }
void folderWithDot(CaseRun& run) { namedFolder(run, L"q.", L"q"); }
void folderNamedCon(CaseRun& run) { namedFolder(run, L"CON", L"CONSOLE"); }

}  // namespace

const std::vector<ScratchCase>& scratchCases() {
  // Built on the first call and kept to the end of the program, so the returned reference stays
  // valid. The case functions sit in an unnamed namespace, so one without a row here never runs.
  static const std::vector<ScratchCase> cases = {
      {"names-latin1", latin1},
      {"names-greek", greek},
      {"names-cjk", cjk},
      {"names-surrogate-pairs", surrogatePairs},
      {"name-255-units", longestName},
      {"name-255-units-wide", longestWideName},
      {"names-look-alike", lookAlikes},
      {"names-punctuation", punctuation},
      {"names-dot-first", dotNames},
      {"names-trailing-dots", trailingDots},
      {"names-trailing-spaces", trailingSpaces},
      {"names-devices", deviceNames},
      {"names-console", consoleNames},
      {"names-superscript-devices", superscriptDevices},
      {"names-lone-surrogate", loneSurrogate},
      {"names-case-twins", caseTwins},
      {"size-zero", sizeZero},
      {"sizes-past-4gib", pastFourGiB},
      {"dates-1601", dates1601},
      {"dates-1904", dates1904},
      {"dates-2038", dates2038},
      {"dates-30827", dates30827},
      {"attributes-every-one", everyAttribute},
      {"attribute-compressed", compressed},
      {"attribute-encrypted", encrypted},
      {"folder-past-max-path", pastMaxPath},
      {"folder-named-with-space", folderWithSpace},
      {"folder-named-with-dot", folderWithDot},
      {"folder-named-con", folderNamedCon},
      {"folder-empty", emptyFolder},
      {"folder-missing", missingFolder},
      {"folder-a-file", fileAsFolder},
      {"folder-unreadable", unreadableFolder},
      {"folder-many-entries", manyEntries},
      {"folder-changing", changingFolder},
      {"link-junction", junction},
      {"link-symbolic", symbolicLinks},
      {"link-hard", hardLink},
      {"file-being-written", beingWritten},
      {"sub-lists", subLists},
      {"sorts-and-ties", sorts},
  };
  return cases;
}

}  // namespace flzcheck
