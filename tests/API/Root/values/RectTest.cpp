// Float rectangles: normalizing constructor, edge and corner setters, tests, unions and mappings.
#include "API/Root/values/Rect.h"

#include "API/Root/values/ValueSettings.h"
#include "ValueTestSupport.h"

#include <functional>
#include <limits>

using Root::Rect;
using Root::Vector2;

// Checks float rectangles from construction through getters, setters, hit tests, unions and
// mappings to serialization. The setter tables start each case from a fresh 10 by 10 rectangle at
// the origin, so one case can't affect the next. The last two tests drive Serialize with
// PropertyProbe: first to pin the order in which members are visited, then to change one member by
// its path and see the effect on the stored fields. The DPI test changes a setting shared through
// ValueSettings and puts it back.
TEST(Rect, New3NormalizesNegativeSizes)
{
    EXPECT_EQ(Rect::_New3(Vector2(10, 10), Vector2(-4, 6)), Rect(6, 10, 4, 6));
    EXPECT_EQ(Rect::_New3(Vector2(1, 2), Vector2(3, -5)), Rect(1, -3, 3, 5));
    EXPECT_EQ(Rect::_New4(Vector2(3, 4)), Rect(0, 0, 3, 4));
    // A NaN width reaches X as well. The check uses isnan because NaN never compares equal, not
    // even to itself.
    const Rect fromNaN = Rect::_New3(Vector2(1, 1), Vector2(std::numeric_limits<float>::quiet_NaN(), 1));
    EXPECT_TRUE(std::isnan(fromNaN.X));
}

TEST(Rect, GettersReadEdgesCornersAndCentre)
{
    const Rect r(1, 2, 10, 20);
    EXPECT_EQ(r.Get_Left(), 1);
    EXPECT_EQ(r.Get_Top(), 2);
    EXPECT_EQ(r.Get_Right(), 11);
    EXPECT_EQ(r.Get_Bottom(), 22);
    EXPECT_EQ(r.Get_TopLeft(), Vector2(1, 2));
    EXPECT_EQ(r.Get_TopRight(), Vector2(11, 2));
    EXPECT_EQ(r.Get_BottomLeft(), Vector2(1, 22));
    EXPECT_EQ(r.Get_BottomRight(), Vector2(11, 22));
    EXPECT_EQ(r.Get_Center(), Vector2(6, 12));
    EXPECT_EQ(r.Get_Size(), Vector2(10, 20));
    EXPECT_EQ(r.Get_Position(), Vector2(1, 2));
}

