#include <windows.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "emulator/dates.h"
#include "printers.h"
#include "utf8_sequence.h"

namespace flzcli {

namespace {

// Cuts its result at 255 characters, so callers append names and paths, which have no such limit,
// outside it.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  char buffer[256];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

}  // namespace

std::string utcDateTime(double seconds1904) {
  // The calendar repeats every 400 years, so a date outside what FILETIME
  // holds (before 1601, say) is shifted into it by whole cycles and the year
  // shifted back. Beyond the years a row can show, the number itself.
  constexpr long double kCycleSeconds = 146097.0L * 86400;
  // NaN and infinities must leave here, before the casts to integers below, which are undefined
  // for them.
  if (!std::isfinite(seconds1904) || std::fabs(seconds1904) > 1e15) return format("%.17g s", seconds1904);
  long double seconds = std::floor(static_cast<long double>(seconds1904)) + emu::kSeconds1601To1904;
  long long cycles = 0;
  // Rounds away from zero so that the remainder is never negative: one second before 1601 gives -1
  // cycle, is read as 2000-12-31 23:59:59 and printed with the year 1600.
  if (seconds < 0) cycles = -static_cast<long long>(std::ceil(-seconds / kCycleSeconds));
  // 1e11 seconds since 1601 is in the year 4769, well inside FILETIME's range; from there on,
  // whole cycles are taken off, 7 at that point.
  if (seconds >= 1e11L) cycles = static_cast<long long>(std::floor(seconds / kCycleSeconds));
  seconds -= cycles * kCycleSeconds;
  ULARGE_INTEGER value;
  value.QuadPart = static_cast<ULONGLONG>(seconds) * emu::kTicksPerSecond;
  FILETIME utc{value.LowPart, value.HighPart};
  SYSTEMTIME u;
  // UTC, not local time: Wine's zones carry one set of rules for every year.
  if (!FileTimeToSystemTime(&utc, &u)) return format("%.17g s", seconds1904);
  return format("%04lld-%02u-%02u %02u:%02u:%02u", u.wYear + 400 * cycles, u.wMonth, u.wDay, u.wHour, u.wMinute,
                u.wSecond);
}

std::string attributeLetters(uint32_t attributes) {
  static const struct {
    uint32_t bit;
    char letter;
  } kFixed[] = {{FILE_ATTRIBUTE_READONLY, 'R'}, {FILE_ATTRIBUTE_HIDDEN, 'H'},
                {FILE_ATTRIBUTE_SYSTEM, 'S'}, {FILE_ATTRIBUTE_DIRECTORY, 'D'},
                {FILE_ATTRIBUTE_ARCHIVE, 'A'}},
    kOthers[] = {{FILE_ATTRIBUTE_NORMAL, 'N'}, {FILE_ATTRIBUTE_TEMPORARY, 'T'},
                 {FILE_ATTRIBUTE_SPARSE_FILE, 'P'}, {FILE_ATTRIBUTE_REPARSE_POINT, 'L'},
                 {FILE_ATTRIBUTE_COMPRESSED, 'C'}, {FILE_ATTRIBUTE_OFFLINE, 'O'},
                 {FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, 'I'}, {FILE_ATTRIBUTE_ENCRYPTED, 'E'}};
  std::string letters;
  // The five fixed places keep the letters in line: a hidden folder gives -H-D-, a read-only
  // archive file R---A.
  for (const auto& a : kFixed) letters += (attributes & a.bit) ? a.letter : '-';
  for (const auto& a : kOthers) {
    if (attributes & a.bit) letters += a.letter;
  }
  return letters;
}

namespace {

// The bidirectional controls, which reorder a row. ls leaves them to the
// terminal; here they are escaped by their code point.
bool bidirectional(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Characters that a terminal obeys or that reorder or break a row: the C1
// controls, the line and paragraph separators and the bidirectional controls.
bool obeyed(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || bidirectional(c);
}

// How one ASCII character stands in shell-escape quoting.
enum class Ascii {
  Plain,    // as it is, quoted or not
  Special,  // as it is, but only inside quotes
  Quote,    // the single quote
  Escaped,  // a control: only as an escape
};

Ascii asciiKind(unsigned char c, size_t at, size_t size) {
  if (c < 32 || c == 127) return Ascii::Escaped;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return Ascii::Plain;
  switch (c) {
    case '\'': return Ascii::Quote;
    case '#': case '~': return at == 0 ? Ascii::Special : Ascii::Plain;  // a comment, a home folder
    case '{': case '}': return size == 1 ? Ascii::Special : Ascii::Plain;
    case ' ': case '!': case '"': case '$': case '&': case '(': case ')': case '*': case ';': case '<':
    case '=': case '>': case '?': case '[': case '\\': case '^': case '`': case '|':
      return Ascii::Special;
    default: return Ascii::Plain;
  }
}

// What fits inside double quotes unchanged, as ls reads it: quoting a name
// that holds a single quote in double quotes then needs no \'.
bool fitsDoubleQuotes(unsigned char c, size_t at, size_t size) {
  if (c == ' ' || c == '\'') return true;
  if (c == '#' || c == '~') return at == 0;
  if (c == '{' || c == '}') return size == 1;
  return asciiKind(c, at, size) == Ascii::Plain;
}

void appendEscape(std::string& out, const char* pattern, unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  out += buffer;
}

}  // namespace

void appendShown(std::string& out, const std::string& text) {
  // First, whether the text needs quotes at all, and which.
  bool quotes = text.empty(), escapes = false, singleQuote = false;
  for (size_t k = 0; k < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c >= 0x80) {
      const size_t n = utf8Sequence(text, k);
      escapes = escapes || n == 0 || obeyed(utf8CodePoint(text, k, n));
      k += n ? n : 1;
      continue;
    }
    const Ascii kind = asciiKind(c, k, text.size());
    quotes = quotes || kind != Ascii::Plain;
    escapes = escapes || kind == Ascii::Escaped;
    singleQuote = singleQuote || kind == Ascii::Quote;
    ++k;
  }
  if (!quotes && !escapes) {
    out += text;
    return;
  }
  const auto doubleQuotes = [&] {
    for (size_t k = 0; k < text.size(); ++k)
      if (!fitsDoubleQuotes(static_cast<unsigned char>(text[k]), k, text.size())) return false;
    return true;
  };
  if (singleQuote && !escapes && doubleQuotes()) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  // In single quotes, each run of escapes in $'...', each quote as \'.
  bool inEscapes = false;
  const auto escape = [&] {
    if (!inEscapes) out += "'$'";
    inEscapes = true;
  };
  const auto plain = [&] {
    if (inEscapes) out += "''";
    inEscapes = false;
  };
  out += '\'';
  for (size_t k = 0; k < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c >= 0x80) {
      const size_t n = utf8Sequence(text, k);
      const char32_t code = n ? utf8CodePoint(text, k, n) : 0;
      if (n && !obeyed(code)) {
        plain();
        out.append(text, k, n);
      } else if (n && bidirectional(code)) {
        escape();
        appendEscape(out, "\\u%04x", static_cast<unsigned>(code));
      } else {  // each byte in octal: not UTF-8, or a character ls escapes so
        escape();
        for (size_t m = 0; m < (n ? n : 1); ++m)
          appendEscape(out, "\\%03o", static_cast<unsigned char>(text[k + m]));
      }
      k += n ? n : 1;
      continue;
    }
    ++k;
    if (c == '\'') {
      out += "'\\''";  // closes what is open, a quote, and opens single quotes
      inEscapes = false;
      continue;
    }
    if (c >= 32 && c != 127) {
      plain();
      out += static_cast<char>(c);
      continue;
    }
    escape();
    static const char kLetters[] = "abtnvfr";  // \a (7) to \r (13)
    if (c >= 7 && c <= 13) {
      out += '\\';
      out += kLetters[c - 7];
    } else {
      appendEscape(out, "\\%03o", c);
    }
  }
  out += '\'';
}

