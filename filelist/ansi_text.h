// Text as the ANSI file functions read it: bytes of the code page they use
// (the ANSI one, or the OEM one once a program has switched them), read as
// that code page's characters: in a double-byte code page the second byte of
// a character may be 0x5C or 0x7C, and is then no backslash or bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "host/string_ref.h"
#include "platform/owned_block.h"
#include "platform/platform.h"

namespace filelist {

// The page the ANSI names of an entry are kept in, tagged Windows Latin-1:
// names read in any other page are kept as UTF-16.
constexpr UINT kLatin1Page = 1252;

// The code page the ANSI file functions read paths and give names in, now.
UINT FileApiCodePage();

// Whether the last character of the text (bytes > 0) is a backslash.
bool EndsWithBackslash(const char* text, size_t bytes);
inline bool EndsWithBackslash(const wchar_t* text, size_t units) { return text[units - 1] == L'\\'; }

// The name's characters in that page as UTF-16, terminator included; false
// when the bytes are no text of the page, or too many.
bool WideNameOf(const char* name, UINT page, wchar_t (&wide)[MAX_PATH]);

// Bytes of a path for the ANSI functions or the host: a host string as it
// is, bytes that outlive this, or a conversion held here. The ANSI functions
// take no path past MAX_PATH characters, so no conversion needs more room.
class AnsiText {
 public:
  static constexpr size_t kRoom = 2 * MAX_PATH;  // MAX_PATH characters of a double-byte page

  AnsiText() = default;
  explicit AnsiText(host::StringRef s) : string_(std::move(s)), bytes_(host::NarrowLengthOf(string_.get())) {}
  AnsiText(const char* kept, size_t bytes) : kept_(kept), bytes_(bytes) {}
  explicit operator bool() const { return string_ || kept_ || converted_; }
  const char* text() const { return converted_ ? room_ : kept_ ? kept_ : host::TextOf(string_.get()); }
  size_t bytes() const { return bytes_; }

  // Room for a conversion of up to kRoom bytes, and its length once written.
  char* room() { return room_; }
  void converted(size_t bytes) {
    converted_ = true;
    bytes_ = bytes;
  }

 private:
  host::StringRef string_;
  const char* kept_ = nullptr;
  bool converted_ = false;
  char room_[kRoom + 1] = {};  // ends in a zero
  size_t bytes_ = 0;
};

// The ANSI reading's search pattern, for the ANSI find functions reading in
// `page`: the folder's path for them (see AnsiFolderPath) and "*.*". Empty
// where that path cannot be exact or is empty, where the functions would not
// take the pattern, or when memory is short.
platform::OwnedBlock<char> AnsiPattern(host::StringRef path, host::HostString utf16, UINT page);

// The same folder's path for the host to read (in the system encoding, its
// bytes read back by that encoding's page as the UTF-16 text where there is
// one), and the name, bytes of kLatin1Page, in that encoding; each empty
// where it cannot be exact. An encoding of no page known here is read as
// kLatin1Page.
AnsiText HostFolderPath(host::StringRef path, host::HostString utf16, uint32_t& encoding);
AnsiText HostName(const char* name, uint32_t encoding);

}  // namespace filelist
