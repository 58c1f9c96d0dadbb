// The host calls an ordinary folder costs, call by call, through each reading:
// a construction, then Name and Item of each entry. A change that adds,
// drops or reorders one, or converts to another encoding, shows here.
#include <sstream>
#include <string>
#include <vector>

#include "checked_run.h"

namespace reliability {
namespace {

using testsupport::ScratchFolder;

// A call with the arguments that say what it did: the encoding a string is
// converted to or tagged with, the length of the bytes a string is built from.
std::string described(const emu::HostCall& c) {
  std::ostringstream out;
  out << c.name;
  if (c.name == "REALConvertString" || c.name == "REALSetStringEncoding") out << " 0x" << std::hex << c.args.at(1);
  if (c.name == "REALBuildString") out << " " << c.args.at(1);
  return out.str();
}

std::vector<std::string> callsFrom(emu::Host& host, size_t first) {
  std::vector<std::string> out;
  for (size_t k = first; k < host.calls().size(); ++k) out.push_back(described(host.calls()[k]));
  return out;
}

struct Record {
  const char* label;
  Reading reading;
  std::vector<std::string> construction, name, item;  // Name and Item of the entry café.txt
};

void PrintTo(const Record& r, std::ostream* os) { *os << r.label; }

const std::vector<std::string> kWideName{"REALBuildString 16", "REALSetStringEncoding 0x100",
                                         "REALConvertString 0x8000100", "REALUnlockString"};
const std::vector<std::string> kWideItem{"REALpathFromFolderItem", "REALConvertString 0x100",
                                         "REALBuildString", "REALSetStringEncoding 0x100",
                                         "REALConvertString 0x8000100", "REALUnlockString",
                                         "REALLoadGlobalMethod", "GetFolderItem",
                                         "REALUnlockString", "REALUnlockString", "REALUnlockString"};

class CallRecord : public ::testing::TestWithParam<Record> {};

TEST_P(CallRecord, OfAnOrdinaryFolderIsTheSameCallForCall) {
  const Record& r = GetParam();
  ScratchFolder folder;
  folder.file(L"caf\u00E9.txt", 1);
  CheckedRun run;
  run.readWith(r.reading);
  ASSERT_TRUE(run.start());
  HostObject item = run.folderItem(folder.path());
  size_t first = run.host().calls().size();
  HostObject l = run.construct({Value::Item(item)});
  EXPECT_EQ(callsFrom(run.host(), first), r.construction);
  ASSERT_TRUE(run.ok(l));
  ASSERT_EQ(run.count(l), 1);

  first = run.host().calls().size();
  Value name = run.at(l, "Name", 0);
  EXPECT_EQ(callsFrom(run.host(), first), r.name);
  ASSERT_NE(name.p, nullptr);
  EXPECT_EQ(run.host().utf8(name.p), "caf\xC3\xA9.txt");
  run.host().release(name.p);

  first = run.host().calls().size();
  Value it = run.at(l, "Item", 0);
  std::vector<std::string> itemCalls = callsFrom(run.host(), first);
  for (std::string& c : itemCalls)
    if (c.rfind("REALBuildString ", 0) == 0) c = "REALBuildString";  // the path's length is the scratch folder's
  EXPECT_EQ(itemCalls, r.item);
  ASSERT_NE(it.p, nullptr);
  EXPECT_EQ(run.host().folderPath(it.p), folder.join(L"caf\u00E9.txt"));
  run.host().release(it.p);
  EXPECT_TRUE(run.finish());
}

INSTANTIATE_TEST_SUITE_P(
    Readings, CallRecord,
    ::testing::Values(
        Record{"wide",
               Reading::Wide,
               {"REALLockObject", "REALpathFromFolderItem", "REALConvertString 0x100", "REALUnlockString",
                "REALUnlockString"},
               kWideName,
               kWideItem},
        Record{"handle",
               Reading::Handle,
               {"REALLockObject", "REALpathFromFolderItem", "REALConvertString 0x100", "REALUnlockString",
                "REALUnlockString"},
               kWideName,
               kWideItem},
        // By the ANSI page 1252: the path read back against its UTF-16 text,
        // the name tagged Windows Latin-1, the item by its bytes.
        Record{"ansi",
               Reading::Ansi,
               {"REALLockObject", "REALpathFromFolderItem", "REALConvertString 0x100", "REALGetFontEncoding",
                "REALConvertString 0x500", "REALUnlockString", "REALUnlockString", "REALUnlockString"},
               {"REALBuildString 8", "REALSetStringEncoding 0x500"},
               {"REALpathFromFolderItem", "REALConvertString 0x100", "REALGetFontEncoding",
                "REALConvertString 0x500", "REALUnlockString", "FolderItemFromPath", "REALUnlockString",
                "REALUnlockString"}}),
    byLabel);

}  // namespace
}  // namespace reliability
