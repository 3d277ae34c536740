// The stream base: counts, compression checked against Python's zlib, and the package read end to end.
#include "Base/Stream.h"

#include "Base/StreamFile.h"
#include "Base/StreamHooks.h"
#include "Base/StreamMemory.h"
#include "StreamTestSupport.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

using QEN::LogCapture;
using QEN::LogLevel;
using QEN::StreamFile;
using QEN::StreamMemory;
using StreamTest::Logged;
using StreamTest::ReadFile;
using StreamTest::RunPython;
using StreamTest::SampleBytes;
using StreamTest::TempFolder;
using StreamTest::WriteFile;

namespace {

// Records the size of every chunk that compression takes from it.
class ChunkRecorder : public StreamMemory {
public:
    using StreamMemory::StreamMemory;
    // Noting the count before handing the call on keeps the list in request order, and the base
    // class still supplies the bytes, so compression behaves as it does with a plain memory
    // stream.
    const uint8_t* ReadRawData(int64_t count) override
    {
        chunks.push_back(count);
        return StreamMemory::ReadRawData(count);
    }
    std::vector<int64_t> chunks;
};

// Records the size of every write made to it.
class WriteRecorder : public StreamMemory {
public:
    // Virtual dispatch brings a write made through the base type here too; the bytes still reach
    // the memory stream, so a test can check both the sizes and the content.
    void WriteRawData(const void* data, int64_t count) override
    {
        writes.push_back(count);
        StreamMemory::WriteRawData(data, count);
    }
    std::vector<int64_t> writes;
};

// Sets the headerless switch for one scope, as the editor cache does around its calls.
class Headerless {
public:
    // The switch is a static shared by all streams. The destructor sets it to false instead of
    // restoring the earlier value, so an inner scope nested in another would end the mode for
    // both.
    Headerless() { QEN::Stream::sStripZlibHeader = true; }
    ~Headerless() { QEN::Stream::sStripZlibHeader = false; }
};

// Packs the whole string, since -1 takes everything from the position to the end. The result
// depends on the headerless switch at the moment of the call. EXPECT is used because ASSERT cannot
// stand in a function that returns a value.
String Compressed(const String& data, int32_t level = -1)
{
    StreamMemory input(data);
    StreamMemory output;
    EXPECT_TRUE(input.Func_Compress(output, -1, level));
    return output.Get_Data();
}

} // namespace

TEST(Stream, ReadSizeAcceptsCountsUpToTheLimit)
{
    struct Case {
        int32_t stored;
        int32_t expected;
        String message;
    };
    // The limit is inclusive: 0x4000000 is 67108864 and passes, one more is refused. The message
    // prints the stored value as unsigned, which is why -1 shows up as 4294967295 while the call
    // itself returns -1.
    const Case cases[] = {
        { 0, 0, "" },
        { 0x4000000, 0x4000000, "" },
        { 0x4000001, -1, "Invalid number of elements in stream: 67108865" },
        { -1, -1, "Invalid number of elements in stream: 4294967295" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StreamMemory stream;
        stream.Func_WriteInt(c.stored);
        // The write left the position behind the integer, so without this the read would find
        // nothing there.
        stream.Set_Seek(0);
        LogCapture capture;
        EXPECT_EQ(stream.Func_ReadSize(), c.expected);
        if (c.message.empty())
            EXPECT_EQ(capture.Count(), 0u);
        else
            EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, c.message));
    }
}

TEST(Stream, CompressAndDecompressRestoreTheBytesAtEveryLevel)
{
    // 300000 bytes are more than two buffers of 131072, so the largest size crosses chunk borders
    // on the way in. There is no size 0 because an empty amount is refused.
    for (size_t size : { size_t(1), size_t(1000), size_t(300000) }) {
        for (int32_t level : { -1, 0, 1, 9 }) {
            SCOPED_TRACE(testing::Message() << size << " bytes, level " << level);
            const String data = SampleBytes(size);
            StreamMemory input(data);
            StreamMemory packed;
            ASSERT_TRUE(input.Func_Compress(packed, -1, level));
            EXPECT_EQ(input.Get_Seek(), input.Get_Size());
            EXPECT_EQ(packed.Get_Seek(), packed.Get_Size());
            // Compression leaves the output's position behind its last byte; decompressing from
            // there would be refused as an empty amount.
            packed.Set_Seek(0);
            StreamMemory restored;
            ASSERT_TRUE(packed.Func_Decompress(restored));
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing both strings, which can
            // be 300000 bytes long.
            EXPECT_TRUE(restored.Get_Data() == data);
        }
    }
}

