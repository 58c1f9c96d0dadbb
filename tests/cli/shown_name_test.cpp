// The table's names: shown, never obeyed, character by character.
#include <gtest/gtest.h>

#include "printers.h"

namespace {

struct Case {
  const char* name;
  const char* shown;
};

TEST(ShownName, EscapesWhatATerminalWouldObey) {
  const Case cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xC3\xA9"},
      {"two\nlines\r\t\x1b[2J\x7f", "two\\nlines\\r\\t\\x1b[2J\\x7f"},
      {"back\\slash", "back\\\\slash"},
      // C1: CSI and NEL, the first and the last.
      {"\xC2\x9B" "31m \xC2\x85 \xC2\x80 \xC2\x9F", "\\u{9b}31m \\u{85} \\u{80} \\u{9f}"},
      // Line and paragraph separators, bidirectional marks, embeddings and isolates.
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u{2028}b\\u{2029}"},
      {"\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F", "\\u{61c}\\u{200e}\\u{200f}"},
      {"\xE2\x80\xAA\xE2\x80\xAE" "cod.exe", "\\u{202a}\\u{202e}cod.exe"},
      {"\xE2\x81\xA6\xE2\x81\xA9", "\\u{2066}\\u{2069}"},
      // Their neighbours are ordinary characters: NBSP, U+2027, U+202F, U+206A.
      {"\xC2\xA0\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xAA", "\xC2\xA0\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xAA"},
      // Not UTF-8: a stray byte, an overlong form, a surrogate, a cut sequence.
      {"\xFF" "a\x80", "\\xffa\\x80"},
      {"\xC0\xAF", "\\xc0\\xaf"},
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"end\xE6\x97", "end\\xe6\\x97"},
      // All at once stays one row.
      {"x\xC2\x9B\xC2\x85\xE2\x80\xAE\xFF\n", "x\\u{9b}\\u{85}\\u{202e}\\xff\\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(flzcli::shownName(c.name), c.shown) << c.shown;
}

TEST(ShownName, APathKeepsItsBackslashes) {
  EXPECT_EQ(flzcli::shownName("Z:\\tmp\\a\xE2\x80\xAE\x1b", false), "Z:\\tmp\\a\\u{202e}\\x1b");
}

// A path: each separator one backslash, each character by the name rules, and
// in quotes when a name in it begins or ends with a space (or it is empty).
TEST(ShownPath, ShowsEveryNameOfAPath) {
  const Case cases[] = {
      {"Z:\\tmp\\n240_x", "Z:\\tmp\\n240_x"},
      {"Z:\\tmp\\a\xE2\x80\xAE\x1b\n", "Z:\\tmp\\a\\u{202e}\\x1b\\n"},
      {"Z:\\tmp\\a b\\c", "Z:\\tmp\\a b\\c"},
      {"Z:\\tmp\\ ", "\"Z:\\tmp\\ \""},
      {"Z:\\tmp\\ \\", "\"Z:\\tmp\\ \\\""},
      {"Z:\\tmp\\q \\", "\"Z:\\tmp\\q \\\""},
      {"Z:\\tmp\\ q\\x", "\"Z:\\tmp\\ q\\x\""},
      {"\\\\?\\Z:\\tmp\\q.", "\\\\?\\Z:\\tmp\\q."},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(flzcli::shownPath(c.name), c.shown) << c.shown;
}

}  // namespace