TEST(Rect, SettersMoveOnlyWhatTheyName)
{
    struct Case {
        const char* name;
        std::function<void(Rect&)> set;
        Rect expected;
    };
    // TopLeft and Position differ in what they hold still. TopLeft (2, 4) keeps the bottom right
    // corner at (10, 10), so the size shrinks to 8 by 6; Position (3, 4) keeps the size and moves
    // the whole rectangle. Center also keeps the size: 0 - 10 / 2 = -5.
    const Case cases[] = {
        { "Left", [](Rect& r) { r.Set_Left(2); }, Rect(2, 0, 8, 10) },
        { "Top", [](Rect& r) { r.Set_Top(-3); }, Rect(0, -3, 10, 13) },
        { "Right", [](Rect& r) { r.Set_Right(2); }, Rect(0, 0, 2, 10) },
        { "Bottom", [](Rect& r) { r.Set_Bottom(25); }, Rect(0, 0, 10, 25) },
        { "TopLeft", [](Rect& r) { r.Set_TopLeft(Vector2(2, 4)); }, Rect(2, 4, 8, 6) },
        { "TopRight", [](Rect& r) { r.Set_TopRight(Vector2(4, 4)); }, Rect(0, 4, 4, 6) },
        { "BottomLeft", [](Rect& r) { r.Set_BottomLeft(Vector2(2, 4)); }, Rect(2, 0, 8, 4) },
        { "BottomRight", [](Rect& r) { r.Set_BottomRight(Vector2(4, 5)); }, Rect(0, 0, 4, 5) },
        { "Center", [](Rect& r) { r.Set_Center(Vector2(0, 0)); }, Rect(-5, -5, 10, 10) },
        { "Size", [](Rect& r) { r.Set_Size(Vector2(3, 4)); }, Rect(0, 0, 3, 4) },
        { "Position", [](Rect& r) { r.Set_Position(Vector2(3, 4)); }, Rect(3, 4, 10, 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect r(0, 0, 10, 10);
        c.set(r);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(Rect, ContainsVectorExcludesEdgesUnlessInclusive)
{
    struct Case {
        Vector2 point;
        bool inclusive;
        bool expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pairs ask about the same point with and without edges. NaN is outside even when edges
    // count, since every ordered comparison with it is false.
    const Case cases[] = {
        { { 0, 5 }, false, false },
        { { 0, 5 }, true, true },
        { { 5, 5 }, false, true },
        { { 5, 5 }, true, true },
        { { 5, 10 }, false, false },
        { { 10, 10 }, true, true },
        { { 10.5f, 5 }, true, false },
        { { nan, 5 }, true, false },
    };
    const Rect r(0, 0, 10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.point) + (c.inclusive ? " inclusive" : ""));
        EXPECT_EQ(r.ContainsVector(c.point, c.inclusive), c.expected);
    }
    // A rectangle built directly keeps its negative size, unlike one from _New3, and does not
    // contain a point between its corners.
    EXPECT_FALSE(Rect(10, 10, -5, -5).ContainsVector(Vector2(7, 7), true));
}

TEST(Rect, IntersectRectIsStrict)
{
    const Rect r(0, 0, 10, 10);
    // Sharing an edge is not an overlap: this one starts at x = 10, where r ends, and the next one
    // ends at y = 0, where r starts.
    EXPECT_FALSE(r.IntersectRect(Rect(10, 0, 5, 5)));
    EXPECT_FALSE(r.IntersectRect(Rect(0, -5, 5, 5)));
    EXPECT_TRUE(r.IntersectRect(Rect(9.5f, 9.5f, 5, 5)));
    EXPECT_TRUE(r.IntersectRect(Rect(2, 2, 1, 1)));
    EXPECT_TRUE(Rect(2, 2, 1, 1).IntersectRect(r));
}

TEST(Rect, ExpandRectHoldsBoth)
{
    Rect r(0, 0, 10, 10);
    r.ExpandRect(Rect(5, -5, 10, 10));
    EXPECT_EQ(r, Rect(0, -5, 15, 15));
    Rect inner(0, 0, 10, 10);
    inner.ExpandRect(Rect(2, 2, 1, 1));
    EXPECT_EQ(inner, Rect(0, 0, 10, 10));
    Rect apart(0, 0, 1, 1);
    // The union also covers the gap between the two: left is -5 and right stays 1, so the width is
    // 6; top stays 0 and bottom is 3 + 2 = 5.
    apart.ExpandRect(Rect(-5, 3, 2, 2));
    EXPECT_EQ(apart, Rect(-5, 0, 6, 5));
}

TEST(Rect, PortionedAndTransformPositionMapFractions)
{
    const Rect r(100, 50, 200, 100);
    // Offsets and sizes are fractions of r: X = 100 + 0.25 * 200 = 150 and Width = 0.5 * 200 =
    // 100.
    EXPECT_EQ(r.Portioned(Rect(0.25f, 0, 0.5f, 1)), Rect(150, 50, 100, 100));
    EXPECT_EQ(r.TransformPosition(Vector2(0.5f, 0.5f)), Vector2(200, 100));
    // The point is first turned into a fraction of the source rectangle, (20 / 40, 40 / 40) =
    // (0.5, 1), and then mapped onto r.
    EXPECT_EQ(r.TransformPosition(Vector2(20, 40), Rect(0, 0, 40, 40)), Vector2(200, 150));
}

TEST(Rect, DpiScalingAppliesToEveryField)
{
    // The DPI is shared state, so it is saved here and restored at the end. The checks in between
    // are EXPECT, which carry on after a failure and still reach the restore.
    const int32_t saved = Root::ValueSettings::Dpi();
    Root::ValueSettings::SetDpi(192);
    EXPECT_EQ(Rect(1, 2, 3, 4).ScaleDpi(), Rect(2, 4, 6, 8));
    EXPECT_EQ(Rect(2, 4, 6, 8).UnscaleDpi(), Rect(1, 2, 3, 4));
    Root::ValueSettings::SetDpi(saved);
}

TEST(Rect, SerializesFieldsAndDerivedPropertiesForProcessors)
{
    const Rect r(1, 0, 3, 4);
    EXPECT_EQ(WrittenXML(r).find("Left"), String::npos);
    // Starting from nines shows whether reading sets each field, including Y, which is zero.
    EXPECT_EQ(ReadXML(WrittenXML(r), Rect(9, 9, 9, 9)), r);
    EXPECT_EQ(ReadBinary<Rect>(WrittenBinary(r)), r);

    PropertyProbe probe;
    Rect walked(0, 0, 10, 10);
    walked.Serialize(&probe);
    const std::vector<std::string> expected = { "X", "Y", "Width", "Height", "Left", "Top", "Right", "Bottom",
        "TopLeft.X", "TopLeft.Y", "TopLeft.Length", "TopRight.X", "TopRight.Y", "TopRight.Length", "BottomLeft.X",
        "BottomLeft.Y", "BottomLeft.Length", "BottomRight.X", "BottomRight.Y", "BottomRight.Length", "Position.X",
        "Position.Y", "Position.Length", "Center.X", "Center.Y", "Center.Length", "Size.X", "Size.Y", "Size.Length" };
    EXPECT_EQ(probe.seen, expected);
    EXPECT_EQ(walked, Rect(0, 0, 10, 10));
}

TEST(Rect, ProcessorChangesGoThroughTheSetters)
{
    struct Case {
        const char* member;
        double value;
        Rect expected;
    };
    const Case cases[] = {
        { "Left", 2, Rect(2, 0, 8, 10) },
        { "Right", 2, Rect(0, 0, 2, 10) },
        { "Center.X", 0, Rect(-5, 0, 10, 10) },
        { "Size.Y", 4, Rect(0, 0, 10, 4) },
        { "BottomRight.X", 6, Rect(0, 0, 6, 10) },
    };
    // Members visited after the changed one must not bring old values back. With Left set to 2 the
    // width becomes 8, and a stale Size.X of 10 written afterwards would undo that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        PropertyProbe probe;
        probe.replacements[c.member] = c.value;
        Rect r(0, 0, 10, 10);
        r.Serialize(&probe);
        EXPECT_EQ(r, c.expected);
    }
}
