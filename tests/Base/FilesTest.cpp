// File and folder operations in a fresh temporary folder, failure paths and their log entries included.
#include "Base/Files.h"

#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using QEN::LogCapture;
using QEN::LogLevel;
using Strings = std::vector<std::string>;

namespace {

// Gives each test its own folder and takes it away afterwards. The helpers use the standard
// library and system calls rather than QEN functions, so the code under test is not checked by
// itself.
class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/qen-files-XXXXXX";
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // writable buffer. A failed assertion here keeps the test body from running.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }

    // rm deletes symbolic links without following them, so the link cycles some tests build do not
    // matter here.
    void TearDown() override { std::system(("rm -rf '" + m_root + "'").c_str()); }

    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }

    void Write(const std::string& relative, const std::string& bytes) const
    {
        // The stream is a temporary: it is flushed and closed at the end of the statement, so the
        // file is complete when Write returns.
        std::ofstream(Path(relative), std::ios::binary) << bytes;
    }

    // Gives an empty string for a missing file as well as for an empty one; a test that must tell
    // them apart also calls Exists.
    std::string Read(const std::string& relative) const
    {
        std::ifstream file(Path(relative), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    // The assertion leaves only this helper on failure; the calling test is marked as failed but
    // goes on.
    void MakeFolder(const std::string& relative) const { ASSERT_EQ(mkdir(Path(relative).c_str(), 0777), 0); }

    bool Exists(const std::string& relative) const
    {
        struct stat info { };
        // lstat looks at the link itself, so a link counts as existing even when its target does
        // not. IsDirectory uses stat, which follows links.
        return lstat(Path(relative).c_str(), &info) == 0;
    }

    bool IsDirectory(const std::string& relative) const
    {
        struct stat info { };
        return stat(Path(relative).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    // The names in a folder, sorted, to see what an operation left behind.
    Strings Names(const std::string& relative) const
    {
        Strings names;
        DIR* folder = opendir(Path(relative).c_str());
        // A folder that can't be opened gives the same empty list as an empty folder.
        if (folder == nullptr)
            return names;
        while (dirent* entry = readdir(folder)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(folder);
        // readdir promises no order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_root;
};

// Takes its own copy to sort. Used where a test checks which entries ListFolder gives but not
// their order.
Strings Sorted(Strings strings)
{
    std::sort(strings.begin(), strings.end());
    return strings;
}

} // namespace

// ---- Reading and saving ----

TEST_F(Files, ReadFileBytesReadsTheRequestedRange)
{
    Write("ten", "0123456789");
    struct Case {
        int32_t offset;
        int32_t length;
        const char* bytes;
    };
    // A negative offset counts from the end: -3 in ten bytes starts at 7 and gives "789". One that
    // reaches before the start, like -30, begins at 0. The length is cut to what is left, so 8
    // with 5 gives "89", and a negative length gives nothing.
    const Case cases[] = {
        { 0, 100, "0123456789" },
        { 4, 100, "456789" },
        { -3, 100, "789" },
        { -30, 100, "0123456789" },
        { 20, 100, "" },
        { 10, 100, "" },
        { 0, 0, "" },
        { 2, 3, "234" },
        { -3, 1, "7" },
        { 8, 5, "89" },
        { 0, -1, "" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::to_string(item.offset) + "," + std::to_string(item.length));
        LogCapture capture;
        EXPECT_EQ(QEN::ReadFileBytes(Path("ten"), item.offset, item.length), item.bytes);
        // An offset beyond the end is an ordinary empty result, not an error to log.
        EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    }
}

TEST_F(Files, ReadFileBytesLogsWhatItCannotOpen)
{
    MakeFolder("folder");
    // The empty path is refused like the others, and the message then ends right after the colon
    // and blank.
    for (const std::string& path : { Path("missing"), Path("folder"), std::string() }) {
        SCOPED_TRACE(path);
        LogCapture capture;
        EXPECT_EQ(QEN::ReadFileBytes(path, 0, 100), "");
        EXPECT_EQ(capture.Count(), 1u) << capture.Text();
        EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Error, "Could not open file: " + path)) << capture.Text();
    }
}

TEST_F(Files, SaveFileBytesCreatesOrEmptiesTheFile)
{
    // The length is given because the second byte is NUL. The line ending and the 0xff byte show
    // that nothing is translated on the way to disk or back.
    const std::string binary("a\0b\r\n\xff", 6);
    LogCapture capture;
    EXPECT_TRUE(QEN::SaveFileBytes(Path("empty"), ""));
    EXPECT_TRUE(Exists("empty"));
    EXPECT_EQ(Read("empty"), "");
    // The old content is longer than the new, so a file that was not emptied first would keep a
    // tail of it.
    Write("long", "a much longer old content");
    EXPECT_TRUE(QEN::SaveFileBytes(Path("long"), binary));
    EXPECT_EQ(Read("long"), binary);
    EXPECT_EQ(QEN::ReadFileBytes(Path("long"), 0, 100), binary);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST_F(Files, SaveFileBytesIntoAMissingFolderFails)
{
    MakeFolder("folder");
    for (const std::string& path : { Path("missing/file"), Path("folder") }) {
        SCOPED_TRACE(path);
        LogCapture capture;
        EXPECT_FALSE(QEN::SaveFileBytes(path, "x"));
        EXPECT_FALSE(QEN::SaveFileStrings(path, { "x" }));
        // One error from each of the two writers.
        EXPECT_EQ(capture.Count(), 2u) << capture.Text();
        EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Error, "Could not save file: " + path)) << capture.Text();
    }
    // Saving must not create the parent folder on its way to failing.
    EXPECT_FALSE(Exists("missing"));
}

TEST_F(Files, SaveFileBytesReportsAFullDevice)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    // The device opens normally and then refuses the data with "no space left", so success can't
    // be judged from the opening alone.
    EXPECT_FALSE(QEN::SaveFileBytes("/dev/full", "bytes that cannot be stored"));
    EXPECT_FALSE(QEN::SaveFileStrings("/dev/full", { "a", "b" }));
}

