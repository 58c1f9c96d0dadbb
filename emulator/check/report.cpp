/*
 * Formats the check's rows, case results and totals and writes each at once, as a compact JSON
 * object or as text, by the flag given at construction. Apart from that flag, the one thing kept
 * between calls is the tally of skip reasons, which rowLine adds to and summary prints, so summary
 * has to come last. Rows of a folder and rows of a case go through the same rowLine and differ
 * only in the case name and the indent.
 */
#include "report.h"

#include <cmath>
#include <cstdio>

#include "output.h"
#include "printers.h"

#include <nlohmann/json.hpp>

namespace flzcheck {

namespace {

using Json = nlohmann::ordered_json;

// An indent of -1 keeps the object on one line. Without the replace handler, dump throws on text
// that is not valid UTF-8; with it, the bad bytes come out as U+FFFD.
std::string line(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

Json object(const char* kind) {
  Json j;
  j["format"] = kReportFormat;
  j["kind"] = kind;
  return j;
}

const char* kindName(RowKind kind) {
  switch (kind) {
    case RowKind::Difference: return "difference";
    case RowKind::Changed: return "changed";
    case RowKind::Skipped: return "skipped";
  }
  return "";
}

// A value as JSON gives it, as flz-list's JSON gives the answers.
Json json(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Nil: return nullptr;
    case Value::Kind::Boolean: return v.boolean;
    case Value::Kind::Integer: return v.integer;
    // The library writes a NaN or an infinity as null, so in JSON such a number looks like nil.
    case Value::Kind::Number: return v.number;
    case Value::Kind::Text: return v.text;
  }
  return nullptr;
}

// A value as the table shows it: a text in quotes by the names' rules, nil,
// a whole number without a fraction, attributes in hex with their letters.
std::string shown(const Value& v, const std::string& field) {
  char text[48];
  switch (v.kind) {
    case Value::Kind::Nil: return "nil";
    case Value::Kind::Boolean: return v.boolean ? "true" : "false";
    case Value::Kind::Text: return flzcli::shown(v.text);
    case Value::Kind::Integer:
      // Only attributes are shown in hex: 17 becomes 0x11, followed by its letters.
      if (field != "winFileAttributes") return std::to_string(v.integer);
      std::snprintf(text, sizeof text, "0x%x", static_cast<uint32_t>(v.integer));
      return std::string(text) + " (" + flzcli::attributeLetters(static_cast<uint32_t>(v.integer)) + ")";
    case Value::Kind::Number:
      // Whole numbers below 1e18 print without a fraction, as 4230328448; others get 17
      // significant digits, enough to tell any two doubles apart, so 0.1 prints as
      // 0.10000000000000001. Both forms fit the 48 bytes.
      std::snprintf(text, sizeof text, std::fabs(v.number) < 1e18 && v.number == std::floor(v.number) ? "%.0f" : "%.17g",
                    v.number);
      return text;
  }
  return "";
}

// Counts bytes, not columns, and never cuts: a text as long as the width or longer gets no space
// after it.
std::string padded(const std::string& s, size_t width) { return s.size() >= width ? s : s + std::string(width - s.size(), ' '); }

}  // namespace

void Report::system(const SystemInfo& s, const std::string& folder, bool scratch) {
  if (json_) {
    Json j = object("system");
    j["program"] = "flz-check";
    j["programVersion"] = FLZ_VERSION;
    j["mode"] = scratch ? "scratch" : "folder";
    j["folder"] = folder;
    j["windows"] = s.windows;
    // An absent value is written as null, so the key is there whatever the system could tell.
    j["wine"] = s.wine ? Json(*s.wine) : Json(nullptr);
    j["ansiCodePage"] = s.ansiCodePage;
    j["oemCodePage"] = s.oemCodePage;
    j["fileApisAnsi"] = s.fileApisAnsi;
    j["volume"] = s.volume;
    j["volumeName"] = s.volumeName;
    j["fileSystem"] = s.fileSystem;
    j["volumeSerial"] = s.volumeSerial;
    j["maxNameLength"] = s.maxNameLength;
    j["volumeFlags"] = s.volumeFlags;
    j["volumeFlagNames"] = volumeFlagNames(s.volumeFlags);
    j["volumeError"] = s.volumeError ? Json(*s.volumeError) : Json(nullptr);
    j["plugin"] = s.plugin;
    j["pluginVersion"] = s.pluginVersion ? Json(*s.pluginVersion) : Json(nullptr);
    j["pluginSha256"] = s.pluginSha256 ? Json(*s.pluginSha256) : Json(nullptr);
    flzcli::writeOut(line(j));
    return;
  }
  std::string text = std::string("flz-check ") + FLZ_VERSION + (scratch ? ", scratch cases in " : ", checking ") +
                     flzcli::shown(folder) + "\n";
  text += "system: " + s.windows + (s.wine ? " (Wine " + *s.wine + ")" : "") + "; code pages: ANSI " +
          std::to_string(s.ansiCodePage) + ", OEM " + std::to_string(s.oemCodePage) + "; file functions: " +
          (s.fileApisAnsi ? "ANSI" : "OEM") + "\n";
  if (s.volumeError) {
    text += "volume: " + flzcli::shown(s.volume) + ", not read: " + *s.volumeError + "\n";
  } else {
    char serial[16], flags[16];
    // The serial's two halves, high first: 0x1234ABCD reads 1234-ABCD.
    std::snprintf(serial, sizeof serial, "%04X-%04X", s.volumeSerial >> 16, s.volumeSerial & 0xFFFF);
    std::snprintf(flags, sizeof flags, "0x%08x", s.volumeFlags);
    std::string names;
    for (const std::string& n : volumeFlagNames(s.volumeFlags)) names += " " + n;
    text += "volume: " + flzcli::shown(s.volume) + " " + flzcli::shown(s.volumeName) + ", " +
            s.fileSystem + ", serial " + serial + ", names up to " + std::to_string(s.maxNameLength) +
            " units, flags " + flags + ":" + names + "\n";
  }
  text += "plugin: " + flzcli::shown(s.plugin) + ", version " + s.pluginVersion.value_or("unknown") +
          ", SHA-256 " + s.pluginSha256.value_or("unknown") + "\n";
  flzcli::writeOut(text);
}

void Report::rowLine(const Row& r, const std::string* caseName, const char* indent) {
  // Tallied before the format is chosen, so the summary counts the reasons in JSON and in text,
  // for rows of a case too.
  if (r.kind == RowKind::Skipped) ++skippedReasons_[r.what];
  if (json_) {
    Json j = object(kindName(r.kind));
    j["case"] = caseName ? Json(*caseName) : Json(nullptr);
    j["path"] = r.path;
    j["field"] = r.field;
    j["plugin"] = json(r.plugin);
    j["system"] = json(r.system);
    j["detail"] = r.what;
    flzcli::writeOut(line(j));
    return;
  }
  std::string text = std::string(indent) + padded(kindName(r.kind), 12) + flzcli::shown(r.path) + "  ";
  switch (r.kind) {
    case RowKind::Difference:
      text += r.field + ": plugin " + shown(r.plugin, r.field) + ", system " + shown(r.system, r.field);
      if (!r.what.empty()) text += " (" + r.what + ")";
      break;
    case RowKind::Changed:
      // For an entry that appeared or vanished, what is the verb itself, as in "vanished during
      // the check"; for a change, the fields are listed instead.
      text += r.what == "changed" ? "changed during the check: " + r.field : r.what + " during the check";
      if (r.what != "changed" && !r.field.empty()) text += " (" + r.field + ")";
      break;
    case RowKind::Skipped: text += r.what; break;
  }
  flzcli::writeOut(text + "\n");
}

void Report::row(const Row& r) { rowLine(r, nullptr, ""); }

void Report::caseResult(const CaseResult& c) {
  if (json_) {
    Json j = object("case");
    j["case"] = c.name;
    j["result"] = c.result;
    j["detail"] = c.detail;
    flzcli::writeOut(line(j));
  } else {
    flzcli::writeOut(padded(c.result, 9) + padded(c.name, 28) + c.detail + "\n");
  }
  for (const Row& r : c.rows) rowLine(r, &c.name, "    ");
  // The case line precedes its rows, and the flush lets a reader see a finished case while the
  // next one runs.
  flzcli::flushOut();
}

void Report::summary(const Totals& t, const CaseTotals* cases, int status) {
  if (json_) {
    Json j = object("summary");
    j["entries"] = t.entries;
    j["folders"] = t.folders;
    j["differences"] = t.differences;
    j["changed"] = t.changed;
    j["skipped"] = t.skipped;
    // Made an object explicitly: with nothing skipped, a plain Json would be written as null
    // instead of {}.
    Json reasons = Json::object();
    for (const auto& [why, n] : skippedReasons_) reasons[why] = n;
    j["skippedReasons"] = reasons;
    // Null, not 0, tells a folder check from a scratch run in which no case ran.
    j["cases"] = cases ? Json(cases->run) : Json(nullptr);
    j["casesPassed"] = cases ? Json(cases->passed) : Json(nullptr);
    j["casesFailed"] = cases ? Json(cases->failed) : Json(nullptr);
    j["casesSkipped"] = cases ? Json(cases->skipped) : Json(nullptr);
    j["status"] = status;
    flzcli::writeOut(line(j));
    return;
  }
  auto count = [](int64_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
  std::string text;
  if (cases)
    text += "cases: " + std::to_string(cases->run) + " run, " + std::to_string(cases->passed) + " passed, " +
            std::to_string(cases->failed) + " failed, " + std::to_string(cases->skipped) + " skipped\n";
  text += "checked " + count(t.entries, "entry", "entries") + " in " + count(t.folders, "folder", "folders") + ": " +
          count(t.differences, "difference", "differences") + ", " + std::to_string(t.changed) +
          " changed during the check, " + std::to_string(t.skipped) + " skipped\n";
  // The map is sorted, so the reasons come in the order of their text, whatever order they came up
  // in.
  for (const auto& [why, n] : skippedReasons_) text += "  " + std::to_string(n) + " skipped: " + why + "\n";
  flzcli::writeOut(text);
}

}  // namespace flzcheck
