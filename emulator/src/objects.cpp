// Folder items, class objects and the reference counts of every handle.
#include <algorithm>
#include <algorithm>

#include "emulator/utf8.h"
#include "internal.h"

namespace emu {

namespace {

// A folder item's handle points to filler only; the path stays in the record, out of the plugin's
// view. guardsIntact does not check these bytes.
constexpr size_t kFolderItemBytes = 16;
constexpr uint8_t kFolderItemPattern = 0xF1;

}  // namespace

ObjectRecord* State::newFolderItem(const std::wstring& path) {
  auto record = std::make_unique<ObjectRecord>();
  record->kind = ObjectKind::FolderItem;
  record->memory.assign(kFolderItemBytes, kFolderItemPattern);
  record->path = path;
  return keep(objects, std::move(record));
}

// classIndex must be a valid index, as it is used unchecked on both classes and classOffsets.
// Name, sizes and destructor are copied into the record, so the object can still be described and
// its guards checked after the classes are forgotten.
ObjectRecord* State::newInstance(int classIndex) {
  const ClassInfo& info = classes[static_cast<size_t>(classIndex)];
  auto record = std::make_unique<ObjectRecord>();
  record->kind = ObjectKind::Instance;
  record->classIndex = classIndex;
  record->classGeneration = classGeneration;
  record->className = info.name;
  record->offset = classOffsets[static_cast<size_t>(classIndex)];
  record->dataSize = info.dataSize;
  record->destructor = info.destructor;
  // Non-zero before the data (a plugin ignoring the offset reads garbage), zero
  // data, a guard after it; at least one byte so every object has its own address.
  record->memory.assign(record->offset + record->dataSize + kGuardBytes, kAfterData);
  // With an offset of 8 and 20 bytes of data the block has 36 bytes: 0 to 7 hold 0xA5, 8 to 27 are
  // zero and 28 to 35 hold 0x5A.
  std::fill(record->memory.begin(), record->memory.begin() + record->offset, kBeforeData);
  std::fill(record->memory.begin() + record->offset,
            record->memory.begin() + record->offset + record->dataSize, 0);
  // The memory must have its final size before this call: its address is both the handle and the
  // key in objects, so a later resize could break both.
  return keep(objects, std::move(record));
}

// After 103 faults, for instance, 100 lines are kept and faultsNotKept is 3, which the audit
// reports in one closing line.
void State::noteFault(std::string line) {
  if (faults.size() < kMaxFaultLines) faults.push_back(std::move(line));
  else ++faultsNotKept;
}

void State::contractFailure(const std::string& what) {
  ++contractFailures;
  noteFault("contract: " + what);
}

void State::doubleRelease(const std::string& what) {
  ++doubleReleases;
  noteFault("double release: " + what);
}

// Building the text can itself run out of memory, and an exception must not leave a noexcept
// function. The count therefore goes up first, and whatever is thrown afterwards is swallowed. The
// first failure is also stored apart from the capped fault lines.
void State::hostFailure(const char* function, const char* what) noexcept {
  ++hostFailures;
  try {
    std::string failure = std::string(function) + " failed inside the emulator: " + what;
    if (!firstHostFailure) firstHostFailure = failure;
    noteFault("host: " + failure);
  } catch (...) {
    ++faultsNotKept;  // no memory left even for the line
  }
}

// Dead records are searched too, so a late release can still be named by serial. Once a record has
// been dropped, only the handle's number is left to show.
std::string State::describeHandle(const void* handle) {
  if (StringRecord* s = anyString(handle))
    return "string #" + std::to_string(s->serial) + " \"" + s->text() + "\" (" + hex(s->encoding) + ")";
  if (ObjectRecord* o = anyObject(handle)) {
    if (o->kind == ObjectKind::FolderItem) return "folder item #" + std::to_string(o->serial) + " " + toUtf8(o->path);
    return "object #" + std::to_string(o->serial) + " " + o->className;
  }
  return "unknown handle " + hex(word(handle));
}

const char* nameOf(Caller who) {
  switch (who) {
    case Caller::Host: return "host";
    case Caller::REALLockObject: return "REALLockObject";
    case Caller::REALUnlockObject: return "REALUnlockObject";
    case Caller::REALUnlockString: return "REALUnlockString";
  }
  return "?";
}

// Null is ignored. A string's count can be raised only by the host, and an attempt by the plugin
// is recorded with the count unchanged. A handle whose count has reached 0 is not revived.
void State::retain(void* handle, Caller who) {
  if (!handle) return;
  const bool fromPlugin = who != Caller::Host;
  if (StringRecord* s = liveString(handle)) {
    if (fromPlugin) return contractFailure(std::string(nameOf(who)) + " of " + describeHandle(handle));
    // The word the plugin can see is kept equal to the real count in the record, here and in
    // release.
    s->words[kStringRefsWord] = static_cast<uint32_t>(++s->refs);
    return;
  }
  if (ObjectRecord* o = liveObject(handle)) {
    ++o->refs;
    return;
  }
  contractFailure(std::string(nameOf(who)) + " of a handle no longer held: " + describeHandle(handle));
}

// Each plugin function may release only its own kind of handle, and a mismatch is recorded without
// touching the count. A handle that is neither a live string nor a live object counts as a double
// release, whoever gave it.
void State::release(void* handle, Caller who) {
  if (!handle) return;
  const bool fromPlugin = who != Caller::Host;
  const bool wantsString = who == Caller::REALUnlockString;
  if (StringRecord* s = liveString(handle)) {
    if (fromPlugin && !wantsString) return contractFailure(std::string(nameOf(who)) + " of " + describeHandle(handle));
    s->words[kStringRefsWord] = static_cast<uint32_t>(--s->refs);
    // This may erase the record, so s must not be used afterwards.
    forgetIfDead(handle);
    return;
  }
  if (ObjectRecord* o = liveObject(handle)) {
    if (fromPlugin && wantsString) return contractFailure(std::string(nameOf(who)) + " of " + describeHandle(handle));
    // The destructor runs before the record can be forgotten, since it needs the object's memory.
    // The count is already 0 by then, so liveObject does not find the object while it runs.
    if (--o->refs == 0) destroy(*o);
    forgetIfDead(handle);
    return;
  }
  doubleRelease(std::string(nameOf(who)) + " of " + describeHandle(handle));
}

void State::destroy(ObjectRecord& object) {
  if (object.kind != ObjectKind::Instance || object.destroyed) return;
  // Set before the destructor is called, so that it cannot be started a second time for the same
  // object.
  object.destroyed = true;
  if (!object.destructor) return;
  // The record still has the destructor's address from newInstance, but it is called only while
  // classOf finds the class.
  if (!classOf(object)) {
    contractFailure("object #" + std::to_string(object.serial) + " outlived its class; destructor not run");
    return;
  }
  // Damage from earlier is reported here and the patterns are restored, so the check after the
  // destructor reports only what the destructor changed.
  checkGuards(object, "before its destructor");
  invoke(object.destructor, Type::Void, {word(object.handle())});
  checkGuards(object, "its destructor");
  // A count raised in the meantime is put back to 0: the destructor has run, so the object must
  // stay dead, and forgetIfDead drops only records at 0.
  if (object.refs != 0) {
    contractFailure("object #" + std::to_string(object.serial) + " locked by its own destructor");
    object.refs = 0;
  }
}

void State::forgetIfDead(const void* handle) {
  if (config.keepHistory) return;
  auto s = strings.find(handle);
  if (s != strings.end() && s->second->refs == 0) strings.erase(s);
  auto o = objects.find(handle);
  if (o != objects.end() && o->second->refs == 0) objects.erase(o);
}

// The guards are the bytes before offset and those from offset + dataSize to the end. With an
// offset of 0 there is no front guard, and folder items have none at all.
bool State::guardsIntact(const ObjectRecord& object) const {
  if (object.kind != ObjectKind::Instance) return true;
  const uint8_t* m = object.memory.data();
  for (uint32_t i = 0; i < object.offset; ++i)
    if (m[i] != kBeforeData) return false;
  for (size_t i = object.offset + object.dataSize; i < object.memory.size(); ++i)
    if (m[i] != kAfterData) return false;
  return true;
}

void State::guardsBroken(ObjectRecord& object, const std::string& after) {
  contractFailure("object #" + std::to_string(object.serial) + " " + object.className +
                  ": bytes outside its instance data changed by " + after);
  // Restoring the patterns lets one stray write be reported once, not again after every later
  // call.
  std::fill(object.memory.begin(), object.memory.begin() + object.offset, kBeforeData);
  std::fill(object.memory.begin() + object.offset + object.dataSize, object.memory.end(), kAfterData);
}

HostObject Host::folderItem(const std::wstring& path) { return impl_->newFolderItem(path)->handle(); }

HostObject Host::folderItemUtf8(const std::string& pathUtf8) { return folderItem(fromUtf8(pathUtf8)); }

// Released folder items still answer while their records are kept, as they do for isFolderItem;
// isObject treats instances the same way.
std::optional<std::wstring> Host::folderPath(HostObject item) const {
  ObjectRecord* o = impl_->anyObject(item);
  if (!o || o->kind != ObjectKind::FolderItem) return std::nullopt;
  return o->path;
}

bool Host::isFolderItem(HostObject o) const {
  ObjectRecord* r = impl_->anyObject(o);
  return r && r->kind == ObjectKind::FolderItem;
}

bool Host::isObject(HostObject o) const {
  ObjectRecord* r = impl_->anyObject(o);
  return r && r->kind == ObjectKind::Instance;
}

void Host::retain(void* handle) { impl_->retain(handle, Caller::Host); }

void Host::release(void* handle) { impl_->release(handle, Caller::Host); }

Audit Host::audit() const {
  Audit a;
  for (const auto& [handle, s] : impl_->strings)
    if (s->refs > 0) {
      ++a.strings;
      a.lines.push_back("held: " + impl_->describeHandle(s->handle()) + ", " + std::to_string(s->refs) +
                        " reference(s)");
    }
  for (const auto& [handle, o] : impl_->objects)
    if (o->refs > 0) {
      ++a.objects;
      a.lines.push_back("held: " + impl_->describeHandle(o->handle()) + ", " + std::to_string(o->refs) +
                        " reference(s)");
    }
  a.doubleReleases = impl_->doubleReleases;
  a.contractFailures = impl_->contractFailures;
  a.hostFailures = impl_->hostFailures;
  a.firstHostFailure = impl_->firstHostFailure;
  a.locks = impl_->locks;
  a.unlocks = impl_->unlocks;
  // Held handles come first, in the order of the unordered maps, then the faults in the order they
  // happened.
  a.lines.insert(a.lines.end(), impl_->faults.begin(), impl_->faults.end());
  if (impl_->faultsNotKept) a.lines.push_back("... and " + std::to_string(impl_->faultsNotKept) + " more faults");
  return a;
}

std::string Audit::describe() const {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace emu
