// A FOLDER that starts with one slash: a Unix path under Wine, on Windows a
// path from the current drive's root, as the system reads it there.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "paths.h"

namespace {

TEST(FolderPath, OneSlashIsWinesZDriveOnlyWhereUnixPathsAre) {
  wchar_t before[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows"));
  struct Case {
    const wchar_t* given;
    bool unixPaths;
    const wchar_t* want;
  };
  for (const Case& c : {Case{L"/x/y", true, L"Z:\\x\\y"}, Case{L"/x/y", false, L"C:\\x\\y"},
                        Case{L"\\x\\y", true, L"C:\\x\\y"}, Case{L"x/y", false, L"C:\\windows\\x\\y"},
                        Case{L"//server/share/x", false, L"\\\\server\\share\\x"}})
    EXPECT_EQ(flzcli::absoluteWindowsPath(c.given, c.unixPaths), c.want) << c.unixPaths;
  EXPECT_TRUE(flzcli::runsUnderWine());  // where the suite runs
  SetCurrentDirectoryW(before);
}

}  // namespace