TEST_F(Files, SaveFileStringsWritesTheElementsBackToBack)
{
    // No separator or line end is added, and the empty element leaves no trace.
    EXPECT_TRUE(QEN::SaveFileStrings(Path("ab"), { "a", "", "b" }));
    EXPECT_EQ(Read("ab"), "ab");
    EXPECT_TRUE(QEN::SaveFileStrings(Path("ab"), {}));
    EXPECT_EQ(Read("ab"), "");
}

TEST_F(Files, BackslashesSeparateLevels)
{
    MakeFolder("dir");
    // To Linux a backslash is an ordinary character in a name. Reading the result back as dir/file
    // through the fixture shows that the path was converted and no file with a backslash in its
    // name was made.
    EXPECT_TRUE(QEN::SaveFileBytes(m_root + "\\dir\\file", "x"));
    EXPECT_EQ(Read("dir/file"), "x");
    EXPECT_EQ(QEN::ReadFileBytes(m_root + "/dir\\file", 0, 10), "x");
    EXPECT_TRUE(QEN::IsFolder(m_root + "\\dir"));
}

// ---- Paths that are no regular files ----

// A FIFO nobody writes, a folder and a device that never ends, each named by a reader: a blocking open of the FIFO
// would never return, so a test that ends shows that none waited. Each reader's refusal is one Error naming the path.
TEST_F(Files, ReadersRefuseWhatIsNoRegularFileWithOneErrorNamingIt)
{
    MakeFolder("folder");
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0666), 0);
    // The link leads to the FIFO, so the readers have to judge the target and not the link.
    ASSERT_EQ(symlink(Path("fifo").c_str(), Path("link").c_str()), 0);
    using Read = std::function<void(const std::string&)>;
    const std::pair<const char*, Read> readers[] = {
        { "ReadFileBytes", [](const std::string& path) { EXPECT_EQ(QEN::ReadFileBytes(path, 0, 100), ""); } },
        { "ReadWholeFile",
            [](const std::string& path) {
                // The old text shows that a refusal also clears the caller's buffer.
                String bytes = "old";
                EXPECT_EQ(QEN::ReadWholeFile(path, bytes, 100), QEN::FileRead::Refused);
                EXPECT_EQ(bytes, "");
            } },
        { "OpenFileForReading", [](const std::string& path) { EXPECT_FALSE(QEN::OpenFileForReading(path).IsOpen()); } },
        { "OpenFileStream", [](const std::string& path) { EXPECT_EQ(QEN::OpenFileStream(path, "rb"), nullptr); } },
    };
    for (const std::string& path : { Path("fifo"), Path("link"), Path("folder"), std::string("/dev/zero") }) {
        for (const auto& [name, read] : readers) {
            SCOPED_TRACE(path + " " + name);
            // A new capture for each reader and path, so the count of 1 belongs to this call
            // alone.
            LogCapture capture;
            read(path);
            EXPECT_EQ(capture.Count(), 1u) << capture.Text();
            EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Error, "Could not open file: " + path)) << capture.Text();
        }
    }
}

