// Names and paths as the table and the messages show them: one reading each,
// which a shell reads back as the text. The expected forms are those
// `ls --quoting-style=shell-escape` gives for the same bytes, but for the
// bidirectional controls, which ls leaves alone.
#include <gtest/gtest.h>

#include "printers.h"

namespace {

struct Case {
  const char* text;
  const char* shown;
};

TEST(Shown, QuotesAsLsDoesWhereAShellWouldReadOtherwise) {
  const Case cases[] = {
      {"plain.txt", "plain.txt"},
      {"a:b,c%d+e-f.g@h]i_j", "a:b,c%d+e-f.g@h]i_j"},
      {"\xC2\xA0\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xAA", "\xC2\xA0\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xAA"},  // NBSP, U+2027, ...
      {"", "''"},
      // A space anywhere, so that q and "q " differ and a blank name shows.
      {"q ", "'q '"},
      {" ", "' '"},
      {"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xC3\xA9", "'\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xC3\xA9'"},
      // What a shell would read as more than text; # and ~ only first, { alone.
      {"back\\slash", "'back\\slash'"},
      {"x$y", "'x$y'"},
      {"*star", "'*star'"},
      {"a=b", "'a=b'"},
      {"^", "'^'"},
      {"!x", "'!x'"},
      {"\"dq", "'\"dq'"},
      {"#h", "'#h'"},
      {"a#", "a#"},
      {"~t", "'~t'"},
      {"t~", "t~"},
      {"{", "'{'"},
      {"a{", "a{"},
      // A single quote: in double quotes where nothing else needs single ones.
      {"it's", "\"it's\""},
      {"it's $x", "'it'\\''s $x'"},
      {"'\n", "''\\'''$'\\n'"},
  };
  for (const Case& c : cases) EXPECT_EQ(flzcli::shown(c.text), c.shown) << c.shown;
}

TEST(Shown, EscapesWhatATerminalWouldObeyInDollarQuotes) {
  const Case cases[] = {
      {"two\nlines\r\t\x1b[2J\x7f", "'two'$'\\n''lines'$'\\r\\t\\033''[2J'$'\\177'"},
      {"\x07\x08\x0b\x0c\x01", "''$'\\a\\b\\v\\f\\001'"},
      // C1 (CSI, NEL), the line and paragraph separators: their bytes in octal.
      {"\xC2\x9B" "31m \xC2\x85", "''$'\\302\\233''31m '$'\\302\\205'"},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "'a'$'\\342\\200\\250''b'$'\\342\\200\\251'"},
      // Not UTF-8: a stray byte, an overlong form, a surrogate, a cut sequence.
      {"\xFF" "a\x80", "''$'\\377''a'$'\\200'"},
      {"\xC0\xAF", "''$'\\300\\257'"},
      {"\xED\xA0\x80", "''$'\\355\\240\\200'"},
      {"end\xE6\x97", "'end'$'\\346\\227'"},
      // The bidirectional controls, which ls would pass to the terminal.
      {"bidi\xE2\x80\xAE" "evil", "'bidi'$'\\u202e''evil'"},
      {"\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9",
       "''$'\\u061c\\u200e\\u200f\\u202a\\u2066\\u2069'"},
  };
  for (const Case& c : cases) EXPECT_EQ(flzcli::shown(c.text), c.shown) << c.shown;
}

// A Windows path holds backslashes, so it is always quoted; two paths that
// showed alike before (an escape and a separator both began with \) do not.
TEST(Shown, APathReadsAsOnePath) {
  const Case cases[] = {
      {"Z:\\tmp\\q", "'Z:\\tmp\\q'"},
      {"Z:\\x\\q \\", "'Z:\\x\\q \\'"},
      {"\\\\?\\Z:\\tmp\\q.", "'\\\\?\\Z:\\tmp\\q.'"},
      {"Z:\\tmp\\bidi\xE2\x80\xAE" "evil", "'Z:\\tmp\\bidi'$'\\u202e''evil'"},
      {"Z:\\tmp\\bidi\\u{202e}evil", "'Z:\\tmp\\bidi\\u{202e}evil'"},
      {"Z:\\x\\it's", "'Z:\\x\\it'\\''s'"},
  };
  for (const Case& c : cases) EXPECT_EQ(flzcli::shown(c.text), c.shown) << c.shown;
}

}  // namespace
