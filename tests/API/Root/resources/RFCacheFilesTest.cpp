// The cache-file format: references into the editor cache exported into memory files.
#include "API/Root/resources/RFCacheFiles.h"
#include "API/Root/project/CacheRecord.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "ResourceFilesFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Root::Enum_LogLevel;

// Checks that a list of content types and cache hashes can be exported into memory files and
// stored as XML. Store puts bytes into the cache and returns their hash, Format builds a list from
// such hashes, and the export looks the bytes up again. SetUp clears the scratch Editor folder, so
// a test finds only what it stored itself. The tests of the stored form never export, so their
// hashes need no cached file behind them.
class RFCacheFiles : public QENTest::ResourceFilesFixture {
protected:
    void SetUp() override
    {
        ResourceFilesFixture::SetUp();
        // The node is added before the resource types are registered, so the registration already
        // finds the class in the tree.
        Add(rootSpace, "RFCacheFiles", Root::Enum_APINodeType::E_class, 0, formatClass);
        Root::RegisterResourceTypes();
        // remove_all does not fail when the folder is missing, as it may be on a first run.
        std::filesystem::remove_all(QENTest::ScratchRoot() / "Editor");
    }

    static String Store(const String& bytes)
    {
        Root::StreamMemory data(bytes);
        return Root::WriteCacheRecord(data, "");
    }

    // Makes a new file object for each pair, so two formats built here never share one. An empty
    // list gives a format without files.
    static QEN::StrongPtr<Root::RFCacheFiles> Format(std::initializer_list<std::pair<String, String>> files)
    {
        QEN::StrongPtr<Root::RFCacheFiles> format = Root::RFCacheFiles::Func__New();
        for (const auto& [contentType, hash] : files)
            format->Files.push_back(Root::ResourceCacheFile::Func__New(contentType, hash));
        return format;
    }
};

TEST_F(RFCacheFiles, ExportsTheCachedContentsInOrder)
{
    const String first = Store("first file");
    // The length is given because the data begins with a zero byte, at which a plain literal would
    // end. It is three control bytes plus the seven of " binary", 10 in all.
    const String second = Store(String("\0\1\2 binary", 10));
    QEN::StrongPtr<Root::RFCacheFiles> format = Format({ { "text/plain", first }, { "application/x", second } });
    QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    // An entry left from before shows that the export replaces the list: two files come out, not
    // three, and the first has an empty path.
    memory->Files.emplace_back().Path = "stale";

    // The format works in one direction and for one partner: it exports into memory files, but
    // neither into file names nor back from memory.
    EXPECT_TRUE(format->Func_CanExport(Node("Root.RFMemoryFiles")));
    EXPECT_FALSE(format->Func_CanExport(Node("Root.RFFilenames")));
    EXPECT_FALSE(format->Func_CanImport(Node("Root.RFMemoryFiles")));
    EXPECT_EQ(format->Get_FileFilters(), "");

    ASSERT_EQ(format->Func_Export(memory), Root::FormatSuccess);
    ASSERT_EQ(memory->Files.size(), 2u);
    EXPECT_EQ(memory->Files[0].ContentType, "text/plain");
    EXPECT_EQ(memory->Files[0].Stream.Get_Data(), "first file");
    EXPECT_EQ(memory->Files[0].Path, "");
    EXPECT_EQ(memory->Files[1].Stream.Get_Data(), String("\0\1\2 binary", 10));
}

TEST_F(RFCacheFiles, AMissingFileFailsAfterTheFilesBeforeIt)
{
    const String first = Store("present");
    // The second hash is well formed but was never stored. The third is good again, so it would
    // appear in the result if the export went on after a failure.
    QEN::StrongPtr<Root::RFCacheFiles> format
        = Format({ { "a", first }, { "b", "0123456789abcdef0123456789abcdef" }, { "c", first } });
    QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    QEN::LogCapture log;
    EXPECT_EQ(format->Func_Export(memory), Root::FormatFailed);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Could not stream cache for: 0123456789abcdef0123456789abcdef"))
        << log.Text();
    // Two entries and not one: the failing file has its entry already, with no data in it, while
    // the third file is never reached.
    ASSERT_EQ(memory->Files.size(), 2u);
    EXPECT_EQ(memory->Files[0].Stream.Get_Data(), "present");
    EXPECT_EQ(memory->Files[1].Stream.Get_Data(), "");
}