TEST_F(Files, WritersRefuseAFifoAndTheNullDeviceReadsAsAnEmptyFile)
{
    // Opening a FIFO for writing normally waits for a reader, so the writers have to refuse it
    // without waiting.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0666), 0);
    {
        LogCapture capture;
        EXPECT_FALSE(QEN::SaveFileBytes(Path("fifo"), "x"));
        EXPECT_FALSE(QEN::SaveFileStrings(Path("fifo"), { "x" }));
        EXPECT_EQ(capture.Count(), 2u) << capture.Text();
        EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Error, "Could not save file: " + Path("fifo"))) << capture.Text();
        // A stream opened for writing is refused with a log entry too, which takes the count from
        // 2 to 3.
        EXPECT_EQ(QEN::OpenFileStream(Path("fifo"), "wb"), nullptr);
        EXPECT_EQ(capture.Count(), 3u) << capture.Text();
    }
    LogCapture capture;
    // The null device is no regular file either, but it is accepted: writes succeed, and reads end
    // at once. /dev/zero, which has no end, is refused in the test above.
    EXPECT_TRUE(QEN::SaveFileBytes("/dev/null", "dropped"));
    EXPECT_EQ(QEN::ReadFileBytes("/dev/null", 0, 100), "");
    String bytes = "old";
    EXPECT_EQ(QEN::ReadWholeFile("/dev/null", bytes, 100), QEN::FileRead::Done);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST_F(Files, ReadWholeFileReadsUpToItsLimitAndLeavesOtherFailuresToTheCaller)
{
    Write("ten", "0123456789");
    struct Case {
        std::string path;
        int64_t limit;
        QEN::FileRead result;
        const char* bytes;
    };
    // The limit is inclusive: ten bytes pass with 10 and are too large with 9, and then no part of
    // them is handed over. The trailing backslash counts as a separator and so asks for a folder
    // named ten, which is reported as Missing.
    const Case cases[] = {
        { Path("ten"), 10, QEN::FileRead::Done, "0123456789" },
        { Path("ten"), 100, QEN::FileRead::Done, "0123456789" },
        { Path("ten"), 9, QEN::FileRead::TooLarge, "" },
        { Path("missing"), 100, QEN::FileRead::Missing, "" },
        { Path("ten\\"), 100, QEN::FileRead::Missing, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.limit));
        LogCapture capture;
        String bytes = "old";
        EXPECT_EQ(QEN::ReadWholeFile(c.path, bytes, c.limit), c.result);
        EXPECT_EQ(bytes, c.bytes);
        // TooLarge and Missing are left for the caller to report, unlike Refused, which logs an
        // error itself.
        EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    }
    // The stream belongs to the caller, who has to close it.
    std::FILE* file = QEN::OpenFileStream(m_root + "\\ten", "rb");
    ASSERT_NE(file, nullptr);
    char first = 0;
    EXPECT_EQ(std::fread(&first, 1, 1, file), 1u);
    EXPECT_EQ(first, '0');
    std::fclose(file);
}

