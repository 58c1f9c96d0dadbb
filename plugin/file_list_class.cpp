// The class record of FileListZEK: its properties and its methods, in
// declaration order, beside the routines they name.
#include "plugin/file_list_class.h"

#include <cstddef>
#include <iterator>

#include "filelist/file_list_data.h"
#include "filelist/file_list_methods.h"

namespace plugin {
namespace {

using namespace filelist;
using host::ClassDefinition;
using host::kAccessByHost;
using host::MethodDefinition;
using host::PropertyDefinition;

constexpr uint32_t kPropertyFlags = 6;
constexpr uint32_t kMethodFlags = 4;
constexpr uint32_t kClassFlags = 4;
// The class record's own version: the same number as the plugin interface's,
// but not the same thing.
constexpr uint32_t kClassRecordVersion = 9;

PropertyDefinition g_properties[] = {
    {0, "Folder", "Folderitem", kPropertyFlags, kAccessByHost, kAccessByHost, offsetof(FileListData, folder), {}},
    {0, "Count", "Integer", kPropertyFlags, kAccessByHost, kAccessByHost, offsetof(FileListData, count), {}},
    {0, "OK", "Boolean", kPropertyFlags, kAccessByHost, kAccessByHost, offsetof(FileListData, ok), {}},
};

// A macro, not a function, so that the table stays constant data the loader
// lays out: no code of ours runs before the host calls the entry point.
#define Row(routine, declaration) \
  { reinterpret_cast<void*>(routine), nullptr, declaration, kMethodFlags }

MethodDefinition g_methods[] = {
    Row(IsBundle, "IsBundle(index as integer) as Boolean"),
    Row(FinderFlags, "FinderFlags(index as integer) as Integer"),
    Row(FSSpec, "FSSpec(index as integer) as memoryblock"),
    Row(FSRef, "FSRef(index as integer) as memoryblock"),
    Row(HFSUniStr255, "HFSUniStr255(index as integer) as memoryblock"),
    Row(Creator, "Creator(index as integer) as string"),
    Row(Type, "Type(index as integer) as string"),
    Row(Name, "Name(index as integer) as string"),
    Row(DisplayName, "DisplayName(index as integer) as string"),
    Row(Visible, "Visible(index as integer) as boolean"),
    Row(Directory, "Directory(index as integer) as boolean"),
    Row(Item, "Item(index as integer) as folderitem"),
    Row(PhysicalDataLength, "PhysicalDataLength(index as integer) as double"),
    Row(LogicalDataLength, "LogicalDataLength(index as integer) as double"),
    Row(PhysicalResourceLength, "PhysicalResourceLength(index as integer) as double"),
    Row(LogicalResourceLength, "LogicalResourceLength(index as integer) as double"),
    Row(Close, "Close"),
    Row(ConstructFromList, "FileListZEK(filelist as FileListZEK, index as integer)"),
    Row(ConstructFromFolder, "FileListZEK(folder as folderitem)"),
    Row(ConstructEmpty, "FileListZEK"),
    Row(CreationDate, "CreationDate(index as integer) as double"),
    Row(ModificationDate, "ModificationDate(index as integer) as double"),
    Row(SortByModificationDate, "SortByModificationDate"),
    Row(SortByCreationDate, "SortByCreationDate"),
    Row(WinFileAttributes, "WinFileAttributes(index as integer) as integer"),
};

#undef Row

ClassDefinition g_class = {
    kClassRecordVersion,
    "FileListZEK",
    nullptr,
    sizeof(FileListData),
    0,
    nullptr,
    reinterpret_cast<void*>(Close),
    g_properties,
    std::size(g_properties),
    g_methods,
    std::size(g_methods),
    {},
    kClassFlags,
    {},
};

}  // namespace

ClassDefinition& FileListClass() { return g_class; }

}  // namespace plugin
