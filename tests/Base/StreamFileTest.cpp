// The file stream: opening and closing, the byte layout on disk, short reads, and closed streams.
#include "Base/StreamFile.h"

#include "Base/StreamHooks.h"
#include "Base/StreamMemory.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

using QEN::LogCapture;
using QEN::LogLevel;
using QEN::StreamFile;
using StreamTest::Logged;
using StreamTest::ReadFile;
using StreamTest::TempFolder;
using StreamTest::WriteFile;

TEST(StreamFile, OpeningAMissingFileFailsAndLeavesTheStreamReusable)
{
    TempFolder folder;
    StreamFile stream;
    LogCapture capture;
    EXPECT_FALSE(stream.Open(folder / "missing", false));
    EXPECT_FALSE(stream.IsOpen());
    // A failed open is reported through the return value alone and logs nothing.
    EXPECT_EQ(capture.Count(), 0u);
    WriteFile(folder / "missing", "x");
    EXPECT_TRUE(stream.Open(folder / "missing", false));
}

TEST(StreamFile, OpeningForWritingEmptiesTheFileAndAllowsReadingBack)
{
    TempFolder folder;
    WriteFile(folder / "data", "old contents");
    StreamFile stream(folder / "data", true);
    ASSERT_TRUE(stream.IsOpen());
    // The old contents are gone as soon as the file is opened, before the first write.
    EXPECT_EQ(stream.Get_Size(), 0);
    stream.Func_WriteInt(41);
    // Reading and writing share one position, so the stream must go back to the start to read what
    // it has just written.
    stream.Set_Seek(0);
    EXPECT_EQ(stream.Func_ReadInt(), 41);
}

// The same values through a memory stream and a file stream give the same bytes, and read back.
TEST(StreamFile, StoresValuesInTheMemoryStreamLayout)
{
    TempFolder folder;
    // Takes the base class so that one sequence of calls drives both streams. Some values would
    // expose a wrong width or sign: 200 does not fit a signed byte, and the long needs more than
    // 32 bits.
    auto writeAll = [](QEN::Stream& stream) {
        stream.Func_WriteBool(true);
        stream.Func_WriteByte(200);
        stream.Func_WriteShort(-300);
        stream.Func_WriteInt(70000);
        stream.Func_WriteLong(-(int64_t(1) << 40));
        stream.Func_WriteFloat(0.5f);
        stream.Func_WriteDouble(2.75);
        stream.Func_WriteString("abc");
        stream.Func_WriteArrayBool({ true, false, true });
        stream.Func_WriteArrayByte({ 1, 2 });
        stream.Func_WriteArrayShort({ -1 });
        stream.Func_WriteArrayInt({ 5, 6, 7 });
        stream.Func_WriteArrayLong({ 8 });
        stream.Func_WriteArrayFloat({ 9.5f });
        stream.Func_WriteArrayDouble({ 10.25, 11 });
        stream.Func_WriteArrayString({ "x", "" });
    };
    QEN::StreamMemory memory;
    writeAll(memory);
    {
        // The block ends the writing stream before the file is read, so that no bytes are still
        // waiting in a buffer when the contents are compared.
        StreamFile file(folder / "values", true);
        writeAll(file);
    }
    EXPECT_EQ(ReadFile(folder / "values"), memory.Get_Data());

    StreamFile file(folder / "values", false);
    EXPECT_TRUE(file.Func_ReadBool());
    EXPECT_EQ(file.Func_ReadByte(), 200);
    EXPECT_EQ(file.Func_ReadShort(), -300);
    EXPECT_EQ(file.Func_ReadInt(), 70000);
    EXPECT_EQ(file.Func_ReadLong(), -(int64_t(1) << 40));
    EXPECT_EQ(file.Func_ReadFloat(), 0.5f);
    EXPECT_EQ(file.Func_ReadDouble(), 2.75);
    EXPECT_EQ(file.Func_ReadString(), "abc");
    EXPECT_EQ(file.Func_ReadArrayBool(), (QEN::Array<bool> { true, false, true }));
    EXPECT_EQ(file.Func_ReadArrayByte(), (QEN::Array<uint8_t> { 1, 2 }));
    EXPECT_EQ(file.Func_ReadArrayShort(), (QEN::Array<int16_t> { -1 }));
    EXPECT_EQ(file.Func_ReadArrayInt(), (QEN::Array<int32_t> { 5, 6, 7 }));
    EXPECT_EQ(file.Func_ReadArrayLong(), (QEN::Array<int64_t> { 8 }));
    EXPECT_EQ(file.Func_ReadArrayFloat(), (QEN::Array<float> { 9.5f }));
    EXPECT_EQ(file.Func_ReadArrayDouble(), (QEN::Array<double> { 10.25, 11 }));
    EXPECT_EQ(file.Func_ReadArrayString(), (QEN::Array<String> { "x", "" }));
    // Being at the end after the last read shows that the reads consumed exactly the bytes
    // written.
    EXPECT_EQ(file.Get_Seek(), file.Get_Size());
}

