// The routines of the FileListZEK class, as the host calls them: the object
// first, then the declared parameters.
#pragma once

#include <cstdint>

#include "host/host_types.h"

namespace filelist {

using host::HostObject;
using host::HostString;

// Lifecycle.
void __cdecl ConstructEmpty(void* self);
void __cdecl ConstructFromFolder(void* self, HostObject folder);
void __cdecl ConstructFromList(void* self, HostObject other, int32_t index);
void __cdecl Close(void* self);

// Per-index answers.
HostString __cdecl Name(void* self, int32_t index);
HostString __cdecl DisplayName(void* self, int32_t index);
HostObject __cdecl Item(void* self, int32_t index);
bool __cdecl Visible(void* self, int32_t index);
bool __cdecl Directory(void* self, int32_t index);
double __cdecl PhysicalDataLength(void* self, int32_t index);
double __cdecl LogicalDataLength(void* self, int32_t index);
double __cdecl PhysicalResourceLength(void* self, int32_t index);
double __cdecl LogicalResourceLength(void* self, int32_t index);
double __cdecl CreationDate(void* self, int32_t index);
double __cdecl ModificationDate(void* self, int32_t index);
int32_t __cdecl WinFileAttributes(void* self, int32_t index);
int32_t __cdecl FinderFlags(void* self, int32_t index);

// Classic Mac file system answers: always empty.
bool __cdecl IsBundle(void* self, int32_t index);
HostString __cdecl Type(void* self, int32_t index);
HostString __cdecl Creator(void* self, int32_t index);
HostObject __cdecl FSSpec(void* self, int32_t index);
HostObject __cdecl FSRef(void* self, int32_t index);
HostObject __cdecl HFSUniStr255(void* self, int32_t index);

// Reordering.
void __cdecl SortByModificationDate(void* self);
void __cdecl SortByCreationDate(void* self);

}  // namespace filelist
