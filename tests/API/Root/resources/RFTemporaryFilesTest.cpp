// Temporary files: their names, making them from file lists and memory files, handing them out, copies and deletion.
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/Resource.h"
#include "Base/LogCapture.h"
#include "ResourceFilesFixture.h"

#include <regex>

using namespace QENTest;
using Root::Enum_LogLevel;
using Root::RFFilenames;
using Root::RFMemoryFiles;
using Root::RFTemporaryFiles;

namespace {

class RFTemporary : public ResourceFilesFixture {
protected:
    // Each pair is a content type and the bytes of one file, kept in the order given.
    static StrongPtr<RFMemoryFiles> Memory(std::initializer_list<std::pair<std::string, std::string>> files)
    {
        StrongPtr<RFMemoryFiles> memory = RFMemoryFiles::Func__New();
        for (const auto& [type, bytes] : files) {
            Root::ResourceMemoryFile& file = memory->Files.emplace_back();
            file.ContentType = type;
            file.Stream.Set_Data(bytes);
        }
        return memory;
    }
    // Takes a path relative to the scratch folder, the form in which the formats hold their paths.
    static bool OnDisk(const String& relative) { return std::filesystem::exists(ScratchRoot() / relative); }
};

// Nine digits end the name, and the part between the dashes may be anything but a slash, even
// nothing: Editor/Temp/Data/tmp-x-000000123.dat matches. A file in a subfolder does not, since
// regex_match needs the whole path to fit.
const std::regex kTemporaryName("Editor/Temp/Data/tmp-[^/]*-[0-9]{9}\\.dat");

} // namespace

TEST_F(RFTemporary, MemoryFilesBecomeOpenFilesWithFreshNames)
{
    StrongPtr<RFTemporaryFiles> temporary = RFTemporaryFiles::Func__New();
    QEN::LogCapture log;
    EXPECT_EQ(temporary->Func_Import(Memory({ { "text", "one" }, { "image", "two" } })), Root::FormatSuccess);
    ASSERT_EQ(temporary->Files.size(), 2u);
    // Both files are made in one import, so a name has to be unique within a call and not just
    // between calls.
    EXPECT_NE(temporary->Files[0].Path, temporary->Files[1].Path);
    const char* types[] = { "text", "image" };
    const char* bytes[] = { "one", "two" };
    for (size_t i = 0; i < 2; ++i) {
        const Root::ResourceFilename& file = temporary->Files[i];
        SCOPED_TRACE(file.Path);
        EXPECT_TRUE(std::regex_match(file.Path, kTemporaryName));
        EXPECT_EQ(file.ContentType, types[i]);
        // Memory files bring no hash, and none is worked out for them.
        EXPECT_TRUE(file.Hash.empty());
        EXPECT_TRUE(file.Stream.IsOpen());
        // The content is read back by path while the format still has its stream open, so the
        // bytes must already have reached the file.
        EXPECT_EQ(Read(file.Path), bytes[i]);
    }
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    // Copied first, because clearing empties the list that holds the path.
    const String first = temporary->Files[0].Path;
    temporary->Func_Clear();
    EXPECT_TRUE(temporary->Files.empty());
    EXPECT_FALSE(OnDisk(first));
}

TEST_F(RFTemporary, FileListIsCopiedAndItsFormatRemoved)
{
    Write("tmpsrc/a.txt", "alpha");
    StrongPtr<Root::Resource> owner = Root::Resource::Func__New();
    StrongPtr<RFFilenames> list = RFFilenames::Func__New();
    list->Files.emplace_back().Path = "tmpsrc/a.txt";
    // A made-up value: it has to arrive unchanged, which shows that the hash is carried over and
    // not computed from the file.
    list->Files.back().Hash = "hash";
    owner->AddFormat(list);
    StrongPtr<RFTemporaryFiles> temporary = RFTemporaryFiles::Func__New();
    owner->AddFormat(temporary);
    EXPECT_EQ(temporary->Func_Import(list), Root::FormatSuccess);
    ASSERT_EQ(temporary->Files.size(), 1u);
    EXPECT_EQ(temporary->Files[0].Hash, "hash");
    EXPECT_EQ(Read(temporary->Files[0].Path), "alpha");
    // After a successful import the temporary files take the place of the list in the resource.
    // The list object lives on here only through the local pointer.
    ASSERT_EQ(owner->Formats.size(), 1u);
    EXPECT_EQ(owner->Formats[0], temporary);
    // The source file is copied, not moved.
    EXPECT_EQ(Read("tmpsrc/a.txt"), "alpha");
}

