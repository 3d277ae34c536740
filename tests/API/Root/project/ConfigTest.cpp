// The configuration base: creation, equality by instance metadata, overwrite, cloning and its type.
#include "API/Root/project/Config.h"
#include "API/Root/variant/Variant.h"
#include "Base/InstanceMeta.h"
#include "Base/Serial.h"
#include "tests/API/Root/script/ObjectModelFixture.h"

namespace {

using QENTest::ObjectModelFixture;
using Root::Config;

// Builds, compares, copies and serialises configuration objects against a small node tree. SetUp
// adds a class node under root and installs it as the static type of Config, which is what an
// instance reports until its own metadata overrides it. Values live in that optional metadata, and
// SetValue creates it on first use. The static type outlives a single test, so TearDown clears it
// before the base fixture takes its part down.
class ConfigValues : public ObjectModelFixture {
protected:
    void SetUp() override
    {
        ObjectModelFixture::SetUp();
        configClass = Add(root, "Config", Root::Enum_APINodeType::E_class);
        Config::sType = configClass;
    }
    void TearDown() override
    {
        Config::sType.reset();
        ObjectModelFixture::TearDown();
    }

    static void SetValue(Config& config, const String& name, const Root::Variant& value)
    {
        // Created only when absent, so a second call on the same object keeps the values set
        // before.
        if (!config.mMeta)
            config.mMeta = std::make_unique<QEN::InstanceMeta>();
        config.mMeta->mValues[name] = value;
    }

    QEN::StrongPtr<Root::APINode> configClass;
};

TEST_F(ConfigValues, ConfigurationsWithoutMetadataAreEqual)
{
    QEN::StrongPtr<Config> a = Config::Func__New();
    QEN::StrongPtr<Config> b = Config::Func__New();
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a != *b);
}

TEST_F(ConfigValues, DifferentInstanceValuesMakeThemDifferentUntilOverwritten)
{
    QEN::StrongPtr<Config> a = Config::Func__New();
    QEN::StrongPtr<Config> b = Config::Func__New();
    SetValue(*a, "Volume", Root::Variant(int32_t(3)));
    SetValue(*b, "Volume", Root::Variant(int32_t(7)));
    EXPECT_TRUE(*a != *b);
    // Overwrite replaces b's 7 with a's 3, which is the only difference between them.
    b->Overwrite(a);
    EXPECT_TRUE(*a == *b);
    ASSERT_NE(b->mMeta, nullptr);
    // Equal values must sit in two separate metadata objects; a shared one would let a later
    // change to a show up in b.
    EXPECT_NE(b->mMeta.get(), a->mMeta.get());
}

TEST_F(ConfigValues, CloneIsANewEqualConfiguration)
{
    QEN::StrongPtr<Config> original = Config::Func__New();
    SetValue(*original, "Volume", Root::Variant(int32_t(3)));
    QEN::StrongPtr<QEN::Abstract> clone = Config::Func__Clone(original);
    ASSERT_TRUE(clone);
    auto* copy = dynamic_cast<Config*>(clone.Ptr());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original.Ptr());
    EXPECT_TRUE(*copy == *original);
    // Moving the original from 3 to 4 must leave the clone at 3, so the two have to differ
    // afterwards.
    SetValue(*original, "Volume", Root::Variant(int32_t(4)));
    EXPECT_TRUE(*copy != *original);
}

TEST_F(ConfigValues, TypeIsTheOverrideUnlessTheBaseTypeIsAsked)
{
    QEN::StrongPtr<Config> config = Config::Func__New();
    EXPECT_EQ(Root::NodeOf(config->GetType()), configClass);
    QEN::StrongPtr<Root::APINode> userClass = Add(game, "Settings", Root::Enum_APINodeType::E_class);
    config->mMeta = std::make_unique<QEN::InstanceMeta>();
    config->mMeta->SetOverrideType(userClass);
    EXPECT_EQ(Root::NodeOf(config->GetType()), userClass);
    // Passing true skips the override and gives the static type again.
    EXPECT_EQ(Root::NodeOf(config->GetType(true)), configClass);
}

TEST_F(ConfigValues, SerializingMakesTheConfigurationTheCurrentObject)
{
    QEN::StrongPtr<Config> config = Config::Func__New();
    QEN::Serial serial;
    config->Serialize(&serial);
    EXPECT_EQ(serial.GetThis().Ptr(), config.Ptr());
}

} // namespace
