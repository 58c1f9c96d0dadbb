// Small rules that the emulator, its command line, the bench and the tests
// share, so that each is written once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

enum class Type;
struct ClassInfo;
struct Method;
struct Value;

// The Windows form of a path given in Unix form: an absolute Unix path
// (/home/u/a, not //server) names Wine's Z: drive (Z:\home\u\a), and every
// slash becomes a backslash.
std::wstring windowsPath(std::wstring path);
std::string windowsPath(std::string path);

// UTF-8 and UTF-16, with the platform's functions.
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);

// Bytes in the busy blocks of every heap of this process (the C runtime's,
// the process heap that GlobalAlloc draws on, ...), or of the process heap
// alone: exact, where the commit charge moves by whole pages and regions.
// Neither allocates: they may measure a leak of one small block.
int64_t heapBytesInUse();
int64_t processHeapBytesInUse();

// Names in the host's language are case-insensitive.
bool sameName(std::string_view a, std::string_view b);

// The method of that name (case aside) whose parameters have those types, or
// the types of those arguments; null when there is none. The second form
// allocates nothing, as a call must not.
const Method* findMethod(const ClassInfo& info, std::string_view name, const std::vector<Type>& parameters);
const Method* findMethod(const ClassInfo& info, std::string_view name, const std::vector<Value>& args);

// A FILETIME (a signed count of 100 ns ticks since 1601-01-01 UTC, negative
// before it) as the plugin dates entries: whole seconds since 1904-01-01
// 00:00:00 UTC, rounded down, negative before 1904.
constexpr int64_t kSeconds1601To1904 = 9561628800;  // 303 years, 73 of them leap years
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr double seconds1904(uint64_t fileTime) {
  const auto ticks = static_cast<int64_t>(fileTime);
  const auto perSecond = static_cast<int64_t>(kTicksPerSecond);
  return static_cast<double>(ticks / perSecond - (ticks % perSecond < 0) - kSeconds1601To1904);
}

// The per-index methods of FileListZEK, each taking the index alone, in the
// order of the class's rows.
struct PerIndexMethod {
  const char* name;
  Type result;
};
extern const PerIndexMethod kPerIndexMethods[19];

}  // namespace emu
