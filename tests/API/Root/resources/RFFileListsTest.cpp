// The file-list formats: records, priorities, existence, loading files into memory and writing them out.
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFNull.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/resources/Resource.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "ResourceFilesFixture.h"

using namespace QENTest;
using Root::Enum_LogLevel;
using Root::RFFilenames;
using Root::RFMemoryFiles;

namespace {

// Covers the formats that list files by name or hold their bytes in memory, together with the null
// format and the priorities between formats. Imports are called directly from one format to
// another or through the conversion of an owning resource, with real files under the scratch
// folder. An owner matters where a temporary file is needed, since its path is built from the
// resource's folder and name. WriteXML and ReadXML take a record through its stored text. Failures
// are judged by status, log entries and what is left in the lists, as an import can succeed and
// still report an error.
class RFFileLists : public ResourceFilesFixture {
protected:
    StrongPtr<Root::Resource> Owner(const String& name)
    {
        StrongPtr<Root::Resource> resource = Root::Resource::Func__New();
        resource->Name = name;
        return resource;
    }
};

// The record is not const because the same Serialize call also reads: the archive passed in
// decides the direction.
template <class T> String WriteXML(T& record)
{
    QEN::SerialXMLWrite writer;
    record.Serialize(&writer);
    String text;
    writer.Print(text);
    return text;
}

// Reads into the record it is given instead of a new one, so a test can see what becomes of values
// the record already held.
template <class T> void ReadXML(const String& text, T& record)
{
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    record.Serialize(&reader);
}

} // namespace

TEST_F(RFFileLists, FilenameCopiesAreClosedAndAssignmentClosesTheTarget)
{
    Write("copy/a.txt", "a");
    Root::ResourceFilename open;
    open.Path = "copy/a.txt";
    open.ContentType = "text";
    open.Hash = "h";
    ASSERT_TRUE(open.Stream.Open((ScratchRoot() / "copy/a.txt").string(), false));
    // A copy takes the path, type and hash but not the open stream, and the source keeps its own
    // open.
    Root::ResourceFilename copy(open);
    EXPECT_FALSE(copy.Stream.IsOpen());
    EXPECT_TRUE(open.Stream.IsOpen());
    EXPECT_EQ(copy.Path, open.Path);
    EXPECT_EQ(copy.Hash, "h");
    Root::ResourceFilename target;
    // The target now has an open stream and the source of the assignment has none, so a closed
    // stream afterwards means the assignment closed it.
    ASSERT_TRUE(target.Stream.Open((ScratchRoot() / "copy/a.txt").string(), false));
    target = copy;
    EXPECT_FALSE(target.Stream.IsOpen());
    EXPECT_EQ(target.ContentType, "text");
    QEN::LogCapture log;
    Root::ResourceFilename fresh;
    // Closing a stream that was never opened is allowed and logs nothing.
    fresh.Func_Close();
    EXPECT_EQ(log.Count(), 0u);
    // The target took the hash "h" in the assignment, so now the hash alone tells the two apart.
    copy.Hash = "other";
    EXPECT_NE(copy, target);
}

TEST_F(RFFileLists, RecordsRoundTripAndOmitTheirDefaults)
{
    Root::ResourceFilename file;
    file.Path = "a/b.png";
    file.Hash = "abc";
    // ContentType still has its default and is left out; the fresh record below supplies the same
    // default when the text is read.
    const String xml = WriteXML(file);
    EXPECT_EQ(xml.find("ContentType"), String::npos) << xml;
    Root::ResourceFilename read;
    ReadXML(xml, read);
    EXPECT_EQ(read, file);

    Root::ResourceMemoryFile empty;
    EXPECT_EQ(WriteXML(empty).find("Stream"), String::npos);
    Root::ResourceMemoryFile full;
    full.Name = "n";
    // The line break has to come through the XML unchanged.
    full.Stream.Set_Data("line one\nline two");
    Root::ResourceMemoryFile back;
    ReadXML(WriteXML(full), back);
    EXPECT_EQ(back.Name, "n");
    EXPECT_EQ(back.Stream.Get_Data(), full.Stream.Get_Data());
    // A missing stream member reads as the empty stream, whatever the record held.
    ReadXML(WriteXML(empty), back);
    EXPECT_TRUE(back.Stream.Get_Data().empty());
}

