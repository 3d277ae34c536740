/*
 * Checks the merging and writing of generated text, first on strings in memory and then on real
 * files. The static line reader and merge are tested alone, because a write with a true last
 * argument relies on the same marker rules to keep a hand-written body. The disk tests share a
 * fixture that gives each test an empty folder, where they plant an old file, run the writer and
 * compare the bytes, the log and the count of writes.
 */
#include "tools/bindgen/GeneratedFileWriter.h"

#include "Base/Files.h"
#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Bindgen::GeneratedFileWriter;
using Root::Enum_LogLevel;

// Binary mode shows line endings exactly as they are on disk. A file that cannot be opened reads
// as an empty text, so a match with a non-empty text also proves that the file exists.
String ReadAll(const String& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces the whole content without translating line ends, so a test can plant CR LF. The stream
// closes on return, before the writer under test opens the path.
void WriteAll(const String& path, const String& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

class GeneratedFileWriterOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart. A killed run can
        // leave a folder behind under an id that is used again, hence the removal before the
        // creation.
        mFolder = std::filesystem::temp_directory_path() / ("bindgen-writer-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }
    String Path(const char* name) const { return (mFolder / name).string(); }

    std::filesystem::path mFolder;
};

TEST(GeneratedFileWriter, NextLineStopsBeforeATextWithoutLineFeed)
{
    const String text = "one\n\ntwo";
    size_t position = 0;
    String line;
    ASSERT_TRUE(GeneratedFileWriter::NextLine(text, position, line));
    EXPECT_EQ(line, "one");
    ASSERT_TRUE(GeneratedFileWriter::NextLine(text, position, line));
    EXPECT_EQ(line, "");
    // The lines "one" and "" end with the feeds at indexes 3 and 4, so the position is 5, the
    // start of "two". The unfinished tail is not consumed, and a caller can still take it from
    // there.
    EXPECT_FALSE(GeneratedFileWriter::NextLine(text, position, line));
    EXPECT_EQ(line, "");
    EXPECT_EQ(position, 5u);
}

TEST(GeneratedFileWriter, MergeReplacesOnlyMarkerLines)
{
    struct Case {
        const char* name;
        const char* existing;
        const char* generated;
        const char* merged;
    };
    // Old and new marker lines pair up in order: with two old and one new, x1 becomes x2 and y1
    // stays. Other generated lines, such as "other", are dropped. A marker is the word at the very
    // start of a line with a blank after it, and a replaced last line gains no line feed.
    const Case cases[] = {
        { "changed head, body kept", "VOODOO void A::F(int a) {\n    body();\n\n    more();\n}\n",
            "VOODOO void A::F(int a, int b) {\n}\n",
            "VOODOO void A::F(int a, int b) {\n    body();\n\n    more();\n}\n" },
        { "two old markers, one new", "VOODOO x1\nkeep\nVOODOO y1\n", "VOODOO x2\nother\n",
            "VOODOO x2\nkeep\nVOODOO y1\n" },
        { "no marker in the old text", "hand\nwritten\n", "VOODOO new\n", "hand\nwritten\n" },
        { "marker must start the line", " VOODOO a\nVOODOOb\n", "VOODOO c\n", " VOODOO a\nVOODOOb\n" },
        { "last line without line feed", "VOODOO a\ntail", "VOODOO b\n", "VOODOO b\ntail" },
        { "last marker line without line feed", "body\nVOODOO a", "VOODOO b\n", "body\nVOODOO b" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(GeneratedFileWriter::MergeGeneratedText(item.existing, item.generated), item.merged);
    }
}

TEST_F(GeneratedFileWriterOnDisk, SameTextTwiceWritesOnce)
{
    GeneratedFileWriter writer;
    QEN::LogCapture log;
    writer.WriteGeneratedFile(Path("A.h.gen"), "text\n", false);
    writer.WriteGeneratedFile(Path("A.h.gen"), "text\n", false);
    EXPECT_EQ(writer.Written(), 1);
    EXPECT_EQ(ReadAll(Path("A.h.gen")), "text\n");
    // A new generated header is created without a note; nothing else was logged.
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(GeneratedFileWriterOnDisk, MemberFileKeepsItsBodyWhenTheHeadChanges)
{
    GeneratedFileWriter writer;
    const String path = Path("Method_Resize.cpp");
    // The old file has CR LF and the expected result only LF, so a merge also normalises the
    // body's line ends.
    WriteAll(path, "VOODOO bool W::Func_Resize(int Width) {\r\n    return Width > 0;\r\n}\r\n");
    QEN::LogCapture log;
    writer.WriteGeneratedFile(path, "VOODOO bool W::Func_Resize(int Width, int Height) {\n}\n", true);
    EXPECT_EQ(ReadAll(path), "VOODOO bool W::Func_Resize(int Width, int Height) {\n    return Width > 0;\n}\n");
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Info, "Modifying file: " + path)) << log.Text();
}

TEST_F(GeneratedFileWriterOnDisk, CrLfFileEqualToTheTextIsNotRewritten)
{
    GeneratedFileWriter writer;
    const String path = Path("Widget.h.gen");
    // Line ends alone do not count as a change: the file keeps its CR LF and the write count stays
    // 0.
    WriteAll(path, "a\r\nb\r\n");
    writer.WriteGeneratedFile(path, "a\nb\n", false);
    EXPECT_EQ(writer.Written(), 0);
    EXPECT_EQ(ReadAll(path), "a\r\nb\r\n");
}

TEST_F(GeneratedFileWriterOnDisk, EmptyExistingFileIsReplacedWithoutMerge)
{
    GeneratedFileWriter writer;
    const String path = Path("Method_A.cpp");
    // An empty text has no marker line to replace, so a merge would give back an empty file.
    WriteAll(path, "");
    writer.WriteGeneratedFile(path, "VOODOO void A() {\n}\n", true);
    EXPECT_EQ(ReadAll(path), "VOODOO void A() {\n}\n");
}

TEST_F(GeneratedFileWriterOnDisk, NewMemberFileIsReportedAndCreated)
{
    GeneratedFileWriter writer;
    const String path = Path("Method_B.cpp");
    QEN::LogCapture log;
    writer.WriteGeneratedFile(path, "VOODOO void B() {\n}\n", true);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Info, "Creating new file: " + path)) << log.Text();
    EXPECT_EQ(ReadAll(path), "VOODOO void B() {\n}\n");
}

