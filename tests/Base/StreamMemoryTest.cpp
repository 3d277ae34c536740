// The memory stream: byte layout, positions and sizes, overruns, raw access and pointer streaming.
#include "Base/StreamMemory.h"

#include "Base/Abstract.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Base/StreamHooks.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using QEN::LogCapture;
using QEN::LogLevel;
using QEN::NewPtr;
using QEN::StreamMemory;
using QEN::StrongPtr;
using StreamTest::Logged;

namespace {

// Plain object for streams to point at. The swizzle hooks further down read both fields: `id` is
// handed out as the instance identifier, with -1 meaning none was assigned, and `instance` decides
// whether the object counts as an instance at all.
class StreamTarget : public QEN::Abstract {
    QEN_OBJECT(StreamTarget)

public:
    int32_t id = -1;
    bool instance = true;

protected:
    StreamTarget() = default;
};

// Takes its length from the list rather than from a terminator, so zero bytes in an expected
// layout are kept and compared like any others.
String Bytes(std::initializer_list<uint8_t> bytes)
{
    return String(bytes.begin(), bytes.end());
}

} // namespace

TEST(StreamMemory, WritesAnIntAsFourLittleEndianBytesAndReadsItBack)
{
    StreamMemory stream;
    stream.Func_WriteInt(7);
    EXPECT_EQ(stream.Get_Size(), 4);
    EXPECT_EQ(stream.Get_Seek(), 4);
    // The least significant byte comes first, so 7 becomes 7, 0, 0, 0; this holds whatever the
    // byte order of the machine running the test.
    EXPECT_EQ(stream.Get_Data(), Bytes({ 7, 0, 0, 0 }));
    stream.Set_Seek(0);
    EXPECT_EQ(stream.Func_ReadInt(), 7);
    EXPECT_EQ(stream.Get_Seek(), 4);
}

