/*
 * Supplies the contract texts of the FileListZEK class and derives from them the methods that take
 * nothing but an index. The derived list comes from running each declaration through
 * parseDeclaration, so a method added to the contract appears in it without a second edit. The
 * texts are built anew on each request, while the derived list is built once and shared.
 */
#include "emulator/file_list_zek.h"

#include "internal.h"

namespace emu {

ClassTexts fileListZekTexts() {
  ClassTexts t;
  t.name = "FileListZEK";
  t.properties = {{"Folder", "Folderitem"}, {"Count", "Integer"}, {"OK", "Boolean"}};
  // compareTexts pairs these with the plugin's rows by position and compares them letter for
  // letter. Their order and uneven case ("Boolean" here, "boolean" there) are therefore part of
  // the contract.
  t.declarations = {
      "IsBundle(index as integer) as Boolean",
      "FinderFlags(index as integer) as Integer",
      "FSSpec(index as integer) as memoryblock",
      "FSRef(index as integer) as memoryblock",
      "HFSUniStr255(index as integer) as memoryblock",
      "Creator(index as integer) as string",
      "Type(index as integer) as string",
      "Name(index as integer) as string",
      "DisplayName(index as integer) as string",
      "Visible(index as integer) as boolean",
      "Directory(index as integer) as boolean",
      "Item(index as integer) as folderitem",
      "PhysicalDataLength(index as integer) as double",
      "LogicalDataLength(index as integer) as double",
      "PhysicalResourceLength(index as integer) as double",
      "LogicalResourceLength(index as integer) as double",
      "Close",
      "FileListZEK(filelist as FileListZEK, index as integer)",
      "FileListZEK(folder as folderitem)",
      "FileListZEK",
      "CreationDate(index as integer) as double",
      "ModificationDate(index as integer) as double",
      "SortByModificationDate",
      "SortByCreationDate",
      "WinFileAttributes(index as integer) as integer",
  };
  t.fontName = "System";
  t.globalMethod = {{"", kGetFolderItemPrototype}};
  return t;
}

namespace {

// Read from the declarations themselves, so that the two cannot part.
std::vector<PerIndexMethod> perIndexMethodsOf(const ClassTexts& contract) {
  std::vector<PerIndexMethod> methods;
  for (const std::string& declaration : contract.declarations) {
    std::string why;
    const std::optional<Method> m = parseDeclaration(declaration, contract.name, &why);
    // The parameter's name counts as well as its type. "Close" and the sorting methods drop out
    // for having no parameter, and the constructors are refused whatever they take.
    if (m && !m->constructor && m->parameters.size() == 1 && m->parameters[0].type == Type::Integer &&
        equalIgnoringCase(m->parameters[0].name, "index"))
      methods.push_back({m->name, m->result});
  }
  return methods;
}

}  // namespace

const std::vector<PerIndexMethod>& fileListZekPerIndexMethods() {
  // Built on the first call and kept until the process ends, so callers may hold on to the
  // reference.
  static const std::vector<PerIndexMethod> methods = perIndexMethodsOf(fileListZekTexts());
  return methods;
}

}  // namespace emu
