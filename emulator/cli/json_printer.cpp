#include <nlohmann/json.hpp>

#include "printers.h"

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

Json entryObject(const EntryRecord& e, bool recursive) {
  Json j;
  j["index"] = e.index;
  j["name"] = orNull(e.name);
  j["displayName"] = orNull(e.displayName);
  j["item"] = orNull(e.item);
  j["visible"] = e.visible;
  j["directory"] = e.directory;
  j["physicalDataLength"] = e.physicalDataLength;
  j["logicalDataLength"] = e.logicalDataLength;
  j["physicalResourceLength"] = e.physicalResourceLength;
  j["logicalResourceLength"] = e.logicalResourceLength;
  j["creationDate"] = e.creationDate;
  j["modificationDate"] = e.modificationDate;
  j["winFileAttributes"] = e.winFileAttributes;
  j["finderFlags"] = e.finderFlags;
  j["isBundle"] = e.isBundle;
  j["type"] = orNull(e.type);
  j["creator"] = orNull(e.creator);
  j["fsSpec"] = orNull(e.fsSpec);
  j["fsRef"] = orNull(e.fsRef);
  j["hfsUniStr255"] = orNull(e.hfsUniStr255);
  if (recursive) {
    j["path"] = e.path;
    j["depth"] = e.depth;
    if (e.directory) j["listOk"] = e.listOk ? Json(*e.listOk) : Json(nullptr);
  }
  return j;
}

}  // namespace

void JsonPrinter::header(const ListHeader& h) {
  Json j;
  j["folder"] = orNull(h.folder);
  j["ok"] = h.ok;
  j["count"] = h.count;
  out_.line(line(j));
}

void JsonPrinter::entry(const EntryRecord& e) { out_.line(line(entryObject(e, recursive_))); }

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