// The expected bytes were produced with Python's struct module ("<?", "<B", "<h", "<i", "<q", "<f", "<d").
TEST(StreamMemory, LaysOutEveryScalarKindAsPythonStructDoes)
{
    StreamMemory stream;
    stream.Func_WriteBool(true);
    stream.Func_WriteByte(0xFE);
    stream.Func_WriteShort(-2);
    // As a 32-bit two's complement number this is 0xF8A432EB, which appears in the expected bytes
    // as eb 32 a4 f8.
    stream.Func_WriteInt(-123456789);
    stream.Func_WriteLong(0x0102030405060708LL);
    stream.Func_WriteFloat(1.5f);
    stream.Func_WriteDouble(-0.1);
    stream.Func_WriteString("abc");
    // Values follow each other without padding or type tags: 1 + 1 + 2 + 4 + 8 + 4 + 8 bytes for
    // the scalars, then a four-byte length of 3 and the three characters, 35 bytes in all. With
    // nothing in the data to tell the kinds apart, reads have to repeat the order of the writes.
    const String expected
        = Bytes({ 0x01, 0xfe, 0xfe, 0xff, 0xeb, 0x32, 0xa4, 0xf8, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00,
            0x00, 0xc0, 0x3f, 0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xb9, 0xbf, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c' });
    EXPECT_EQ(stream.Get_Data(), expected);

    stream.Set_Seek(0);
    EXPECT_TRUE(stream.Func_ReadBool());
    EXPECT_EQ(stream.Func_ReadByte(), 0xFE);
    EXPECT_EQ(stream.Func_ReadShort(), -2);
    EXPECT_EQ(stream.Func_ReadInt(), -123456789);
    EXPECT_EQ(stream.Func_ReadLong(), 0x0102030405060708LL);
    EXPECT_EQ(stream.Func_ReadFloat(), 1.5f);
    // Exact comparison is right here, because the eight stored bytes restore the same bit pattern;
    // no decimal conversion takes place.
    EXPECT_EQ(stream.Func_ReadDouble(), -0.1);
    EXPECT_EQ(stream.Func_ReadString(), "abc");
    EXPECT_EQ(stream.Get_Seek(), stream.Get_Size());
}

TEST(StreamMemory, RoundTripsEveryArrayKind)
{
    const QEN::Array<bool> bools { true, false, true };
    const QEN::Array<uint8_t> bytes { 0, 255, 7 };
    const QEN::Array<int16_t> shorts { -32768, 32767 };
    const QEN::Array<int32_t> ints { -1, 0, 1 << 30 };
    const QEN::Array<int64_t> longs { INT64_MIN, 42 };
    const QEN::Array<float> floats { 0.25f, -3.0f };
    const QEN::Array<double> doubles { 1e300, -0.0 };
    // The empty string checks a length of zero, and the explicit size of 3 keeps the zero byte
    // inside the last string, which a length taken from a C string would cut off after "a".
    const QEN::Array<String> strings { "", "one", String("a\0b", 3) };

    StreamMemory stream;
    stream.Func_WriteArrayBool(bools);
    stream.Func_WriteArrayByte(bytes);
    stream.Func_WriteArrayShort(shorts);
    stream.Func_WriteArrayInt(ints);
    stream.Func_WriteArrayLong(longs);
    stream.Func_WriteArrayFloat(floats);
    stream.Func_WriteArrayDouble(doubles);
    stream.Func_WriteArrayString(strings);
    // An empty array still writes its count, four zero bytes, so that the matching read finds a
    // count and does not take the next value for one.
    stream.Func_WriteArrayInt({});
    // Counts plus elements: 7 + 7 + 8 + 16 + 20 + 12 + 20 + (4 + 4 + 7 + 7) + 4.
    EXPECT_EQ(stream.Get_Size(), 116);

    stream.Set_Seek(0);
    EXPECT_EQ(stream.Func_ReadArrayBool(), bools);
    EXPECT_EQ(stream.Func_ReadArrayByte(), bytes);
    EXPECT_EQ(stream.Func_ReadArrayShort(), shorts);
    EXPECT_EQ(stream.Func_ReadArrayInt(), ints);
    EXPECT_EQ(stream.Func_ReadArrayLong(), longs);
    EXPECT_EQ(stream.Func_ReadArrayFloat(), floats);
    EXPECT_EQ(stream.Func_ReadArrayDouble(), doubles);
    EXPECT_EQ(stream.Func_ReadArrayString(), strings);
    EXPECT_TRUE(stream.Func_ReadArrayInt().empty());
    // Ending exactly at the size shows that each read consumed as many bytes as its write
    // produced; a mismatch in one kind would have shifted those after it.
    EXPECT_EQ(stream.Get_Seek(), stream.Get_Size());
}

TEST(StreamMemory, ABoolArrayIsOneByteOfZeroOrOnePerElement)
{
    StreamMemory stream;
    stream.Func_WriteArrayBool({ true, false, true });
    EXPECT_EQ(stream.Get_Data(), Bytes({ 3, 0, 0, 0, 1, 0, 1 }));
    // The stored element 2 was not produced by a bool write, yet it has to read as true; the
    // comparison is then against ordinary bools.
    StreamMemory stored(Bytes({ 2, 0, 0, 0, 2, 0 }));
    EXPECT_EQ(stored.Func_ReadArrayBool(), (QEN::Array<bool> { true, false }));
}

TEST(StreamMemory, ShrinkingMovesThePositionBackAndGrowingAddsZeroBytes)
{
    StreamMemory stream(Bytes({ 1, 2, 3, 4 }));
    stream.Set_Seek(4);
    // Cutting the data to two bytes would leave position 4 beyond the end, so it is pulled back to
    // 2. Growing to 8 afterwards leaves it at 2, and the dropped bytes 3 and 4 come back as zeros.
    stream.Set_Size(2);
    EXPECT_EQ(stream.Get_Seek(), 2);
    stream.Set_Size(8);
    EXPECT_EQ(stream.Get_Seek(), 2);
    EXPECT_EQ(stream.Get_Data(), Bytes({ 1, 2, 0, 0, 0, 0, 0, 0 }));
}

TEST(StreamMemory, WritingBeyondTheEndFillsTheGapWithZeroBytes)
{
    StreamMemory stream(Bytes({ 9, 9, 9, 9 }));
    // Seeking past the end is allowed. The byte written at position 8 makes the size 9, and
    // positions 4 to 7, which nobody wrote, must read as zero.
    stream.Set_Seek(8);
    stream.Func_WriteByte(1);
    EXPECT_EQ(stream.Get_Data(), Bytes({ 9, 9, 9, 9, 0, 0, 0, 0, 1 }));
}

TEST(StreamMemory, PositionsKeepTheLowThirtyTwoBits)
{
    StreamMemory stream;
    // 2^32 + 3 has only the 3 left in its low 32 bits, so the position becomes 3 although the
    // setter accepts a 64-bit value.
    stream.Set_Seek((int64_t(1) << 32) + 3);
    EXPECT_EQ(stream.Get_Seek(), 3);
}

TEST(StreamMemory, AReadPastTheEndLogsTheOverrunAndLeavesThePosition)
{
    // Each row wraps one read in a function that tells whether it returned its zero or empty
    // value, so that reads of different types share one loop.
    struct Case {
        const char* name;
        String data;
        std::function<bool(StreamMemory&)> readIsEmpty;
        int64_t seekAfter;
        String message;
    };
    // The message gives the bytes present, then the end position the read needed. For the cut
    // string that is a count of 4 plus 5 characters, 9, against 6 present; for the longs it is 4 +
    // 2 * 8 = 20 against 12. The count itself was read successfully, so the position stays at 4
    // behind it and does not return to 0.
    const Case cases[] = {
        { "int from three bytes", Bytes({ 1, 2, 3 }), [](StreamMemory& s) { return s.Func_ReadInt() == 0; }, 0,
            "Stream buffer read overrun 3 of 4" },
        { "double from nothing", "", [](StreamMemory& s) { return s.Func_ReadDouble() == 0.0; }, 0,
            "Stream buffer read overrun 0 of 8" },
        { "string body cut short", Bytes({ 5, 0, 0, 0, 'a', 'b' }),
            [](StreamMemory& s) { return s.Func_ReadString().empty(); }, 4, "Stream buffer read overrun 6 of 9" },
        { "long array body cut short", Bytes({ 2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8 }),
            [](StreamMemory& s) { return s.Func_ReadArrayLong().empty(); }, 4, "Stream buffer read overrun 12 of 20" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamMemory stream(c.data);
        LogCapture capture;
        EXPECT_TRUE(c.readIsEmpty(stream));
        EXPECT_EQ(stream.Get_Seek(), c.seekAfter);
        EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, c.message));
        // One failed read makes one log entry; the caller must not report the same overrun again.
        EXPECT_EQ(capture.Count(), 1u);
    }
}

TEST(StreamMemory, RefusesCorruptCountsWithoutAllocatingForThem)
{
    struct Case {
        const char* name;
        int32_t count;
        bool asString;
        String message;
    };
    // The limit is 0x4000000 bytes, 67108864. The second string length is one above it, and
    // 0x1000001 ints of four bytes need 67108868, four above it. The element count is therefore
    // limited by its size in bytes, not by the number alone.
    const Case cases[] = {
        { "negative string length", -1, true, "Invalid count value for : -1" },
        { "string longer than the limit", 0x4000001, true, "Invalid count value for : 67108865" },
        { "int array over the byte limit", 0x1000001, false, "Invalid number of elements for : 16777217" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamMemory stream;
        // No body follows the count. If the count were not checked before the body is requested,
        // an overrun would be logged in place of the expected message.
        stream.Func_WriteInt(c.count);
        stream.Set_Seek(0);
        LogCapture capture;
        if (c.asString)
            EXPECT_TRUE(stream.Func_ReadString().empty());
        else
            EXPECT_TRUE(stream.Func_ReadArrayInt().empty());
        EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, c.message));
    }
}

