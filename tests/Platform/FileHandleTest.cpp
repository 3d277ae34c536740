// Opening without waiting: every kind of entry a path can name, in each C runtime mode, is kept or refused as a
// regular file (and, for writing, a character device) would be, and no open or read waits on another process. A FIFO
// that nobody writes would hold a blocking open for good, so a test that returns at all shows the open did not wait.
#include "Platform/FileHandle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using Platform::OpenResult;

namespace {

class FileHandle : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/qen-file-handle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        Write("file", "0123456789");
        ASSERT_EQ(mkdir(Path("folder").c_str(), 0777), 0);
        ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0666), 0);
        ASSERT_EQ(symlink(Path("fifo").c_str(), Path("link-to-fifo").c_str()), 0);
        ASSERT_EQ(symlink(Path("file").c_str(), Path("link-to-file").c_str()), 0);
        // A socket bound to a name in the folder, which open() cannot open at all.
        m_socket = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(m_socket, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const std::string name = Path("socket");
        ASSERT_LT(name.size(), sizeof address.sun_path);
        name.copy(address.sun_path, name.size());
        ASSERT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }

    void TearDown() override
    {
        close(m_socket);
        std::system(("rm -rf '" + m_root + "'").c_str());
    }

    std::string Path(const std::string& name) const { return m_root + "/" + name; }

    static std::string RunCapture(const std::string& command)
    {
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
                output.append(buffer, got);
            pclose(pipe);
        }
        return output;
    }

    void Write(const std::string& name, const std::string& bytes) const
    {
        const int descriptor = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(descriptor);
    }

    std::string m_root;
    int m_socket = -1;
};

} // namespace

TEST_F(FileHandle, EachKindOfEntryIsKeptOrRefusedInEachMode)
{
    struct Case {
        std::string path;
        const char* mode;
        OpenResult expected;
    };
    const OpenResult opened = OpenResult::Opened;
    const OpenResult refused = OpenResult::NotRegular;
    const Case cases[] = {
        { Path("file"), "rb", opened },
        { Path("file"), "r+b", opened },
        { Path("file"), "ab", opened },
        { Path("link-to-file"), "rb", opened },
        { Path("missing"), "rb", OpenResult::Missing },
        { Path("missing/below"), "wb", OpenResult::Missing },
        { Path("file/below"), "rb", OpenResult::Missing },
        { std::string(), "rb", OpenResult::Missing },
        { Path("folder"), "rb", refused },
        { Path("folder"), "wb", refused },
        { Path("folder"), "r+b", refused },
        // Nobody writes the FIFO or reads it: a blocking open would wait for good in each of these.
        { Path("fifo"), "rb", refused },
        { Path("fifo"), "r+b", refused },
        { Path("fifo"), "wb", refused },
        { Path("fifo"), "w+b", refused },
        { Path("fifo"), "ab", refused },
        { Path("link-to-fifo"), "rb", refused },
        { Path("socket"), "rb", refused },
        { Path("socket"), "wb", refused },
        // A device that never ends and one that may wait are no files to read; writing to a device is.
        { "/dev/zero", "rb", refused },
        { "/dev/zero", "r+b", refused },
        { "/dev/tty", "rb", refused },
        { "/dev/zero", "wb", opened },
        { "/dev/full", "ab", opened },
        // The null device reads as an empty file in every mode.
        { "/dev/null", "rb", opened },
        { "/dev/null", "w+b", opened },
        { Path("file"), "q", OpenResult::Failed },
        { Path("file"), nullptr, OpenResult::Failed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + (c.mode ? c.mode : "(no mode)"));
        OpenResult result = OpenResult::Failed;
        FILE* file = Platform::OpenFile(c.path, c.mode, &result);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(file != nullptr, c.expected == opened);
        if (file)
            std::fclose(file);
        if (c.mode && std::string(c.mode) == "rb") {
            const Platform::ReadableFile readable(c.path);
            EXPECT_EQ(readable.Result(), c.expected);
            EXPECT_EQ(readable.IsOpen(), c.expected == opened);
        }
    }
}

