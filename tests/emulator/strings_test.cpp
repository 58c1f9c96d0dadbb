// Host strings as the plugin reads them, conversions, and releases.
#include <cstring>

#include "sample_host.h"

namespace emutest {
namespace {

using emu::Value;

class Strings : public SampleHost {};

TEST_F(Strings, RecordHoldsTextAfterAMarkerAndTwoZerosAfterIt) {
  load();
  emu::HostString s = host().makeString("abc", emu::kUtf8);
  const uint32_t* words = static_cast<const uint32_t*>(s);
  const char* buffer = reinterpret_cast<const char*>(static_cast<uintptr_t>(words[1]));
  EXPECT_NE(buffer[0], '\0');
  EXPECT_EQ(std::memcmp(buffer + 1, "abc\0\0", 5), 0);
  EXPECT_EQ(words[3], 3u);
  host().release(s);
}

TEST_F(Strings, PluginReadsTextAndLengthThroughItsTwoWords) {
  load();
  emu::HostObject o = probe();
  struct Case {
    std::string bytes;
    uint32_t encoding;
    int units;
  } cases[] = {
      {"h\xC3\xA9llo", emu::kUtf8, 3},
      {std::string("a\0b\0c\0d", 7), emu::kUtf16, 3},  // odd last byte dropped
      {"", emu::kWindowsLatin1, 0},
  };
  for (const Case& c : cases) {
    emu::HostString s = host().makeString(c.bytes, c.encoding);
    EXPECT_EQ(call(o, "ByteLength", {Value::Str(s)}).i, static_cast<int>(c.bytes.size()));
    EXPECT_EQ(call(o, "Units", {Value::Str(s)}).i, c.units);
    EXPECT_TRUE(call(o, "Terminated", {Value::Str(s)}).b);

    // REALBuildString copies the bytes and leaves the copy untagged.
    emu::HostString copy = call(o, "Copy", {Value::Str(s)}).p;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(host().bytes(copy), c.bytes);
    EXPECT_EQ(host().encoding(copy), emu::kNoEncoding);
    host().release(copy);
    host().release(s);
  }
  EXPECT_EQ(host().utf8(nullptr), "");
  emu::HostString nil = call(o, "Copy", {Value::Str(nullptr)}).p;  // a nil string reads as empty
  EXPECT_EQ(host().bytes(nil), "");
  host().release(nil);
  host().release(o);
}

TEST_F(Strings, SetStringEncodingTagsInPlace) {
  load();
  emu::HostObject o = probe();
  emu::HostString s = host().makeString("caf\xE9", emu::kNoEncoding);
  emu::HostString tagged = call(o, "Tagged", {Value::Str(s), Value::Int(emu::kWindowsLatin1)}).p;
  EXPECT_EQ(host().encoding(tagged), emu::kWindowsLatin1);
  EXPECT_EQ(host().utf8(tagged), "caf\xC3\xA9");
  EXPECT_EQ(host().encoding(s), emu::kNoEncoding);
  host().release(tagged);
  host().release(s);
  host().release(o);
}

// "café €" in each encoding: é and € sit at different places in 1252 and Mac Roman.
struct Encoded {
  uint32_t code;
  std::string bytes;
};
const Encoded kCafe[] = {
    {emu::kUtf8, "caf\xC3\xA9 \xE2\x82\xAC"},
    {emu::kUtf16, std::string("c\0a\0f\0\xE9\0 \0\xAC\x20", 12)},
    {emu::kWindowsLatin1, "caf\xE9 \x80"},
    {emu::kMacRoman, "caf\x8E \xDB"},
    {0x0501, "caf\xE9 \x80"},  // Windows Latin-2 (1250) agrees with 1252 here
};

class Conversions : public SampleHost {
 protected:
  // The plugin's REALConvertString of bytes tagged `from` to `to`; nullopt for nil.
  std::optional<std::string> convert(const std::string& bytes, uint32_t from, uint32_t to,
                                     uint32_t* tag = nullptr) {
    emu::HostObject o = probe();
    emu::HostString s = host().makeString(bytes, from);
    emu::HostString out = call(o, "Convert", {Value::Str(s), Value::Int(static_cast<int32_t>(to))}).p;
    EXPECT_EQ(host().bytes(s), bytes);  // the source stays as it was
    host().release(s);
    host().release(o);
    if (!out) return std::nullopt;
    if (tag) *tag = host().encoding(out);
    std::string result = host().bytes(out);
    host().release(out);
    return result;
  }
};

TEST_F(Conversions, EveryDirection) {
  load();
  for (const Encoded& from : kCafe)
    for (const Encoded& to : kCafe) {
      uint32_t tag = 0;
      EXPECT_EQ(convert(from.bytes, from.code, to.code, &tag), to.bytes)
          << std::hex << from.code << " -> " << to.code;
      EXPECT_EQ(tag, to.code);
    }
}

TEST_F(Conversions, UnrepresentableCharactersBecomeQuestionMarks) {
  load();
  struct Case {
    std::string utf8;
    uint32_t to;
    std::string expected;
  } cases[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC", emu::kWindowsLatin1, "??"},  // 日本
      {"\xE6\x97\xA5\xE6\x9C\xAC", emu::kMacRoman, "??"},
      {"\xC4\x81", emu::kWindowsLatin1, "?"},   // ā: no best-fit 'a'
      {"\xCF\x80", emu::kWindowsLatin1, "?"},   // π: not in 1252 ...
      {"\xCF\x80", emu::kMacRoman, "\xB9"},     // ... but in Mac Roman
      {"\xC5\x82", 0x0501, "\xB3"},             // ł in Latin-2
      {"\xF0\x9F\x98\x80", emu::kUtf16, std::string("\x3D\xD8\x00\xDE", 4)},  // a surrogate pair
  };
  for (const Case& c : cases) EXPECT_EQ(convert(c.utf8, emu::kUtf8, c.to), c.expected) << c.utf8;
}

TEST_F(Conversions, NilWhenTheHostCannotConvert) {
  emu::Config config;
  config.conversionsFail = true;
  load(config);
  EXPECT_EQ(convert("abc", emu::kUtf8, emu::kUtf16), std::nullopt);
  host().config().conversionsFail = false;
  EXPECT_EQ(convert("abc", emu::kUtf8, 0x12345), std::nullopt);           // unknown target
  EXPECT_EQ(convert("abc", emu::kNoEncoding, emu::kUtf8), std::nullopt);  // untagged source
  EXPECT_EQ(convert("abc", emu::kUtf8, emu::kUtf16), std::string("a\0b\0c\0", 6));
}

TEST_F(Strings, DoubleReleaseIsCountedNotFatal) {
  load();
  emu::HostObject o = probe();
  emu::HostString s = host().makeUtf8("x");
  call(o, "Unlock", {Value::Str(s)});  // the plugin releases a reference it never owned
  EXPECT_EQ(host().audit().strings, 0);
  host().release(s);                   // the owner's release comes too late
  EXPECT_EQ(host().audit().doubleReleases, 1);
  call(o, "Unlock", {Value::Str(s)});  // and the plugin's again, through REALUnlockString
  int local = 0;
  host().release(&local);              // never made by this host
  emu::Audit a = host().audit();
  EXPECT_EQ(a.doubleReleases, 3);
  EXPECT_EQ(a.unlocks, 2);
  EXPECT_NE(a.describe().find("double release: REALUnlockString of string"), std::string::npos) << a.describe();
  EXPECT_TRUE(host().isString(s));     // the dead record is still recognised
  host().release(o);
  expectedDoubleReleases = 3;
}

}  // namespace
}  // namespace emutest
