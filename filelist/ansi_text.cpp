#include "filelist/ansi_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "filelist/path_rules.h"
#include "host/code_pages.h"
#include "host/folder_items.h"
#include "platform/owned_block.h"

namespace filelist {
namespace {

bool IsAscii(const char* text, size_t bytes) {
  return std::all_of(text, text + bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The UTF-16 text may lie at an odd address.
bool ReadsBackAs(UINT page, const char* text, size_t bytes, const char* utf16, size_t units) {
  const auto wide = platform::AllocOwned<wchar_t>(units + 1);
  if (!wide) return false;
  const int got = platform::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text, static_cast<int>(bytes),
                                                wide.get(), static_cast<int>(units));
  return static_cast<size_t>(got) == units && std::memcmp(wide.get(), utf16, units * sizeof(wchar_t)) == 0;
}

// The text of one page in another, through UTF-16: empty where a character
// has no exact form there (the system would put a look-alike or '?'), or
// the text is longer than the ANSI functions take.
AnsiText Recoded(const char* text, size_t bytes, UINT from, UINT to) {
  wchar_t wide[MAX_PATH];
  const int units =
      platform::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text, static_cast<int>(bytes), wide, MAX_PATH);
  AnsiText out;
  BOOL inexact = FALSE;
  const int written = platform::WideCharToMultiByte(to, WC_NO_BEST_FIT_CHARS, wide, units, out.room(),
                                                    static_cast<int>(AnsiText::kRoom), &inexact);
  if (written <= 0 || inexact) return {};
  out.converted(static_cast<size_t>(written));
  return out;
}

}  // namespace

UINT FileApiCodePage() { return platform::AreFileApisANSI() ? platform::GetACP() : platform::GetOEMCP(); }

// Only a 0x5C that starts a character counts; 0x5C is never a lead byte, so
// the walk cannot end inside the last character.
bool EndsWithBackslash(const char* text, size_t bytes) {
  if (text[bytes - 1] != '\\') return false;
  const UINT page = FileApiCodePage();
  size_t start = 0;
  for (size_t i = 0; i < bytes; i += platform::IsDBCSLeadByteEx(page, static_cast<BYTE>(text[i])) ? 2 : 1) start = i;
  return start == bytes - 1;
}

bool WideNameOf(const char* name, UINT page, wchar_t (&wide)[MAX_PATH]) {
  return platform::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, name, -1, wide, MAX_PATH) > 0;
}

namespace {

// The folder's path for the ANSI functions reading in `page`: its path in
// the system encoding, where the host gives the folder's UTF-16 text and the
// bytes read back, by that page, as exactly that text (a conversion to
// look-alikes names another folder). Without that text, the system
// encoding's bytes converted to the page through UTF-16, with no look-alikes.
// Empty where neither can be exact, or when memory is short.
AnsiText AnsiFolderPath(host::StringRef path, host::HostString utf16, UINT page) {
  uint32_t encoding = 0;
  AnsiText system(host::FolderPathInSystemEncoding(std::move(path), &encoding));
  if (!system) return {};
  if (utf16)
    return ReadsBackAs(page, system.text(), system.bytes(), host::TextOf(utf16), host::WideLengthOf(utf16))
               ? std::move(system)
               : AnsiText();
  const UINT from = host::CodePageOf(encoding);
  if (from == page || IsAscii(system.text(), system.bytes())) return system;
  return from ? Recoded(system.text(), system.bytes(), from, page) : AnsiText();
}

// Whether the ANSI functions take this zero-terminated path: at most MAX_PATH
// characters with the terminator, in any form, the characters being what
// their conversion to UTF-16 makes of the bytes.
bool FitsAnsiFunctions(const char* path) {
  const int units = platform::MultiByteToWideChar(FileApiCodePage(), 0, path, -1, nullptr, 0);
  return units > 0 && units <= MAX_PATH;
}

}  // namespace

// An empty path names no folder: "\*.*" would list the root of the current
// drive. The ANSI functions read a pattern in its plain form only: they take
// no longer one, the \\?\ form included.
platform::OwnedBlock<char> AnsiPattern(host::StringRef path, host::HostString utf16, UINT page) {
  const AnsiText folder = AnsiFolderPath(std::move(path), utf16, page);
  if (folder.bytes() == 0) return nullptr;
  auto pattern = JoinPath<char>(folder.text(), folder.bytes(), "*.*", 3);
  if (!pattern || !FitsAnsiFunctions(pattern.get())) return nullptr;
  return pattern;
}

AnsiText HostFolderPath(host::StringRef path, host::HostString utf16, uint32_t& encoding) {
  AnsiText system(host::FolderPathInSystemEncoding(std::move(path), &encoding));
  if (!system || !utf16) return system;
  const UINT page = host::CodePageOf(encoding);
  return ReadsBackAs(page ? page : kLatin1Page, system.text(), system.bytes(), host::TextOf(utf16),
                     host::WideLengthOf(utf16))
             ? std::move(system)
             : AnsiText();
}

AnsiText HostName(const char* name, uint32_t encoding) {
  const size_t bytes = std::strlen(name);
  const UINT page = host::CodePageOf(encoding);
  // An encoding of no known page (or none: the host lacks the function) is
  // taken for the ANSI page, as the host's own conversions of paths are.
  if (!page || page == kLatin1Page || IsAscii(name, bytes)) return AnsiText(name, bytes);
  return Recoded(name, bytes, kLatin1Page, page);
}

}  // namespace filelist