TEST_F(RFCacheFiles, ExportsOnlyInTheClientAndOnlyIntoMemoryFiles)
{
    QEN::StrongPtr<Root::RFCacheFiles> format = Format({ { "a", Store("x") } });
    QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    // The mode is refused before the target is touched, so the list stays empty even though the
    // file is in the cache.
    EXPECT_EQ(format->Func_Export(memory), Root::FormatFailed);
    EXPECT_TRUE(memory->Files.empty());
    // The mode is global and has to go back for the checks below and for later tests. The checks
    // above use EXPECT, so this line is reached even when they fail.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
    // With the client mode back, only the type of the target can be the reason for this failure.
    EXPECT_EQ(format->Func_Export(Format({})), Root::FormatFailed);
    // No files is a success that leaves the target empty.
    memory->Files.emplace_back();
    EXPECT_EQ(Format({})->Func_Export(memory), Root::FormatSuccess);
    EXPECT_TRUE(memory->Files.empty());
}

TEST_F(RFCacheFiles, StoredFormReadsBackEqualAndClonesAreEqual)
{
    QEN::StrongPtr<Root::RFCacheFiles> format
        = Format({ { "image/png", "000000000000000000000000000000ab" }, { "", "ffffffffffffffffffffffffffffffff" } });
    QEN::SerialXMLWrite writer;
    format->Serialize(&writer);
    String text;
    writer.Print(text);
    EXPECT_NE(text.find("Hash=\"000000000000000000000000000000ab\""), String::npos) << text;

    // Starts without files, so whatever makes it equal to the first format must have come from the
    // text.
    QEN::StrongPtr<Root::RFCacheFiles> read = Format({});
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    read->Serialize(&reader);
    EXPECT_TRUE(*read == *format);
    QEN::StrongPtr<QEN::Abstract> clone = format->AbstractClone();
    EXPECT_TRUE(*QEN::StaticCast<Root::RFCacheFiles>(clone) == *format);
    // One changed field in the last file is enough to make the formats differ, so the comparison
    // looks at the files' contents and not just at their number.
    read->Files[1]->ContentType = "text/plain";
    EXPECT_FALSE(*read == *format);
}

} // namespace

namespace {

// Files are held by handles and lists may share them: reading a stored form into a list fills files of its own and
// leaves a shared file, and the other list, as they were.
TEST_F(RFCacheFiles, ReadingTheStoredFormLeavesSharedFilesAlone)
{
    QEN::StrongPtr<Root::RFCacheFiles> source = Format({ { "text/plain", "000000000000000000000000000000aa" } });
    QEN::SerialXMLWrite writer;
    source->Serialize(&writer);
    String text;
    writer.Print(text);

    QEN::StrongPtr<Root::RFCacheFiles> other = Format({ { "image/png", "000000000000000000000000000000bb" } });
    QEN::StrongPtr<Root::RFCacheFiles> read = Root::RFCacheFiles::Func__New();
    // Copies handles, not files: both lists now point at the same file object, which is the state
    // this test needs.
    read->Files = other->Files;
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    read->Serialize(&reader);
    ASSERT_EQ(read->Files.size(), 1u);
    EXPECT_EQ(read->Files[0]->Hash, "000000000000000000000000000000aa");
    // Compares the handles. A new file object has taken the place of the shared one in this list.
    EXPECT_NE(read->Files[0], other->Files[0]);
    // Had the read filled the shared file in place, the hash ending in aa would show up here too.
    EXPECT_EQ(other->Files[0]->Hash, "000000000000000000000000000000bb");
    EXPECT_TRUE(*read == *source);
    EXPECT_FALSE(*read == *other);
}

} // namespace
