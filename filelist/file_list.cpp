// The list object: its instance data and its lifecycle, from each constructor
// to Close.
#include <utility>

#include "filelist/entry_array.h"
#include "filelist/file_list_methods.h"
#include "filelist/folder_reading.h"
#include "host/class_registration.h"
#include "host/host_functions.h"
#include "host/object_ref.h"

namespace filelist {
namespace {

// The list's reference to its folder item goes back to the host.
void ReleaseFolder(FileListData& list) { host::ObjectRef::Adopt(std::exchange(list.folder, nullptr)).reset(); }

// A constructor run again on a list that holds entries lets them go first.
void Reset(FileListData& list) {
  ReleaseEntries(list);
  ReleaseFolder(list);
  list.ok = false;
  list.capacity = 0;
  list.count = 0;
}

}  // namespace

FileListData& DataOf(void* object) {
  return *reinterpret_cast<FileListData*>(static_cast<char*>(object) + host::InstanceDataOffset());
}

void __cdecl ConstructEmpty(void* self) { Reset(DataOf(self)); }

// The new folder's reference is taken before the old one goes: the two may be
// the same object, held by nothing but this list. The reading runs on the
// caller's folder, which stays alive for the call.
void __cdecl ConstructFromFolder(void* self, HostObject folder) {
  FileListData& list = DataOf(self);
  // Without both lock and unlock the list keeps no folder item.
  host::ObjectRef kept = host::ObjectRef::Locked(folder);
  Reset(list);
  list.folder = kept.release();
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

// The folder constructor on the item at the index of another list: without
// one, the empty list. Item's reference goes back to the host once the list
// holds a lock of its own; where the host cannot lock, it becomes the list's
// own. A host that could not take it back is not asked for it.
void __cdecl ConstructFromList(void* self, HostObject other, int32_t index) {
  host::ObjectRef item = other ? host::ObjectRef::Made([&] { return Item(other, index); }) : host::ObjectRef();
  ConstructFromFolder(self, item.get());
  FileListData& list = DataOf(self);
  if (!list.folder) list.folder = item.release();
}

void __cdecl Close(void* self) {
  FileListData& list = DataOf(self);
  ReleaseFolder(list);
  ReleaseEntries(list);
}

}  // namespace filelist
