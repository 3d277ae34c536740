// The Root plug-in's configuration: initial and stored defaults, label text, stored form and equality.
#include "API/Root/project/RootConfig.h"
#include "ProjectFixture.h"

using namespace QENTest;
using Root::RootConfig;

namespace {

// The fixture turns a configuration into XML text and back through the same Serialize method;
// whether a writer or a reader is passed decides the direction. The tests change members on a
// fresh object and look at the text, or feed short hand-written XML and look at the members that
// result.
class RootConfigValues : public ProjectFixture {
protected:
    static String WriteConfig(RootConfig& config)
    {
        QEN::SerialXMLWrite writer;
        config.Serialize(&writer);
        String text;
        writer.Print(text);
        return text;
    }
    static StrongPtr<RootConfig> ReadConfig(const String& xml)
    {
        StrongPtr<RootConfig> config = RootConfig::Func__New();
        QEN::SerialXMLRead reader;
        reader.Parse(xml);
        config->Serialize(&reader);
        return config;
    }
};

} // namespace

TEST_F(RootConfigValues, NewConfigurationCarriesTheCurrentVersionAndStoredOneDefaultsToZero)
{
    StrongPtr<RootConfig> fresh = RootConfig::Func__New();
    EXPECT_EQ(fresh->InternalVersion, 1001001);
    EXPECT_TRUE(fresh->AllowLogging);
    EXPECT_EQ(fresh->BrandingType, Root::Enum_BrandingType::E_PopupSplash);
    // The reader starts from an object made by Func__New, which holds 1001001, yet the version
    // comes back as 0. An absent version is therefore set to 0 rather than left at the
    // constructor's value, which keeps old or empty documents apart from new ones.
    StrongPtr<RootConfig> read = ReadConfig("<Root/>");
    EXPECT_EQ(read->InternalVersion, 0);
    EXPECT_TRUE(read->AllowLogging);
    EXPECT_EQ(read->BuildOptimization, Root::Enum_BuildOptimization::E_Faster);
    EXPECT_EQ(read->BrandingLabel, Root::Enum_BrandingLabel::E_MadeWith);
    EXPECT_EQ(read->BrandingAlignment, Root::Enum_BrandingAlignment::E_Center);
}

TEST_F(RootConfigValues, LabelTextFollowsTheLabelChoice)
{
    StrongPtr<RootConfig> config = RootConfig::Func__New();
    const std::pair<int32_t, const char*> cases[]
        = { { 0, "Made With" }, { 1, "Powered By" }, { 2, "Made With" }, { -1, "Made With" } };
    // Of these values only 1 gives "Powered By"; 2 and -1 get the same text as 0, so an odd stored
    // number still yields a label.
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        config->BrandingLabel = static_cast<Root::Enum_BrandingLabel>(value);
        EXPECT_EQ(config->GetBrandingLabelText(), text);
    }
}

TEST_F(RootConfigValues, NewConfigurationWritesOnlyItsVersion)
{
    StrongPtr<RootConfig> config = RootConfig::Func__New();
    const String written = WriteConfig(*config);
    EXPECT_NE(written.find("InternalVersion=\"1001001\""), String::npos) << written;
    // Members at their defaults are left out. The version must be written even on a new object,
    // because without it the value would read back as 0 instead of 1001001.
    for (const char* name :
        { "BuildOptimization", "BrandingType", "BrandingLabel", "BrandingAlignment", "AllowLogging" })
        EXPECT_EQ(written.find(name), String::npos) << name << written;
}

TEST_F(RootConfigValues, EveryMemberIsStoredByNameAndReadBackEqual)
{
    StrongPtr<RootConfig> config = RootConfig::Func__New();
    // Each value set here differs from its default, since a default would be missing from the text
    // and the searches below would fail.
    config->BuildOptimization = Root::Enum_BuildOptimization::E_Smaller;
    config->BrandingType = Root::Enum_BrandingType::E_WindowTitles_GameSplash;
    config->BrandingLabel = Root::Enum_BrandingLabel::E_PoweredBy;
    config->BrandingAlignment = Root::Enum_BrandingAlignment::E_BottomRight;
    config->AllowLogging = false;
    const String written = WriteConfig(*config);
    for (const char* text : { "BuildOptimization=\"Smaller\"", "BrandingType=\"WindowTitles_GameSplash\"",
             "BrandingLabel=\"PoweredBy\"", "BrandingAlignment=\"BottomRight\"", "AllowLogging=\"false\"" })
        EXPECT_NE(written.find(text), String::npos) << text << written;
    StrongPtr<RootConfig> again = ReadConfig(written);
    EXPECT_TRUE(*again == *config);
    // Changing one member after a full match shows that the alignment takes part in the
    // comparison.
    again->BrandingAlignment = Root::Enum_BrandingAlignment::E_Center;
    EXPECT_TRUE(*again != *config);
}

TEST_F(RootConfigValues, UnknownConstantLeavesTheDefault)
{
    // "Fireworks" matches no constant, so the branding type stays at E_PopupSplash, and the
    // attribute after it is still read.
    StrongPtr<RootConfig> config = ReadConfig(R"(<Root BrandingType="Fireworks" BrandingLabel="PoweredBy"/>)");
    EXPECT_EQ(config->BrandingType, Root::Enum_BrandingType::E_PopupSplash);
    EXPECT_EQ(config->BrandingLabel, Root::Enum_BrandingLabel::E_PoweredBy);
}

TEST_F(RootConfigValues, CloneAndOverwriteCopyEveryMember)
{
    StrongPtr<RootConfig> config = RootConfig::Func__New();
    config->BrandingType = Root::Enum_BrandingType::E_NoBranding;
    // A new object holds 1001001, so 7 can reach the copies only if the version itself is copied.
    config->InternalVersion = 7;
    StrongPtr<RootConfig> copy = QEN::StaticCast<RootConfig>(config->AbstractClone());
    // This compares the pointers, to show that the clone is a separate object; the next check
    // compares the contents.
    EXPECT_NE(copy, config);
    EXPECT_TRUE(*copy == *config);
    StrongPtr<RootConfig> other = RootConfig::Func__New();
    other->Overwrite(config);
    EXPECT_TRUE(*other == *config);
    EXPECT_EQ(Root::NodeOf(config->GetType()), Find("Root.RootConfig"));
}
