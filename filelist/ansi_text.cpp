#include "filelist/ansi_text.h"

#include <cstring>
#include <utility>

#include "host/folder_items.h"
#include "platform/owned_block.h"

namespace filelist {
namespace {

// The code page the ANSI file functions read paths and give names in.
UINT FileApiPage() { return platform::AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

// The UTF-16 text may lie at an odd address.
bool ReadsBackAs(const char* text, size_t bytes, const char* utf16, size_t units) {
  const auto wide = platform::AllocOwned<wchar_t>(units + 1);
  if (!wide) return false;
  const int got = platform::MultiByteToWideChar(FileApiPage(), MB_ERR_INVALID_CHARS, text, static_cast<int>(bytes),
                                                wide.get(), static_cast<int>(units));
  return static_cast<size_t>(got) == units && std::memcmp(wide.get(), utf16, units * sizeof(wchar_t)) == 0;
}

}  // namespace

// Only a 0x5C that starts a character counts; 0x5C is never a lead byte, so
// the walk cannot end inside the last character.
bool EndsWithBackslash(const char* text, size_t bytes) {
  if (text[bytes - 1] != '\\') return false;
  const UINT page = FileApiPage();
  size_t start = 0;
  for (size_t i = 0; i < bytes; i += platform::IsDBCSLeadByteEx(page, static_cast<BYTE>(text[i])) ? 2 : 1) start = i;
  return start == bytes - 1;
}

bool WideNameOf(const char* name, wchar_t (&wide)[MAX_PATH]) {
  return platform::MultiByteToWideChar(FileApiPage(), MB_ERR_INVALID_CHARS, name, -1, wide, MAX_PATH) > 0;
}

// The characters are what the functions' conversion to UTF-16 makes of the bytes.
bool FitsAnsiFunctions(const char* path) {
  const int units = platform::MultiByteToWideChar(FileApiPage(), 0, path, -1, nullptr, 0);
  return units > 0 && units <= MAX_PATH;
}

host::StringRef AnsiFolderPath(host::StringRef path, host::HostString utf16) {
  host::StringRef ansi = host::FolderPathInSystemEncoding(std::move(path));
  if (!ansi || !utf16) return ansi;
  if (!ReadsBackAs(host::TextOf(ansi.get()), host::NarrowLengthOf(ansi.get()), host::TextOf(utf16),
                   host::WideLengthOf(utf16)))
    return {};
  return ansi;
}

}  // namespace filelist
