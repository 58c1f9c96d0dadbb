/*
 * Makes a folder under a name of its own and deletes the whole tree again when asked. The
 * constructor leaves the object in g_live, so that the crash path can find it without being handed
 * anything; remove() clears that pointer before it deletes. Deletion goes through removeTree,
 * which takes a missing path as already done and hands the rest to the recursive removeInto. What
 * cannot be deleted is collected as text, not thrown, so one stubborn entry does not stop the
 * others.
 */
#include "scratch_folder.h"

#include <windows.h>
#include <aclapi.h>

#include <stdexcept>

#include "emulator/utf8.h"
#include "printers.h"
#include "system_reading.h"

namespace flzcheck {

namespace {

ScratchFolder* g_live = nullptr;  // for the crash handler

void removeInto(const std::wstring& path, uint32_t attributes, std::vector<std::string>& left) {
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folder && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    SystemListing inside = listFolder(path);
    // Rights are opened only after a first listing fails; whatever entries the last listing gave
    // are then removed, even if it was incomplete.
    if (!inside.read && openToEveryone(path)) inside = listFolder(path);
    // Contents go first: RemoveDirectoryW takes only an empty folder.
    for (const SystemEntry& e : inside.entries) removeInto(entryPath(path, e.name), e.attributes, left);
  }
  // Windows refuses to delete an entry marked read-only.
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())))
    left.push_back(emu::toUtf8(path) + ": " + systemMessage(GetLastError()));
}

}  // namespace

ScratchFolder::ScratchFolder(const std::wstring& base) {
  const std::wstring prefix = base + (!base.empty() && base.back() == L'\\' ? L"" : L"\\") + L"flz-check-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-";
  for (int n = 0;; ++n) {
    path_ = prefix + std::to_wstring(n);
    verbatim_ = verbatimPath(path_);
    if (CreateDirectoryW(verbatim_.c_str(), nullptr)) break;
    const DWORD error = GetLastError();
    // A taken name moves on to the next number, -0 then -1 and so on up to -1000; any other error
    // ends the search at once.
    if (error != ERROR_ALREADY_EXISTS || n == 1000)
      throw std::runtime_error("cannot make a scratch folder in " + flzcli::shown(emu::toUtf8(base)) + ": " +
                               systemMessage(error));
  }
  g_live = this;
}

ScratchFolder::~ScratchFolder() {
  if (!removed_) remove();
}

std::vector<std::string> ScratchFolder::remove() {
  // Set before the deletion, so the destructor does not try again even when some paths were left.
  removed_ = true;
  if (g_live == this) g_live = nullptr;
  return removeTree(verbatim_);
}

void removeScratchAfterCrash() {
  if (g_live) g_live->remove();
}

bool openToEveryone(const std::wstring& path) {
  // A null DACL: no right is withheld from anyone.
  return SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                               nullptr, nullptr) == ERROR_SUCCESS;
}

std::vector<std::string> removeTree(const std::wstring& verbatim) {
  std::vector<std::string> left;
  const DWORD attributes = GetFileAttributesW(verbatim.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
      left.push_back(emu::toUtf8(verbatim) + ": " + systemMessage(error));
    return left;
  }
  removeInto(verbatim, attributes, left);
  return left;
}

}  // namespace flzcheck
