/*
 * Turns the figures of one run into a JSON text and an SVG picture, and writes finished bytes to a
 * file. AllSeries ties the two formats together: each series names the JSON group and key of the
 * figure it draws, so a key renamed in SizeJson must be renamed there as well. A figure that was
 * not measured becomes null in the JSON and leaves no point in the picture. Neither builder
 * touches the disk; WriteWholeFile does that on its own. DescribeMachine asks the system for a
 * one-line text about the computer.
 */
#include "result_files.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "clock.h"
#include "emulator/utf8.h"

namespace bench {
namespace {

using Json = nlohmann::ordered_json;

// Seconds in, microseconds per entry out: a median of 0.05 s over 10000 entries gives 5. entries
// must not be 0.
double PerEntry(const std::vector<double>& samples, int entries) { return Median(samples) * 1e6 / entries; }

// An explicit null keeps the key in place, so a reader can tell "not measured" from a figure of 0.
Json OrNull(bool measured, double value) { return measured ? Json(value) : Json(nullptr); }

// One reading in the picture: where the JSON keeps it, and its figure at a size.
struct Series {
  const char* label;
  const char* group;  // the size object's key holding it
  const char* key;
  int panel;          // 0: microseconds per entry, 1: bytes per entry
  // An empty optional, like a value that is not above 0, leaves this size out of the curve.
  std::function<std::optional<double>(const SizeResult&)> value;
};

std::optional<double> Measured(const MemoryFigures& m, double MemoryFigures::*figure) {
  return m.measured ? std::optional<double>(m.*figure) : std::nullopt;
}

// Built once, on the first call. The position in the list matters: ResultsSvg picks the colour by
// it, and the legend follows the same order within a panel. group and key must name a place that
// SizeJson fills, because the picture writes them out as data-key.
const std::vector<Series>& AllSeries() {
  static const std::vector<Series> series = {
      {"construction", "microsecondsPerEntry", "construct", 0,
       [](const SizeResult& s) { return PerEntry(s.construct, s.entries); }},
      {"raw find pass", "microsecondsPerEntry", "raw", 0, [](const SizeResult& s) { return PerEntry(s.raw, s.entries); }},
      {"raw handle pass", "microsecondsPerEntry", "rawHandle", 0,
       [](const SizeResult& s) { return PerEntry(s.rawHandle, s.entries); }},
      {"peer (directory_iterator)", "microsecondsPerEntry", "peer", 0,
       [](const SizeResult& s) { return PerEntry(s.peer, s.entries); }},
      {"a list", "memory", "growthPerEntry", 1,
       [](const SizeResult& s) { return Measured(s.memory, &MemoryFigures::growthPerEntry); }},
      {"a list, Greek names", "memory", "greekGrowthPerEntry", 1,
       [](const SizeResult& s) { return Measured(s.greekMemory, &MemoryFigures::growthPerEntry); }},
  };
  return series;
}

// Builds the object of one folder size. ordered_json keeps keys in the order they are first
// assigned, so the order of these statements is the order in the file. walk may be null; the
// object then has no "walk" key at all.
Json SizeJson(const SizeResult& s, const WalkCost* walk) {
  Json j;
  j["entries"] = s.entries;
  j["rounds"] = s.rounds;
  // The three loops below share this table, so a row added here appears in the medians, the costs
  // per entry and the single rounds under the same key.
  const std::pair<const char*, const std::vector<double> SizeResult::*> timed[] = {
      {"raw", &SizeResult::raw},         {"rawHandle", &SizeResult::rawHandle},
      {"construct", &SizeResult::construct}, {"read", &SizeResult::read},
      {"sort", &SizeResult::sort},       {"stdSort", &SizeResult::stdSort},
      {"peer", &SizeResult::peer},       {"peerWithoutAttributes", &SizeResult::peerWithoutAttributes}};
  for (const auto& [key, samples] : timed) j["medianSeconds"][key] = Median(s.*samples);
  for (const auto& [key, samples] : timed) j["microsecondsPerEntry"][key] = PerEntry(s.*samples, s.entries);
  for (const auto& [key, samples] : timed) j["roundSeconds"][key] = s.*samples;
  const MemoryFigures& m = s.memory;
  j["memory"]["enumerationPerEntry"] = OrNull(m.measured, m.enumerationPerEntry);
  j["memory"]["growthPerEntry"] = OrNull(m.measured, m.growthPerEntry);
  j["memory"]["greekGrowthPerEntry"] = OrNull(s.greekMemory.measured, s.greekMemory.growthPerEntry);
  j["memory"]["secondGrowthPerEntry"] = OrNull(m.measured, m.secondGrowthPerEntry);
  j["memory"]["requestedPerEntry"] = OrNull(m.measured, m.requestedPerEntry);
  j["memory"]["counter"] = m.measured ? Json(m.counter) : Json(nullptr);
  // The error keys exist only where a measurement failed, while the figures above are present
  // either way, as null if need be.
  if (!m.measured) j["memory"]["error"] = m.error;
  if (!s.greekMemory.measured) j["memory"]["greekError"] = s.greekMemory.error;
  const double constructRaw = RatioMedian(s.construct, s.raw);
  const double constructHandle = RatioMedian(s.construct, s.rawHandle);
  const double sortStd = RatioMedian(s.sort, s.stdSort);
  // The library reads a braced list as an object when each element is a pair that starts with a
  // string. An element of another shape would turn the whole list into an array.
  j["ratios"] = {{"constructRaw", constructRaw},
                 {"constructHandle", constructHandle},
                 {"handleRaw", RatioMedian(s.rawHandle, s.raw)},
                 {"peerConstruct", RatioMedian(s.peer, s.construct)},
                 {"peerWithoutAttributesConstruct", RatioMedian(s.peerWithoutAttributes, s.construct)},
                 {"sortStdSort", sortStd}};
  const auto target = [](double limit, bool met) { return Json{{"limit", limit}, {"met", met}}; };
  // The limits and comparisons are those of the printed summary, so both give the same verdicts.
  // Unmeasured memory counts as not met there too.
  j["targets"] = {{"constructRaw", target(kConstructRawTarget, constructRaw <= kConstructRawTarget)},
                  {"constructHandle", target(kConstructHandleTarget, constructHandle <= kConstructHandleTarget)},
                  {"sortStdSort", target(kSortStdSortTarget, sortStd <= kSortStdSortTarget)},
                  {"bytesPerEntry", target(kBytesPerEntryTarget, m.measured && m.growthPerEntry <= kBytesPerEntryTarget)}};
  if (walk) {
    // The times are divided by the walk's own entry count, not by the entries of the size. The two
    // ratios are stored as they come.
    j["walk"] = {{"rawMicrosecondsPerEntry", walk->raw * 1e6 / walk->entries},
                 {"tableMicrosecondsPerEntry", walk->table * 1e6 / walk->entries},
                 {"jsonMicrosecondsPerEntry", walk->json * 1e6 / walk->entries},
                 {"tableRaw", walk->tableRatio},
                 {"jsonRaw", walk->jsonRatio}};
  }
  return j;
}

// The shortest text that reads back as the same double.
std::string Number(double v) {
  char buffer[32];
  // to_chars writes no terminating zero, so the string ends at the returned pointer. The shortest
  // form of a double takes at most 24 characters, which fits the buffer.
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// Covers element text and attributes in double quotes. A single quote passes unchanged, so the
// result does not fit inside a single-quoted attribute. Bytes of multi-byte UTF-8 characters pass
// through as they are.
std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A log scale from the figures' range, padded, onto [from, to] pixels.
struct LogScale {
  double low, high, from, to;
  // Both bounds must be above 0 for the logarithm. The padding of 0.15 decades on each side also
  // keeps the range from being empty: with a single figure of 1000, low is 2.85 and high 3.15, and
  // at(1000) is the middle of the axis instead of a division by zero.
  LogScale(double least, double most, double from_, double to_) : from(from_), to(to_) {
    low = std::log10(least) - 0.15;
    high = std::log10(most) + 0.15;
  }
  // Equal factors give equal distances in pixels. from may be larger than to, which turns the axis
  // round.
  double at(double v) const { return from + (std::log10(v) - low) / (high - low) * (to - from); }
  // Ticks at 1, 2 and 5 of each decade where the range spans little, else at the decades.
  std::vector<double> ticks() const {
    std::vector<double> out;
    // Figures from 100 to 1000 give a range of 1.85 to 3.15, less than two decades, and so ticks
    // at 100, 200, 500 and 1000. From two decades on, only the powers of ten remain.
    const bool fine = high - low < 2;
    // Starts and ends at whole decades outside the range, since a decade that is only partly
    // covered can still hold a tick; the test below drops those outside.
    for (int e = static_cast<int>(std::floor(low)); e <= static_cast<int>(std::ceil(high)); ++e)
      for (const double m : {1.0, 2.0, 5.0}) {
        const double v = m * std::pow(10.0, e);
        if ((fine || m == 1.0) && std::log10(v) >= low && std::log10(v) <= high) out.push_back(v);
      }
    return out;
  }
};

std::string Tick(double v) {
  char buffer[32];
  // %g drops trailing zeros and changes to an exponent for large values: 0.5 and 100000 stay as
  // they are, a million becomes 1e+06.
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

}  // namespace

std::string DescribeMachine() {
  std::string out;
  wchar_t name[256] = L"";
  // RegGetValueW counts in bytes, unlike GetComputerNameW below, which counts in characters.
  DWORD size = sizeof name;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"ProcessorNameString",
                   RRF_RT_REG_SZ, nullptr, name, &size) == ERROR_SUCCESS) {
    std::wstring text = name;
    // Strips leading spaces. If the name is nothing but spaces, the search returns npos and the
    // whole text is erased.
    text.erase(0, text.find_first_not_of(L' '));
    out = emu::toUtf8(text);
  } else {
    out = "an unnamed processor";
  }
  SYSTEM_INFO system;
  GetNativeSystemInfo(&system);
  MEMORYSTATUSEX memory{};
  // GlobalMemoryStatusEx fails unless the length is set before the call.
  memory.dwLength = sizeof memory;
  GlobalMemoryStatusEx(&memory);
  char line[160];
  std::snprintf(line, sizeof line, ", %lu processors, %.1f GiB", static_cast<unsigned long>(system.dwNumberOfProcessors),
                static_cast<double>(memory.ullTotalPhys) / (1ull << 30));
  out += line;
  using Version = const char*(CDECL*)();
  // ntdll is loaded in every Windows process, so its handle needs no loading and no release.
  // wine_get_version is an export that Wine adds; on Windows the lookup gives null and the text
  // says nothing about Wine.
  HMODULE ntdll = GetModuleHandleW(L"ntdll");
  auto wine = reinterpret_cast<Version>(reinterpret_cast<void*>(ntdll ? GetProcAddress(ntdll, "wine_get_version") : nullptr));
  if (wine) out += std::string(", Wine ") + wine();
  wchar_t host[256];
  DWORD hostSize = 256;
  if (GetComputerNameW(host, &hostSize)) out += ", host " + emu::toUtf8(host);
  return out;
}

std::string ResultsJson(const RunFigures& run) {
  Json j;
  j["machine"] = run.info.machine;
  j["commit"] = run.info.commit;
  j["plugin"] = run.info.plugin;
  j["sizes"] = Json::array();
  // Walks belong to sizes by index. If there are fewer walks than sizes, the remaining sizes get a
  // null pointer and no "walk" key.
  for (size_t k = 0; k < run.sizes.size(); ++k)
    j["sizes"].push_back(SizeJson(run.sizes[k], k < run.walks.size() ? &run.walks[k] : nullptr));
  j["fixedCosts"] = {{"rawEmptyMicroseconds", run.fixed.rawEmpty * 1e6},
                     {"constructEmptyMicroseconds", run.fixed.constructEmpty * 1e6},
                     {"hostCalls", run.fixed.hostCallCount},
                     {"hostCallsMicroseconds", run.fixed.hostCalls * 1e6},
                     {"emptyCallMicroseconds", run.fixed.emptyCall * 1e6}};
  const double flat = Flatness(run.sizes);
  // Flatness gives 0 when too few sizes are large enough; that is stored as null, not as a ratio
  // that meets its limit.
  j["flatness"] = flat > 0 ? Json{{"largestOverSmallest", flat}, {"limit", kFlatnessTarget}, {"met", flat <= kFlatnessTarget}}
                           : Json(nullptr);
  j["sorts"] = Json::array();
  for (const SortFigures& s : run.sorts) {
    j["sorts"].push_back({{"entries", s.entries},
                          {"random", {{"sortSeconds", s.randomSort}, {"inPlaceSeconds", s.randomInPlace},
                                      {"stdSortSeconds", s.randomStdSort}}},
                          {"crafted", {{"sortSeconds", s.craftedSort}, {"inPlaceSeconds", s.craftedInPlace},
                                       {"stdSortSeconds", s.craftedStdSort}}}});
  }
  j["skipped"] = run.skipped;
  // dump throws on a string that is not valid UTF-8, so the machine, commit, plugin, skipped and
  // error texts must be UTF-8.
  return j.dump(2) + "\n";
}

// Works in two passes over the sizes: the first finds the range of each panel, because the scales
// must be known before a point can be placed; the second draws frame, ticks and curves panel by
// panel.
std::string ResultsSvg(const RunFigures& run) {
  constexpr double kWidth = 1000, kHeight = 580, kTop = 70, kBottom = 450;
  const double panelLeft[] = {80, 600}, panelRight[] = {480, 900};
  const char* panelTitle[] = {"microseconds per entry", "bytes per entry"};
  static const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};