TEST_F(RFFileLists, PrioritiesByPartnerType)
{
    struct Case {
        const char* format;
        const char* partner;
        int32_t priority;
    };
    // The priority belongs to a direction, not to a pair: RFFilenames gives 1001 for
    // RFMemoryFiles, while RFMemoryFiles gives 1 for RFFilenames.
    const Case cases[] = {
        { "Root.RFFilenames", "Root.RFMemoryFiles", 1001 },
        { "Root.RFFilenames", "Root.RFInternal", 1001 },
        { "Root.RFFilenames", "Root.RFTemporaryFiles", 1 },
        { "Root.RFMemoryFiles", "Root.RFInternal", 1001 },
        { "Root.RFMemoryFiles", "Root.RFFilenames", 1 },
        { "Root.RFNull", "Root.RFMemoryFiles", 100001 },
        { "Root.RFNull", "Root.RFNull", 100001 },
        { "Root.RFTemporaryFiles", "Root.RFFilenames", 1001 },
        { "Root.RFTemporaryFiles", "Root.RFMemoryFiles", 2001 },
        { "Root.RFPackageEntry", "Root.RFMemoryFiles", 1 },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.format) + " " + entry.partner);
        StrongPtr<Root::ResourceFormat> format = Prototype(Node(entry.format));
        EXPECT_EQ(format->Func_GetPriority(Node(entry.partner), false), entry.priority);
        // The second argument makes no difference for these pairs; both calls must give the number
        // in the table.
        EXPECT_EQ(format->Func_GetPriority(Node(entry.partner), true), entry.priority);
    }
}

TEST_F(RFFileLists, ExistsWhenEveryFileIsAFile)
{
    Write("exists/a.txt", "a");
    Write("exists/folder/b.txt", "b");
    StrongPtr<RFFilenames> list = RFFilenames::Func__New();
    // An empty list counts as existing, since no file in it is missing.
    EXPECT_TRUE(list->Get_Exists());
    list->Files.emplace_back().Path = "exists/a.txt";
    EXPECT_TRUE(list->Get_Exists());
    // A folder is not a file, and one such entry is enough to fail the whole list although the
    // first entry is good.
    list->Files.emplace_back().Path = "exists/folder";
    EXPECT_FALSE(list->Get_Exists());
    // Replaces the folder entry, so the list still has two entries and only the kind of failure
    // changes.
    list->Files.back().Path = "exists/missing.txt";
    EXPECT_FALSE(list->Get_Exists());
}