TEST(StreamMemory, AnIntArrayOfTheLargestCountIsAcceptedAndThenOverruns)
{
    StreamMemory stream;
    // 0x1000000 ints take exactly 0x4000000 bytes, which is still within the limit. The read goes
    // on to the body and fails there: 4 bytes present, 4 + 67108864 = 67108868 needed.
    stream.Func_WriteInt(0x1000000);
    stream.Set_Seek(0);
    LogCapture capture;
    EXPECT_TRUE(stream.Func_ReadArrayInt().empty());
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Stream buffer read overrun 4 of 67108868"));
}

TEST(StreamMemory, ACorruptStringArrayStopsAtTheEndOfTheData)
{
    StreamMemory stream;
    // The count passes as a number, but only one string follows. Reading must stop at the first
    // element that fails; carrying on would add millions of empty strings and as many log entries.
    stream.Func_WriteInt(0x4000000);
    stream.Func_WriteString("only");
    stream.Set_Seek(0);
    LogCapture capture;
    QEN::Array<String> values = stream.Func_ReadArrayString();
    ASSERT_GE(values.size(), 1u);
    EXPECT_EQ(values[0], "only");
    // The element whose read failed may or may not be kept in the result, so one or two entries
    // are both accepted.
    EXPECT_LE(values.size(), 2u);
    EXPECT_LE(capture.Count(), 2u);
}