TEST(Stream, CompressTakesItsInputInChunksOfTheBufferSize)
{
    ChunkRecorder input(SampleBytes(300000));
    StreamMemory output;
    ASSERT_TRUE(input.Func_Compress(output));
    // Two full buffers make 262144 bytes, and 300000 - 262144 leaves 37856 for the last request.
    // No further request follows once the amount is used up.
    EXPECT_EQ(input.chunks, (std::vector<int64_t> { 131072, 131072, 37856 }));
}

TEST(Stream, CompressesOnlyTheAmountFromThePosition)
{
    // The words around the sample show that neither side leaks in: the position starts at 4, the
    // amount is 100, and the input must stop at 104, just before "rest".
    StreamMemory input("skip" + SampleBytes(100) + "rest");
    input.Set_Seek(4);
    StreamMemory output;
    ASSERT_TRUE(input.Func_Compress(output, 100));
    EXPECT_EQ(input.Get_Seek(), 104);
    output.Set_Seek(0);
    StreamMemory restored;
    ASSERT_TRUE(output.Func_Decompress(restored));
    EXPECT_EQ(restored.Get_Data(), SampleBytes(100));
}

TEST(Stream, CompressedOutputStartsWithTheZlibHeaderOfItsLevel)
{
    const String data = SampleBytes(5000);
    // The second header byte depends on the level, so the default level and level 1 start
    // differently. Headerless readers have to supply these two bytes themselves, which ties them
    // to the level the data was written at.
    EXPECT_EQ(Compressed(data).substr(0, 2), "\x78\x9c");
    EXPECT_EQ(Compressed(data, 1).substr(0, 2), String("\x78\x01", 2));
    String headerless;
    {
        // The scope must close before the comparison below, which needs a stream packed with its
        // header again.
        Headerless mode;
        headerless = Compressed(data, 1);
    }
    // The mode removes the first two bytes and nothing else: the deflate data and the trailer stay
    // identical.
    EXPECT_EQ(headerless, Compressed(data, 1).substr(2));
}

