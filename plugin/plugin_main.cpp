// The library's only export: the host calls it once, right after loading.
#include "host/class_registration.h"
#include "host/host_functions.h"
#include "platform/platform.h"
#include "plugin/file_list_class.h"

namespace {

// The plugin interface this library was built for, announced to the host.
constexpr int32_t kPluginInterfaceVersion = 9;

}  // namespace

extern "C" __declspec(dllexport) void __cdecl REALPluginMain(host::HostResolver resolver) {
  host::SetResolver(resolver);
  host::RegisterPluginVersion(kPluginInterfaceVersion);
  platform::ResolveWideFind();
  host::RegisterWithHost(plugin::FileListClass());
}