TEST(StreamMemory, RawReadsHandOutTheBytesInPlace)
{
    StreamMemory stream("abcdef");
    stream.Set_Seek(1);
    // Reading three bytes from position 1 yields "bcd" and moves the position to 4. The bytes are
    // not terminated, hence the explicit length when the string is built.
    const uint8_t* data = stream.ReadRawData(3);
    EXPECT_EQ(String(reinterpret_cast<const char*>(data), 3), "bcd");
    EXPECT_EQ(stream.Get_Seek(), 4);
    // Equal addresses prove that the stream hands out its own buffer and not a copy. Unlike
    // ReadRawData, this call takes an offset and leaves the position at 4.
    EXPECT_EQ(stream.GetRawData(0, 6), reinterpret_cast<const uint8_t*>(stream.Get_Data().data()));
    EXPECT_EQ(stream.Get_Seek(), 4);
}

TEST(StreamMemory, WriteRawStreamCopiesTheWholeOtherStreamAndLeavesItsPosition)
{
    StreamMemory other("0123456789");
    other.Set_Seek(5);
    StreamMemory stream("ab");
    stream.Set_Seek(1);
    // The copy starts at byte 0 of the other stream although its position is 5. It overwrites the
    // "b" at position 1 and extends the data, giving 1 + 10 = 11 bytes with the position at the
    // end.
    stream.Func_WriteRawStream(other);
    EXPECT_EQ(stream.Get_Data(), "a0123456789");
    EXPECT_EQ(stream.Get_Seek(), 11);
    EXPECT_EQ(other.Get_Seek(), 5);
}

TEST(StreamMemory, WriteRawStreamOfItselfDuplicatesTheData)
{
    StreamMemory stream("xyz");
    stream.Set_Seek(3);
    // Source and destination are the same buffer, which grows while it is being copied from. The
    // length has to be the one before the write: 3 bytes become 6, then 12.
    stream.Func_WriteRawStream(stream);
    stream.Func_WriteRawStream(stream);
    EXPECT_EQ(stream.Get_Data(), "xyzxyzxyzxyz");
}

TEST(StreamMemory, NestedStreamsAreStoredAsStrings)
{
    StreamMemory inner;
    inner.Func_WriteInt(99);
    inner.Func_WriteString("in");
    StreamMemory empty;
    StreamMemory outer;
    outer.Func_WriteStream(inner);
    outer.Func_WriteStream(empty);
    // The inner stream holds an int and a two-character string, 4 + 4 + 2 = 10 bytes. Each nested
    // stream adds a four-byte length, and the empty one consists of that length alone, so the
    // total is 18.
    EXPECT_EQ(outer.Get_Size(), 4 + 10 + 4);

    outer.Set_Seek(0);
    StreamMemory read = outer.Func_ReadStream();
    EXPECT_EQ(read.Get_Data(), inner.Get_Data());
    // The inner stream stood at its end when it was written. Its position is not stored, and the
    // stream read back starts at 0, ready for reading.
    EXPECT_EQ(read.Get_Seek(), 0);
    EXPECT_EQ(read.Func_ReadInt(), 99);
    EXPECT_EQ(outer.Func_ReadStream().Get_Size(), 0);
}

