// A Host with the sample plugin loaded, and an audit of it after every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulator/host.h"
#include "emulator/windows_path.h"

namespace emutest {

inline std::string samplePlugin() { return emu::windowsPath(FLZ_DLL_flz_sample_plugin); }

class SampleHost : public ::testing::Test {
 protected:
  // Loads the sample plugin into a fresh Host; a second call replaces it.
  void load(emu::Config config = {}) {
    host_.reset();
    host_ = std::make_unique<emu::Host>(std::move(config));
    ASSERT_TRUE(host_->load(samplePlugin())) << host_->error();
  }
  emu::Host& host() { return *host_; }

  emu::HostObject probe(int32_t start = 0) {
    emu::HostObject o = host().construct("Probe", {emu::Value::Int(start)});
    EXPECT_NE(o, nullptr);
    return o;
  }
  emu::Value call(emu::HostObject o, const std::string& method, const std::vector<emu::Value>& args = {}) {
    std::optional<emu::Value> v = host().call(o, method, args);
    EXPECT_TRUE(v.has_value()) << method;
    return v.value_or(emu::Value{});
  }

  // A test that provokes faults says how many it expects.
  int expectedDoubleReleases = 0;
  int expectedContractFailures = 0;

  void TearDown() override {
    if (!host_) return;
    emu::Audit a = host_->audit();
    EXPECT_EQ(a.strings, 0) << a.describe();
    EXPECT_EQ(a.objects, 0) << a.describe();
    EXPECT_EQ(a.doubleReleases, expectedDoubleReleases) << a.describe();
    EXPECT_EQ(a.contractFailures, expectedContractFailures) << a.describe();
  }

 private:
  std::unique_ptr<emu::Host> host_;
};

}  // namespace emutest
