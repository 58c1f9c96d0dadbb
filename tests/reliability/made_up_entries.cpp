/*
 * Feeds a folder reading with entries from a vector, through a callback on the run's FaultControl.
 * listIn installs the callback, its context and the entry count just for the building of one list,
 * and describe fills the find data for one index per call. record builds the expected entry from
 * the same vector, so a test can compare the two.
 */
#include "made_up_entries.h"

#include <algorithm>
#include <type_traits>

namespace reliability {
namespace {

template <typename Data>
void fill(const MadeUpEntry& e, Data& d) {
  using Unit = std::remove_reference_t<decltype(d.cFileName[0])>;
  d.dwFileAttributes = e.attributes;
  d.nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
  d.nFileSizeLow = static_cast<DWORD>(e.size);
  // FILETIME holds its low half first, the reverse of the size fields above.
  d.ftCreationTime = {static_cast<DWORD>(e.created), static_cast<DWORD>(e.created >> 32)};
  d.ftLastWriteTime = {static_cast<DWORD>(e.written), static_cast<DWORD>(e.written >> 32)};
  const size_t units = std::min<size_t>(e.name.size(), MAX_PATH);
  for (size_t c = 0; c < units; ++c) d.cFileName[c] = static_cast<Unit>(e.name[c]);
  // A name of 259 units ends at index 259; at 260 a terminator would land past the array.
  if (units < MAX_PATH) d.cFileName[units] = 0;
}

}  // namespace

void __cdecl MadeUpEntries::describe(void* context, int32_t k, bool wide, void* data) {
  // k is not checked: it must stay below the count listIn set.
  const MadeUpEntry& e = static_cast<const MadeUpEntries*>(context)->entries[static_cast<size_t>(k)];
  if (wide)
    fill(e, *static_cast<WIN32_FIND_DATAW*>(data));
  else
    fill(e, *static_cast<WIN32_FIND_DATAA*>(data));
}

HostObject MadeUpEntries::listIn(CheckedRun& run, const std::wstring& folder) {
  FaultControl& c = run.control();
  c.syntheticEntries = static_cast<int32_t>(entries.size());
  c.describeSynthetic = &describe;
  c.syntheticContext = this;
  HostObject l = run.list(folder);
  // Cleared so that the run keeps no pointer to this object, which it may outlive.
  c.syntheticEntries = {};
  c.describeSynthetic = nullptr;
  c.syntheticContext = nullptr;
  return l;
}

HostObject MadeUpEntries::listByReading(CheckedRun& run, Reading reading, const std::wstring& folder) {
  run.readWith(reading);
  const bool started = run.start();
  EXPECT_TRUE(started);
  return started ? listIn(run, folder) : nullptr;
}

FsEntry MadeUpEntries::record(size_t k, Reading reading) const {
  const MadeUpEntry& e = entries[k];
  FsEntry r;
  // Narrowed unit by unit as in fill, without a code page: U+00E9 becomes byte 0xE9.
  if (reading == Reading::Ansi)
    for (wchar_t c : e.name) r.ansi += static_cast<char>(c);
  else
    r.wide = e.name;
  r.attributes = e.attributes;
  r.size = e.size;
  r.created = e.created;
  r.written = e.written;
  return r;
}

}  // namespace reliability