TEST(StreamMemory, ReadFileDataCopiesBytesFromAnOpenFile)
{
    StreamTest::TempFolder folder;
    StreamTest::WriteFile(folder / "data", "0123456789");
    FILE* file = std::fopen((folder / "data").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    StreamMemory stream("ab");
    stream.Set_Seek(1);
    // Four bytes from file offset 3, "3456", go in at stream position 1, replacing the "b" and
    // leaving the position at 1 + 4 = 5.
    stream.ReadFileData(file, 3, 4);
    EXPECT_EQ(stream.Get_Data(), "a3456");
    EXPECT_EQ(stream.Get_Seek(), 5);

    LogCapture capture;
    // Only "89" is left from offset 8, but four bytes were asked for. The stream still grows by
    // all four, the missing two stay zero, and the error is logged.
    stream.ReadFileData(file, 8, 4);
    EXPECT_EQ(stream.Get_Data(), String("a345689\0\0", 9));
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Could not read file handle into memory stream."));
    std::fclose(file);
}

TEST(StreamMemory, CopiesKeepDataPositionAndPointersButNotTheDomain)
{
    StrongPtr<StreamTarget> target = NewPtr<StreamTarget>();
    StreamMemory source;
    source.Func_WritePointer(target);
    source.Func_WriteInt(5);
    source.Set_Domain(target);
    source.Set_Error("broken");

    StreamMemory copy(source);
    // The pointer takes four bytes as an index and the int another four, so the copied position is
    // 8.
    EXPECT_EQ(copy.Get_Seek(), 8);
    EXPECT_EQ(copy.Get_Data(), source.Get_Data());
    EXPECT_EQ(copy.Get_Error(), "broken");
    EXPECT_FALSE(copy.Get_Domain());
    // Writing to the copy must not reach the source: its size stays 8, which shows that the two do
    // not share a buffer.
    copy.Func_WriteInt(6);
    EXPECT_EQ(source.Get_Size(), 8);
    copy.Set_Seek(0);
    // The data holds just the index 0. It resolves because the pointer table was copied together
    // with the bytes.
    EXPECT_EQ(copy.Func_ReadPointer().Ptr(), target.Ptr());

    StreamMemory assigned;
    assigned.Set_Domain(target);
    // Assignment leaves the domain of the receiving stream alone: it neither takes over the
    // source's domain nor clears its own.
    assigned = source;
    EXPECT_EQ(assigned.Get_Domain().Ptr(), target.Ptr());
    assigned.Set_Domain(nullptr);
    copy = source;
    // Both streams now hold the source's contents and no domain. One further byte in either is
    // enough to make them unequal.
    EXPECT_TRUE(copy == assigned);
    assigned.Func_WriteByte(0);
    EXPECT_FALSE(copy == assigned);
}

TEST(StreamMemory, PlainPointersAreStreamedByTheirIndexOfFirstAppearance)
{
    StrongPtr<StreamTarget> a = NewPtr<StreamTarget>();
    StrongPtr<StreamTarget> b = NewPtr<StreamTarget>();
    StreamMemory stream;
    // A pointer gets the next free index when it is first seen, and the same index afterwards.
    // Null is entered like an object, so a, b, a, null, null become 0, 1, 0, 2, 2 with three table
    // entries.
    for (const StrongPtr<QEN::Abstract>& pointer : { StrongPtr<QEN::Abstract>(a), StrongPtr<QEN::Abstract>(b),
             StrongPtr<QEN::Abstract>(a), StrongPtr<QEN::Abstract>(), StrongPtr<QEN::Abstract>() })
        stream.Func_WritePointer(pointer);
    stream.Set_Seek(0);
    std::vector<int32_t> written;
    for (int i = 0; i < 5; ++i)
        written.push_back(stream.Func_ReadInt());
    EXPECT_EQ(written, (std::vector<int32_t> { 0, 1, 0, 2, 2 }));
    ASSERT_EQ(stream.StrongPointers.size(), 3u);
    EXPECT_FALSE(stream.StrongPointers[2].lock());

    stream.Set_Seek(0);
    EXPECT_EQ(stream.Func_ReadPointer().Ptr(), a.Ptr());
    EXPECT_EQ(stream.Func_ReadPointer().Ptr(), b.Ptr());
    EXPECT_EQ(stream.Func_ReadPointer().Ptr(), a.Ptr());
    EXPECT_FALSE(stream.Func_ReadPointer());
    EXPECT_FALSE(stream.Func_ReadPointer());

    // The five reads ended at position 20, so this index lands behind them. The table has entries
    // 0 to 2; index 5 has to be rejected with an error rather than used to access it.
    stream.Func_WriteInt(5);
    stream.Set_Seek(20);
    LogCapture capture;
    EXPECT_FALSE(stream.Func_ReadPointer());
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Invalid pointer index."));
}

TEST(StreamMemory, StreamedPointersHoldNoReference)
{
    StreamMemory stream;
    {
        // The table holds weak references. Once this block ends, the last strong reference is
        // gone, and the index still stored in the data reads back as null.
        StrongPtr<StreamTarget> target = NewPtr<StreamTarget>();
        stream.Func_WritePointer(target);
    }
    stream.Set_Seek(0);
    EXPECT_FALSE(stream.Func_ReadPointer());
}

TEST(StreamMemory, ClearEmptiesDataAndPointerTablesButKeepsTheFlags)
{
    StrongPtr<StreamTarget> target = NewPtr<StreamTarget>();
    StreamMemory stream;
    stream.Func_WritePointer(target);
    // The flag is set after the pointer is written, because with it the write would look for an
    // instance identifier and leave the pointer table unused.
    stream.Set_Flags(static_cast<int32_t>(QEN::Enum_StreamMemoryFlags::E_PointerSwizzle));
    stream.Set_Error("kept");
    stream.Func_Clear();
    EXPECT_EQ(stream.Get_Size(), 0);
    EXPECT_EQ(stream.Get_Seek(), 0);
    EXPECT_TRUE(stream.StrongPointers.empty());
    EXPECT_EQ(stream.Get_Flags(), 1);
    EXPECT_EQ(stream.Get_Error(), "kept");
}

TEST(StreamMemory, TakeDataHandsOverEveryByteAndLeavesAnEmptyStreamThatWritesAfresh)
{
    StrongPtr<StreamTarget> target = NewPtr<StreamTarget>();
    StreamMemory stream;
    // Stored as 00 00 64 00, so the data begins with zero bytes; handing it over as a C string
    // would lose everything.
    stream.Func_WriteInt(0x00640000);
    stream.Func_WritePointer(target);
    stream.Set_Flags(static_cast<int32_t>(QEN::Enum_StreamMemoryFlags::E_PointerSwizzle));
    const String written = stream.Get_Data();
    // A position in the middle must not matter: the data is taken from byte 0 to the end, and the
    // position is reset to 0 with the emptied stream.
    stream.Set_Seek(2);
    const String taken = stream.TakeData();
    EXPECT_EQ(taken, written);
    EXPECT_EQ(taken.substr(0, 4), String("\0\0\x64\0", 4));
    EXPECT_EQ(stream.Get_Size(), 0);
    EXPECT_EQ(stream.Get_Seek(), 0);
    EXPECT_TRUE(stream.StrongPointers.empty());
    EXPECT_EQ(stream.Get_Flags(), 1);
    stream.Func_WriteByte(7);
    EXPECT_EQ(stream.Get_Data(), String("\x07", 1));
    // Taking the data empties the stream again, so a second call directly afterwards yields an
    // empty string and not the same byte twice.
    EXPECT_EQ(stream.TakeData(), String("\x07", 1));
    EXPECT_EQ(stream.TakeData(), String());
}

// ===== Swizzled pointers, against a stand-in for the object resource and its instances =====

namespace {

// Installs hooks that decide what an object resource is and which instances it has, then runs the
// tests on a stream with the swizzle flag set. The hook functions capture nothing, so the resource
// and the instance map they consult are static members, which TearDown must empty between tests.
class Swizzle : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN::StreamHooks hooks;
        hooks.IsObjectResource
            = [](const StrongPtr<QEN::Abstract>& object) { return object.Ptr() == s_resource.Ptr(); };
        // Reports two things separately: the identifier through `id`, and through the result
        // whether the object is an instance. That lets a test tell an instance without an
        // identifier from an object that is none.
        hooks.InstanceID = [](const StrongPtr<QEN::Abstract>& object, int32_t& id) {
            auto* target = static_cast<StreamTarget*>(object.Ptr());
            id = target->id;
            return target->instance;
        };
        // Looks in the one shared map and ignores which resource was passed; an unknown identifier
        // gives null.
        hooks.FindInstance = [](const StrongPtr<QEN::Abstract>&, int32_t id) -> StrongPtr<QEN::Abstract> {
            auto found = s_instances.find(id);
            return found == s_instances.end() ? nullptr : found->second;
        };
        // The hooks replaced here are kept and put back in TearDown, so that later tests do not
        // run with these.
        m_previous = QEN::SetStreamHooks(hooks);
        s_resource = NewPtr<StreamTarget>();
        m_stream.Set_Flags(static_cast<int32_t>(QEN::Enum_StreamMemoryFlags::E_PointerSwizzle));
    }
    void TearDown() override
    {
        QEN::SetStreamHooks(m_previous);
        s_resource.reset();
        s_instances.clear();
    }

    // Registers the object under its identifier so that FindInstance can return it. The map holds
    // a strong reference until TearDown, and a second call with the same identifier replaces the
    // first object.
    StrongPtr<StreamTarget> Instance(int32_t id)
    {
        StrongPtr<StreamTarget> instance = NewPtr<StreamTarget>();
        instance->id = id;
        s_instances[id] = instance;
        return instance;
    }

    static inline StrongPtr<QEN::Abstract> s_resource;
    static inline std::map<int32_t, StrongPtr<QEN::Abstract>> s_instances;
    QEN::StreamHooks m_previous;
    StreamMemory m_stream;
};

} // namespace