// ---- Examining paths ----

TEST_F(Files, QueryFileSizeWarnsOnlyForMissingPaths)
{
    // UTF-8 characters of two, three and four bytes, to show that such names reach the system
    // unchanged.
    const std::string name = "\xc3\xa9\xe6\x96\x87\xf0\x9f\x98\x80.bin";
    Write(name, "12345");
    MakeFolder("folder");
    {
        LogCapture capture;
        EXPECT_EQ(QEN::QueryFileSize(Path(name)), 5);
        EXPECT_EQ(QEN::QueryFileSize(Path("folder")), 0);
        EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    }
    LogCapture capture;
    // A missing path and a folder both give 0; only the warning tells them apart.
    EXPECT_EQ(QEN::QueryFileSize(Path("missing")), 0);
    EXPECT_EQ(capture.Count(), 1u) << capture.Text();
    EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Warning, "Could not get file size: " + Path("missing")));
}

TEST_F(Files, QueryFileModifiedTimeGivesSecondsOrMinusOne)
{
    Write("file", "x");
    // The first entry is the access time, the second the modification time.
    struct timespec times[2] = { { 1234567890, 0 }, { 1234567890, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, Path("file").c_str(), times, 0), 0);
    EXPECT_EQ(QEN::QueryFileModifiedTime(Path("file")), 1234567890);
    // The failure value is -1 because 0 is a valid time, the start of 1970.
    EXPECT_EQ(QEN::QueryFileModifiedTime(Path("missing")), -1);
}

TEST_F(Files, PathExistsAndIsFolderTellFilesFromFolders)
{
    Write("file", "x");
    MakeFolder("folder");
    ASSERT_EQ(symlink(Path("folder").c_str(), Path("link").c_str()), 0);
    struct Case {
        std::string path;
        bool exists;
        bool folder;
    };
    // Links are followed, so a link to a folder counts as a folder. A trailing slash changes
    // nothing, and the empty path does not exist.
    const Case cases[] = {
        { Path("file"), true, false },
        { Path("folder"), true, true },
        { Path("folder/"), true, true },
        { Path("link"), true, true },
        { Path("missing"), false, false },
        { "", false, false },
    };
    LogCapture capture;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.path);
        EXPECT_EQ(QEN::PathExists(item.path), item.exists);
        EXPECT_EQ(QEN::IsFolder(item.path), item.folder);
    }
    // Asking about a missing path is a normal question here and logs nothing, unlike
    // QueryFileSize.
    EXPECT_EQ(capture.Count(), 0u);
}

// ---- Creating folders ----

TEST_F(Files, CreateFoldersCreatesEveryMissingParent)
{
    MakeFolder("a");
    QEN::CreateFolders(Path("a/b/c"));
    EXPECT_TRUE(IsDirectory("a/b/c"));
    QEN::CreateFolders(Path("x/y/"));
    EXPECT_TRUE(IsDirectory("x/y"));
    // Folders that are already there are no obstacle to a repeated call.
    QEN::CreateFolders(Path("a/b/c"));
    EXPECT_TRUE(IsDirectory("a/b/c"));
}

TEST_F(Files, CreateFoldersTakesABackslashPathAsOneLevel)
{
    // The missing parents are found at forward slashes only. With a backslash, x and y are one
    // step, which fails while x is missing, so nothing is created; once x exists, the same call
    // makes y inside it.
    QEN::CreateFolders(Path("x\\y"));
    EXPECT_EQ(Names(""), Strings {});
    MakeFolder("x");
    QEN::CreateFolders(Path("x\\y"));
    EXPECT_TRUE(IsDirectory("x/y"));
}

TEST_F(Files, CreateFoldersSurvivesLongRunsOfSeparators)
{
    // The 2000 slashes still fit the system's path limit and count as one separator.
    QEN::CreateFolders(Path("deep") + std::string(2000, '/') + "end");
    EXPECT_TRUE(IsDirectory("deep/end"));
    // Too long for the system, but it must come back rather than exhaust the stack.
    QEN::CreateFolders(Path("long") + std::string(1000000, '/') + "end");
    EXPECT_FALSE(Exists("long/end"));
}

