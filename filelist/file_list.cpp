// The list object: its instance data and its lifecycle.
#include "filelist/entry_array.h"
#include "filelist/file_list_methods.h"
#include "filelist/folder_scan.h"
#include "host/class_registration.h"
#include "host/host_functions.h"

namespace filelist {
namespace {

void ReleaseFolder(FileListData& list) {
  if (list.folder) host::REALUnlockObject(list.folder);
  list.folder = nullptr;
}

// A constructor run again on a list that holds entries lets them go first.
void Reset(FileListData& list) {
  ReleaseEntries(list);
  ReleaseFolder(list);
  list.ok = false;
  list.capacity = 0;
  list.count = 0;
}

// The list's own reference to the folder, or nil when the host could not take
// it back: then the list keeps no folder item.
HostObject Hold(HostObject folder) {
  if (!folder || !host::CanHoldObjects()) return nullptr;
  host::REALLockObject(folder);
  return folder;
}

}  // namespace

FileListData& DataOf(void* object) {
  return *reinterpret_cast<FileListData*>(static_cast<char*>(object) + host::InstanceDataOffset());
}

void __cdecl ConstructEmpty(void* self) { Reset(DataOf(self)); }

// The new folder's reference is taken before the old one goes: the two may be
// the same object, held by nothing but this list. The scan runs on the
// caller's folder, which stays alive for the call.
void __cdecl ConstructFromFolder(void* self, HostObject folder) {
  FileListData& list = DataOf(self);
  HostObject kept = Hold(folder);
  Reset(list);
  list.folder = kept;
  list.ok = ReadFolder(list, folder);
  if (list.ok) {
    // The array is trimmed to the entries; a folder with none still gets its
    // (empty) array. A trim that cannot be allocated keeps the larger one.
    if (list.capacity > list.count || !list.entries) list.ok = Resize(list, list.count) || list.entries;
  } else if (list.count == 0) {
    ReleaseEntries(list);  // a reading that took nothing keeps no array
    list.capacity = 0;
  }
}

void __cdecl Close(void* self) {
  FileListData& list = DataOf(self);
  ReleaseFolder(list);
  ReleaseEntries(list);
}

}  // namespace filelist
