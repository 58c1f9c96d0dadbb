// The Host: loading a plugin, handing it the resolver, and what it logged.
#include "emulator/utf8.h"
#include "internal.h"

namespace emu {

namespace {

using PluginMain = void(__attribute__((cdecl)) *)(void* resolver);

}  // namespace

// The newest Host becomes the active one, taking the place of any before it.
Host::Host(Config config) : impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(config);
  setActive(impl_.get());
}

// The active state is cleared only if it is still this one, since another Host may have taken over
// in the meantime.
Host::~Host() {
  unload();
  if (active() == impl_.get()) setActive(nullptr);
}

Config& Host::config() { return impl_->config; }

bool Host::load(const std::string& dllPath) {
  Impl& d = *impl_;
  if (d.module) {
    d.error = "a plugin is loaded already";
    return false;
  }
  // The plugin gets a bare function pointer that carries no Host, so this one must be active
  // before its entry point runs.
  setActive(&d);
  d.error.clear();
  HMODULE module = LoadLibraryW(fromUtf8(dllPath).c_str());
  if (!module) {
    d.error = "cannot load " + dllPath + ": error " + std::to_string(GetLastError());
    return false;
  }
  auto main = reinterpret_cast<PluginMain>(reinterpret_cast<void*>(GetProcAddress(module, "REALPluginMain")));
  if (!main) {
    FreeLibrary(module);
    d.error = dllPath + " has no REALPluginMain";
    return false;
  }
  // Set before the entry point runs, because unload does nothing without a module and a failed
  // registration relies on it to free the library.
  d.module = module;
  d.registrationError.clear();
  d.versionAnswered.reset();
  d.loading = true;
  main(reinterpret_cast<void*>(&emuResolver));
  d.loading = false;
  // Registration errors are looked at only after the entry point has returned. The message is
  // copied to error first, and unload leaves it there.
  if (!d.registrationError.empty()) {
    d.error = d.registrationError;
    unload();
    return false;
  }
  return true;
}

// Does nothing when no plugin is loaded, so it may be called repeatedly. Pointers obtained from
// findClass do not survive it.
void Host::unload() {
  Impl& d = *impl_;
  if (!d.module) return;
  FreeLibrary(d.module);
  d.module = nullptr;
  d.stringBytes.clear();
  // Objects still alive now outlive their class: their destructor cannot run.
  d.classes.clear();
  d.classOffsets.clear();
  d.classConstructors.clear();
  d.heldTo.reset();
  ++d.classGeneration;
}

const std::string& Host::error() const { return impl_->error; }

const std::vector<std::string>& Host::lookups() const { return impl_->lookups; }

// The name must match exactly, case included, unlike in findClass.
int Host::lookupCount(const std::string& name) const {
  auto it = impl_->lookupCounts.find(name);
  return it == impl_->lookupCounts.end() ? 0 : it->second;
}

std::optional<int32_t> Host::registeredPluginVersion() const { return impl_->pluginVersion; }

const std::vector<HostCall>& Host::calls() const { return impl_->calls; }

// kServed and callCounts share their indices. Zero means either a routine never called or a name
// that is not served.
int Host::callCount(const std::string& name) const {
  for (int i = 0; i < kServedCount; ++i)
    if (name == kServed[i].name) return impl_->callCounts[i];
  return 0;
}

const ClassInfo* Host::findClass(const std::string& name) const {
  for (const ClassInfo& c : impl_->classes)
    if (equalIgnoringCase(c.name, name)) return &c;
  return nullptr;
}

}  // namespace emu
