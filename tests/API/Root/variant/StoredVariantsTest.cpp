// Arrays of variants through the serializers: round trips, the count limit, and the variant stream's own record.
#include "API/Root/variant/StoredVariants.h"
#include "API/Root/variant/StreamVariants.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"

#include <gtest/gtest.h>

using Root::Enum_LogLevel;
using Root::StreamVariants;
using Root::Variant;

namespace {

// A stored array member that announces count elements and holds none of them.
String AnnouncedCount(int32_t count)
{
    String data;
    for (int i = 0; i < 4; ++i)
        data.push_back(static_cast<char>((static_cast<uint32_t>(count) >> (8 * i)) & 0xFF));
    return data;
}

} // namespace

TEST(StoredVariants, RoundTripThroughTheBinarySerializers)
{
    QEN::Array<Variant> written { Variant(String("text")), Variant(int32_t(7)), Variant(2.5) };
    String data;
    QEN::SerialBinaryWrite writer(&data);
    Root::SerializeVariants(&writer, "Values", written);
    QEN::Array<Variant> read;
    QEN::SerialBinaryRead reader(&data);
    QEN::LogCapture log;
    Root::SerializeVariants(&reader, "Values", read);
    EXPECT_EQ(read, written);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST(StoredVariants, CountsAboveTheLimitOrBelowZeroAreRefused)
{
    // The binary reader refuses a negative count itself, as a count of 0; the limit is the array's own.
    for (int32_t count : { Root::MaxStoredVariants + 1, -1 }) {
        SCOPED_TRACE(count);
        String data = AnnouncedCount(count);
        QEN::SerialBinaryRead reader(&data);
        QEN::Array<Variant> kept { Variant(String("old")) };
        QEN::LogCapture log;
        Root::SerializeVariants(&reader, "Variants", kept);
        if (count > 0) {
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0], Variant(String("old")));
        }
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid count value for Variants: " + std::to_string(count)))
            << log.Text();
    }
}

TEST(StoredVariants, TheLimitItselfIsAccepted)
{
    String data = AnnouncedCount(Root::MaxStoredVariants);
    QEN::SerialBinaryRead reader(&data);
    QEN::Array<Variant> read;
    QEN::LogCapture log;
    Root::SerializeVariants(&reader, "Variants", read);
    EXPECT_FALSE(log.Contains(Enum_LogLevel::E_Error, "Invalid count value for Variants: 1048576"));
    // Not refused, but sized by the elements that are there: none follow the count.
    EXPECT_TRUE(read.empty());
}

TEST(StoredVariants, ClearEmptiesAVariantStreamAndRewindsIt)
{
    StreamVariants stream;
    stream.Func_WriteInt(1);
    stream.Func_WriteInt(2);
    stream.Func_WriteInt(3);
    stream.Set_Seek(2);
    stream.Func_Clear();
    EXPECT_TRUE(stream.Variants.empty());
    EXPECT_EQ(stream.Get_Seek(), 0);
}

TEST(StoredVariants, VariantStreamsWithAnotherPositionDiffer)
{
    StreamVariants a;
    a.Func_WriteInt(1);
    StreamVariants b(a);
    EXPECT_TRUE(a == b);
    b.Set_Seek(0);
    EXPECT_FALSE(a == b);
}
