// Reads of memory the plugin points to, checked first: a malformed record must
// be refused, not crash the host.
#include "internal.h"

namespace emu {

namespace {

// These are sets of page protections, tested by a shared bit. PAGE_EXECUTE alone is missing here,
// as it does not grant reading. Copy-on-write pages count as writable below, since a write to them
// succeeds on a private copy.
constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                              PAGE_EXECUTE_WRITECOPY;

// The answer covers only the region p lies in. For a region at 0x10000 of 0x3000 bytes and p at
// 0x11000, 0x2000 bytes are left. Guard pages are refused because touching one raises an
// exception. The count is set only when the result is true.
bool regionHas(const void* p, DWORD access, size_t* bytesLeftInRegion) {
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(p, &info, sizeof info) != sizeof info) return false;
  if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) || !(info.Protect & access))
    return false;
  uintptr_t end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  *bytesLeftInRegion = end - reinterpret_cast<uintptr_t>(p);
  return true;
}

// A range can cross regions with different protection, so each one is asked about in turn until
// the rest fits. Zero bytes at a non-null address pass without a query.
bool accessible(const void* p, size_t bytes, DWORD access) {
  if (!p) return false;
  const char* at = static_cast<const char*>(p);
  while (bytes > 0) {
    size_t left = 0;
    if (!regionHas(at, access, &left)) return false;
    if (left >= bytes) return true;
    at += left;
    bytes -= left;
  }
  return true;
}

}  // namespace

bool readable(const void* p, size_t bytes) { return accessible(p, bytes, kReadable); }

bool ReadableRegions::contains(const void* p, size_t bytes) {
  if (!p) return false;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(p);
  // Without this test begin + bytes could wrap to a small end and seem to lie inside a known
  // region.
  if (bytes > UINTPTR_MAX - begin) return false;
  const uintptr_t end = begin + bytes;
  for (const Region& r : regions_)
    if (begin >= r.begin && end <= r.end) return true;
  if (!readable(p, bytes)) return false;
  // Only a region that holds the whole range is kept; the oldest one makes room.
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(p, &info, sizeof info) == sizeof info) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(info.BaseAddress);
    if (end <= base + info.RegionSize) {
      if (regions_.size() == kKept) regions_.erase(regions_.begin());
      regions_.push_back(Region{base, base + info.RegionSize});
    }
  }
  return true;
}

bool writable(const void* p, size_t bytes) { return accessible(p, bytes, kWritable); }

// Only the page holding the routine's first byte is checked, as the routine's length is not known.
bool executable(const void* p) {
  size_t left = 0;
  return p && regionHas(p, kExecutable, &left);
}

std::optional<std::string> readText(const void* p, size_t max) {
  if (!p) return std::nullopt;
  const char* at = static_cast<const char*>(p);
  std::string out;
  while (out.size() < max) {
    size_t left = 0;
    if (!regionHas(at, kReadable, &left)) return std::nullopt;
    // Each region is checked once and then read byte by byte, never past its end. The terminator
    // must come before max characters are collected: with a max of 4, "abc" is returned and "abcd"
    // is refused.
    for (; left > 0 && out.size() < max; --left, ++at) {
      if (*at == '\0') return out;
      out += *at;
    }
  }
  return std::nullopt;  // no terminator within reach
}

}  // namespace emu
