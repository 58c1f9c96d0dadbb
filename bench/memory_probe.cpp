/*
 * Measures a list's memory by running this program again as a child and reading its one line of
 * output through a pipe. The child takes private-memory readings around a raw pass and two
 * constructions, and prints the differences. The parent parses that line and divides by the entry
 * count, so the printf in RunMemoryProbe and the extraction in ProbeMemory must keep the same
 * fields in the same order.
 */
#include "memory_probe.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "baselines.h"
#include "folders.h"
#include "plugin_runs.h"

namespace bench {
namespace {

// The process's private commit; Wine 8 reports it as PagefileUsage and leaves
// PrivateUsage at 0.
int64_t PrivateBytes(const char** counter) {
  PROCESS_MEMORY_COUNTERS_EX m{};
  m.cb = sizeof m;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m))
    return -1;
  if (m.PrivateUsage) {
    *counter = "PrivateUsage";
    return static_cast<int64_t>(m.PrivateUsage);
  }
  *counter = "PagefileUsage";
  return static_cast<int64_t>(m.PagefileUsage);
}

std::wstring ThisProgram() {
  // Room for the longest path Windows allows; n leaves out the terminator.
  std::vector<wchar_t> path(32768);
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return std::wstring(path.data(), n);
}

// Keeps a path with spaces as one argument.
std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

}  // namespace

int RunMemoryProbe(const std::wstring& dll, const std::wstring& folder) {
  PluginRuns plugin;
  std::string error;
  if (!plugin.load(dll, &error)) {
    // The first word is not "memory", so the parent takes the whole line as its error.
    std::printf("error %s\n", error.c_str());
    return 1;
  }
  const char* counter = "";
  const int64_t start = PrivateBytes(&counter);
  RawCount(PatternOf(folder));
  const int64_t enumerated = PrivateBytes(&counter);
  Construction first = plugin.construct(folder);
  const int64_t between = PrivateBytes(&counter);
  Construction second = plugin.construct(folder);
  const int64_t end = PrivateBytes(&counter);
  // Asked for after the last reading, so that its own work is not in the growth.
  const double requested = plugin.requestedBytes(first.list);
  std::printf("memory %lld %lld %lld %d %.0f %s\n", static_cast<long long>(enumerated - start),
              static_cast<long long>(between - enumerated), static_cast<long long>(end - between), first.count,
              requested, counter);
  // Both lists are held until here; releasing the first earlier would let the second reuse its
  // memory.
  plugin.release(first.list);
  plugin.release(second.list);
  return 0;
}

MemoryFigures ProbeMemory(const std::wstring& dll, const std::wstring& folder) {
  MemoryFigures f;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    f.error = "no pipe";
    return f;
  }
  // The pipe's ends were both made inheritable; the child needs only the write end.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = writeEnd;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  // A named, writable string, because CreateProcessW may modify the command line in place.
  std::wstring command = Quoted(ThisProgram()) + L" --memory-probe --plugin " + Quoted(dll) + L" --folder " +
                         Quoted(folder);
  PROCESS_INFORMATION child{};
  const bool started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                                      &child);
  // The parent must drop its copy of the write end, or the read loop would never see the pipe
  // close after the child exits.
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    f.error = "cannot start the probe";
    return f;
  }
  std::string out;
  char buf[512];
  DWORD n = 0;
  while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  CloseHandle(readEnd);
  // Waits only after the pipe is drained: a child blocked on a full pipe would never exit.
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);

  std::istringstream in(out);
  std::string word;
  long long enumeration = 0, growth = 0, second = 0;
  double requested = 0;
  // A count of 0 or less is refused too, which keeps the divisions below valid.
  if (!(in >> word) || word != "memory" ||
      !(in >> enumeration >> growth >> second >> f.count >> requested >> f.counter) || f.count <= 0) {
    f.error = out.empty() ? "the probe printed nothing" : out;
    return f;
  }
  f.measured = true;
  // A growth of 6,400,000 bytes over 100,000 entries is 64 per entry.
  f.enumerationPerEntry = static_cast<double>(enumeration) / f.count;
  f.growthPerEntry = static_cast<double>(growth) / f.count;
  f.secondGrowthPerEntry = static_cast<double>(second) / f.count;
  f.requestedPerEntry = requested / f.count;
  return f;
}

}  // namespace bench
