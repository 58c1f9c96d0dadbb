/*
 * Drives one plugin DLL inside an emulated host on behalf of a test. open must succeed before the
 * list calls are used; handles passed through keep collect in held_ and are released by drop,
 * releaseHeld or close. Most calls go through the host's method and property lookup, while
 * capacity, hasEntryArray, filledSlotsFrom and recordAddresses read the list's instance data
 * directly and so depend on its layout.
 */
#include "list_session.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "emulator/utf8.h"

namespace testsupport {

std::wstring textOf(emu::Host& host, emu::HostString s) { return emu::fromUtf8(host.utf8(s)); }

bool ListSession::open(const emu::Config& config, bool expectClass) {
  // Held handles belong to the old host, so they go before it is replaced. After a failed open the
  // new host stays in place, and hasHost() is true even then.
  close();
  host_ = std::make_unique<emu::Host>(config);
  if (!host_->load(dll_)) {
    ADD_FAILURE() << "load: " << host_->error();
    return false;
  }
  if (expectClass && !registered()) {
    ADD_FAILURE() << "FileListZEK is not registered";
    return false;
  }
  return true;
}

// Null is passed through but not stored. A handle kept twice is released twice.
HostObject ListSession::keep(HostObject o) {
  if (o) held_.push_back(o);
  return o;
}

void ListSession::drop(HostObject o) {
  auto it = std::find(held_.begin(), held_.end(), o);
  // A failed assertion leaves the function here, so an unknown handle is not released.
  ASSERT_NE(it, held_.end()) << "the test does not hold that handle";
  held_.erase(it);
  host().release(o);
}

HostObject ListSession::construct(const std::vector<Value>& args) {
  HostObject o = host().construct("FileListZEK", args);
  EXPECT_NE(o, nullptr) << "no constructor for these arguments";
  return keep(o);
}

void ListSession::constructAgain(HostObject l, HostObject folder) {
  const emu::ClassInfo* info = host().findClass("FileListZEK");
  ASSERT_NE(info, nullptr);
  for (const emu::Method& m : info->methods)
    if (m.declaration == "FileListZEK(folder as folderitem)") {
      // Called through the raw function pointer because host().construct would make a new object.
      // The instance comes first, then the folder.
      reinterpret_cast<void(__cdecl*)(void*, void*)>(m.function)(l, folder);
      return;
    }
  FAIL() << "no folder constructor";
}

std::optional<std::wstring> ListSession::folderPath(HostObject l) {
  HostObject f = folderOf(l);
  if (!f) return std::nullopt;
  return host().folderPath(f);
}

Value ListSession::call(HostObject l, const std::string& method, const std::vector<Value>& args) {
  std::optional<Value> v = host().call(l, method, args);
  if (!v) {
    ADD_FAILURE() << "no method " << method;
    return Value{};
  }
  return *v;
}

std::optional<std::wstring> ListSession::name(HostObject l, int32_t index, uint32_t* tag) {
  Value v = at(l, "Name", index);
  if (!v.p) return std::nullopt;
  // Written only for a string; on nil the caller's variable keeps its old value.
  if (tag) *tag = host().encoding(v.p);
  std::wstring text = textOf(host(), v.p);
  host().release(v.p);
  return text;
}

std::vector<std::wstring> ListSession::names(HostObject l) {
  std::vector<std::wstring> out;
  for (int32_t i = 0; i < count(l); ++i) out.push_back(name(l, i).value_or(L"<nil>"));
  return out;
}

int32_t ListSession::indexOf(HostObject l, const std::wstring& name) {
  const std::vector<std::wstring> all = names(l);
  // The first match wins. With three entries and no match, find stops at the end and the result is
  // 3.
  return static_cast<int32_t>(std::find(all.begin(), all.end(), name) - all.begin());
}

std::optional<std::wstring> ListSession::itemPath(HostObject l, int32_t index) {
  Value v = at(l, "Item", index);
  if (!v.p) return std::nullopt;
  std::optional<std::wstring> path = host().folderPath(v.p);
  host().release(v.p);
  // The placeholder keeps a handle that has no path apart from nil, which gives nullopt.
  return path ? path : std::optional<std::wstring>(L"<not a folder item>");
}

void ListSession::expectAnswers(HostObject l, int32_t index, const Expected& expected) {
  for (const PerIndexMethod& m : kPerIndexMethods)
    EXPECT_TRUE(answersAsExpected(host(), m, at(l, m.name, index), expected)) << m.name << "(" << index << ")";
}

int32_t ListSession::capacity(HostObject l) {
  int32_t v;
  // The capacity is the first four bytes of the instance data.
  std::memcpy(&v, host().instanceData(l), 4);
  return v;
}

bool ListSession::hasEntryArray(HostObject l) {
  void* p;
  // The array pointer sits at offset 12 and four bytes are copied, which fills a pointer only in a
  // 32-bit process.
  std::memcpy(&p, host().instanceData(l) + 12, 4);
  return p != nullptr;
}

int32_t ListSession::filledSlotsFrom(HostObject l, int32_t first) {
  void** slots;
  std::memcpy(&slots, host().instanceData(l) + 12, 4);
  if (!slots) return 0;
  int32_t filled = 0;
  // The array must have at least capacity + 10 slots. Capacity 16 and first 5 look at slots 5 to
  // 25.
  for (int32_t i = first; i < capacity(l) + 10; ++i) filled += slots[i] != nullptr;
  return filled;
}

std::vector<uintptr_t> ListSession::recordAddresses(HostObject l) {
  void** slots;
  std::memcpy(&slots, host().instanceData(l) + 12, 4);
  std::vector<uintptr_t> out;
  for (int32_t i = 0; slots && i < count(l); ++i) out.push_back(reinterpret_cast<uintptr_t>(slots[i]));
  return out;
}

void ListSession::atReading(HostObject folder, std::function<void()> action) {
  int before = host().callCount("REALpathFromFolderItem");
  // The trial list is made before the hook is set, so it cannot trigger the action, and is
  // released at once.
  host().release(host().construct("FileListZEK", {Value::Item(folder)}));
  int asked = host().callCount("REALpathFromFolderItem") - before;
  ASSERT_EQ(asked, 1) << "path requests for one construction";
  // Shared because the hook outlives this function. The counter keeps rising past `asked`, so the
  // action runs once, even when more lists are constructed.
  auto seen = std::make_shared<int>(0);
  host().config().onHostCall = [seen, asked, action](const std::string& function) {
    if (function == "REALpathFromFolderItem" && ++*seen == asked) action();
  };
}

void ListSession::releaseHeld() {
  if (!host_) return;
  // The hook goes first, so that no host call made during the releases can run a test's action.
  host_->config().onHostCall = nullptr;
  // Newest first, so a list is let go before the folder item it was constructed from.
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) host_->release(*it);
  held_.clear();
}

void ListSession::close() {
  releaseHeld();
  host_.reset();
}

}  // namespace testsupport
