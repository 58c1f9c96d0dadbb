// What every test program needs: paths of the built DLLs in Windows form and
// scratch folders that clean up after themselves.
#pragma once

#include <string>

namespace testsupport {

// A Unix path as Wine's Z: drive sees it; a Windows path unchanged.
std::string windowsPath(const std::string& path);
std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& text);

// A fresh folder under the temp folder, removed with all it holds on destruction.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring join(const std::wstring& name) const;  // path \ name
  // Creates a file (with that many bytes of content) or a folder; names may hold
  // backslashes for nested entries. Answers the full path.
  std::wstring file(const std::wstring& name, size_t bytes = 0);
  std::wstring folder(const std::wstring& name);
  void setAttributes(const std::wstring& name, unsigned long attributes);
  // Sets both creation and last-write time from a FILETIME value.
  void setTimes(const std::wstring& name, unsigned long long fileTime);

 private:
  std::wstring path_;
};

}  // namespace testsupport