// ---- Copying ----

TEST_F(Files, CopyPathOntoAnExistingFileNeedsOverwrite)
{
    Write("from", "new");
    Write("to", "old");
    // Without overwrite the copy fails and the old content has to stay whole.
    EXPECT_FALSE(QEN::CopyPath(Path("from"), Path("to"), false));
    EXPECT_EQ(Read("to"), "old");
    EXPECT_TRUE(QEN::CopyPath(Path("from"), Path("to"), true));
    EXPECT_EQ(Read("to"), "new");
    EXPECT_EQ(Read("from"), "new");
}

TEST_F(Files, CopyPathPutsAFileIntoAnExistingFolder)
{
    Write("file.txt", "data");
    MakeFolder("folder");
    struct timespec times[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, Path("file.txt").c_str(), times, 0), 0);
    // The target is an existing folder, so the file goes inside it under its own name. That does
    // not count as overwriting.
    EXPECT_TRUE(QEN::CopyPath(Path("file.txt"), Path("folder"), false));
    EXPECT_EQ(Read("folder/file.txt"), "data");
    // The copy keeps the modification time of its source, set to a past value above so that it
    // can't match the current time by chance.
    EXPECT_EQ(QEN::QueryFileModifiedTime(Path("folder/file.txt")), 1000000000);
}

TEST_F(Files, CopyPathCopiesAWholeTree)
{
    MakeFolder("tree");
    MakeFolder("tree/sub");
    MakeFolder("tree/empty");
    Write("tree/a", "A");
    Write("tree/sub/b", "B");
    // The target does not exist yet, so copy becomes the tree itself and does not hold a folder
    // named tree. The empty subfolder has to come along too.
    EXPECT_TRUE(QEN::CopyPath(Path("tree"), Path("copy"), false));
    EXPECT_EQ(Names("copy"), (Strings { "a", "empty", "sub" }));
    EXPECT_EQ(Read("copy/a"), "A");
    EXPECT_EQ(Read("copy/sub/b"), "B");
    // A second copy into the existing tree merges and needs overwrite for the files that are there.
    EXPECT_FALSE(QEN::CopyPath(Path("tree"), Path("copy"), false));
    EXPECT_TRUE(QEN::CopyPath(Path("tree"), Path("copy"), true));
}

TEST_F(Files, CopyPathRefusesWhatItCannotDo)
{
    Write("file", "keep");
    MakeFolder("folder");
    Write("folder/inside", "keep too");
    ASSERT_EQ(symlink(Path("file").c_str(), Path("link").c_str()), 0);
    struct Case {
        std::string from;
        std::string to;
    };
    // Overwrite is on for all of these, so it is not what stops them. The link leads back to the
    // source file, and copying folder/inside into folder would also land on the source; opening
    // either for writing would empty it. A folder copied below itself would meet its own copy, and
    // /dev/null is neither file nor folder.
    const Case cases[] = {
        { Path("missing"), Path("target") },
        { Path("file"), Path("file") },
        { Path("file"), Path("link") },
        { Path("folder"), Path("file") },
        { Path("folder"), Path("folder") },
        { Path("file"), Path("missing/target") },
        { Path("folder"), Path("missing/target") },
        { Path("folder/inside"), Path("folder") },
        { Path("folder"), Path("folder/sub") },
        { Path("folder"), Path("folder/sub/deeper") },
        { "/dev/null", Path("null") },
    };
    LogCapture capture;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.from + " -> " + item.to);
        EXPECT_FALSE(QEN::CopyPath(item.from, item.to, true));
    }
    // After all the refusals the sources are intact and no partly made target is left: the list of
    // names has no target, null or missing in it.
    EXPECT_EQ(Read("file"), "keep");
    EXPECT_EQ(Names("folder"), Strings { "inside" });
    EXPECT_EQ(Read("folder/inside"), "keep too");
    EXPECT_EQ(Names(""), (Strings { "file", "folder", "link" }));
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST_F(Files, CopyPathStopsAtALinkBackToAnOuterFolder)
{
    MakeFolder("tree");
    Write("tree/a", "A");
    // The link sits in tree, so ".." leads to the folder that holds tree, and following it would
    // lead back into tree again and again.
    ASSERT_EQ(symlink("..", Path("tree/loop").c_str()), 0);
    EXPECT_FALSE(QEN::CopyPath(Path("tree"), Path("copy"), false));
}

