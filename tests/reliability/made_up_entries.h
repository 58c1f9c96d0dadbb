// Entries the checking layer makes up in a reading of an empty folder, each
// with the name, size and dates the test chose, and the record the find
// functions of a kind would have given for it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "checked_run.h"

namespace reliability {

struct MadeUpEntry {
  // ANSI readings take each unit as a byte. From MAX_PATH units on, the find
  // data hold the first MAX_PATH without a terminator.
  std::wstring name;
  uint64_t size = 0;
  uint64_t created = testsupport::kYear2000, written = testsupport::kYear2000;  // FILETIME values
  uint32_t attributes = FILE_ATTRIBUTE_NORMAL;
};

struct MadeUpEntries {
  std::vector<MadeUpEntry> entries;

  // A list of `folder`, an empty one, whose reading delivers the entries in
  // their order: Wine lists "." first, and the layer makes them up after it.
  HostObject listIn(CheckedRun& run, const std::wstring& folder);
  // The run started on that reading and its list of `folder` as above; null
  // (a failed expectation) when the run does not start.
  HostObject listByReading(CheckedRun& run, Reading reading, const std::wstring& folder);
  // What the find functions of that reading would give for entry k.
  FsEntry record(size_t k, Reading reading) const;

  static void __cdecl describe(void* context, int32_t k, bool wide, void* data);
};

}  // namespace reliability
