#include "list_session.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace testsupport {

namespace {

uint64_t value(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

void setName(FsEntry& e, const WIN32_FIND_DATAW& d) { e.wide = d.cFileName; }
void setName(FsEntry& e, const WIN32_FIND_DATAA& d) { e.ansi = d.cFileName; }

template <typename Data>
FsEntry entryOf(const Data& d) {
  FsEntry e;
  setName(e, d);
  e.attributes = d.dwFileAttributes;
  e.size = (uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  e.created = value(d.ftCreationTime);
  e.written = value(d.ftLastWriteTime);
  return e;
}

template <typename Char>
bool isDotEntry(uint32_t attributes, const Char* name) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && name[0] == '.' &&
         (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// One listing for either kind of find function.
template <typename Data, typename Char>
std::vector<FsEntry> listWith(HANDLE(WINAPI* first)(const Char*, Data*), BOOL(WINAPI* next)(HANDLE, Data*),
                              const Char* pattern, int nextLimit) {
  std::vector<FsEntry> out;
  Data d;
  HANDLE h = first(pattern, &d);
  if (h == INVALID_HANDLE_VALUE) return out;
  int nexts = 0;
  do {
    if (!isDotEntry(d.dwFileAttributes, d.cFileName)) out.push_back(entryOf(d));
  } while ((nextLimit < 0 || nexts++ < nextLimit) && next(h, &d));
  FindClose(h);
  return out;
}

}  // namespace

std::vector<FsEntry> listFolder(const std::wstring& folder, Scan scan, int nextLimit) {
  const std::wstring pattern = folder + (!folder.empty() && folder.back() == L'\\' ? L"" : L"\\") + L"*.*";
  if (scan == Scan::Wide) return listWith(FindFirstFileW, FindNextFileW, pattern.c_str(), nextLimit);
  std::string narrow(pattern.size() * 2 + 1, '\0');
  WideCharToMultiByte(CP_ACP, 0, pattern.c_str(), -1, &narrow[0], static_cast<int>(narrow.size()), nullptr,
                      nullptr);
  return listWith(FindFirstFileA, FindNextFileA, narrow.c_str(), nextLimit);
}

double seconds1904(uint64_t fileTime) {
  return static_cast<double>(static_cast<int64_t>(fileTime / 10000000) - 9561628800LL);
}

std::wstring textOf(emu::Host& host, emu::HostString s) { return emu::fromUtf8(host.utf8(s)); }

::testing::AssertionResult isEmpty(emu::Host& host, const Value& v) {
  switch (v.type) {
    case Type::Boolean:
      if (v.i == 0) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "boolean byte " << v.i;
    case Type::Integer:
      if (v.i == 0) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "integer " << v.i;
    case Type::Double:
      if (v.d == 0.0 && !std::signbit(v.d)) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "double " << v.d;
    case Type::String:
    case Type::FolderItem:
    case Type::MemoryBlock:
    case Type::Object: {
      if (!v.p) return ::testing::AssertionSuccess();
      std::string what = host.isString(v.p) ? "string \"" + host.utf8(v.p) + "\"" : "a handle";
      host.release(v.p);
      return ::testing::AssertionFailure() << what;
    }
    case Type::Void: break;
  }
  return ::testing::AssertionFailure() << "no result";
}

const PerIndexMethod kPerIndexMethods[19] = {
    {"IsBundle", Type::Boolean},          {"FinderFlags", Type::Integer},
    {"FSSpec", Type::MemoryBlock},        {"FSRef", Type::MemoryBlock},
    {"HFSUniStr255", Type::MemoryBlock},  {"Creator", Type::String},
    {"Type", Type::String},               {"Name", Type::String},
    {"DisplayName", Type::String},        {"Visible", Type::Boolean},
    {"Directory", Type::Boolean},         {"Item", Type::FolderItem},
    {"PhysicalDataLength", Type::Double}, {"LogicalDataLength", Type::Double},
    {"PhysicalResourceLength", Type::Double}, {"LogicalResourceLength", Type::Double},
    {"CreationDate", Type::Double},       {"ModificationDate", Type::Double},
    {"WinFileAttributes", Type::Integer},
};

bool ListSession::open(const emu::Config& config, bool expectClass) {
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

HostObject ListSession::keep(HostObject o) {
  if (o) held_.push_back(o);
  return o;
}

void ListSession::drop(HostObject o) {
  auto it = std::find(held_.begin(), held_.end(), o);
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

std::optional<std::wstring> ListSession::itemPath(HostObject l, int32_t index) {
  Value v = at(l, "Item", index);
  if (!v.p) return std::nullopt;
  std::optional<std::wstring> path = host().folderPath(v.p);
  host().release(v.p);
  return path ? path : std::optional<std::wstring>(L"<not a folder item>");
}

void ListSession::releaseHeld() {
  if (!host_) return;
  host_->config().onHostCall = nullptr;
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) host_->release(*it);
  held_.clear();
}

void ListSession::close() {
  releaseHeld();
  host_.reset();
}

}  // namespace testsupport
