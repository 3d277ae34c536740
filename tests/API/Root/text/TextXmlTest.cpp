// One engine object as XML text, with and without its stored type.
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/text/Text.h"
#include "Base/LogCapture.h"
#include "tests/API/Root/resources/ResourceFixture.h"

#include <gtest/gtest.h>

namespace {

using QEN::LogCapture;
using Root::Enum_LogLevel;
using Root::Text;

class TextXml : public QENTest::ResourceFixture {
protected:
    static QEN::StrongPtr<Root::RFFilenames> Sample()
    {
        QEN::StrongPtr<Root::RFFilenames> format = Root::RFFilenames::Func__New();
        Root::ResourceFilename& file = format->Files.emplace_back();
        file.Path = "Data/a <b> & \"c\".png";
        file.ContentType = "image/png";
        format->Files.emplace_back().Path = "Data/second.txt";
        return format;
    }
    static bool SameAsSample(const QEN::StrongPtr<QEN::Abstract>& object)
    {
        const auto* typed = dynamic_cast<const Root::RFFilenames*>(object.Ptr());
        return typed && *typed == *Sample();
    }
};

TEST_F(TextXml, PlainTextReadsBackAsTheGivenType)
{
    LogCapture log;
    const String text = Text::Func_WriteXMLObject(Sample());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\0'), String::npos);
    EXPECT_EQ(text.find("RFFilenames"), String::npos) << text;
    EXPECT_TRUE(SameAsSample(Text::Func_ReadXMLObject(text, Node("Root.RFFilenames"))));
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(TextXml, PolymorphicTextRemakesTheStoredClass)
{
    LogCapture log;
    const String text = Text::Func_WriteXMLObject(Sample(), true);
    EXPECT_NE(text.find("Root.RFFilenames"), String::npos) << text;
    for (const char* type : { "Root.RFFilenames", "Root.ResourceFormat" }) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(SameAsSample(Text::Func_ReadXMLObject(text, Node(type), true)));
    }
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(TextXml, PolymorphicReadRefusesAnotherClass)
{
    const String text = Text::Func_WriteXMLObject(Sample(), true);
    LogCapture log;
    EXPECT_FALSE(Text::Func_ReadXMLObject(text, Node("Root.RFMemoryFiles"), true));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error,
        "Serialized object as a 'Root.RFFilenames' instead of as an expected 'Root.RFMemoryFiles'."))
        << log.Text();
    EXPECT_EQ(log.Count(), 1u) << log.Text();
}

TEST_F(TextXml, FailuresGiveNullOrEmptyTextWithTheirMessages)
{
    {
        LogCapture log;
        EXPECT_EQ(Text::Func_WriteXMLObject(nullptr), "");
        EXPECT_EQ(Text::Func_WriteXMLObject(nullptr, true), "");
        EXPECT_EQ(log.Count(), 2u) << log.Text();
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Attempting to write a null object.")) << log.Text();
    }
    for (bool polymorphic : { false, true }) {
        SCOPED_TRACE(polymorphic);
        LogCapture log;
        EXPECT_FALSE(Text::Func_ReadXMLObject("<Root><Object", Node("Root.RFFilenames"), polymorphic));
        ASSERT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_EQ(log.Entries()[0].level, Enum_LogLevel::E_Warning);
        EXPECT_EQ(log.Entries()[0].message.rfind("XML reader error in memory: ", 0), 0u) << log.Text();
    }
    {
        // A plain document holds no stored object.
        LogCapture log;
        EXPECT_FALSE(Text::Func_ReadXMLObject(Text::Func_WriteXMLObject(Sample()), Node("Root.RFFilenames"), true));
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    {
        LogCapture log;
        EXPECT_FALSE(Text::Func_ReadXMLObject(Text::Func_WriteXMLObject(Sample()), nullptr));
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
}

} // namespace
