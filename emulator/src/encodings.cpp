// Text-encoding codes of the host and their Windows code pages.
#include "emulator/utf8.h"
#include "internal.h"

namespace emu {

namespace {

constexpr UINT kUtf16Page = 1200;  // stands for the code 0x0100, handled without the platform

struct CodePage {
  uint32_t code;
  UINT page;
};

// The host's codes share their values with the Mac text-encoding constants.
constexpr CodePage kCodePages[] = {
    {kMacRoman, 10000},  {kUtf16, kUtf16Page}, {kUtf8, CP_UTF8},
    {kWindowsLatin1, 1252}, {0x0501, 1250},     {0x0502, 1251},
    {0x0503, 1253},      {0x0504, 1254},       {0x0505, 1255},
    {0x0506, 1256},      {0x0507, 1257},       {0x0508, 1258},
    {0x0400, 437},       {0x0410, 850},        {0x0420, 932},
    {0x0201, 28591},     {0x0600, 20127},
};

std::optional<UINT> codePage(uint32_t code) {
  for (const CodePage& c : kCodePages)
    if (c.code == code) return c.page;
  return std::nullopt;
}

}  // namespace

std::optional<std::wstring> decode(const std::string& bytes, uint32_t encoding) {
  std::optional<UINT> page = codePage(encoding);
  if (!page) return std::nullopt;
  if (*page == kUtf16Page) {
    std::wstring out(bytes.size() / 2, L'\0');  // an odd last byte is dropped
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<wchar_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                    static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return out;
  }
  if (bytes.empty()) return std::wstring();
  int n = MultiByteToWideChar(*page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(*page, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
  return out;
}

std::optional<std::string> encode(const std::wstring& text, uint32_t encoding, bool lookAlikes) {
  std::optional<UINT> page = codePage(encoding);
  if (!page) return std::nullopt;
  if (*page == kUtf16Page) {
    std::string out(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
      out[2 * i] = static_cast<char>(text[i] & 0xFF);
      out[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return out;
  }
  if (text.empty()) return std::string();
  // No best-fit mapping unless asked for: a character the code page lacks becomes '?', not a look-alike.
  DWORD flags = *page == CP_UTF8 || lookAlikes ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = *page == CP_UTF8 ? nullptr : "?";
  int n = WideCharToMultiByte(*page, flags, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              fallback, nullptr);
  if (n <= 0) return std::nullopt;
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(*page, flags, text.data(), static_cast<int>(text.size()), &out[0], n, fallback,
                      nullptr);
  return out;
}

std::string toUtf8(const std::wstring& text) { return encode(text, kUtf8).value_or(std::string()); }

std::wstring fromUtf8(const std::string& text) { return decode(text, kUtf8).value_or(std::wstring()); }

}  // namespace emu
