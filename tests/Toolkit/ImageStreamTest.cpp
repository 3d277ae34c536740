// The toolkit's file and memory streams: windows, clamping, origins and sizes.
#include "Toolkit/ImageStream.h"

#include "Toolkit/ScratchPath.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Toolkit;

namespace {

// The temporary ofstream is destroyed at the end of its statement, which flushes and closes the
// file, so the content is on disk before a caller opens the returned path.
std::string WriteTempFile(const std::string& name, const std::string& content)
{
    std::string path = ToolkitTest::ScratchPath(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

} // namespace

TEST(gui_memory_stream, ClampsReadsWritesAndSeeks)
{
    std::string block = "abcdef";
    // The stream works on the block's own storage, so block must outlive it and writes show up in
    // the string.
    gui_memory_stream stream(block.data(), 6);
    EXPECT_TRUE(stream.is_valid());
    char buffer[8] = {};
    EXPECT_EQ(stream.read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(stream.read(buffer, 8), 2);
    EXPECT_TRUE(stream.at_end());
    EXPECT_EQ(stream.read(buffer, 8), 0);
    EXPECT_EQ(stream.read(buffer, -5), 0);

    EXPECT_EQ(stream.seek(100), 6);
    EXPECT_EQ(stream.seek(-3), 0);
    EXPECT_EQ(stream.seek(4), 4);
    // The block never grows: a write past its end is cut.
    EXPECT_EQ(stream.write("XYZ", 3), 2);
    // From position 4 of 6 there is room for two bytes: X and Y replace e and f, and Z is dropped.
    EXPECT_EQ(block, "abcdXY");
    EXPECT_EQ(stream.size(), 6);
}

TEST(gui_memory_stream, IsValidOnlyWithBytes)
{
    char byte = 0;
    EXPECT_FALSE(gui_memory_stream(nullptr, 10).is_valid());
    EXPECT_FALSE(gui_memory_stream(&byte, 0).is_valid());
    // A null block counts as empty whatever size is claimed, so the read gives 0 instead of
    // copying from null.
    gui_memory_stream none(nullptr, 10);
    EXPECT_EQ(none.read(&byte, 1), 0);
}

TEST(gui_stream, SeekFromEachOrigin)
{
    std::string block = "0123456789";
    gui_memory_stream stream(block.data(), 10);
    struct Case {
        int32_t start, offset, origin, expected, after;
    };
    // Origin 0 counts from the start, 1 from the current position and 2 from the end: -4 from the
    // end of ten bytes gives 6. Another origin returns -1 and leaves the position at 5. The
    // INT32_MAX and INT32_MIN rows need a sum that does not wrap in 32 bits before it is clamped
    // to 0..10.
    const Case cases[] = {
        { 5, 2, 0, 2, 2 },
        { 5, 2, 1, 7, 7 },
        { 5, -3, 1, 2, 2 },
        { 5, -4, 2, 6, 6 },
        { 5, 3, 2, 10, 10 },
        { 5, 0, 3, -1, 5 },
        { 5, 0, -1, -1, 5 },
        { 5, INT32_MAX, 1, 10, 10 },
        { 5, INT32_MIN, 1, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.origin));
        stream.seek(c.start);
        EXPECT_EQ(stream.seek_from(c.offset, c.origin), c.expected);
        EXPECT_EQ(stream.tell(), c.after);
    }
}

TEST(gui_stream, ReadStringCutsToWhatCame)
{
    std::string block = "abc";
    gui_memory_stream stream(block.data(), 3);
    // Nine bytes are asked for and three come, so the string must shrink to three instead of
    // keeping padding.
    EXPECT_EQ(gui_stream::read_string(stream, 9), "abc");
    EXPECT_EQ(gui_stream::read_string(stream, 9), "");
}

TEST(gui_file_stream, ReadsAWindowOfTheFile)
{
    std::string path = WriteTempFile("window.bin", "headerBODYtrailer");
    // The window skips the 6 bytes of "header" and spans the next 4. Positions and sizes below
    // count from the window's start, not the file's.
    gui_file_stream stream(path, false, 6, 4);
    ASSERT_TRUE(stream.is_open());
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_EQ(stream.size(), 4);
    EXPECT_EQ(gui_stream::read_string(stream, 100), "BODY");
    EXPECT_TRUE(stream.at_end());
    EXPECT_EQ(stream.seek(100), 4);
    EXPECT_EQ(stream.seek_from(-2, 2), 2);
    EXPECT_EQ(gui_stream::read_string(stream, 100), "DY");
}

TEST(gui_file_stream, KeepsTheMeasuredLengthWhenTheFileGrows)
{
    std::string path = WriteTempFile("grows.bin", "12345");
    gui_file_stream stream(path, false);
    EXPECT_FALSE(stream.at_end());
    EXPECT_EQ(stream.size(), 5);
    // The append goes through a separate handle that closes at once, so the longer file is on disk
    // before the read that must still stop at 5.
    std::ofstream(path, std::ios::binary | std::ios::app) << "6789";
    EXPECT_EQ(gui_stream::read_string(stream, 100), "12345");
    EXPECT_TRUE(stream.at_end());
}

TEST(gui_file_stream, WritesAndReportsAFileThatDidNotOpen)
{
    std::string path = ToolkitTest::ScratchPath("written.bin");
    {
        // The inner scope destroys the writer, so its file is closed before the reader opens the
        // same path.
        gui_file_stream out(path, true);
        ASSERT_TRUE(out.is_open());
        EXPECT_EQ(out.write("hello", 5), 5);
    }
    gui_file_stream in(path, false);
    EXPECT_EQ(gui_stream::read_string(in, 10), "hello");

    // The path lies in a directory the test does not create, so opening it fails.
    gui_file_stream missing(path + ".missing/x", false);
    EXPECT_FALSE(missing.is_open());
    char byte;
    EXPECT_EQ(missing.read(&byte, 1), 0);
    EXPECT_TRUE(missing.at_end());
}
