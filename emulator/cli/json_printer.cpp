/*
 * Writes a folder's list and the audit as JSON, one object to a line. The header and audit lines
 * are built as nlohmann objects and dumped, while entries go through Line, which appends straight
 * to the printer's reused string. Both ways replace invalid UTF-8, so the text stays valid.
 * jsonKey derives the entry keys from the method names.
 */
#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "printers.h"
#include "utf8_sequence.h"

namespace flzcli {

namespace {

using Json = nlohmann::ordered_json;

Json orNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// Invalid UTF-8 (a lone surrogate decoded, say) is replaced, so that the
// output always stays valid UTF-8.
std::string line(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Writes one object into a string it borrows. Each key() must be followed by exactly one value,
// and end() closes the object; nothing checks this order.
class Line {
 public:
  // Drops the previous line's text; assigning into the same string lets its memory be used again.
  explicit Line(std::string& out) : out_(out) { out_.assign(1, '{'); }
  Line& key(const char* name) {
    // Longer than the opening brace means a member is already there, so a comma is due.
    if (out_.size() > 1) out_ += ',';
    out_ += '"';
    out_ += name;
    out_ += "\":";
    return *this;
  }
  void text(const std::string& s) { appendJsonString(out_, s); }
  void text(const std::optional<std::string>& s) {
    if (s) appendJsonString(out_, *s);
    else out_ += "null";
  }
  // Bytes as a string of two lowercase hex digits each.
  void hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    out_ += '"';
    for (const char c : bytes) {
      // The cast matters: a plain char may be negative, and shifting it would give an index below
      // 0. The mask in the next line already gives 0 to 15 either way.
      out_ += kHex[static_cast<unsigned char>(c) >> 4];
      out_ += kHex[c & 15];
    }
    out_ += '"';
  }
  void boolean(bool b) { out_ += b ? "true" : "false"; }
  void integer(int64_t v) {
    // The longest int64_t, the lowest one, takes 20 characters.
    char buffer[24];
    out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
  }
  // The shortest text that reads back as the same double, with a fraction or
  // an exponent so that it reads back as a float; null for what JSON lacks.
  void number(double v) {
    // Infinities and NaN have no JSON form.
    if (!std::isfinite(v)) {
      out_ += "null";
      return;
    }
    char buffer[32];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    out_.append(buffer, end);
    // 3 is written "3" and becomes "3.0"; 0.5 and 1e+22 already read as floats and stay.
    if (std::find_if(buffer, end, [](char c) { return c == '.' || c == 'e'; }) == end) out_ += ".0";
  }
  void end() { out_ += "}\n"; }

 private:
  std::string& out_;
};

}  // namespace

// Adds the quoted string to what out already holds. Quotes, backslashes and control characters are
// escaped, and valid UTF-8 is copied as it is.
void appendJsonString(std::string& out, const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t k = 0; k < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[k]);
    if (c >= 0x80) {
      // A length of 0 marks an invalid sequence: U+FFFD goes out and just one byte is passed over,
      // so valid text right after it is kept.
      const size_t n = utf8Sequence(s, k);
      if (n) out.append(s, k, n);
      else out += "\xEF\xBF\xBD";
      k += n ? n : 1;
      continue;
    }
    ++k;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void JsonPrinter::header(const ListHeader& h) {
  Json j;
  j["folder"] = orNull(h.folder);
  j["ok"] = h.ok;
  j["count"] = h.count;
  out_.line(line(j));
}

// Lowers the leading capitals but keeps the one that starts the next word: "GetName" gives
// "getName", "URLPath" gives "urlPath", and "ID", with nothing after it, gives "id".
std::string jsonKey(const std::string& method) {
  size_t capitals = 0;
  while (capitals < method.size() && std::isupper(static_cast<unsigned char>(method[capitals]))) ++capitals;
  if (capitals > 1 && capitals < method.size() && std::islower(static_cast<unsigned char>(method[capitals])))
    --capitals;
  std::string key = method;
  for (size_t k = 0; k < std::max<size_t>(capitals, 1) && k < key.size(); ++k)
    key[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[k])));
  return key;
}

// Written straight into one reused line: a JSON object per entry would cost
// more than reading the entry. Every per-index method's answer, in the
// class's order, keyed by its name.
void JsonPrinter::entry(const EntryRecord& e) {
  struct Keys {
    std::string answer, bytes;
  };
  // Built on the first call and kept, so the keys are not derived again for each entry. They stand
  // in the order of perIndexMethods().
  static const std::vector<Keys> keys = [] {
    std::vector<Keys> out;
    for (const emu::PerIndexMethod& m : perIndexMethods()) out.push_back({jsonKey(m.name), jsonKey(m.name) + "Bytes"});
    return out;
  }();
  const std::vector<emu::PerIndexMethod>& methods = perIndexMethods();
  Line j(line_);
  j.key("index").integer(e.index);
  for (size_t k = 0; k < methods.size(); ++k) {
    // Answers, methods and keys are matched by position alone, so e.answers must hold one answer
    // for each method in that same order.
    const Answer& a = e.answers[k];
    j.key(keys[k].answer.c_str());
    switch (methods[k].result) {
      case emu::Type::Boolean: j.boolean(a.b); break;
      case emu::Type::Double: j.number(a.d); break;
      case emu::Type::Integer: j.integer(a.i); break;
      default:
        j.text(a.text);
        // The raw bytes follow under a second key, the answer's with "Bytes" added, when the
        // record has them.
        if (a.bytes) j.key(keys[k].bytes.c_str()).hex(*a.bytes);
        break;
    }
  }
  if (recursive_) {
    j.key("path").text(e.path);
    j.key("depth").integer(e.depth);
    if (e.directory()) {
      j.key("listOk");
      // null marks a folder whose listOk has no value, apart from true and false. Writing to line_
      // directly works because Line appends to that same string.
      if (e.listOk) j.boolean(*e.listOk);
      else line_ += "null";
    }
  }
  j.end();
  out_.line(line_);
}

std::string auditLine(const emu::Audit& audit, bool soaked, std::optional<int64_t> heapGrowthBytes) {
  Json counts;
  counts["strings"] = audit.strings;
  counts["objects"] = audit.objects;
  counts["doubleReleases"] = audit.doubleReleases;
  counts["contractFailures"] = audit.contractFailures;
  // Without a soak the key is left out; after one with no figure it is null, so a reader can tell
  // the two apart.
  if (soaked) counts["heapGrowthBytes"] = heapGrowthBytes ? Json(*heapGrowthBytes) : Json(nullptr);
  Json j;
  j["audit"] = counts;
  return line(j);
}

}  // namespace flzcli
