/*
 * Turns entries into table rows, with fixed-width columns first and the name last. The header call
 * writes the folder line and the column titles, then an entry call builds one row in the shared
 * line buffer from the date, attribute and name formatters and hands it to the output, which may
 * drop it. Names and paths are escaped before they join a row, so a line break inside one cannot
 * split it.
 */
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

// Characters that a terminal obeys or that reorder or break a row: the C1
// controls, the line and paragraph separators and the bidirectional controls.
bool obeyed(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string shownName(const std::string& name, bool backslashes) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  for (size_t k = 0; k < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[k]);
    if (c >= 0x80) {
      const size_t n = utf8Sequence(name, k);
      if (n == 0) {  // not UTF-8: the byte itself, always 0x80 or more
        shown += "\\x";
        shown += kHex[c >> 4];
        shown += kHex[c & 15];
        // Moves on by one byte only, so the next one is tried as a fresh start: C3 28 shows as
        // \xc3(.
        ++k;
        continue;
      }
      const char32_t code = utf8CodePoint(name, k, n);
      if (obeyed(code)) shown += format("\\u{%x}", static_cast<unsigned>(code));
      else shown.append(name, k, n);
      k += n;
      continue;
    }
    ++k;
    if (c >= 32 && c != 127 && (c != '\\' || !backslashes)) {
      shown += static_cast<char>(c);
      continue;
    }
    shown += '\\';
    switch (c) {
      case '\\': shown += '\\'; break;
      case '\n': shown += 'n'; break;
      case '\t': shown += 't'; break;
      case '\r': shown += 'r'; break;
      default:
        shown += 'x';
        shown += kHex[c >> 4];
        shown += kHex[c & 15];
    }
  }
  return shown;
}

std::string shownPath(const std::string& path) {
  bool quoted = path.empty();
  for (size_t k = 0; k < path.size() && !quoted; ++k) {
    // The first two tests come first to keep k - 1 and k + 1 inside the path. Z:\a \b is quoted,
    // Z:\a b is not.
    const bool atEdge = k == 0 || k + 1 == path.size() || path[k - 1] == '\\' || path[k + 1] == '\\';
    quoted = path[k] == ' ' && atEdge;
  }
  const std::string shown = shownName(path, false);
  return quoted ? '"' + shown + '"' : shown;
}

void Printer::cannotRead(const EntryRecord& e) {
  // Goes through the output object, so a silenced round reports nothing on stderr either.
  out_.say("cannot read " + shownPath(e.item().value_or(e.path)));
}

void TablePrinter::header(const ListHeader& h) {
  out_.line("Folder: " + (h.folder ? shownPath(*h.folder) : "(nil)") +
            format("   OK: %s   Count: %d\n", h.ok ? "true" : "false", h.count));
  out_.line(format("%-6s  %15s  %-19s  %-8s  %s\n", "kind", "size", "modified (UTC)", "attrs", "name"));
}

void TablePrinter::entry(const EntryRecord& e) {
  // Both columns are looked up once, at the first entry, and kept for later ones.
  static const Method kSize = methodNamed("LogicalDataLength");
  static const Method kModified = methodNamed("ModificationDate");
  std::string size = e.directory() ? "" : format("%.0f", e[kSize].d);
  line_ = format("%-6s  %15s  %-19s  %-8s  ", e.directory() ? "folder" : "file", size.c_str(),
                 utcDateTime(e[kModified].d).c_str(),
                 attributeLetters(static_cast<uint32_t>(e.winFileAttributes())).c_str());
  // Two spaces per level, placed after the fixed columns so that these stay aligned at any depth.
  line_.append(2 * static_cast<size_t>(e.depth), ' ');
  line_ += e.name() ? shownName(*e.name()) : "(nil)";
  if (recursive_ && e.directory()) {
    // An absent listOk does not equal false, so a folder gets at most one of the two marks.
    if (e.listOk == false) line_ += "  (unreadable)";
    if (!e.listOk) line_ += "  (not entered)";
  }
  line_ += '\n';
  out_.line(line_);
}

}  // namespace flzcli