TEST(StreamFile, AnIntWithThreeBytesLeftLogsOnce)
{
    TempFolder folder;
    WriteFile(folder / "short", "abc");
    StreamFile stream(folder / "short", false);
    LogCapture capture;
    // An int takes four bytes and the file has three. The shortage is logged once for the whole
    // value and not once per missing byte.
    stream.Func_ReadInt();
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Could not read from file."));
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(StreamFile, TruncatedStringsAndArraysReadAsEmpty)
{
    struct Case {
        const char* name;
        String bytes;
        bool asString;
        String message;
    };
    // Each input starts with a four-byte count, lowest byte first, and the explicit lengths keep
    // the NUL bytes in the strings. The huge count is accepted as a number and fails only because
    // the file does not hold that much. The one with all bits set is refused as a count, with a
    // message of its own that prints it unsigned.
    const Case cases[] = {
        { "string of five with two bytes", String("\x05\0\0\0ab", 6), true, "Could not read array from file." },
        { "int array of two with one", String("\x02\0\0\0\x01\0\0\0", 8), false, "Could not read array from file." },
        { "huge string count", String("\xff\xff\xff\x03", 4), true, "Could not read array from file." },
        { "negative count", String("\xff\xff\xff\xff", 4), true, "Invalid number of elements in stream: 4294967295" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteFile(folder / "data", c.bytes);
        StreamFile stream(folder / "data", false);
        LogCapture capture;
        if (c.asString)
            EXPECT_TRUE(stream.Func_ReadString().empty());
        else
            EXPECT_TRUE(stream.Func_ReadArrayInt().empty());
        EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, c.message));
    }
}

TEST(StreamFile, SizeAndClearLeaveThePositionAlone)
{
    TempFolder folder;
    StreamFile stream(folder / "data", true);
    stream.Func_WriteLong(1);
    // Position 3 is neither the start nor the end, so a size query or resize that moved the
    // position and did not restore it would be noticed.
    stream.Set_Seek(3);
    EXPECT_EQ(stream.Get_Size(), 8);
    EXPECT_EQ(stream.Get_Seek(), 3);
    stream.Set_Size(20);
    EXPECT_EQ(stream.Get_Size(), 20);
    EXPECT_EQ(stream.Get_Seek(), 3);
    // The position stays at 3 even though the file is now empty, so it lies past the end. Seek
    // before using the stream again.
    stream.Func_Clear();
    EXPECT_EQ(stream.Get_Size(), 0);
    EXPECT_EQ(stream.Get_Seek(), 3);
}