TEST(Stream, RefusesAnEmptyOrOutOfRangeAmount)
{
    struct Case {
        const char* name;
        int64_t seek;
        int64_t amount;
    };
    // The input holds 10 bytes. Position 10 leaves nothing for -1 to take, 4 + 7 = 11 runs one
    // past the end, and 12 already lies beyond it.
    const Case cases[] = {
        { "amount 0", 0, 0 },
        { "at the end", 10, -1 },
        { "past the end", 4, 7 },
        { "position beyond the end", 12, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamMemory input(SampleBytes(10));
        StreamMemory output;
        LogCapture capture;
        input.Set_Seek(c.seek);
        EXPECT_FALSE(input.Func_Compress(output, c.amount));
        EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Invalid compression size amount."));
        // Setting the position again makes the second refusal depend on this row's values and not
        // on where the first call left the stream.
        input.Set_Seek(c.seek);
        EXPECT_FALSE(input.Func_Decompress(output, c.amount));
        EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Invalid decompression size amount."));
        // One output serves both calls, so a size of 0 shows that neither wrote anything before
        // refusing.
        EXPECT_EQ(output.Get_Size(), 0);
    }
}

TEST(Stream, RefusesToCompressIntoItself)
{
    StreamMemory stream(SampleBytes(1000));
    LogCapture capture;
    EXPECT_FALSE(stream.Func_Compress(stream));
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Cannot compress a stream into itself."));
    StreamMemory packed(Compressed(SampleBytes(1000)));
    EXPECT_FALSE(packed.Func_Decompress(packed));
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Cannot decompress a stream into itself."));
    // Both streams must still hold their original bytes, so the refusal has to come before the
    // first write.
    EXPECT_EQ(stream.Get_Data(), SampleBytes(1000));
    EXPECT_EQ(packed.Get_Data(), Compressed(SampleBytes(1000)));
}

// An operation a stream kind lacks goes to the installed handler (the script glue raises a script error there)
// with the same message that would otherwise stop the process.
TEST(Stream, HandsUnsupportedOperationsToTheInstalledHandler)
{
    // A type of its own lets the catch below take what the handler threw, while any other
    // exception still fails the test.
    struct Refused : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    QEN::StreamHooks hooks;
    // Throwing takes control out of the refused operation, so it does not carry on after the
    // handler.
    hooks.Unsupported = [](const String& message) { throw Refused(message); };
    // The hooks are shared state. The earlier ones are kept and put back at the end, so that later
    // tests do not run with a handler that throws.
    QEN::StreamHooks previous = QEN::SetStreamHooks(hooks);
    TempFolder folder;
    StreamMemory memory;
    StreamFile file(folder / "data", true);
    // Aligned bytes serve as the argument that the two Variant calls take by reference; the test
    // itself does not read them.
    alignas(16) char storage[64] = {};
    auto& variant = *reinterpret_cast<QEN::VariantValue*>(storage);
    // The last row is not an unsupported operation but a failed assertion: the file is already
    // open when Open is called again. It reaches the same handler, with the condition in its
    // message.
    const std::pair<std::function<void()>, String> cases[] = {
        { [&] { memory.Func_ReadVariant(variant); }, "StreamMemory does not support Variant access." },
        { [&] { file.Func_WriteVariant(variant); }, "StreamFile does not support Variant access." },
        { [&] { file.Func_ReadPointer(); }, "StreamFile does not support pointer access." },
        { [&] { file.Func_WriteStream(memory); }, "StreamFile does not support this yet." },
        { [&] { file.Open(folder / "other", true); }, "Failed assertion: !m_Handle" },
    };
    for (const auto& [call, message] : cases) {
        SCOPED_TRACE(message);
        try {
            call();
            // Reached when the call returns normally, which means that the handler was not asked
            // or did not throw.
            ADD_FAILURE() << "not refused";
        } catch (const Refused& refused) {
            EXPECT_EQ(String(refused.what()), message);
        }
    }
    QEN::SetStreamHooks(previous);
    // The refused second Open must leave the first file open.
    EXPECT_TRUE(file.IsOpen());
}

// Python's zlib inflates what Compress wrote, in both modes, and Decompress inflates what Python's zlib wrote.
TEST(Stream, AgreesWithPythonZlibInBothDirections)
{
    TempFolder folder;
    const String data = SampleBytes(200000);
    WriteFile(folder / "plain", data);
    WriteFile(folder / "ours-default", Compressed(data));
    WriteFile(folder / "ours-9", Compressed(data, 9));
    {
        Headerless mode;
        // Level 1 matters here: the script puts the bytes 78 01 back in front before inflating,
        // and those are the header of that level.
        WriteFile(folder / "ours-headerless", Compressed(data, 1));
    }
    // RunPython wraps this text in single quotes for the shell, so it may contain double quotes
    // but no single ones. A failed assert ends Python with a nonzero status, and the last two
    // lines write the files that the second half of the test reads.
    const char* check = "import sys, zlib\n"
                        "folder = sys.argv[1]\n"
                        "plain = open(folder + \"/plain\", \"rb\").read()\n"
                        "assert zlib.decompress(open(folder + \"/ours-default\", \"rb\").read()) == plain\n"
                        "assert zlib.decompress(open(folder + \"/ours-9\", \"rb\").read()) == plain\n"
                        "stripped = open(folder + \"/ours-headerless\", \"rb\").read()\n"
                        "assert zlib.decompress(b\"\\x78\\x01\" + stripped) == plain\n"
                        "open(folder + \"/theirs-6\", \"wb\").write(zlib.compress(plain, 6))\n"
                        "open(folder + \"/theirs-headerless\", \"wb\").write(zlib.compress(plain, 1)[2:])\n";
    // This has to be an ASSERT, because the files read below exist only if the script ran to its
    // end.
    ASSERT_EQ(RunPython(check, { folder.Path() }), 0);

    StreamMemory theirs(ReadFile(folder / "theirs-6"));
    StreamMemory restored;
    ASSERT_TRUE(theirs.Func_Decompress(restored));
    EXPECT_TRUE(restored.Get_Data() == data);

    StreamMemory stripped(ReadFile(folder / "theirs-headerless"));
    StreamMemory restoredHeaderless;
    {
        Headerless mode;
        // The input starts directly with deflate data, since the script cut off the two header
        // bytes, so it can be inflated only while the mode is on.
        ASSERT_TRUE(stripped.Func_Decompress(restoredHeaderless));
    }
    EXPECT_TRUE(restoredHeaderless.Get_Data() == data);
}

TEST(Stream, HeaderlessInflationStillChecksTheTrailer)
{
    String stripped;
    {
        Headerless mode;
        stripped = Compressed(SampleBytes(3000), 1);
    }
    // The last byte belongs to the check value, not to the data, so the data itself still inflates
    // correctly and the comparison alone can fail.
    stripped.back() ^= 0x5a;
    StreamMemory input(stripped);
    StreamMemory output;
    LogCapture capture;
    // The mode ended with the block above and is needed again here, as the input has no header.
    Headerless mode;
    EXPECT_FALSE(input.Func_Decompress(output));
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Warning, "Zlib: inflate() failed."));
}

