// Host strings: records laid out as the plugin reads them.
#include <algorithm>

#include "emulator/utf8.h"
#include "internal.h"

namespace emu {

StringRecord* State::newString(const std::string& bytes, uint32_t encoding) {
  auto record = std::make_unique<StringRecord>();
  // A plugin that reads the text from the buffer's first byte sees the marker.
  record->buffer.assign(bytes.size() + 3, '\0');
  record->buffer[0] = kStringMarker;
  std::copy(bytes.begin(), bytes.end(), record->buffer.begin() + 1);
  record->encoding = encoding;
  record->words[kStringRefsWord] = 1;
  record->words[kStringBufferWord] = word(record->buffer.data());
  record->words[kStringEncodingWord] = encoding;
  record->words[kStringLengthWord] = static_cast<uint32_t>(bytes.size());
  return keep(strings, std::move(record));
}

HostString Host::makeString(const std::string& bytes, uint32_t encoding) {
  return impl_->newString(bytes, encoding)->handle();
}

std::string Host::bytes(HostString s) const {
  StringRecord* r = impl_->anyString(s);
  return r ? r->text() : std::string();
}

uint32_t Host::encoding(HostString s) const {
  StringRecord* r = impl_->anyString(s);
  return r ? r->encoding : kNoEncoding;
}

std::string Host::utf8(HostString s) const {
  StringRecord* r = impl_->anyString(s);
  if (!r) return std::string();
  // Untagged or unknown: the bytes as they are.
  std::optional<std::wstring> text = decode(r->text(), r->encoding);
  return text ? toUtf8(*text) : r->text();
}

bool Host::isString(HostString s) const { return impl_->anyString(s) != nullptr; }

}  // namespace emu