std::string shown(const std::string& text) {
  std::string out;
  appendShown(out, text);
  return out;
}

// The emulator's message names the DLL as it is.
std::string loadFailure(const std::string& error, const std::string& plugin) {
  std::string why = error.empty() ? "cannot load the plugin " + plugin : error;
  const std::string path = shown(plugin);
  for (size_t at = why.find(plugin); !plugin.empty() && at != std::string::npos; at = why.find(plugin, at)) {
    why.replace(at, plugin.size(), path);
    at += path.size();
  }
  return why;
}

void Printer::cannotRead(const EntryRecord& e) {
  out_.say("cannot read " + shown(e.item().value_or(e.path)));
}

void TablePrinter::header(const ListHeader& h) {
  out_.line("Folder: " + (h.folder ? shown(*h.folder) : "(nil)") +
            format("   OK: %s   Count: %d\n", h.ok ? "true" : "false", h.count));
  out_.line(format("%-6s  %15s  %-19s  %-8s  %s\n", "kind", "size", "modified (UTC)", "attrs", "name"));
}

void TablePrinter::entry(const EntryRecord& e) {
  static const Method kSize = methodNamed("LogicalDataLength");
  static const Method kModified = methodNamed("ModificationDate");
  std::string size = e.directory() ? "" : format("%.0f", e[kSize].d);
  line_ = format("%-6s  %15s  %-19s  %-8s  ", e.directory() ? "folder" : "file", size.c_str(),
                 utcDateTime(e[kModified].d).c_str(),
                 attributeLetters(static_cast<uint32_t>(e.winFileAttributes())).c_str());
  line_.append(2 * static_cast<size_t>(e.depth), ' ');
  if (e.name()) appendShown(line_, *e.name());
  else line_ += "(nil)";
  if (recursive_ && e.directory()) {
    if (e.listOk == false) line_ += "  (unreadable)";
    if (!e.listOk) line_ += "  (not entered)";
  }
  line_ += '\n';
  out_.line(line_);
}

}  // namespace flzcli