// The check value of the inflated bytes is compared with the stream's trailer: streams of sizes around the blocks the
// sum is taken in inflate whole, and a change to any trailer byte fails the inflation.
TEST(Stream, InflationComparesTheCheckValueOfEverySize)
{
    // The sizes sit on both sides of the borders: 31, 32, 33 and 63, 64, 65 around multiples of
    // 32, 5536 as 173 times 32, and 5551 to 5553 around 5552. 11104 is twice 5552, and 11105
    // leaves a single byte over.
    const size_t sizes[] = { 1, 2, 31, 32, 33, 63, 64, 65, 5535, 5536, 5551, 5552, 5553, 11104, 11105, 200000 };
    for (const size_t size : sizes) {
        SCOPED_TRACE(size);
        const String data = SampleBytes(size);
        const String packed = Compressed(data);
        {
            StreamMemory input(packed);
            StreamMemory output;
            LogCapture capture;
            ASSERT_TRUE(input.Func_Decompress(output));
            EXPECT_TRUE(output.Get_Data() == data);
            EXPECT_EQ(capture.Count(), 0u);
        }
        // The trailer is the last four bytes. Each turn flips one bit in a fresh copy, so a
        // comparison that left out one of the four bytes would be found.
        for (size_t back = 1; back <= 4; ++back) {
            SCOPED_TRACE(back);
            String damaged = packed;
            damaged[damaged.size() - back] ^= 0x01;
            StreamMemory input(damaged);
            StreamMemory output;
            LogCapture capture;
            EXPECT_FALSE(input.Func_Decompress(output));
            EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Warning, "Zlib: inflate() failed."));
        }
    }
}

