// Integer rectangles: edges in integers, vectors truncated toward zero.
#include "API/Root/values/RectInt.h"

#include "ValueTestSupport.h"

#include <functional>

using Root::RectInt;
using Root::Vector2;

// Checks integer rectangles by reading their corners as float vectors, by running setters on a 10
// by 10 rectangle at the origin, and by serializing them. Edge and corner setters keep the
// opposite edges in place and change the size to suit. The serialization test relies on the write
// and read helpers and on PropertyProbe from the support header.
TEST(RectInt, GettersConvertCornersToFloat)
{
    const RectInt r(1, 2, 5, 7);
    EXPECT_EQ(r.Get_Right(), 6);
    EXPECT_EQ(r.Get_Bottom(), 9);
    EXPECT_EQ(r.Get_TopRight(), Vector2(6, 2));
    EXPECT_EQ(r.Get_BottomLeft(), Vector2(1, 9));
    EXPECT_EQ(r.Get_BottomRight(), Vector2(6, 9));
    EXPECT_EQ(r.Get_Center(), Vector2(3.5f, 5.5f));
    EXPECT_EQ(r.Get_Size(), Vector2(5, 7));
    // The right edge wraps on overflow: INT32_MAX + 1 reads as INT32_MIN.
    EXPECT_EQ(RectInt(INT32_MAX, 0, 1, 0).Get_Right(), INT32_MIN);
}

TEST(RectInt, VectorSettersTruncateTowardZero)
{
    struct Case {
        const char* name;
        std::function<void(RectInt&)> set;
        RectInt expected;
    };
    // Center truncates after half the size is taken off: 0.9 - 5 = -4.1 gives X = -4, while
    // truncating 0.9 first would give -5. Top 12 lies past the bottom edge at 10, so the height
    // becomes -2 and stays negative.
    const Case cases[] = {
        { "TopLeft", [](RectInt& r) { r.Set_TopLeft(Vector2(2.9f, -1.5f)); }, RectInt(2, -1, 8, 11) },
        { "TopRight", [](RectInt& r) { r.Set_TopRight(Vector2(4.7f, 1.2f)); }, RectInt(0, 1, 4, 9) },
        { "BottomLeft", [](RectInt& r) { r.Set_BottomLeft(Vector2(-2.7f, 5.9f)); }, RectInt(-2, 0, 12, 5) },
        { "BottomRight", [](RectInt& r) { r.Set_BottomRight(Vector2(3.99f, 4.5f)); }, RectInt(0, 0, 3, 4) },
        { "Center", [](RectInt& r) { r.Set_Center(Vector2(0.9f, -0.4f)); }, RectInt(-4, -5, 10, 10) },
        { "Size", [](RectInt& r) { r.Set_Size(Vector2(3.5f, -4.5f)); }, RectInt(0, 0, 3, -4) },
        { "Left", [](RectInt& r) { r.Set_Left(2); }, RectInt(2, 0, 8, 10) },
        { "Top", [](RectInt& r) { r.Set_Top(12); }, RectInt(0, 12, 10, -2) },
        { "Right", [](RectInt& r) { r.Set_Right(-1); }, RectInt(0, 0, -1, 10) },
        { "Bottom", [](RectInt& r) { r.Set_Bottom(4); }, RectInt(0, 0, 10, 4) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectInt r(0, 0, 10, 10);
        c.set(r);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(RectInt, SerializesFieldsAndDerivedPropertiesForProcessors)
{
    const RectInt r(-1, 0, 30, 4);
    EXPECT_EQ(ReadXML(WrittenXML(r), RectInt(9, 9, 9, 9)), r);
    EXPECT_EQ(ReadBinary<RectInt>(WrittenBinary(r)), r);
    PropertyProbe probe;
    probe.replacements["Top"] = 2;
    RectInt walked(0, 0, 10, 10);
    walked.Serialize(&probe);
    EXPECT_EQ(walked, RectInt(0, 2, 10, 8));
    // Eight integers come first, then six vectors with X, Y and Length each, so index 8 is the
    // first vector member.
    EXPECT_EQ(probe.seen.size(), 4u + 4u + 6u * 3u);
    EXPECT_EQ(probe.seen[8], "TopLeft.X");
    EXPECT_EQ(probe.seen.back(), "Size.Length");
}
