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
  }
  return j;
}

}  // namespace

std::string jsonListing(const Listing& listing, bool recursive) {
  Json header;
  header["folder"] = orNull(listing.folder);
  header["ok"] = listing.ok;
  header["count"] = listing.count;
  std::string out = line(header);
  for (const EntryRecord& e : listing.entries) out += line(entryObject(e, recursive));
  return out;
}

std::string auditLine(const emu::Audit& audit, std::optional<int64_t> heapGrowthBytes) {
  Json counts;
  counts["strings"] = audit.strings;
  counts["objects"] = audit.objects;
  counts["doubleReleases"] = audit.doubleReleases;
  counts["contractFailures"] = audit.contractFailures;
  if (heapGrowthBytes) counts["heapGrowthBytes"] = *heapGrowthBytes;
  Json j;
  j["audit"] = counts;
  return line(j);
}

}  // namespace flzcli
