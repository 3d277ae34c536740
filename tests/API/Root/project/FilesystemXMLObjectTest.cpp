// Single objects kept as XML documents, with and without their stored type.
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "Base/LogCapture.h"
#include "tests/API/Root/resources/ResourceFilesFixture.h"

#include <gtest/gtest.h>

namespace {

using Root::Enum_LogLevel;
using Root::Filesystem;

// Writes an RFFilenames object to XML files and reads it back, then checks what failing writes and
// reads return and log. Sample builds the object, the Filesystem calls store it plainly or, with a
// final true, together with its class, and AsFilenames casts the generic result back so that it
// can be compared by value. The tests name files by relative path and rely on the fixture for the
// folder behind them and for the type nodes that reads ask for.
class FilesystemXMLObject : public QENTest::ResourceFilesFixture {
protected:
    static QEN::StrongPtr<Root::RFFilenames> Sample()
    {
        QEN::StrongPtr<Root::RFFilenames> format = Root::RFFilenames::Func__New();
        Root::ResourceFilename& file = format->Files.emplace_back();
        // The angle brackets, ampersand and quotes are characters that XML must escape, so a
        // writer or reader that mishandles them breaks the comparison.
        file.Path = "Data/a <b> & \"c\".png";
        file.ContentType = "image/png";
        // This second element leaves ContentType unset, so the list also covers an element with a
        // member at its default.
        format->Files.emplace_back().Path = "Data/second.txt";
        return format;
    }
    // The reference points into the caller's object, so the caller's pointer has to outlive its
    // use.
    static const Root::RFFilenames& AsFilenames(const QEN::StrongPtr<QEN::Abstract>& object)
    {
        const auto* typed = dynamic_cast<const Root::RFFilenames*>(object.Ptr());
        EXPECT_TRUE(typed);
        return *typed;
    }
};

TEST_F(FilesystemXMLObject, PlainAndDynamicDocumentsReadBackEqual)
{
    QEN::StrongPtr<Root::RFFilenames> sample = Sample();
    // Capture starts before the first write, so the zero count at the end covers both writes and
    // both reads.
    QEN::LogCapture log;
    ASSERT_TRUE(Filesystem::Func_FileWriteXMLObject("plain.xml", sample));
    ASSERT_TRUE(Filesystem::Func_FileWriteXMLObject("dynamic.xml", sample, true));
    EXPECT_NE(Read("dynamic.xml").find("RFFilenames"), std::string::npos) << Read("dynamic.xml");

    QEN::StrongPtr<QEN::Abstract> plain = Filesystem::Func_FileReadXMLObject("plain.xml", Node("Root.RFFilenames"));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(AsFilenames(plain) == *sample);
    // A dynamic document makes the stored class, asked for by a base class.
    QEN::StrongPtr<QEN::Abstract> dynamic
        = Filesystem::Func_FileReadXMLObject("dynamic.xml", Node("Root.ResourceFormat"), true);
    ASSERT_TRUE(dynamic);
    EXPECT_TRUE(AsFilenames(dynamic) == *sample);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(FilesystemXMLObject, FailuresGiveNullOrFalseWithTheirMessages)
{
    ASSERT_TRUE(Filesystem::Func_FileWriteXMLObject("dynamic.xml", Sample(), true));
    ASSERT_TRUE(Filesystem::Func_FileWriteXMLObject("plain.xml", Sample()));
    // The text stops inside a start tag, so the file exists but cannot be parsed.
    Write("broken.xml", "<Root><Object");
    {
        QEN::LogCapture log;
        EXPECT_FALSE(Filesystem::Func_FileWriteXMLObject("null.xml", nullptr));
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Attempting to write a null object.")) << log.Text();
    }
    {
        QEN::LogCapture log;
        EXPECT_FALSE(Filesystem::Func_FileWriteXMLObject("no/such/folder/x.xml", Sample()));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].level, Enum_LogLevel::E_Error);
        // Finding the prefix at position 0 means the message starts with it; the detail after it
        // is left open.
        EXPECT_EQ(log.Entries()[0].message.rfind("XML writer error: ", 0), 0u) << log.Text();
    }
    // An absent file and a malformed one end alike: a null result and a single warning that names
    // the path, where the failed write above logs an error.
    for (const char* path : { "missing.xml", "broken.xml" }) {
        SCOPED_TRACE(path);
        QEN::LogCapture log;
        EXPECT_FALSE(Filesystem::Func_FileReadXMLObject(path, Node("Root.RFFilenames")));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].level, Enum_LogLevel::E_Warning);
        EXPECT_EQ(log.Entries()[0].message.rfind(String("XML reader error for ") + path + ": ", 0), 0u) << log.Text();
    }
    {
        // A stored class outside the requested type is refused before it is made.
        QEN::LogCapture log;
        EXPECT_FALSE(Filesystem::Func_FileReadXMLObject("dynamic.xml", Node("Root.RFMemoryFiles"), true));
        EXPECT_TRUE(
            log.Contains(Enum_LogLevel::E_Warning, "Dynamic type 'Root.RFFilenames' is not a 'Root.RFMemoryFiles'."))
            << log.Text();
    }
    {
        QEN::LogCapture log;
        // The plain document carries no stored class, so a dynamic read has nothing to create and
        // gives null without logging.
        EXPECT_FALSE(Filesystem::Func_FileReadXMLObject("plain.xml", Node("Root.RFFilenames"), true));
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
}

} // namespace