// ---- Renaming ----

TEST_F(Files, RenamePathReplacesAnExistingFile)
{
    Write("from", "new");
    Write("to", "old");
    EXPECT_TRUE(QEN::RenamePath(Path("from"), Path("to")));
    EXPECT_EQ(Read("to"), "new");
    EXPECT_FALSE(Exists("from"));
    // Renaming a path to itself succeeds; removing the target first would lose the file.
    EXPECT_TRUE(QEN::RenamePath(Path("to"), Path("to")));
    EXPECT_EQ(Read("to"), "new");
}

TEST_F(Files, RenamePathSwapsKindsOnlyOverAnEmptyFolderOrAFile)
{
    Write("file", "f");
    MakeFolder("empty");
    // The system's rename refuses to put a file over a folder or a folder over a file, so both
    // swaps need the old target out of the way first.
    EXPECT_TRUE(QEN::RenamePath(Path("file"), Path("empty")));
    EXPECT_EQ(Read("empty"), "f");
    MakeFolder("folder");
    Write("folder/x", "x");
    // The path named empty is a regular file by now, and a folder with contents takes its place.
    EXPECT_TRUE(QEN::RenamePath(Path("folder"), Path("empty")));
    EXPECT_EQ(Read("empty/x"), "x");
    EXPECT_EQ(Names(""), Strings { "empty" });
}

TEST_F(Files, RenamePathKeepsTheTargetWhenItFails)
{
    Write("file", "f");
    MakeFolder("full");
    Write("full/x", "x");
    MakeFolder("other");
    Write("other/y", "y");
    MakeFolder("outer");
    Write("outer/target", "target");
    struct Case {
        std::string from;
        std::string to;
    };
    // A missing source, a file and a folder over a folder with contents, and a missing parent. A
    // target removed before the move is known to work would be lost here.
    const Case cases[] = {
        { Path("missing"), Path("file") },
        { Path("file"), Path("full") },
        { Path("other"), Path("full") },
        { Path("file"), Path("missing/file") },
        // A folder cannot move into itself; the file in its way must survive.
        { Path("outer"), Path("outer/target") },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.from + " -> " + item.to);
        EXPECT_FALSE(QEN::RenamePath(item.from, item.to));
    }
    EXPECT_EQ(Read("file"), "f");
    EXPECT_EQ(Names("full"), Strings { "x" });
    EXPECT_EQ(Names("other"), Strings { "y" });
    EXPECT_EQ(Names("outer"), Strings { "target" });
    EXPECT_EQ(Read("outer/target"), "target");
    // No temporary name may be left behind by the failed attempts.
    EXPECT_EQ(Names(""), (Strings { "file", "full", "other", "outer" }));
}

TEST_F(Files, RenamePathMovesAFolder)
{
    MakeFolder("a");
    Write("a/x", "x");
    MakeFolder("b");
    // The target is the complete new path. RenamePath does not add the source's name to an
    // existing folder, as CopyPath does.
    EXPECT_TRUE(QEN::RenamePath(Path("a"), Path("b/a")));
    EXPECT_EQ(Read("b/a/x"), "x");
}

// ---- Listing ----