// A trailer split between two input chunks is read whole, from a file stream too, whose chunk is read over the last.
TEST(Stream, ATrailerAcrossTwoInputChunksIsCompared)
{
    TempFolder folder;
    for (int64_t second = 1; second <= 4; ++second) {
        // With a second chunk of 1 byte, the first chunk ends with three trailer bytes; with 4,
        // the whole trailer lies in the second chunk.
        SCOPED_TRACE(second);
        // Stored blocks grow with their data byte for byte: the size is found in a few steps.
        const int64_t target = QEN::Stream::ChunkSize + second;
        size_t size = static_cast<size_t>(target);
        String packed = Compressed(SampleBytes(size), 0);
        for (int step = 0; step < 8 && int64_t(packed.size()) != target; ++step) {
            // Corrects the size by the amount the packed stream missed the target. If packing
            // added 20 bytes, the next try uses 20 fewer. Adding the target before subtracting
            // keeps the unsigned value from wrapping when the packed stream is too long.
            size = size + static_cast<size_t>(target) - packed.size();
            packed = Compressed(SampleBytes(size), 0);
        }
        // The search gives up after eight steps, and without the exact size the trailer would not
        // be split where the test wants it.
        ASSERT_EQ(int64_t(packed.size()), target);
        for (const bool damage : { false, true }) {
            SCOPED_TRACE(damage);
            String stored = packed;
            if (damage)
                stored[stored.size() - 4] ^= 0x40;
            WriteFile(folder / "packed", stored);
            StreamFile file(folder / "packed", false);
            StreamMemory output;
            LogCapture capture;
            EXPECT_EQ(file.Func_Decompress(output), !damage);
            // The helper returns an AssertionResult, whose conversion to bool is explicit, so the
            // cast is needed to compare it with the flag.
            EXPECT_EQ(bool(Logged(capture, QEN::LogLevel::E_Warning, "Zlib: inflate() failed.")), damage);
            if (!damage)
                EXPECT_TRUE(output.Get_Data() == SampleBytes(size));
        }
    }
}

TEST(Stream, BytesAfterTheCompressedDataAreLeftToTheNextRead)
{
    const String first = SampleBytes(1000);
    const String second = "second part";
    StreamMemory input;
    input.WriteRawData(Compressed(first).data(), Compressed(first).size());
    input.WriteRawData(Compressed(second).data(), Compressed(second).size());
    // A plain integer after the two packed parts shows that the second inflation also stops
    // exactly at its own end; one byte too many or too few would spoil the 77.
    input.Func_WriteInt(77);
    input.Set_Seek(0);

    StreamMemory output;
    ASSERT_TRUE(input.Func_Decompress(output));
    // The whole input fits in one chunk, so inflation is handed more bytes than it uses. The
    // position must come back to the end of the first part, or the next call would start in the
    // wrong place.
    EXPECT_EQ(input.Get_Seek(), static_cast<int64_t>(Compressed(first).size()));
    StreamMemory rest;
    ASSERT_TRUE(input.Func_Decompress(rest));
    EXPECT_EQ(input.Func_ReadInt(), 77);
    EXPECT_EQ(output.Get_Data(), first);
    EXPECT_EQ(rest.Get_Data(), second);
}

TEST(Stream, BrokenCompressedDataFailsWithAWarningAndKeepsWhatCameOut)
{
    const String data = SampleBytes(400000);
    // Level 0 stores the bytes without shrinking them, so half of the packed stream still carries
    // about 200000 bytes. That is more than one buffer, and some output is complete before the
    // input runs out.
    const String packed = Compressed(data, 0);
    struct Case {
        const char* name;
        String input;
        bool producesOutput;
    };
    // A zlib header read as a big-endian number must be a multiple of 31. 0x789c is 30876, or 31
    // times 996, so 0x789d fails that check before any data is inflated.
    const Case cases[] = {
        { "truncated", packed.substr(0, packed.size() / 2), true },
        { "not zlib at all", "this is not a zlib stream", false },
        { "damaged header", "\x78\x9d" + packed.substr(2), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamMemory input(c.input);
        StreamMemory output;
        LogCapture capture;
        EXPECT_FALSE(input.Func_Decompress(output));
        EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Warning, "Zlib: inflate() failed."));
        EXPECT_EQ(output.Get_Size() > 0, c.producesOutput);
        // Whatever came out must be a true beginning of the data. For the rows without output this
        // compares two empty strings.
        EXPECT_TRUE(output.Get_Data() == data.substr(0, output.Get_Size()));
    }
}