TEST_F(RFFileLists, FilesAreLoadedIntoMemoryWithTheirPathsAndTypes)
{
    // The length is needed because of the leading zero byte. The byte 0xFF and the CR LF pair
    // would show any change of encoding or line ends on the way.
    const std::string binary("\0\x01\xFF\r\n", 5);
    Write("load/a.bin", binary);
    Write("load/empty.bin", "");
    StrongPtr<Root::Resource> owner = Owner("Data");
    StrongPtr<RFFilenames> list = RFFilenames::Func__New();
    list->Files.emplace_back().Path = "load/a.bin";
    list->Files.back().ContentType = "binary";
    list->Files.emplace_back().Path = "load/empty.bin";
    owner->AddFormat(list);
    QEN::LogCapture log;
    // A conversion picks its formats from the prototypes in ResourceFormats, so it fails while
    // none is registered, even though the resource has a usable list.
    StrongPtr<RFMemoryFiles> memory = owner->ConvertFormatAs<RFMemoryFiles>();
    EXPECT_FALSE(memory) << "no prototypes yet";
    // RFNull is registered too, but it neither imports nor exports, so it must not get in the way
    // of the conversion.
    Root::ResourceFormat::ResourceFormats = { Prototype(Node("Root.RFFilenames")),
        Prototype(Node("Root.RFMemoryFiles")), Prototype(Node("Root.RFNull")) };
    // Drops what the failed attempt may have logged, so the zero count at the end covers the
    // second attempt alone.
    log.Clear();
    memory = owner->ConvertFormatAs<RFMemoryFiles>();
    ASSERT_TRUE(memory) << log.Text();
    ASSERT_EQ(memory->Files.size(), 2u);
    EXPECT_EQ(memory->Files[0].Stream.Get_Data(), binary);
    EXPECT_EQ(memory->Files[0].Path, "load/a.bin");
    EXPECT_EQ(memory->Files[0].ContentType, "binary");
    EXPECT_TRUE(memory->Files[0].Name.empty());
    EXPECT_TRUE(memory->Files[1].Stream.Get_Data().empty());
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(RFFileLists, MissingFileFailsTheLoadAndKeepsWhatWasLoaded)
{
    Write("partial/a.txt", "a");
    StrongPtr<RFFilenames> list = RFFilenames::Func__New();
    list->Files.emplace_back().Path = "partial/a.txt";
    list->Files.emplace_back().Path = "partial/missing.txt";
    StrongPtr<RFMemoryFiles> memory = RFMemoryFiles::Func__New();
    QEN::LogCapture log;
    EXPECT_EQ(memory->Func_Import(list), Root::FormatFailed);
    // The missing file has an entry as well, added before the failure. A caller therefore cannot
    // take the number of entries as the number of files loaded.
    ASSERT_EQ(memory->Files.size(), 2u);
    EXPECT_EQ(memory->Files[0].Stream.Get_Data(), "a");
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning,
        "Could not open file: " + Root::Filesystem::Func_GetAbsolutePath("partial/missing.txt")))
        << log.Text();
    StrongPtr<RFFilenames> empty = RFFilenames::Func__New();
    // An import replaces the old contents, so an empty list succeeds and removes the two entries
    // left by the failed import.
    EXPECT_EQ(memory->Func_Import(empty), Root::FormatSuccess);
    EXPECT_TRUE(memory->Files.empty());
    // Memory files are no source for memory files: the type of the partner is refused.
    EXPECT_EQ(memory->Func_Import(RFMemoryFiles::Func__New()), Root::FormatFailed);
}

TEST_F(RFFileLists, MemoryFilesAreWrittenToTheListedPaths)
{
    StrongPtr<RFMemoryFiles> memory = RFMemoryFiles::Func__New();
    memory->Files.emplace_back().Stream.Set_Data("first");
    memory->Files.emplace_back().Stream.Set_Data("second");
    // The folder is made here because the import does not create the folders of its targets; the
    // next test relies on that.
    std::filesystem::create_directories(ScratchRoot() / "write");
    StrongPtr<RFFilenames> list = RFFilenames::Func__New();
    // Contents and paths are matched by index: the first memory file goes to 1.txt, the second to
    // 2.txt.
    list->Files.emplace_back().Path = "write/1.txt";
    list->Files.emplace_back().Path = "write/2.txt";
    QEN::LogCapture log;
    EXPECT_EQ(list->Func_Import(memory), Root::FormatSuccess);
    EXPECT_EQ(Read("write/1.txt"), "first");
    EXPECT_EQ(Read("write/2.txt"), "second");
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

// The write reports the file it could not make; the import still succeeds and writes the other files.
TEST_F(RFFileLists, AFileThatCannotBeWrittenIsReportedAndTheImportSucceeds)
{
    StrongPtr<RFMemoryFiles> memory = RFMemoryFiles::Func__New();
    memory->Files.emplace_back().Stream.Set_Data("first");
    memory->Files.emplace_back().Stream.Set_Data("second");
    std::filesystem::create_directories(ScratchRoot() / "lost");
    StrongPtr<RFFilenames> list = RFFilenames::Func__New();
    // The bad path comes first, so the second file can only be there if the import went on after
    // the error.
    list->Files.emplace_back().Path = "lost/no-such-folder/1.txt";
    list->Files.emplace_back().Path = "lost/2.txt";
    QEN::LogCapture log;
    // The status does not reveal the lost file; only the log does.
    EXPECT_EQ(list->Func_Import(memory), Root::FormatSuccess);
    // The other files are still written.
    EXPECT_EQ(Read("lost/2.txt"), "second");
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error,
        "Could not save file: " + Root::Filesystem::Func_GetAbsolutePath("lost/no-such-folder/1.txt")))
        << log.Text();
}