  // The range of each panel: every point it shows (a log scale has no 0).
  double leastEntries = 1e300, mostEntries = 0;
  // Starts inverted, so that the first point sets both ends. A panel whose maximum is still 0
  // afterwards had no points and is skipped below.
  double least[2] = {1e300, 1e300}, most[2] = {0, 0};
  for (const SizeResult& s : run.sizes) {
    leastEntries = std::min<double>(leastEntries, s.entries);
    mostEntries = std::max<double>(mostEntries, s.entries);
    for (const Series& series : AllSeries()) {
      const std::optional<double> v = series.value(s);
      // Written as !(v > 0) so that a NaN is dropped as well. The drawing loop uses the same test;
      // if the two differed, a point could fall outside its scale.
      if (!v || !(*v > 0)) continue;
      least[series.panel] = std::min(least[series.panel], *v);
      most[series.panel] = std::max(most[series.panel], *v);
    }
  }
  std::string svg;
  const auto add = [&](const std::string& text) { svg += text; };
  // Holds only pieces of limited length. Title and machine text can be of any length and are
  // joined as strings, because snprintf would cut them off.
  char buffer[512];
  add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  std::snprintf(buffer, sizeof buffer,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
                "font-family=\"sans-serif\" font-size=\"12\">\n",
                kWidth, kHeight, kWidth, kHeight);
  add(buffer);
  const std::string title = "FileListZEK bench, commit " + run.info.commit + ", on " + run.info.machine;
  add("<title>" + XmlEscaped(title) + "</title>\n");
  add("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
  add("<text class=\"title\" x=\"20\" y=\"24\" font-size=\"14\">" + XmlEscaped("FileListZEK bench, commit " + run.info.commit) +
      "</text>\n");
  add("<text class=\"machine\" x=\"20\" y=\"44\">" + XmlEscaped(run.info.machine) + "</text>\n");
  // Without sizes the range of entries is still inverted, with a maximum of 0 that has no
  // logarithm. Returning here still gives a complete SVG with its title.
  if (run.sizes.empty()) return svg + "</svg>\n";

  for (int panel = 0; panel < 2; ++panel) {
    if (most[panel] <= 0) continue;  // nothing measured
    // The range of entries is taken from all sizes, even those without a point in this panel, so
    // both panels cover the same sizes.
    const LogScale x(leastEntries, mostEntries, panelLeft[panel], panelRight[panel]);
    // Pixel rows in SVG count downwards. Passing the bottom edge first puts larger values higher
    // up.
    const LogScale y(least[panel], most[panel], kBottom, kTop);
    std::snprintf(buffer, sizeof buffer,
                  "<g class=\"panel\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" "
                  "stroke=\"#888\"/>\n<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%s (log scale)</text>\n",
                  panelLeft[panel], kTop, panelRight[panel] - panelLeft[panel], kBottom - kTop,
                  (panelLeft[panel] + panelRight[panel]) / 2, kTop - 8, panelTitle[panel]);
    add(buffer);
    for (const double t : x.ticks()) {
      std::snprintf(buffer, sizeof buffer,
                    "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/><text x=\"%.1f\" y=\"%.1f\" "
                    "text-anchor=\"middle\">%s</text>\n",
                    x.at(t), kTop, x.at(t), kBottom, x.at(t), kBottom + 16, Tick(t).c_str());
      add(buffer);
    }
    for (const double t : y.ticks()) {
      std::snprintf(buffer, sizeof buffer,
                    "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/><text x=\"%.1f\" y=\"%.1f\" "
                    "text-anchor=\"end\">%s</text>\n",
                    panelLeft[panel], y.at(t), panelRight[panel], y.at(t), panelLeft[panel] - 4, y.at(t) + 4,
                    Tick(t).c_str());
      add(buffer);
    }
    std::snprintf(buffer, sizeof buffer, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">entries (log scale)</text>\n",
                  (panelLeft[panel] + panelRight[panel]) / 2, kBottom + 34);
    add(buffer);
    add("</g>\n");

    // Counts legend rows within this panel, which k cannot do: "a list" is at index 4 of all
    // series but takes row 0 of the second panel. Rows are 14 pixels apart, so the four of the
    // first panel have baselines from 508 to 550, inside the height of 580.
    int shown = 0;
    for (size_t k = 0; k < AllSeries().size(); ++k) {
      const Series& series = AllSeries()[k];
      if (series.panel != panel) continue;
      const char* colour = kColours[k % (sizeof kColours / sizeof *kColours)];
      std::string points, dots;
      // The polyline joins points in the order of run.sizes, so the sizes must be sorted for the
      // line to run from left to right. A skipped size leaves no gap: its neighbours are joined
      // directly.
      for (const SizeResult& s : run.sizes) {
        const std::optional<double> v = series.value(s);
        if (!v || !(*v > 0)) continue;
        std::snprintf(buffer, sizeof buffer, "%.1f,%.1f ", x.at(s.entries), y.at(*v));
        points += buffer;
        std::snprintf(buffer, sizeof buffer,
                      "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\" fill=\"%s\" data-entries=\"%d\" data-value=\"%s\">"
                      "<title>%d entries: %s</title></circle>\n",
                      x.at(s.entries), y.at(*v), colour, s.entries, Number(*v).c_str(), s.entries, Number(*v).c_str());
        dots += buffer;
      }
      // Gives a path into the size's JSON object, such as "microsecondsPerEntry.construct". The
      // group and its legend entry are written even if the series has no points.
      add(std::string("<g class=\"series\" data-key=\"") + series.group + "." + series.key + "\">\n");
      std::snprintf(buffer, sizeof buffer,
                    "<text class=\"label\" x=\"%.1f\" y=\"%.1f\" fill=\"%s\">%s</text>\n"
                    "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"2\"/>\n",
                    panelLeft[panel] + 30, kBottom + 58 + 14.0 * shown, colour, series.label, panelLeft[panel],
                    kBottom + 54 + 14.0 * shown, panelLeft[panel] + 24, kBottom + 54 + 14.0 * shown, colour);
      add(buffer);
      add(std::string("<polyline fill=\"none\" stroke=\"") + colour + "\" stroke-width=\"2\" points=\"" + points +
          "\"/>\n" + dots + "</g>\n");
      ++shown;
    }
  }
  return svg + "</svg>\n";
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes, std::string* error) {
  // CREATE_ALWAYS empties an existing file at once, so after a failed write the old content is
  // gone. Share mode 0 keeps others from opening the file until it is closed.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  // The && chain keeps WriteFile from being called with an invalid handle. Comparing the count
  // with the full size also catches a text too long for a DWORD, whose length the cast would cut.
  const bool good = file != INVALID_HANDLE_VALUE &&
                    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
  // Read before CloseHandle and the message strings, since later system calls can overwrite the
  // error code.
  const DWORD code = GetLastError();
  // The handle is closed whether or not the write worked. A failed close is reported only after a
  // good write, so that it does not hide the earlier error.
  if (file != INVALID_HANDLE_VALUE && !CloseHandle(file) && good) {
    *error = "cannot close " + emu::toUtf8(path);
    return false;
  }
  if (!good) *error = "cannot write " + emu::toUtf8(path) + " (error " + std::to_string(code) + ")";
  return good;
}

}  // namespace bench