TEST(StreamFile, GetRawDataMatchesASeekAndARawReadAndKeepsThePosition)
{
    TempFolder folder;
    WriteFile(folder / "data", "0123456789");
    StreamFile stream(folder / "data", false);
    stream.Set_Seek(2);
    // The arguments are an offset from the start of the file and a length. Offset 5 and length 3
    // give "567" whatever the current position is.
    const uint8_t* peek = stream.GetRawData(5, 3);
    ASSERT_NE(peek, nullptr);
    EXPECT_EQ(String(reinterpret_cast<const char*>(peek), 3), "567");
    EXPECT_EQ(stream.Get_Seek(), 2);
    stream.Set_Seek(5);
    EXPECT_EQ(String(reinterpret_cast<const char*>(stream.ReadRawData(3)), 3), "567");

    LogCapture capture;
    // A read of zero bytes succeeds with a non-null pointer and logs nothing, so null can be taken
    // as failure.
    EXPECT_NE(stream.ReadRawData(0), nullptr);
    // The read of three bytes moved the position from 5 to 8, which leaves two of the ten bytes.
    // Had it stayed at 5, this read would have succeeded.
    EXPECT_EQ(stream.ReadRawData(5), nullptr);
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Could not read raw data from file."));
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(StreamFile, CopiesAreClosedAndMovesTakeTheHandle)
{
    TempFolder folder;
    StreamFile stream(folder / "data", true);
    stream.Func_WriteInt(3);
    stream.Set_Seek(0);
    // Fills the stream's buffer, so that the comparison with the copy's buffer below has something
    // to compare.
    stream.ReadRawData(4);
    stream.Set_Error("e");

    StreamFile copy(stream);
    // A copy takes over the buffer and the error text but not the open file, which keeps a single
    // owner.
    EXPECT_FALSE(copy.IsOpen());
    EXPECT_EQ(copy.Get_Buffer(), stream.Get_Buffer());
    EXPECT_EQ(copy.Get_Error(), "e");

    StreamFile moved(std::move(stream));
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(moved.Get_Size(), 4);
    EXPECT_FALSE(moved == copy);

    // Detach hands the open file to the caller, and the stream no longer counts as open. The
    // adopting stream takes it over, and its size of 4 is the int written at the start.
    FILE* handle = moved.Detach();
    EXPECT_FALSE(moved.IsOpen());
    StreamFile adopted(handle);
    EXPECT_EQ(adopted.Get_Size(), 4);
}

TEST(StreamFile, OperationsOnAClosedStreamAreErrors)
{
    StreamFile stream;
    LogCapture capture;
    EXPECT_EQ(stream.Func_ReadInt(), 0);
    EXPECT_EQ(stream.Func_ReadString(), "");
    stream.Func_WriteDouble(1.0);
    stream.Func_WriteArrayInt({ 1 });
    EXPECT_EQ(stream.ReadRawData(4), nullptr);
    EXPECT_EQ(stream.Get_Size(), 0);
    stream.Close();
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "StreamFile has no open file."));
    // Checks each entry, so a closed stream must not add a second complaint, such as a failed
    // read, to the one about the missing file.
    for (const QEN::LogRecord& record : capture.Entries())
        EXPECT_EQ(record.message, "StreamFile has no open file.");
}

TEST(StreamFile, OpensThePathTheResolverGives)
{
    TempFolder folder;
    WriteFile(folder / "real", "R");
    // Static because the resolver's lambda captures nothing and could not otherwise reach the
    // path.
    static std::string s_real;
    s_real = folder / "real";
    QEN::StreamHooks hooks;
    hooks.AbsolutePath = [](const String&) -> String { return s_real; };
    QEN::StreamHooks previous = QEN::SetStreamHooks(hooks);
    StreamFile stream("elsewhere", false);
    // The path is resolved while the stream is opened, so the previous hooks can return before the
    // first read.
    QEN::SetStreamHooks(previous);
    EXPECT_EQ(stream.Func_ReadByte(), 'R');
}

using StreamFileDeathTest = ::testing::Test;

TEST_F(StreamFileDeathTest, StopsOnWhatAFileCannotCarry)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder;
    // Each statement below ends only its own child process. In the test itself this stream stays
    // open for the next check.
    StreamFile stream(folder / "data", true);
    QEN::StreamMemory memory("abc");
    EXPECT_EXIT(stream.Open(folder / "data", true), ::testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Failed assertion: !m_Handle");
    EXPECT_EXIT(
        stream.Func_ReadPointer(), ::testing::ExitedWithCode(1), "StreamFile does not support pointer access\\.");
    EXPECT_EXIT(stream.Func_WritePointer(nullptr), ::testing::ExitedWithCode(1),
        "StreamFile does not support pointer access\\.");
    EXPECT_EXIT(
        stream.Func_WriteStream(memory), ::testing::ExitedWithCode(1), "StreamFile does not support this yet\\.");
    // The length is 2 to the power 32, one more than an unsigned 32-bit size can hold. It is
    // fatal, unlike a read that merely runs past the end of the file, which logs an error and
    // returns null.
    EXPECT_EXIT(
        stream.ReadRawData(int64_t(1) << 32), ::testing::ExitedWithCode(1), "StreamFile cannot read that much data\\.");
}

TEST(StreamFile, ReadsANestedStreamWrittenByAMemoryStream)
{
    TempFolder folder;
    QEN::StreamMemory inner("payload");
    QEN::StreamMemory outer;
    outer.Func_WriteStream(inner);
    // The nested stream is written in memory and its bytes are copied to disk, because StreamFile
    // can read a nested stream but stops when asked to write one.
    WriteFile(folder / "nested", outer.Get_Data());
    StreamFile stream(folder / "nested", false);
    EXPECT_EQ(stream.Func_ReadStream().Get_Data(), "payload");
}