TEST_F(RFFileLists, AnEmptyListGetsOneTemporaryDATFile)
{
    std::filesystem::create_directories(ScratchRoot() / "Temp/Sounds");
    StrongPtr<Root::Resource> owner = Owner("Hit");
    owner->FolderPath = "Sounds";
    StrongPtr<RFFilenames> list = RFFilenames::Func__New();
    // Ties the list to its owner, from which the temporary path is made: folder "Sounds" and name
    // "Hit" give Temp/Sounds/Hit.dat.
    owner->AddFormat(list);
    StrongPtr<RFMemoryFiles> memory = RFMemoryFiles::Func__New();
    memory->Files.emplace_back().Stream.Set_Data("one");
    QEN::LogCapture log;
    EXPECT_EQ(list->Func_Import(memory), Root::FormatSuccess);
    ASSERT_EQ(list->Files.size(), 1u);
    EXPECT_EQ(list->Files[0].Path, "Temp/Sounds/Hit.dat");
    EXPECT_EQ(list->Files[0].ContentType, "binary");
    EXPECT_EQ(Read("Temp/Sounds/Hit.dat"), "one");
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Writing to a temporary DAT file."));

    list->Files.clear();
    // Now there are two contents for an empty list. It still gets a single temporary record, and
    // one record against two contents is an invalid list.
    memory->Files.emplace_back();
    log.Clear();
    EXPECT_EQ(list->Func_Import(memory), Root::FormatFailed);
    // The temporary record stays in the list after the failure.
    EXPECT_EQ(list->Files.size(), 1u);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid file list.")) << log.Text();
}

TEST_F(RFFileLists, NullFormatNeitherImportsNorExports)
{
    StrongPtr<Root::RFNull> null = Root::RFNull::Func__New();
    // The status is success from the start, without any import.
    EXPECT_EQ(null->Status, Root::Enum_ResourceFormatStatus::E_Success);
    for (const char* type : { "Root.RFFilenames", "Root.RFMemoryFiles", "Root.RFNull" }) {
        EXPECT_FALSE(null->Func_CanImport(Node(type)));
        EXPECT_FALSE(null->Func_CanExport(Node(type)));
    }
    EXPECT_EQ(null->Func_Import(RFMemoryFiles::Func__New()), Root::FormatFailed);
}

TEST_F(RFFileLists, FileListsRoundTripAsResourceFormats)
{
    StrongPtr<Root::Resource> owner = Owner("Sheet");
    StrongPtr<RFFilenames> list = RFFilenames::Func__New();
    list->Files.emplace_back().Path = "a.css";
    list->Files.back().Hash = "0123";
    owner->AddFormat(list);
    QEN::SerialXMLWrite writer;
    owner->Serialize(&writer);
    String xml;
    writer.Print(xml);
    StrongPtr<Root::Resource> read = Owner("");
    QEN::SerialXMLRead reader;
    reader.Parse(xml);
    read->Serialize(&reader);
    ASSERT_EQ(read->Formats.size(), 1u) << xml;
    // The resource holds its formats by their base type, so the cast also checks that the right
    // class was created from the text.
    auto* files = dynamic_cast<RFFilenames*>(read->Formats[0].Ptr());
    ASSERT_NE(files, nullptr) << xml;
    EXPECT_EQ(files->Files, list->Files);
    EXPECT_TRUE(*files == *list);
}