TEST_F(FileHandle, AFifoWithAWriterIsRefusedAndTheWriterSeesNoReader)
{
    // A writer that opened first is waiting for a reader; the open must neither wait nor leave a reader behind.
    const int writer = open(Path("fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    OpenResult result = OpenResult::Opened;
    EXPECT_EQ(Platform::OpenFile(Path("fifo"), "rb", &result), nullptr);
    EXPECT_EQ(result, OpenResult::NotRegular);
    EXPECT_FALSE(Platform::ReadableFile(Path("fifo")).IsOpen());
    close(writer);
}

TEST_F(FileHandle, AWritingModeCreatesOrEmptiesTheFileAndTheStreamWorks)
{
    FILE* file = Platform::OpenFile(Path("new"), "w+b");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite("abc", 1, 3, file), 3u);
    EXPECT_TRUE(Platform::SeekFile(file, 1));
    char got[2] = {};
    EXPECT_TRUE(Platform::ReadFileAt(file, 1, got, 2));
    EXPECT_EQ(std::string(got, 2), "bc");
    std::fclose(file);
    file = Platform::OpenFile(Path("file"), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(Platform::ReadableFile(Path("file")).Size(), 0);
    // An existing file is not replaced in "x" mode.
    OpenResult result = OpenResult::Opened;
    EXPECT_EQ(Platform::OpenFile(Path("new"), "wbx", &result), nullptr);
    EXPECT_EQ(result, OpenResult::Failed);
}

TEST_F(FileHandle, AReadableFileReadsRangesWithinItsLength)
{
    const Platform::ReadableFile file(Path("file"));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 10);
    struct Case {
        int64_t offset;
        int64_t count;
        bool read;
        const char* bytes;
    };
    const Case cases[] = {
        { 0, 100, true, "0123456789" },
        { 3, 4, true, "3456" },
        { 8, 5, true, "89" },
        { 10, 5, true, "" },
        { 20, 5, true, "" },
        { 2, 0, true, "" },
        { 2, -4, true, "" },
        { -1, 4, false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "," + std::to_string(c.count));
        std::string bytes = "old";
        EXPECT_EQ(file.ReadRange(c.offset, c.count, bytes), c.read);
        EXPECT_EQ(bytes, c.bytes);
    }
    char buffer[4] = {};
    EXPECT_EQ(file.ReadAt(7, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file.ReadAt(-1, buffer, 1), -1);
    std::string none;
    EXPECT_FALSE(Platform::ReadableFile().ReadRange(0, 1, none));
    EXPECT_EQ(Platform::ReadableFile().ReadAt(0, buffer, 1), -1);
}

TEST_F(FileHandle, AMovedFileKeepsItsDescriptorAndTheNullDeviceIsEmpty)
{
    Platform::ReadableFile file(Path("file"));
    Platform::ReadableFile moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(moved.IsOpen());
    std::string bytes;
    EXPECT_TRUE(moved.ReadRange(0, 3, bytes));
    EXPECT_EQ(bytes, "012");
    file = Platform::ReadableFile("/dev/null");
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 0);
    EXPECT_TRUE(file.ReadRange(0, 100, bytes));
    EXPECT_EQ(bytes, "");
    moved = std::move(file);
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.Size(), 0);
}

// A replaced file shows the old bytes or the new ones: the new ones arrive whole at the commit, and a writer that goes
// before it (destroyed, or its process ended mid-write) leaves the old file as it was.
TEST_F(FileHandle, AReplacementShowsTheOldFileUntilItsCommitAndTheNewOneWholeAfter)
{
    auto read = [&](const std::string& name) {
        Platform::ReadableFile file(Path(name));
        std::string bytes;
        file.ReadRange(0, file.Size(), bytes);
        return bytes;
    };
    auto entries = [&] {
        std::string names = RunCapture("ls -A '" + m_root + "' | sort | tr '\\n' ' '");
        return names;
    };
    const std::string before = entries();
    ASSERT_EQ(chmod(Path("file").c_str(), 0640), 0);
    {
        Platform::ReplacementFile replacement(Path("file"));
        ASSERT_NE(replacement.Stream(), nullptr);
        std::fputs("new bytes", replacement.Stream());
        std::fflush(replacement.Stream());
        EXPECT_EQ(read("file"), "0123456789");
        EXPECT_TRUE(replacement.Commit());
    }
    EXPECT_EQ(read("file"), "new bytes");
    struct stat info { };
    ASSERT_EQ(stat(Path("file").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), before);

    // Destroyed without a commit: the old file stays and the new one goes.
    {
        Platform::ReplacementFile replacement(Path("file"));
        ASSERT_NE(replacement.Stream(), nullptr);
        std::fputs("lost", replacement.Stream());
    }
    EXPECT_EQ(read("file"), "new bytes");
    EXPECT_EQ(entries(), before);

    // A process ended mid-write, as a stop ends one: the old file stays whole.
    const pid_t child = fork();
    if (child == 0) {
        Platform::ReplacementFile replacement(Path("file"));
        std::fputs("half of it", replacement.Stream());
        std::fflush(replacement.Stream());
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(read("file"), "new bytes");

    // A link at the path stays a link, and the file it leads to gets the bytes; a new file is made afresh.
    {
        Platform::ReplacementFile replacement(Path("link-to-file"));
        std::fputs("through the link", replacement.Stream());
        EXPECT_TRUE(replacement.Commit());
    }
    struct stat link { };
    ASSERT_EQ(lstat(Path("link-to-file").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(read("file"), "through the link");
    {
        Platform::ReplacementFile replacement(Path("fresh"));
        std::fputs("fresh", replacement.Stream());
        EXPECT_TRUE(replacement.Commit());
    }
    EXPECT_EQ(read("fresh"), "fresh");

    // What is no regular file is opened as OpenFile opens it: a character device in place, a FIFO refused.
    Platform::ReplacementFile device("/dev/null");
    ASSERT_NE(device.Stream(), nullptr);
    std::fputs("gone", device.Stream());
    EXPECT_TRUE(device.Commit());
    Platform::ReplacementFile fifo(Path("fifo"));
    EXPECT_EQ(fifo.Stream(), nullptr);
    EXPECT_EQ(fifo.Result(), OpenResult::NotRegular);
}
