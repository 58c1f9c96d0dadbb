// Folder items: their paths as strings, from ANSI bytes, and GetFolderItem.
#include "sample_host.h"

namespace emutest {
namespace {

using emu::Value;

class FolderItems : public SampleHost {};

// Chosen to tell encodings apart: é has a place in Windows Latin-1 and MacRoman, while the two
// Japanese characters have none in either.
const std::wstring kPath = L"C:\\Donn\u00E9es\\\u65E5\u672C";  // C:\Données\日本
// The literal is split after \xA9 because the next letter, e, is a hex digit and would be read as
// part of the escape.
const std::string kPathUtf8 = "C:\\Donn\xC3\xA9" "es\\\xE6\x97\xA5\xE6\x9C\xAC";

TEST_F(FolderItems, PathComesInUtf8OrInTheSystemEncoding) {
  load();
  emu::HostObject o = probe();
  emu::HostObject item = host().folderItem(kPath);
  // In the system encoding é is the single byte E9, and each Japanese character becomes one
  // question mark.
  struct Case {
    emu::PathEncoding encoding;
    const char* method;
    uint32_t tag;
    std::string bytes;
  } cases[] = {
      {emu::PathEncoding::Utf8, "Path", emu::kUtf8, kPathUtf8},
      {emu::PathEncoding::System, "Path", emu::kWindowsLatin1, "C:\\Donn\xE9" "es\\??"},
      // The plugin converts a UTF-8 path to the system font's encoding itself.
      {emu::PathEncoding::Utf8, "SystemPath", emu::kWindowsLatin1, "C:\\Donn\xE9" "es\\??"},
  };
  for (const Case& c : cases) {
    // Changed on a loaded host with the item already made: the encoding is settled when the path
    // is asked for, not when the item is created.
    host().config().pathEncoding = c.encoding;
    emu::HostString s = call(o, c.method, {Value::Item(item)}).p;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(host().encoding(s), c.tag);
    EXPECT_EQ(host().bytes(s), c.bytes);
    host().release(s);
  }
  // The last case left paths in UTF-8, so the plugin converts again, now to MacRoman. callString
  // gives the result back as UTF-8: é survives, but the question marks stay, since the first
  // conversion lost those characters.
  host().config().systemEncoding = emu::kMacRoman;
  EXPECT_EQ(host().callString(o, "SystemPath", {Value::Item(item)}), "C:\\Donn\xC3\xA9" "es\\??");

  // Neither a null item nor an object of the wrong kind yields a string, so there is nothing to
  // release.
  EXPECT_EQ(call(o, "Path", {Value::Item(nullptr)}).p, nullptr);
  EXPECT_EQ(call(o, "Path", {Value::Item(o)}).p, nullptr);  // an object, not a folder item
  host().release(item);
  host().release(o);
}

TEST_F(FolderItems, FromPathTakesAnsiBytes) {
  load();
  emu::HostObject o = probe();
  // The byte E9 must come back as U+00E9 in the item's path. The folder need not exist.
  emu::HostString s = host().makeString("Z:\\caf\xE9\\n'existe pas", emu::kWindowsLatin1);
  emu::HostObject item = call(o, "FromAnsi", {Value::Str(s)}).p;
  EXPECT_EQ(host().folderPath(item), std::wstring(L"Z:\\caf\u00E9\\n'existe pas"));
  host().release(item);
  host().release(s);
  host().release(o);
}

TEST_F(FolderItems, GetFolderItemIsServedByLoadGlobalMethod) {
  load();
  emu::HostObject o = probe();
  struct Case {
    std::string bytes;
    uint32_t encoding;
  } cases[] = {
      {kPathUtf8, emu::kUtf8},
      {emu::encode(kPath, emu::kUtf16).value(), emu::kUtf16},
  };
  // The same path as 18 bytes of UTF-8 and as 13 UTF-16 units must name the same folder, so the
  // string's encoding tag has to be respected.
  for (const Case& c : cases) {
    emu::HostString s = host().makeString(c.bytes, c.encoding);
    emu::HostObject item = call(o, "Resolve", {Value::Str(s)}).p;
    EXPECT_EQ(host().folderPath(item), kPath);  // whether or not such a folder exists
    host().release(item);
    host().release(s);
  }
  // One call for each case above. This is checked before the function is withdrawn below.
  EXPECT_EQ(host().callCount("GetFolderItem"), 2);
  const emu::HostCall& last = host().calls().back();
  EXPECT_EQ(last.name, "GetFolderItem");
  EXPECT_EQ(last.args.at(1), 0u);  // path mode

  // Withdrawn only after two successful calls: Resolve must then give null, even though the
  // function was found earlier.
  host().config().hasGetFolderItem = false;
  emu::HostString s = host().makeUtf8("C:\\");
  EXPECT_EQ(call(o, "Resolve", {Value::Str(s)}).p, nullptr);
  host().release(s);
  host().release(o);
}

TEST_F(FolderItems, ObjectHoldsTheItemItLockedUntilDestroyed) {
  load();
  emu::HostObject item = host().folderItemUtf8("C:\\a");
  emu::HostObject o = host().construct("Probe", {Value::Item(item)});
  EXPECT_EQ(host().property(o, "Item").p, item);
  EXPECT_EQ(host().property(o, "Made").i, 2);
  host().release(item);  // the object's lock keeps it alive
  // The object and its item are both alive, although the test has given up its own reference to
  // the item.
  EXPECT_EQ(host().audit().objects, 2);
  // Reading the property gives the test no reference of its own: nothing is released for it, yet
  // the count below still reaches zero.
  EXPECT_EQ(host().folderPath(host().property(o, "Item").p), std::wstring(L"C:\\a"));
  // Releasing the one object must free both, with the single lock matched by a single unlock.
  host().release(o);     // its destructor unlocks the item
  emu::Audit a = host().audit();
  EXPECT_EQ(a.objects, 0) << a.describe();
  EXPECT_EQ(a.locks, 1);
  EXPECT_EQ(a.unlocks, 1);
}

}  // namespace
}  // namespace emutest