TEST_F(Swizzle, WritesTheInstanceIdentifierAndFindsTheInstanceByIt)
{
    StrongPtr<StreamTarget> instance = Instance(12);
    // Identifiers are looked up through the last resource streamed, so it has to be set before a
    // pointer is written or read.
    m_stream.Set_LastResource(s_resource);
    m_stream.Func_WritePointer(instance);
    EXPECT_EQ(m_stream.Get_Data(), String("\x0c\0\0\0", 4));
    m_stream.Set_Seek(0);
    EXPECT_EQ(m_stream.Func_ReadPointer().Ptr(), instance.Ptr());
    // A swizzled pointer is stored as its identifier, here 12 or 0x0c, and needs no entry in the
    // pointer table.
    EXPECT_TRUE(m_stream.StrongPointers.empty());
}

TEST_F(Swizzle, WritesMinusOneWithTheReasonWhenAPointerCannotBeSwizzled)
{
    struct Case {
        const char* name;
        bool withResource;
        bool resourceIsObjectResource;
        int32_t id;
        bool instance;
        bool null;
        String message; // empty: nothing is logged
    };
    // Each failing row breaks one condition and leaves the others satisfied, so its message can be
    // attributed to that condition. The null row meets them all and must write -1 without logging.
    const Case cases[] = {
        { "no resource streamed before", false, true, 3, true, false,
            "No cumulative resource streamed previously to stream pointer." },
        { "last resource holds no instances", true, false, 3, true, false,
            "Cumulative resource streamed previously was not an ObjectResource which handles instances." },
        { "instance without identifier", true, true, -1, true, false, "Instance does not have ID defined." },
        { "object that is no instance", true, true, 3, false, false,
            "Cannot stream pointers that are not instances when serializing pointers by ID." },
        { "null pointer", true, true, 3, true, true, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes at position 0 of the same stream. Clearing keeps the swizzle flag, so
        // it need not be set again.
        m_stream.Func_Clear();
        StrongPtr<QEN::Abstract> other = NewPtr<StreamTarget>();
        m_stream.Set_LastResource(c.withResource ? (c.resourceIsObjectResource ? s_resource : other) : nullptr);
        StrongPtr<StreamTarget> target = NewPtr<StreamTarget>();
        target->id = c.id;
        target->instance = c.instance;
        LogCapture capture;
        m_stream.Func_WritePointer(c.null ? nullptr : target);
        m_stream.Set_Seek(0);
        // Reading the raw int shows what was stored. A failed write still produces its four bytes,
        // so the values after it stay where a reader expects them.
        EXPECT_EQ(m_stream.Func_ReadInt(), -1);
        if (c.message.empty())
            EXPECT_EQ(capture.Count(), 0u) << capture.Text();
        else
            EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, c.message));
    }
}

