// The scratch cases' folder: made new, under a name no other run takes, and
// removed with everything in it, whatever happens: links are removed
// themselves, never followed, and rights a case took away are given back.
#pragma once

#include <string>
#include <vector>

namespace flzcheck {

class ScratchFolder {
 public:
  // Makes it in `base`, a folder's plain path; throws std::runtime_error,
  // with the system's reason, when it cannot.
  explicit ScratchFolder(const std::wstring& base);
  ~ScratchFolder();  // removes it, if still there
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& path() const { return path_; }          // plain
  const std::wstring& verbatim() const { return verbatim_; }  // its \\?\ form

  // Removes it and everything in it; the paths left, each with the system's
  // reason, when some cannot be removed.
  std::vector<std::string> remove();

 private:
  std::wstring path_, verbatim_;
  bool removed_ = false;
};

// After a crash, as best it can: removes the scratch folder still there.
void removeScratchAfterCrash();

// Gives everyone every right on a folder (a folder of the scratch whose
// rights a case took away); false when the system refuses.
bool openToEveryone(const std::wstring& path);

// Removes a file or a folder with everything in it, links themselves; the
// paths left, each with the system's reason.
std::vector<std::string> removeTree(const std::wstring& verbatim);

}  // namespace flzcheck
