// The table's attrs column: R H S D A in place (a dash each when clear), then
// a letter for each other bit set, in a fixed order.
#include <gtest/gtest.h>

#include <windows.h>

#include "printers.h"

namespace {

TEST(AttributeLetters, FiveInPlaceThenOneForEachOtherBit) {
  const struct {
    uint32_t attributes;
    const char* letters;
  } cases[] = {
      {0, "-----"},
      {FILE_ATTRIBUTE_READONLY, "R----"},
      {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, "-H--A"},
      {FILE_ATTRIBUTE_SYSTEM, "--S--"},
      {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY, "R--D-"},
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, "---D-L"},
      {FILE_ATTRIBUTE_NORMAL, "-----N"},
      {FILE_ATTRIBUTE_TEMPORARY, "-----T"},
      {FILE_ATTRIBUTE_SPARSE_FILE, "-----P"},
      {FILE_ATTRIBUTE_COMPRESSED, "-----C"},
      {FILE_ATTRIBUTE_OFFLINE, "-----O"},
      {FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, "-----I"},
      {FILE_ATTRIBUTE_ENCRYPTED, "-----E"},
      // Every bit, and so those that have no letter (0x8, 0x40, 0x8000 and up), which show nothing.
      {0xFFFFFFFF, "RHSDANTPLCOIE"},
      {0xFFFF8048, "-----"},
  };
  for (const auto& c : cases) EXPECT_EQ(flzcli::attributeLetters(c.attributes), c.letters) << std::hex << c.attributes;
}

}  // namespace
