// What only the Unix side of Wine can do for a test: link a drive letter,
// make links, find a file system that keeps any file time.
#pragma once

#include <memory>
#include <string>

#include "test_support.h"

namespace testsupport {

// A drive letter linked in Wine's dosdevices to a folder, for as long as it lives.
// The link is made by link_drive.sh in a Unix shell, the only way to reach the
// prefix from here.
class LinkedDrive {
 public:
  explicit LinkedDrive(const std::wstring& folder);
  ~LinkedDrive();
  LinkedDrive(const LinkedDrive&) = delete;
  LinkedDrive& operator=(const LinkedDrive&) = delete;

  bool ok() const { return letter_ != 0; }
  std::wstring root() const { return std::wstring(1, letter_) + L":\\"; }

 private:
  std::wstring marker_;
  wchar_t letter_ = 0;
};

// A scratch folder on a file system that keeps any FILETIME (tmpfs when Wine
// sees one: in the folder FLZ_TEST_SHM names, which ./run test makes for its
// run, or else at Z:\dev\shm; the temp folder otherwise).
std::unique_ptr<ScratchFolder> scratchKeepingTimes();

// Removes a folder and all it holds from the Unix side, links as links (Wine
// would remove what they lead to), and waits until it is gone; false if it stays.
bool removeFromUnixSide(const std::wstring& folder);

// A symbolic link at `link` to `target` (both Windows paths), made by a Unix
// shell; false when it did not appear.
bool makeUnixLink(const std::wstring& target, const std::wstring& link);

}  // namespace testsupport
