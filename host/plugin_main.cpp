// The library's only export: the host calls it once, right after loading.
#include "../filelist/folder_scan.h"
#include "file_list_class.h"
#include "host_functions.h"

extern "C" __declspec(dllexport) void __cdecl REALPluginMain(host::HostResolver resolver) {
  host::SetResolver(resolver);
  host::RegisterPluginVersion(9);
  filelist::ResolveWideFind();
  host::RegisterWithHost(host::FileListClass());
}
