#include <algorithm>
#include <charconv>
#include <cmath>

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

class Line {
 public:
  explicit Line(std::string& out) : out_(out) { out_.assign(1, '{'); }
  Line& key(const char* name) {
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
      out_ += kHex[static_cast<unsigned char>(c) >> 4];
      out_ += kHex[c & 15];
    }
    out_ += '"';
  }
  void boolean(bool b) { out_ += b ? "true" : "false"; }
  void integer(int64_t v) {
    char buffer[24];
    out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
  }
  // The shortest text that reads back as the same double, with a fraction or
  // an exponent so that it reads back as a float; null for what JSON lacks.
  void number(double v) {
    if (!std::isfinite(v)) {
      out_ += "null";
      return;
    }
    char buffer[32];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    out_.append(buffer, end);
    if (std::find_if(buffer, end, [](char c) { return c == '.' || c == 'e'; }) == end) out_ += ".0";
  }
  void end() { out_ += "}\n"; }

 private:
  std::string& out_;
};

}  // namespace

void appendJsonString(std::string& out, const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t k = 0; k < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[k]);
    if (c >= 0x80) {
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

// Written straight into one reused line: a JSON object per entry would cost
// more than reading the entry.
void JsonPrinter::entry(const EntryRecord& e) {
  Line j(line_);
  j.key("index").integer(e.index);
  j.key("name").text(e.name);
  if (e.nameBytes) j.key("nameBytes").hex(*e.nameBytes);
  j.key("displayName").text(e.displayName);
  if (e.displayNameBytes) j.key("displayNameBytes").hex(*e.displayNameBytes);
  j.key("item").text(e.item);
  j.key("visible").boolean(e.visible);
  j.key("directory").boolean(e.directory);
  j.key("physicalDataLength").number(e.physicalDataLength);
  j.key("logicalDataLength").number(e.logicalDataLength);
  j.key("physicalResourceLength").number(e.physicalResourceLength);
  j.key("logicalResourceLength").number(e.logicalResourceLength);
  j.key("creationDate").number(e.creationDate);
  j.key("modificationDate").number(e.modificationDate);
  j.key("winFileAttributes").integer(e.winFileAttributes);
  j.key("finderFlags").integer(e.finderFlags);
  j.key("isBundle").boolean(e.isBundle);
  j.key("type").text(e.type);
  j.key("creator").text(e.creator);
  j.key("fsSpec").text(e.fsSpec);
  j.key("fsRef").text(e.fsRef);
  j.key("hfsUniStr255").text(e.hfsUniStr255);
  if (recursive_) {
    j.key("path").text(e.path);
    j.key("depth").integer(e.depth);
    if (e.directory) {
      j.key("listOk");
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
  if (soaked) counts["heapGrowthBytes"] = heapGrowthBytes ? Json(*heapGrowthBytes) : Json(nullptr);
  Json j;
  j["audit"] = counts;
  return line(j);
}

}  // namespace flzcli
