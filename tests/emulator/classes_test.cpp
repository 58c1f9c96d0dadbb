// Objects of a registered class: instance data at the offset, calls of each
// type, constructors, properties and the destructor.
#include <cstring>

#include "sample_host.h"

namespace emutest {
namespace {

using emu::Value;

class DataOffset : public SampleHost, public ::testing::WithParamInterface<std::optional<uint32_t>> {};

TEST_P(DataOffset, PluginAndHostMeetAtTheOffsetWritten) {
  emu::Config config;
  if (GetParam()) config.dataOffset = *GetParam();
  load(config);
  uint32_t offset = GetParam().value_or(12);
  const uint32_t* definition = static_cast<const uint32_t*>(host().findClass("Probe")->definition);
  EXPECT_EQ(definition[4], offset);

  emu::HostObject o = probe(7);
  EXPECT_EQ(call(o, "DataOffset").i, static_cast<int32_t>(offset));
  uint8_t* data = host().instanceData(o);
  EXPECT_EQ(data, static_cast<uint8_t*>(o) + offset);
  for (uint32_t i = 0; i < offset; ++i) EXPECT_NE(static_cast<uint8_t*>(o)[i], 0) << i;

  // The plugin writes Count, the host reads it from the data, and back.
  call(o, "Bump", {Value::Int(5)});
  EXPECT_EQ(host().property(o, "Count").i, 12);
  int32_t raw = 0;
  std::memcpy(&raw, data, 4);
  EXPECT_EQ(raw, 12);
  host().setProperty(o, "Count", Value::Int(-3));
  call(o, "Bump", {Value::Int(1)});
  EXPECT_EQ(host().property(o, "Count").i, -2);

  EXPECT_FALSE(host().property(o, "Flag").b);
  host().setProperty(o, "flag", Value::Bool(true));  // names are case-insensitive
  EXPECT_EQ(data[4], 1);
  EXPECT_TRUE(host().property(o, "Flag").b);
  EXPECT_EQ(data[5], 0);  // one byte only
  host().release(o);
}

INSTANTIATE_TEST_SUITE_P(Offsets, DataOffset, ::testing::Values(std::nullopt, 0u, 8u, emu::kMaxDataOffset));

TEST(DataOffsets, AnOffsetNoObjectCouldHoldIsRefusedNotObeyed) {
  for (uint32_t offset : {0xFFFFFFFFu, 0x7FFFFFFFu, emu::kMaxDataOffset + 4, 13u}) {
    emu::Config config;
    config.dataOffset = offset;
    emu::Host h(config);
    EXPECT_FALSE(h.load(samplePlugin())) << offset;
    EXPECT_NE(h.error().find("data offset " + std::to_string(offset) + " is not a multiple of 4 from 0 to 65536"),
              std::string::npos)
        << h.error();
    EXPECT_EQ(h.construct("Probe", {Value::Int(1)}), nullptr);
  }
}

class Classes : public SampleHost {};

TEST_F(Classes, EachDeclaredTypePassesAndReturns) {
  load();
  emu::HostObject o = probe();
  EXPECT_EQ(call(o, "Add", {Value::Int(2), Value::Int(-5)}).i, -3);
  EXPECT_EQ(call(o, "Mix", {Value::Int(3), Value::Dbl(0.5), Value::Int(4)}).d, 5.0);  // a double between words
  emu::Value f = call(o, "Negate", {Value::Bool(true)});
  EXPECT_EQ(f.type, emu::Type::Boolean);
  EXPECT_FALSE(f.b);
  EXPECT_TRUE(call(o, "Negate", {Value::Bool(false)}).b);
  EXPECT_EQ(call(o, "Block").type, emu::Type::MemoryBlock);
  EXPECT_EQ(call(o, "Block").p, nullptr);

  emu::HostString s = host().makeUtf8("x");
  EXPECT_EQ(host().callString(o, "Copy", {Value::Str(s)}), "x");
  emu::Value item = call(o, "Resolve", {Value::Str(s)});
  EXPECT_EQ(item.type, emu::Type::FolderItem);
  EXPECT_TRUE(host().isFolderItem(item.p));
  host().release(item.p);
  host().release(s);

  emu::Value me = call(o, "Me");  // an object of the class, with the caller's reference
  EXPECT_EQ(me.type, emu::Type::Object);
  EXPECT_EQ(me.p, o);
  host().release(me.p);
  EXPECT_TRUE(host().isObject(o));

  EXPECT_EQ(host().call(o, "Add", {Value::Int(1)}), std::nullopt);  // no such overload
  EXPECT_EQ(host().call(o, "Subtract"), std::nullopt);
  host().release(o);
}

TEST_F(Classes, ConstructorIsPickedByParameterTypes) {
  load();
  emu::HostObject a = host().construct("Probe", {Value::Int(10)});
  emu::HostObject b = host().construct("probe", {Value::Obj(a), Value::Int(5)});
  emu::HostObject none = host().construct("Probe");
  EXPECT_EQ(host().property(a, "Made").i, 1);
  EXPECT_EQ(host().property(b, "Made").i, 3);
  EXPECT_EQ(host().property(b, "Count").i, 15);
  EXPECT_EQ(host().property(none, "Made").i, 0);  // no constructor ran: zero data
  EXPECT_EQ(host().construct("Probe", {Value::Dbl(1.0)}), nullptr);
  EXPECT_EQ(host().construct("Unknown"), nullptr);
  for (emu::HostObject o : {a, b, none}) host().release(o);
}

TEST_F(Classes, DestructorRunsOnceWhenTheLastReferenceGoes) {
  load();
  emu::HostObject counter = probe();
  int before = call(counter, "Destroyed").i;
  emu::HostObject o = probe();
  host().retain(o);
  emu::Value me = call(o, "Me");  // a reference taken by the plugin
  host().release(o);
  host().release(me.p);
  EXPECT_EQ(call(counter, "Destroyed").i, before);
  host().release(o);
  EXPECT_EQ(call(counter, "Destroyed").i, before + 1);
  host().release(o);  // one too many: caught, destructor not run again
  EXPECT_EQ(call(counter, "Destroyed").i, before + 1);
  EXPECT_EQ(host().call(o, "Add", {Value::Int(1), Value::Int(1)}), std::nullopt);  // dead objects take no calls
  host().release(counter);
  expectedDoubleReleases = 1;
}

TEST_F(Classes, BrokenResultsAndWritesOutsideTheDataAreContractFailures) {
  load();
  emu::HostObject o = probe();
  emu::Value b = call(o, "BadBoolean");
  EXPECT_EQ(b.i, 2);  // the byte as returned
  EXPECT_EQ(host().audit().contractFailures, 1);

  call(o, "Scribble", {Value::Int(0)});  // as a plugin that ignores the offset would
  emu::Audit a = host().audit();
  EXPECT_EQ(a.contractFailures, 2);
  EXPECT_NE(a.describe().find("outside its instance data"), std::string::npos) << a.describe();
  call(o, "Scribble", {Value::Int(12)});  // the first byte of the data is its own
  EXPECT_EQ(host().audit().contractFailures, 2);
  host().release(o);
  expectedContractFailures = 2;
}

}  // namespace
}  // namespace emutest