TEST_F(GeneratedFileWriterOnDisk, UnreadableExistingFileIsNeverOverwritten)
{
    GeneratedFileWriter writer;
    const String path = Path("Method_C.cpp");
    // A directory at the path exists but cannot be read as a file, whatever rights the user
    // running the test has.
    std::filesystem::create_directories(path);
    QEN::LogCapture log;
    writer.WriteGeneratedFile(path, "VOODOO void C() {\n}\n", true);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Could not read existing file: " + path)) << log.Text();
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(writer.Written(), 0);
}

TEST_F(GeneratedFileWriterOnDisk, WriteIfChangedLeavesAnEqualFileUntouched)
{
    const String path = Path("Root.gen.cpp");
    ASSERT_TRUE(GeneratedFileWriter::WriteIfChanged(path, "one\n"));
    const auto before = std::filesystem::last_write_time(path);
    // Setting the time back an hour makes a rewrite visible even where file times are too coarse
    // to tell two quick writes apart.
    std::filesystem::last_write_time(path, before - std::chrono::hours(1));
    ASSERT_TRUE(GeneratedFileWriter::WriteIfChanged(path, "one\n"));
    EXPECT_EQ(std::filesystem::last_write_time(path), before - std::chrono::hours(1));
    ASSERT_TRUE(GeneratedFileWriter::WriteIfChanged(path, "two\n"));
    EXPECT_EQ(ReadAll(path), "two\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

} // namespace
