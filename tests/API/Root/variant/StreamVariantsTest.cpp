// The variant stream: one variant per value, conversions on reading, overruns and the missing byte form.
#include "API/Root/variant/StreamVariants.h"

#include "Base/Abstract.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"

#include <gtest/gtest.h>

using QEN::LogCapture;
using Root::Enum_LogLevel;
using Root::StreamVariants;
using Root::Variant;

namespace {

::testing::AssertionResult LoggedOnce(const LogCapture& capture, Enum_LogLevel level, const String& text)
{
    // Counting the entries as well as searching them makes an additional, unexpected message fail
    // the test.
    if (capture.Count() == 1 && capture.Contains(level, text))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected only \"" << text << "\"; log:\n" << capture.Text();
}

} // namespace

TEST(StreamVariants, EveryReadOfAnEmptyStreamIsAnOverrunWithAnEmptyResult)
{
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        bool (*readIsEmpty)(StreamVariants&);
    };
    const Case cases[] = {
        { "bool", [](StreamVariants& s) { return !s.Func_ReadBool(); } },
        { "byte", [](StreamVariants& s) { return s.Func_ReadByte() == 0; } },
        { "short", [](StreamVariants& s) { return s.Func_ReadShort() == 0; } },
        { "int", [](StreamVariants& s) { return s.Func_ReadInt() == 0; } },
        { "long", [](StreamVariants& s) { return s.Func_ReadLong() == 0; } },
        { "float", [](StreamVariants& s) { return s.Func_ReadFloat() == 0.0F; } },
        { "double", [](StreamVariants& s) { return s.Func_ReadDouble() == 0.0; } },
        { "string", [](StreamVariants& s) { return s.Func_ReadString().empty(); } },
        { "pointer", [](StreamVariants& s) { return !s.Func_ReadPointer(); } },
        { "int array", [](StreamVariants& s) { return s.Func_ReadArrayInt().empty(); } },
        { "string array", [](StreamVariants& s) { return s.Func_ReadArrayString().empty(); } },
        { "variant",
            [](StreamVariants& s) {
                // Starting from 7 shows that the overrun resets the output argument instead of
                // leaving it untouched.
                Variant value(7);
                s.Func_ReadVariant(value);
                return value.IsEmpty();
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new stream and a new capture, because the check accepts exactly one
        // log entry and a position of 0.
        StreamVariants stream;
        LogCapture capture;
        EXPECT_TRUE(c.readIsEmpty(stream));
        // A read that fails does not advance the position.
        EXPECT_EQ(stream.Get_Seek(), 0);
        EXPECT_TRUE(LoggedOnce(capture, Enum_LogLevel::E_Error, "Stream buffer read overrun 0 of 0"));
    }
}

TEST(StreamVariants, IntsReadBackAsDoublesThenOverrunNamesCountAndPosition)
{
    StreamVariants stream;
    stream.Func_WriteInt(1);
    stream.Func_WriteInt(2);
    stream.Func_WriteInt(3);
    EXPECT_EQ(stream.Get_Size(), 3);
    // Writing leaves the position behind the last variant, so the stream must be rewound before it
    // can be read back.
    stream.Set_Seek(0);
    // Each read takes one whole variant and converts it, whatever the width of the type asked for.
    EXPECT_EQ(stream.Func_ReadDouble(), 1.0);
    EXPECT_EQ(stream.Func_ReadDouble(), 2.0);
    EXPECT_EQ(stream.Func_ReadDouble(), 3.0);
    LogCapture capture;
    EXPECT_EQ(stream.Func_ReadDouble(), 0.0);
    // The message gives the number of variants first and the position second; here both are 3.
    EXPECT_TRUE(LoggedOnce(capture, Enum_LogLevel::E_Error, "Stream buffer read overrun 3 of 3"));
    EXPECT_EQ(stream.Get_Seek(), 3);
}

TEST(StreamVariants, NegativePositionReadChangesNothing)
{
    StreamVariants stream;
    stream.Func_WriteInt(5);
    // The position is stored as given, without being clamped to the valid range.
    stream.Set_Seek(-1);
    LogCapture capture;
    EXPECT_EQ(stream.Func_ReadInt(), 0);
    // One variant is stored and the position is -1, hence 1 of -1.
    EXPECT_TRUE(LoggedOnce(capture, Enum_LogLevel::E_Error, "Stream buffer read overrun 1 of -1"));
    // Neither the position nor the contents are repaired by the failed read.
    EXPECT_EQ(stream.Get_Seek(), -1);
    EXPECT_EQ(stream.Get_Size(), 1);
}

TEST(StreamVariants, ScalarsConvertBetweenTypesOnReading)
{
    StreamVariants stream;
    // The values are read back below in the same order. The first five are read as another type
    // than the one written, except the zero, which is an int read as a bool; the rest keep their
    // type.
    stream.Func_WriteString("42");
    stream.Func_WriteString("2.5");
    stream.Func_WriteInt(7);
    stream.Func_WriteBool(true);
    stream.Func_WriteInt(0);
    // This value needs more than 32 bits, so a detour through an int would lose it.
    stream.Func_WriteLong(int64_t { 1 } << 40);
    stream.Func_WriteDouble(0.1);
    stream.Func_WriteFloat(1.5F);
    // 200 lies above 127, so it would come back negative if the byte were treated as signed.
    stream.Func_WriteByte(200);
    stream.Func_WriteShort(-300);
    stream.Set_Seek(0);
    EXPECT_EQ(stream.Func_ReadInt(), 42);
    EXPECT_EQ(stream.Func_ReadDouble(), 2.5);
    // The int 7 is turned into its decimal text, and the bool after it reads as the int 1.
    EXPECT_EQ(stream.Func_ReadString(), "7");
    EXPECT_EQ(stream.Func_ReadInt(), 1);
    EXPECT_FALSE(stream.Func_ReadBool());
    EXPECT_EQ(stream.Func_ReadLong(), int64_t { 1 } << 40);
    // Doubles keep every bit through the stream.
    EXPECT_EQ(stream.Func_ReadDouble(), 0.1);
    EXPECT_EQ(stream.Func_ReadFloat(), 1.5F);
    EXPECT_EQ(stream.Func_ReadByte(), 200);
    EXPECT_EQ(stream.Func_ReadShort(), -300);
}

TEST(StreamVariants, WriteMakesTheWrittenVariantTheLast)
{
    StreamVariants stream;
    for (int32_t value = 0; value < 5; ++value)
        stream.Func_WriteInt(value);
    // Position 1 is in the middle of the five variants. The write replaces the 1 with 9 and drops
    // 2, 3 and 4, so two variants remain and the position ends at 2.
    stream.Set_Seek(1);
    stream.Func_WriteInt(9);
    EXPECT_EQ(stream.Get_Size(), 2);
    EXPECT_EQ(stream.Get_Seek(), 2);
    stream.Set_Seek(0);
    EXPECT_EQ(stream.Func_ReadInt(), 0);
    EXPECT_EQ(stream.Func_ReadInt(), 9);
}

TEST(StreamVariants, WritePastTheEndFillsTheGapWithEmptyVariants)
{
    StreamVariants stream;
    stream.Func_WriteInt(1);
    stream.Func_WriteInt(2);
    // Shrinking the stream removes the variants but leaves the position at 2, now past the end.
    stream.Set_Size(0);
    EXPECT_EQ(stream.Get_Size(), 0);
    EXPECT_EQ(stream.Get_Seek(), 2);
    // The 3 goes to index 2, where the position stands, so indices 0 and 1 have to be filled first
    // and the size becomes 3.
    stream.Func_WriteInt(3);
    ASSERT_EQ(stream.Get_Size(), 3);
    EXPECT_TRUE(stream.Variants[0].IsEmpty());
    EXPECT_TRUE(stream.Variants[1].IsEmpty());
    stream.Set_Seek(1);
    // A filler variant reads as 0 and advances the position like a written one, so the next read
    // finds the 3.
    EXPECT_EQ(stream.Func_ReadInt(), 0);
    EXPECT_EQ(stream.Func_ReadInt(), 3);
}

TEST(StreamVariants, ArraysAndVariantsRoundTrip)
{
    StreamVariants stream;
    const QEN::Array<float> floats { 0.5F, -1.25F, 3.0e7F };
    const QEN::Array<double> doubles { 0.1, -2.0 };
    const QEN::Array<bool> bools { true, false, true };
    const QEN::Array<uint8_t> bytes { 0, 255, 7 };
    // These are the lowest and highest values of a 16-bit integer, and the int array below ends
    // with the highest 32-bit one.
    const QEN::Array<int16_t> shorts { -32768, 32767 };
    const QEN::Array<int32_t> ints { -1, 0, 2147483647 };
    const QEN::Array<int64_t> longs { int64_t { -1 } << 50, 3 };
    const QEN::Array<String> texts { "a", "", "long text" };
    const Variant variant("hello");
    stream.Func_WriteArrayFloat(floats);
    stream.Func_WriteArrayDouble(doubles);
    stream.Func_WriteArrayBool(bools);
    stream.Func_WriteArrayByte(bytes);
    stream.Func_WriteArrayShort(shorts);
    stream.Func_WriteArrayInt(ints);
    stream.Func_WriteArrayLong(longs);
    stream.Func_WriteArrayString(texts);
    stream.Func_WriteVariant(variant);
    // An empty array still takes up a variant of its own, so it must be read back like the others.
    stream.Func_WriteArrayInt({});
    // Eight arrays, the single variant and the empty array make 10: an array is one variant,
    // however many elements it has.
    EXPECT_EQ(stream.Get_Size(), 10);
    stream.Set_Seek(0);
    // Created after the writes, the capture covers only the reads, which must log nothing.
    LogCapture capture;
    EXPECT_EQ(stream.Func_ReadArrayFloat(), floats);
    EXPECT_EQ(stream.Func_ReadArrayDouble(), doubles);
    EXPECT_EQ(stream.Func_ReadArrayBool(), bools);
    EXPECT_EQ(stream.Func_ReadArrayByte(), bytes);
    EXPECT_EQ(stream.Func_ReadArrayShort(), shorts);
    EXPECT_EQ(stream.Func_ReadArrayInt(), ints);
    EXPECT_EQ(stream.Func_ReadArrayLong(), longs);
    EXPECT_EQ(stream.Func_ReadArrayString(), texts);
    Variant read;
    stream.Func_ReadVariant(read);
    EXPECT_EQ(read, variant);
    EXPECT_TRUE(stream.Func_ReadArrayInt().empty());
    EXPECT_EQ(stream.Get_Seek(), 10);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST(StreamVariants, PointersTravelAsStrongHandles)
{
    StreamVariants stream;
    QEN::StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    stream.Func_WritePointer(object);
    // A null pointer is written as a variant too, so the second read below returns null from a
    // stored value and not from an overrun.
    stream.Func_WritePointer(nullptr);
    stream.Set_Seek(0);
    EXPECT_EQ(stream.Func_ReadPointer(), object);
    EXPECT_FALSE(stream.Func_ReadPointer());
    // The stream holds its own reference.
    QEN::Abstract* raw = object.Ptr();
    // This drops the test's last handle. The object survives only through the reference in the
    // stream, and raw serves just to compare addresses.
    object = nullptr;
    stream.Set_Seek(0);
    EXPECT_EQ(stream.Func_ReadPointer().Ptr(), raw);
}

TEST(StreamVariants, ClearEmptiesAndRewinds)
{
    StreamVariants stream;
    stream.Func_WriteInt(1);
    stream.Func_Clear();
    EXPECT_EQ(stream.Get_Size(), 0);
    EXPECT_EQ(stream.Get_Seek(), 0);
}

TEST(StreamVariants, CopiesAreEqualUntilOneChanges)
{
    StreamVariants stream;
    stream.Func_WriteInt(1);
    stream.Func_WriteString("x");
    StreamVariants copy(stream);
    EXPECT_TRUE(copy == stream);
    // The position is part of equality, so moving it alone makes the copies differ.
    copy.Set_Seek(0);
    EXPECT_FALSE(copy == stream);
    // Two variants were written, so 2 is the position that the original still has.
    copy.Set_Seek(2);
    EXPECT_TRUE(copy == stream);
    // The error state takes part in the comparison as well.
    copy.Set_Error("bad");
    EXPECT_FALSE(copy == stream);
    StreamVariants other(stream);
    // Size and position stay the same here; only the content of the second variant differs.
    other.Variants[1] = Variant("y");
    EXPECT_FALSE(other == stream);
}

TEST(StreamVariants, SerializesTheVariantsButNotThePosition)
{
    StreamVariants source;
    source.Func_WriteInt(-5);
    source.Func_WriteString("text");
    source.Func_WriteDouble(0.25);
    source.Func_WriteBool(true);
    String record;
    QEN::SerialBinaryWrite writer(&record);
    source.Serialize(&writer);

    StreamVariants target;
    // The target starts with one variant and position 1, so the test can tell replaced contents
    // from appended ones and an untouched position from a reset one.
    target.Func_WriteInt(99);
    QEN::SerialBinaryRead reader(&record);
    LogCapture capture;
    target.Serialize(&reader);
    ASSERT_EQ(target.Get_Size(), 4);
    // The record carries no position, so the target keeps its own 1 and has to be rewound before
    // reading from the start.
    EXPECT_EQ(target.Get_Seek(), 1);
    target.Set_Seek(0);
    EXPECT_EQ(target.Func_ReadInt(), -5);
    EXPECT_EQ(target.Func_ReadString(), "text");
    EXPECT_EQ(target.Func_ReadDouble(), 0.25);
    EXPECT_TRUE(target.Func_ReadBool());
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST(StreamVariantsDeathTest, RawDataAccessStopsTheProcess)
{
    // In this style the child process runs the test binary again from the start instead of going
    // on from a fork, which matters when threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The text is matched as a regular expression against the child's error output, so its final
    // dot matches any character.
    const char* message = "StreamVariants does not support raw data access.";
    EXPECT_DEATH(StreamVariants().GetRawData(0, 1), message);
    EXPECT_DEATH(StreamVariants().ReadRawData(1), message);
    EXPECT_DEATH(StreamVariants().WriteRawData("a", 1), message);
    EXPECT_DEATH(StreamVariants().ReadFileData(nullptr, 0, 1), message);
    // The braces let several statements form the one argument of the macro. Both streams are
    // empty, so the stop does not depend on there being data to copy.
    EXPECT_DEATH(
        {
            StreamVariants stream;
            StreamVariants other;
            stream.Func_WriteStream(other);
        },
        message);
}