// The inflated bytes go where a write at the output's position would put them, whatever the output held before:
// at its end they are appended, inside it they are written over its bytes and the rest stays.
TEST(Stream, DecompressWritesAtTheOutputPositionAsARawWriteWould)
{
    const String big = SampleBytes(300000);
    const String small = SampleBytes(10);
    // In "inside, shorter", ten bytes written at position 4 cover indexes 4 to 13 of the held
    // text, so "g tail" from index 14 on survives. In "inside, longer" the write runs past the old
    // end, and nothing of " and tail" remains.
    const struct {
        const char* name;
        String held;
        int64_t seek;
        const String* data;
        String expected;
    } cases[] = {
        { "empty", "", 0, &big, big },
        { "at the end", "head", 4, &big, "head" + big },
        { "inside, longer", "head and tail", 4, &big, "head" + big },
        { "inside, shorter", "head and a long tail", 4, &small, "head" + small + "g tail" },
        { "at the start", "0123456789ABCDEF", 0, &small, small + "ABCDEF" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamMemory input(Compressed(*c.data));
        StreamMemory output(c.held);
        output.Set_Seek(c.seek);
        ASSERT_TRUE(input.Func_Decompress(output));
        EXPECT_TRUE(output.Get_Data() == c.expected);
        // The position ends behind the last byte written, not at the end of the stream; the two
        // differ in the rows where held bytes remain.
        EXPECT_EQ(output.Get_Seek(), c.seek + static_cast<int64_t>(c.data->size()));
        EXPECT_EQ(input.Get_Seek(), input.Get_Size());
    }
}

// A stream class of its own is written to through its writes, one per inflate call of at most the buffer's size.
TEST(Stream, DecompressWritesThroughTheWritesOfADerivedStream)
{
    const String data = SampleBytes(300000);
    StreamMemory input(Compressed(data));
    WriteRecorder output;
    ASSERT_TRUE(input.Func_Decompress(output));
    EXPECT_TRUE(output.Get_Data() == data);
    // The right content alone would not prove the point: if the bytes were put straight into the
    // memory block, the data would match but this list would be empty.
    ASSERT_FALSE(output.writes.empty());
    int64_t total = 0;
    for (int64_t count : output.writes) {
        EXPECT_LE(count, QEN::Stream::ChunkSize);
        total += count;
    }
    // The recorded sizes must add up to all 300000 bytes, so no part may take a way around the
    // override.
    EXPECT_EQ(total, static_cast<int64_t>(data.size()));
}

// A failed inflation leaves what earlier calls gave after the bytes held before, and nothing of the failed call.
TEST(Stream, AFailedDecompressAtTheEndKeepsTheHeldBytesAndWhatCameOut)
{
    const String data = SampleBytes(400000);
    const String packed = Compressed(data, 0);
    // Half of the stored stream is about 200000 bytes, enough for one full buffer of output before
    // the input ends in the middle of a block.
    StreamMemory input(packed.substr(0, packed.size() / 2));
    StreamMemory output(String("held"));
    output.Set_Seek(4);
    LogCapture capture;
    EXPECT_FALSE(input.Func_Decompress(output));
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Warning, "Zlib: inflate() failed."));
    // An ASSERT, because the comparisons below need output behind the four held bytes; with none
    // they would prove nothing about what earlier calls gave.
    ASSERT_GT(output.Get_Size(), 4);
    EXPECT_EQ(output.Get_Seek(), output.Get_Size());
    EXPECT_EQ(output.Get_Data().substr(0, 4), "held");
    EXPECT_TRUE(output.Get_Data().substr(4) == data.substr(0, output.Get_Size() - 4));
}

TEST(Stream, InflatingStopsAtTheSizeLimit)
{
    // 1048576 zero bytes pack into fewer than 2000, so a small input can pass the limit of 300000
    // and the input's size gives no hint of it.
    const String packed = Compressed(String(1 << 20, '\0'));
    EXPECT_LT(packed.size(), 2000u);
    const int64_t previous = QEN::Stream::sInflateLimit;
    QEN::Stream::sInflateLimit = 300000;
    StreamMemory input(packed);
    StreamMemory output;
    LogCapture capture;
    EXPECT_FALSE(input.Func_Decompress(output));
    // The limit is a static shared by all streams, so it goes back before the results are checked.
    // The call above uses EXPECT, which does not leave the test early.
    QEN::Stream::sInflateLimit = previous;
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Zlib: inflated data exceeds the size limit."));
    EXPECT_LE(output.Get_Size(), 300000);
}