TEST_F(Swizzle, ReadingNamesWhatIsMissing)
{
    struct Case {
        const char* name;
        bool withResource;
        int32_t id;
        String message;
    };
    // No instance is registered here, so identifier 4 is unknown even with a valid resource. Minus
    // one stands for a null pointer and reads as null without an error.
    const Case cases[] = {
        { "no resource read before", false, 4, "No cumulative data resource streamed previously to stream pointer." },
        { "unknown identifier", true, 4, "Invalid instance identifier streamed." },
        { "minus one", true, -1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamMemory stream;
        stream.Func_WriteInt(c.id);
        stream.Set_Seek(0);
        stream.Set_Flags(static_cast<int32_t>(QEN::Enum_StreamMemoryFlags::E_PointerSwizzle));
        stream.Set_LastResource(c.withResource ? s_resource : nullptr);
        LogCapture capture;
        EXPECT_FALSE(stream.Func_ReadPointer());
        if (c.message.empty())
            EXPECT_EQ(capture.Count(), 0u) << capture.Text();
        else
            EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, c.message));
    }
}

TEST_F(Swizzle, AClearedStreamStillSwizzles)
{
    StrongPtr<StreamTarget> instance = Instance(7);
    m_stream.Set_LastResource(s_resource);
    // The resource is set before the clear and still serves the write after it, so both it and the
    // flag survive. Were either lost, the stream would hold -1 or a table index in place of 7.
    m_stream.Func_Clear();
    m_stream.Func_WritePointer(instance);
    m_stream.Set_Seek(0);
    EXPECT_EQ(m_stream.Func_ReadInt(), 7);
}

// ===== Fatal stops =====

using StreamMemoryDeathTest = ::testing::Test;