TEST_F(Files, ListFolderFiltersByKind)
{
    Write("f1", "");
    Write("f2", "");
    MakeFolder("sub");
    Write("sub/x.txt", "");
    LogCapture capture;
    // The three flags ask for files, for folders and for the contents of subfolders; the last
    // argument is put before each name.
    EXPECT_EQ(Sorted(QEN::ListFolder(m_root, true, false, false, "")), (Strings { "f1", "f2" }));
    EXPECT_EQ(QEN::ListFolder(m_root, false, true, false, ""), Strings { "sub" });
    // Going into subfolders adds no kind of its own, so with neither files nor folders asked for
    // the result is empty.
    EXPECT_EQ(QEN::ListFolder(m_root, false, false, true, ""), Strings {});
    EXPECT_EQ(
        Sorted(QEN::ListFolder(m_root, true, true, true, "p")), (Strings { "p/f1", "p/f2", "p/sub", "p/sub/x.txt" }));
    // The prefixes "p" and "p/" give the same names: a slash is added only where it is missing.
    EXPECT_EQ(Sorted(QEN::ListFolder(m_root, true, false, true, "p/")), (Strings { "p/f1", "p/f2", "p/sub/x.txt" }));
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST_F(Files, ListFolderPutsAFolderBeforeItsContents)
{
    MakeFolder("sub");
    Write("sub/x.txt", "");
    MakeFolder("sub/deeper");
    Write("sub/deeper/y", "");
    Strings listing = QEN::ListFolder(m_root + "/", true, true, true, "");
    ASSERT_EQ(listing.size(), 4u);
    // Only the order of a folder and what lies below it is checked; the order of neighbours is
    // left open.
    auto at = [&](const std::string& name) { return std::find(listing.begin(), listing.end(), name); };
    EXPECT_LT(at("sub"), at("sub/x.txt"));
    EXPECT_LT(at("sub"), at("sub/deeper"));
    EXPECT_LT(at("sub/deeper"), at("sub/deeper/y"));
}

TEST_F(Files, ListFolderOfAnEmptyFolderIsEmptyAndQuiet)
{
    MakeFolder("empty");
    LogCapture capture;
    EXPECT_EQ(QEN::ListFolder(Path("empty"), true, true, true, ""), Strings {});
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST_F(Files, ListFolderLogsAPathItCannotList)
{
    Write("file", "");
    // A regular file and the empty path are reported with the same text as a missing folder.
    for (const std::string& path : { Path("missing"), Path("file"), std::string() }) {
        SCOPED_TRACE(path);
        LogCapture capture;
        EXPECT_EQ(QEN::ListFolder(path, true, true, false, ""), Strings {});
        EXPECT_EQ(capture.Count(), 1u) << capture.Text();
        EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Error, "Path not found: " + path)) << capture.Text();
    }
}

TEST_F(Files, ListFolderListsALinkCycleOnce)
{
    MakeFolder("sub");
    ASSERT_EQ(symlink("..", Path("sub/loop").c_str()), 0);
    // The link is listed as an entry but not entered, as it leads back to the folder being listed.
    // Otherwise names like sub/loop/sub would follow.
    EXPECT_EQ(Sorted(QEN::ListFolder(m_root, true, true, true, "")), (Strings { "sub", "sub/loop" }));
}

TEST_F(Files, RenamePathMovesAFileToAnotherFileSystem)
{
    struct stat here {
    }, there {};
    // Different device numbers mean different file systems, between which the system's rename
    // fails. Without such a pair the test would prove nothing, so it is skipped.
    if (stat(m_root.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    std::string pattern = "/dev/shm/qen-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Write("file", "moved");
    std::string target = pattern + "/file";
    // The target exists already, so the move has to replace it as it would within one file system.
    std::ofstream(target, std::ios::binary) << "replaced";
    EXPECT_TRUE(QEN::RenamePath(Path("file"), target));
    std::string moved = QEN::ReadFileBytes(target, 0, 100);
    // The data has to be copied here, so the source must be removed as a separate step.
    EXPECT_FALSE(Exists("file"));
    // A folder is not moved across file systems.
    MakeFolder("folder");
    EXPECT_FALSE(QEN::RenamePath(Path("folder"), pattern + "/folder"));
    std::system(("rm -rf '" + pattern + "'").c_str());
    EXPECT_EQ(moved, "moved");
    // The refused move must leave the source folder where it was.
    EXPECT_TRUE(IsDirectory("folder"));
}