// The limit bounds the memory an inflation takes, not only its output: a memory stream filled up to the limit keeps
// its bytes in a block no larger than the limit and one call's room, so it never moves them into a doubled block
// near the limit.
TEST(Stream, InflatingUpToTheLimitKeepsTheBlockWithinTheLimit)
{
    constexpr int64_t kLimit = 8 << 20;
    // The limit is 8388608 bytes. "half a call below it" stops 65536 bytes short, and "just past
    // half of it" is 4194305, where a block that doubles would have to grow again. The held row
    // shows that the limit counts inflated bytes: 4 + 8388608 bytes in the stream are accepted.
    const struct {
        const char* name;
        String held; // already in the stream before the inflated bytes
        int64_t output;
    } cases[] = {
        { "exactly the limit", "", kLimit },
        { "half a call below it", "", kLimit - QEN::Stream::ChunkSize / 2 },
        { "just past half of it", "", kLimit / 2 + 1 },
        { "behind bytes held", "held", kLimit },
    };
    const int64_t previous = QEN::Stream::sInflateLimit;
    QEN::Stream::sInflateLimit = kLimit;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbered rows: the input spans many chunks, so calls end where input runs out, not on a call's room.
        String rows;
        for (int i = 0; rows.size() < size_t(c.output); ++i)
            rows += "row " + std::to_string(i) + "\n";
        // The loop stops after the row that reaches the size, so the text is usually a little too
        // long and is cut to the exact length here.
        rows.resize(size_t(c.output));
        StreamMemory input(Compressed(rows));
        StreamMemory output(c.held);
        output.Set_Seek(output.Get_Size());
        LogCapture capture;
        // An ASSERT would return from the test on failure and leave the changed limit in force for
        // later tests.
        EXPECT_TRUE(input.Func_Decompress(output));
        EXPECT_EQ(capture.Count(), 0u);
        EXPECT_EQ(output.Get_Size(), int64_t(c.held.size()) + c.output);
        EXPECT_TRUE(output.Get_Data().substr(c.held.size()) == rows);
        // For the first row the bound is 8388608 + 131072 = 8519680 bytes, while a block doubled
        // from the limit would take 16777216.
        EXPECT_LE(int64_t(output.Get_Data().capacity()), int64_t(c.held.size()) + kLimit + QEN::Stream::ChunkSize);
    }
    QEN::Stream::sInflateLimit = previous;
}

TEST(Stream, CompressesFromAndIntoFileStreams)
{
    TempFolder folder;
    const String data = SampleBytes(150000);
    StreamMemory source(data);
    {
        // The inner scope destroys the writing stream before the same file is opened for reading
        // below.
        StreamFile file(folder / "packed", true);
        // The integer in front makes the packed data start away from position 0, so both
        // directions must work from the file's current position.
        file.Func_WriteInt(123);
        ASSERT_TRUE(source.Func_Compress(file, -1, 1));
    }
    StreamFile file(folder / "packed", false);
    EXPECT_EQ(file.Func_ReadInt(), 123);
    StreamMemory restored;
    ASSERT_TRUE(file.Func_Decompress(restored));
    EXPECT_TRUE(restored.Get_Data() == data);
    EXPECT_EQ(file.Get_Seek(), file.Get_Size());
}

// ===== The package "app.qen", written by the package tool =====

namespace {

// In the package read here, an entry carries its bytes in Data, or leaves Data empty and names its
// parts. Offsets and Sizes then run in parallel: one gives a part's position in the package, the
// other its packed length.
struct PackageTableEntry {
    String Path;
    QEN::Array<int64_t> Offsets;
    QEN::Array<int64_t> Sizes;
    String Data;
};

// The fields carry no names or tags in the table, so they must be read in exactly this order; one
// read out of place shifts everything after it. A refused count comes back as -1, the loop does
// not run, and the result is empty.
QEN::Array<PackageTableEntry> ReadEntries(QEN::Stream& table)
{
    QEN::Array<PackageTableEntry> entries;
    int32_t count = table.Func_ReadSize();
    for (int32_t index = 0; index < count; ++index) {
        PackageTableEntry entry;
        entry.Path = table.Func_ReadString();
        entry.Offsets = table.Func_ReadArrayLong();
        entry.Sizes = table.Func_ReadArrayLong();
        entry.Data = table.Func_ReadString();
        entries.push_back(entry);
    }
    return entries;
}

} // namespace