TEST_F(RFTemporary, EmptyListAndForeignFormats)
{
    StrongPtr<RFTemporaryFiles> temporary = RFTemporaryFiles::Func__New();
    // One file is put in first, so that the checks below can tell whether an import cleared the
    // format.
    ASSERT_EQ(temporary->Func_Import(Memory({ { "", "kept" } })), Root::FormatSuccess);
    // Neither a file list nor memory files: nothing is cleared.
    EXPECT_EQ(temporary->Func_Import(RFTemporaryFiles::Func__New()), Root::FormatFailed);
    // The type of the source is checked before anything is thrown away, so a refused import leaves
    // the earlier file in place.
    EXPECT_EQ(temporary->Files.size(), 1u);
    // An empty file list is a valid source: the old file goes, no new one comes, and the result is
    // still a success.
    EXPECT_EQ(temporary->Func_Import(RFFilenames::Func__New()), Root::FormatSuccess);
    EXPECT_TRUE(temporary->Files.empty());
}

TEST_F(RFTemporary, MissingSourceFileFailsAndIsReported)
{
    StrongPtr<RFFilenames> list = RFFilenames::Func__New();
    list->Files.emplace_back().Path = "tmpsrc/none.txt";
    StrongPtr<RFTemporaryFiles> temporary = RFTemporaryFiles::Func__New();
    QEN::LogCapture log;
    EXPECT_EQ(temporary->Func_Import(list), Root::FormatFailed);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Could not create temporary file.")) << log.Text();
    // The entry for the file that could not be made stays in the list, so a list that is not empty
    // does not mean that the import worked.
    EXPECT_EQ(temporary->Files.size(), 1u);
}

TEST_F(RFTemporary, ExportIntoAnEmptyListNamesTheFilesWhichStayWhileNamed)
{
    StrongPtr<Root::Resource> owner = Root::Resource::Func__New();
    StrongPtr<RFTemporaryFiles> temporary = RFTemporaryFiles::Func__New();
    owner->AddFormat(temporary);
    ASSERT_EQ(temporary->Func_Import(Memory({ { "binary", "data" } })), Root::FormatSuccess);
    StrongPtr<RFFilenames> list = RFFilenames::Func__New();
    owner->AddFormat(list);
    // An empty list is filled with the temporary paths themselves; no file is copied.
    EXPECT_EQ(temporary->Func_Export(list), Root::FormatSuccess);
    ASSERT_EQ(list->Files.size(), 1u);
    const String path = temporary->Files[0].Path;
    EXPECT_EQ(list->Files[0].Path, path);
    EXPECT_EQ(list->Files[0].ContentType, "binary");
    // Both formats stay, because the list names files that the temporary format made.
    EXPECT_EQ(owner->Formats.size(), 2u);
    // The list still names the file, so dropping the temporary format keeps it.
    owner->Func_RemoveFormat(Node("Root.RFTemporaryFiles"));
    // The local pointer is the last reference once the resource has let go, so the format is
    // destroyed on this line and its clean-up runs before the checks.
    temporary.reset();
    EXPECT_TRUE(OnDisk(path));
    EXPECT_EQ(Read(path), "data");
}

