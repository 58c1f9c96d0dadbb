/*
 * Reads the tab-separated name table and answers whether a name should have an item. The file is
 * parsed on the first call of itemNames, and hasItem builds its lookup map from those rows once,
 * so later changes to the file go unseen.
 */
#include "item_names.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "emulator/utf8.h"
#include "emulator/windows_path.h"

namespace testsupport {
namespace {

// \uXXXX and \\ as the table writes them.
std::wstring unescaped(const std::string& text) {
  // Other bytes become one unit each, so a non-ASCII character has to be written as an escape.
  std::wstring out;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\\') {
      out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[k])));
    } else if (text.compare(k, 2, "\\u") == 0 && k + 6 <= text.size()) {
      out.push_back(static_cast<wchar_t>(std::stoul(text.substr(k + 2, 4), nullptr, 16)));
      k += 5;
    } else {
      out.push_back(L'\\');
      ++k;
    }
  }
  return out;
}

std::vector<ItemName> readTable() {
  const std::wstring path = emu::fromUtf8(emu::windowsPath(FLZ_ITEM_NAMES));
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) {
    std::fprintf(stderr, "cannot read %s\n", FLZ_ITEM_NAMES);
    // Going on with no rows would make hasItem answer true for every name.
    std::abort();
  }
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  std::vector<ItemName> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string item, kind, name, sibling;
    std::getline(fields, item, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, sibling, '\t');
    // Only the exact words "item" and "wide" set the flags; any other text leaves them false.
    ItemName row{unescaped(name), item == "item", kind == "wide", std::nullopt};
    if (!sibling.empty() && sibling != "none") row.sibling = unescaped(sibling);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

const std::vector<ItemName>& itemNames() {
  static const std::vector<ItemName> rows = readTable();
  return rows;
}

bool hasItem(const std::wstring& name) {
  static const std::map<std::wstring, bool> byName = [] {
    std::map<std::wstring, bool> out;
    // emplace keeps the first row when a name is listed twice.
    for (const ItemName& row : itemNames()) out.emplace(row.name, row.hasItem);
    return out;
  }();
  const auto found = byName.find(name);
  return found == byName.end() || found->second;
}

}  // namespace testsupport
