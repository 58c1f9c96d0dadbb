// What every test program needs: scratch folders that clean up after themselves, file times, and the names of
// parameterised cases.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>


namespace testsupport {

// Threads that have started since the test program began (the test main
// counts them), the main thread not counted.
int32_t threadsStarted();

// folder \ name, with one backslash whether or not the folder ends with one.
std::wstring joined(const std::wstring& folder, const std::wstring& name);

// FILETIME units, and 2000-01-01 as a FILETIME.
constexpr uint64_t kFileTimeSecond = 10000000ULL;
constexpr uint64_t kFileTimeDay = 86400 * kFileTimeSecond;
constexpr uint64_t kYear2000 = 125911584000000000ULL;

// A fresh folder under the temp folder, removed with all it holds on destruction;
// its name begins with FLZ_TEST_MARK when that is set.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring join(const std::wstring& name) const;  // path \ name
  // Creates a file (with that many bytes of content) or a folder; names may hold
  // backslashes for nested entries. Answers the full path.
  std::wstring file(const std::wstring& name, size_t bytes = 0);
  std::wstring folder(const std::wstring& name);
  // A file that size long, made without writing it (sparse under Wine).
  std::wstring longFile(const std::wstring& name, uint64_t size);
  void setAttributes(const std::wstring& name, unsigned long attributes);
  // Sets both creation and last-write time from a FILETIME value.
  void setTimes(const std::wstring& name, unsigned long long fileTime);

 private:
  std::wstring path_;
};

// A fixture whose tests share one scratch folder, made for the suite by
// Derived::fill(ScratchFolder&) before its first test and removed after its last.
template <typename Derived, typename Base = ::testing::Test>
class WithSuiteFolder : public Base {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    Derived::fill(*folder_);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static inline ScratchFolder* folder_ = nullptr;
};

// The name of a parameterised case: a parameter's `label`, a reading's name or a
// string as it is, the parts of a tuple joined by "_".
inline std::string labelOf(const char* text) { return text; }
template <typename T>
auto labelOf(const T& p) -> decltype(std::string(p.label)) {
  return p.label;
}
template <typename... T>
std::string labelOf(const std::tuple<T...>& parts) {
  std::string out;
  std::apply([&](const auto&... part) { ((out += (out.empty() ? "" : "_") + labelOf(part)), ...); }, parts);
  return out;
}
// For INSTANTIATE_TEST_SUITE_P: names each case by labelOf(its parameter).
struct ByLabel {
  template <typename P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return labelOf(info.param);
  }
};
inline constexpr ByLabel byLabel{};

}  // namespace testsupport