TEST_F(RFTemporary, ExportIntoAFullListCopiesAndRemovesTheFormat)
{
    // The target folder is made beforehand, so this test does not show whether an export would
    // create it.
    std::filesystem::create_directories(ScratchRoot() / "tmpout");
    StrongPtr<Root::Resource> owner = Root::Resource::Func__New();
    StrongPtr<RFTemporaryFiles> temporary = RFTemporaryFiles::Func__New();
    owner->AddFormat(temporary);
    ASSERT_EQ(temporary->Func_Import(Memory({ { "", "x" }, { "", "y" } })), Root::FormatSuccess);
    const String first = temporary->Files[0].Path;
    StrongPtr<RFFilenames> three = RFFilenames::Func__New();
    for (const char* path : { "tmpout/1", "tmpout/2", "tmpout/3" })
        three->Files.emplace_back().Path = path;
    QEN::LogCapture log;
    // Two files cannot fill three names, so the export fails. The temporary files survive this, as
    // the export into two names below still works.
    EXPECT_EQ(temporary->Func_Export(three), Root::FormatFailed);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Temporary files does not match size of filenames."));
    StrongPtr<RFFilenames> two = RFFilenames::Func__New();
    owner->AddFormat(two);
    for (const char* path : { "tmpout/1", "tmpout/2" })
        two->Files.emplace_back().Path = path;
    // Files are matched by position: the first goes to tmpout/1 and the second to tmpout/2.
    EXPECT_EQ(temporary->Func_Export(two), Root::FormatSuccess);
    EXPECT_EQ(Read("tmpout/1"), "x");
    EXPECT_EQ(Read("tmpout/2"), "y");
    // The list now names copies of its own, so the temporary format is no longer needed and leaves
    // the resource.
    ASSERT_EQ(owner->Formats.size(), 1u);
    EXPECT_EQ(owner->Formats[0], two);
    temporary.reset();
    // No list names the temporary path this time, so destroying the format deletes the file, in
    // contrast to the export into an empty list.
    EXPECT_FALSE(OnDisk(first));
}

TEST_F(RFTemporary, CloneCopiesFilesOnlyFromASuccessfulFormat)
{
    StrongPtr<RFTemporaryFiles> source = RFTemporaryFiles::Func__New();
    ASSERT_EQ(source->Func_Import(Memory({ { "t", "copied" } })), Root::FormatSuccess);
    StrongPtr<RFTemporaryFiles> clone = QEN::StaticCast<RFTemporaryFiles>(source->AbstractClone());
    ASSERT_EQ(clone->Files.size(), 1u);
    // The clone has a file of its own, so deleting one format's file cannot take the other's.
    EXPECT_NE(clone->Files[0].Path, source->Files[0].Path);
    EXPECT_TRUE(clone->Files[0].Stream.IsOpen());
    // Cloning changes the source: its stream is closed, while the stream of the copy is open.
    EXPECT_FALSE(source->Files[0].Stream.IsOpen());
    EXPECT_EQ(Read(clone->Files[0].Path), "copied");
    EXPECT_EQ(clone->Files[0].ContentType, "t");
    // The source still has its file in both rounds, so the status alone decides that nothing is
    // copied. The clone is marked Failed and does not take over the source's status.
    for (auto status : { Root::Enum_ResourceFormatStatus::E_Pending, Root::Enum_ResourceFormatStatus::E_Expired }) {
        source->Status = status;
        StrongPtr<RFTemporaryFiles> failed = QEN::StaticCast<RFTemporaryFiles>(source->AbstractClone());
        EXPECT_TRUE(failed->Files.empty());
        EXPECT_EQ(failed->Status, Root::Enum_ResourceFormatStatus::E_Failed);
    }
}

// A path outside the folder can come from a script: it is refused with an Error, its file stays, the run goes on.
TEST_F(RFTemporary, ClearRefusesPathsOutsideTheTemporaryFolder)
{
    // The second path differs from the real folder only in case, so the comparison is
    // case-sensitive.
    for (const char* path : { "Temp/a.dat", "editor/temp/data/a.dat" }) {
        SCOPED_TRACE(path);
        Write(path, "keep");
        // Clearing and destroying both delete files, so both have to make the check.
        for (bool destroy : { false, true }) {
            QEN::LogCapture log;
            StrongPtr<RFTemporaryFiles> temporary = RFTemporaryFiles::Func__New();
            // The path is put straight into the public list, past the import that would have made
            // a proper name.
            temporary->Files.emplace_back().Path = path;
            if (destroy)
                temporary.reset();
            else
                temporary->Func_Clear();
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, String("Illegal temporary path: ") + path)) << log.Text();
            EXPECT_EQ(Read(path), "keep");
            // After the reset the pointer is null. In the other round the refused path is still
            // dropped from the list, so it is not reported again later.
            if (temporary)
                EXPECT_TRUE(temporary->Files.empty());
        }
    }
}