TEST(Stream, ReadsThePackageToolsEntryTableEndToEnd)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "project/Scripts");
    std::filesystem::create_directories(folder / "api");
    const String big = SampleBytes(400000);
    // The project names the script in a file list, so that the tool packs it.
    const std::string project = "<Project><Resources><Root.Raw Name=\"Main\"><Formats><Root.RFFilenames>"
                                "<Files Path=\"Scripts/main.lua\"/></Root.RFFilenames></Formats></Root.Raw></Resources>"
                                "</Project>";
    WriteFile(folder / "project/project.xml", project);
    WriteFile(folder / "project/Scripts/main.lua", "print(1)");
    // The two parts, 250000 and 150000 bytes, reach the tool through --split, which joins them
    // under the name big.bin.
    WriteFile(folder / "project/part1.bin", big.substr(0, 250000));
    WriteFile(folder / "project/part2.bin", big.substr(250000));
    WriteFile(folder / "api/plugins.xml", "<Plugins/>");
    const std::string tool = std::string(QENTest::SourceFolder()) + "/tools/qenpack.py";
    const std::string command = "python3 " + tool + " " + (folder / "project") + " -o " + (folder / "app.qen")
        + " --api " + (folder / "api") + " --split big.bin=part1.bin,part2.bin";
    ASSERT_EQ(std::system(command.c_str()), 0);

    StreamFile package;
    ASSERT_TRUE(package.Open(folder / "app.qen", false));
    // The package starts with an integer that holds the position of the packed entry table.
    const int32_t tableOffset = package.Func_ReadInt();
    package.Set_Seek(tableOffset);
    StreamMemory table;
    ASSERT_TRUE(package.Func_Decompress(table));
    // Inflating left the table's position at its end, and the entries are read from the start.
    table.Set_Seek(0);
    LogCapture capture;
    QEN::Array<PackageTableEntry> entries = ReadEntries(table);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    // With an empty log, ending exactly at the table's end shows that the reading order matches
    // what the tool wrote.
    EXPECT_EQ(table.Get_Seek(), table.Get_Size());

    std::map<String, PackageTableEntry> byPath;
    for (const PackageTableEntry& entry : entries)
        byPath[entry.Path] = entry;
    // The count comes before the lookups below, because operator[] on a map adds an empty entry
    // for a missing path. Four paths also mean that the parts are not listed under their own
    // names.
    ASSERT_EQ(byPath.size(), 4u);
    EXPECT_EQ(byPath["project.xml"].Data, project);
    EXPECT_EQ(byPath["Scripts/main.lua"].Data, "print(1)");
    EXPECT_EQ(byPath["API/plugins.xml"].Data, "<Plugins/>");

    const PackageTableEntry& split = byPath["big.bin"];
    EXPECT_TRUE(split.Data.empty());
    // Both lengths are asserted before the loop indexes the arrays.
    ASSERT_EQ(split.Offsets.size(), 2u);
    ASSERT_EQ(split.Sizes.size(), 2u);
    String joined;
    for (size_t part = 0; part < 2; ++part) {
        package.Set_Seek(split.Offsets[part]);
        StreamMemory partData;
        ASSERT_TRUE(package.Func_Decompress(partData, split.Sizes[part]));
        // The stored size counts packed bytes, so inflating one part must move the package forward
        // by exactly that much.
        EXPECT_EQ(package.Get_Seek(), split.Offsets[part] + split.Sizes[part]);
        joined += partData.Get_Data();
    }
    EXPECT_TRUE(joined == big);
}
