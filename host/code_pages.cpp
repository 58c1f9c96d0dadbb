#include "host/code_pages.h"

#include <algorithm>
#include <iterator>

#include "host/host_types.h"

namespace host {
namespace {

struct CodePage {
  uint32_t encoding;
  // cppcheck-suppress unusedStructMember ; read through find_if's result
  uint32_t page;
};

// The pages a system can use for its file functions: the ANSI ones, the OEM
// ones, and UTF-8.
constexpr CodePage kCodePages[] = {
    {0x0400, 437},  {0x0405, 737},  {0x0406, 775},  {0x0410, 850},  {0x0411, 851},  {0x0412, 852},
    {0x0413, 855},  {0x0414, 857},  {0x0415, 860},  {0x0416, 861},  {0x0417, 862},  {0x0418, 863},
    {0x0419, 864},  {0x041A, 865},  {0x041B, 866},  {0x041C, 869},  {0x041D, 874},  {0x0420, 932},
    {0x0421, 936},  {0x0422, 949},  {0x0423, 950},  {kEncodingWindowsLatin1, 1252}, {0x0501, 1250},
    {0x0502, 1251}, {0x0503, 1253}, {0x0504, 1254}, {0x0505, 1255}, {0x0506, 1256}, {0x0507, 1257},
    {0x0508, 1258}, {0x0510, 1361}, {kEncodingUtf8, 65001},
};

}  // namespace

uint32_t CodePageOf(uint32_t encoding) {
  const auto* found = std::find_if(std::begin(kCodePages), std::end(kCodePages),
                                   [encoding](const CodePage& c) { return c.encoding == encoding; });
  return found != std::end(kCodePages) ? found->page : 0;
}

}  // namespace host