// GoogleTest runs suites whose names end in DeathTest before the others. The "threadsafe" style
// starts the test binary anew for each expected exit, so the exit does not end this process.
TEST_F(StreamMemoryDeathTest, StopsOnRawAccessOutsideTheData)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StreamMemory stream("abc");
    // Two bytes from offset 2 would end at 4, but the data has 3.
    EXPECT_EXIT(stream.GetRawData(2, 2), ::testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] StreamMemory raw data access out of bounds\\.");
    // The low 32 bits of this length are all zero. Cut to 32 bits it would pass as an empty range,
    // so it has to be rejected while it is still 64 bits wide.
    EXPECT_EXIT(stream.GetRawData(0, int64_t(1) << 32), ::testing::ExitedWithCode(1),
        "StreamMemory cannot access that much data\\.");
}

TEST_F(StreamMemoryDeathTest, StopsOnVariantAccess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StreamMemory stream;
    alignas(16) char storage[64] = {};
    auto& variant = *reinterpret_cast<QEN::VariantValue*>(storage);
    // Each expectation runs in a child process of its own, so the exit on reading does not keep
    // the write from being checked too.
    EXPECT_EXIT(stream.Func_ReadVariant(variant), ::testing::ExitedWithCode(1),
        "StreamMemory does not support Variant access\\.");
    EXPECT_EXIT(stream.Func_WriteVariant(variant), ::testing::ExitedWithCode(1),
        "StreamMemory does not support Variant access\\.");
}

TEST(StreamMemory, SerializesItsDataAndFlagsOnly)
{
    StreamMemory source("\x01\x02\x03");
    source.Set_Flags(static_cast<int32_t>(QEN::Enum_StreamMemoryFlags::E_PointerSwizzle));
    source.Set_Seek(2);
    String record;
    QEN::SerialBinaryWrite writer(&record);
    source.Serialize(&writer);
    // Four bytes of length, the three data bytes and the flags as a four-byte 1 make 11 bytes. The
    // position 2 is not among them.
    EXPECT_EQ(record, String("\x03\0\0\0\x01\x02\x03\x01\0\0\0", 11));

    StreamMemory target("\x09");
    target.Set_Seek(1);
    QEN::SerialBinaryRead reader(&record);
    target.Serialize(&reader);
    EXPECT_EQ(target.Get_Data(), "\x01\x02\x03");
    EXPECT_EQ(target.Get_Flags(), 1);
    // Reading replaces the data and flags but leaves the position the target had before, since the
    // record says nothing about it.
    EXPECT_EQ(target.Get_Seek(), 1);
    EXPECT_EQ(QEN::EnumNames_StreamMemoryFlags, (QEN::StringArray { "PointerSwizzle" }));
}

// In XML the bytes survive whatever they are: plain text stays readable under "Data", anything an attribute cannot
// carry goes base64-encoded under "DataBytes", and documents holding either form read back.
TEST(StreamMemory, XmlKeepsEveryByte)
{
    String everyByte;
    // The counter is an int because an eight-bit one would wrap from 255 to 0 and never reach 256.
    for (int c = 0; c < 256; ++c)
        everyByte += static_cast<char>(c);
    // Tab and line feed still count as plain text, whereas a carriage return, a zero byte or
    // another control character sends the whole value to the encoded form.
    const struct {
        String data;
        const char* key;
    } cases[] = {
        { "plain text\twith a tab\nand a line", "Data=" },
        { String("x\0y", 3), "DataBytes=" },
        { "carriage\rreturn", "DataBytes=" },
        { "\x01", "DataBytes=" },
        { everyByte, "DataBytes=" },
    };
    for (const auto& c : cases) {
        StreamMemory source(c.data);
        QEN::SerialXMLWrite writer;
        source.Serialize(&writer);
        String text;
        writer.Print(text);
        // The equals sign matters: "Data=" does not occur within "DataBytes=", so the search tells
        // the two forms apart.
        EXPECT_NE(text.find(c.key), String::npos) << text;

        // The earlier content must be replaced entirely, whichever of the two keys the document
        // carries.
        StreamMemory target("old");
        QEN::SerialXMLRead reader;
        reader.Parse(text);
        target.Serialize(&reader);
        EXPECT_EQ(target.Get_Data(), c.data) << text;
    }

    StreamMemory plain;
    QEN::SerialXMLRead reader;
    // This document has no attribute besides "Data"; what it lacks must not prevent the data from
    // loading.
    reader.Parse("<StreamMemory Data=\"older form\"/>");
    plain.Serialize(&reader);
    EXPECT_EQ(plain.Get_Data(), "older form");
}
