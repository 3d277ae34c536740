// Boxes: normalizing constructor, face setters, containment on three axes, touching intersection and unions.
#include "API/Root/values/Box.h"

#include "ValueTestSupport.h"

#include <functional>

using Root::Box;
using Root::Vector3;

TEST(Box, New3NormalizesEachAxis)
{
    EXPECT_EQ(Box::_New3(Vector3(10, 10, 10), Vector3(-4, 6, -1)), Box(6, 10, 9, 4, 6, 1));
    EXPECT_EQ(Box::_New4(Vector3(1, 2, 3)), Box(0, 0, 0, 1, 2, 3));
}

TEST(Box, FacesCentreAndSize)
{
    const Box b(1, 2, 3, 10, 20, 30);
    EXPECT_EQ(b.Get_Right(), 11);
    EXPECT_EQ(b.Get_Bottom(), 22);
    EXPECT_EQ(b.Get_Front(), 3);
    EXPECT_EQ(b.Get_Back(), 33);
    EXPECT_EQ(b.Get_Center(), Vector3(6, 12, 18));
    EXPECT_EQ(b.Get_Size(), Vector3(10, 20, 30));
}

TEST(Box, SettersMoveOnlyWhatTheyName)
{
    struct Case {
        const char* name;
        std::function<void(Box&)> set;
        Box expected;
    };
    const Case cases[] = {
        { "Left", [](Box& b) { b.Set_Left(2); }, Box(2, 0, 0, 8, 10, 10) },
        { "Top", [](Box& b) { b.Set_Top(2); }, Box(0, 2, 0, 10, 8, 10) },
        { "Front", [](Box& b) { b.Set_Front(-2); }, Box(0, 0, -2, 10, 10, 12) },
        { "Right", [](Box& b) { b.Set_Right(2); }, Box(0, 0, 0, 2, 10, 10) },
        { "Bottom", [](Box& b) { b.Set_Bottom(3); }, Box(0, 0, 0, 10, 3, 10) },
        { "Back", [](Box& b) { b.Set_Back(4); }, Box(0, 0, 0, 10, 10, 4) },
        { "Center", [](Box& b) { b.Set_Center(Vector3()); }, Box(-5, -5, -5, 10, 10, 10) },
        { "Size", [](Box& b) { b.Set_Size(Vector3(1, 2, 3)); }, Box(0, 0, 0, 1, 2, 3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box b(0, 0, 0, 10, 10, 10);
        c.set(b);
        EXPECT_EQ(b, c.expected);
    }
}

TEST(Box, ContainsVectorTestsAllThreeAxes)
{
    const Box unit(0, 0, 0, 1, 1, 1);
    EXPECT_FALSE(unit.ContainsVector(Vector3(0.5f, 0.5f, 2)));
    EXPECT_FALSE(unit.ContainsVector(Vector3(0.5f, 0.5f, 2), true));
    EXPECT_TRUE(unit.ContainsVector(Vector3(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(unit.ContainsVector(Vector3(0.5f, 0.5f, 1)));
    EXPECT_TRUE(unit.ContainsVector(Vector3(0.5f, 0.5f, 1), true));
    EXPECT_FALSE(unit.ContainsVector(Vector3(0, 0.5f, 0.5f)));
}

TEST(Box, IntersectBoxCountsTouching)
{
    const Box b(0, 0, 0, 10, 10, 10);
    EXPECT_TRUE(b.IntersectBox(Box(10, 0, 0, 5, 5, 5)));
    EXPECT_FALSE(b.IntersectBox(Box(10.5f, 0, 0, 5, 5, 5)));
    EXPECT_FALSE(b.IntersectBox(Box(0, 0, -6, 5, 5, 5)));
    EXPECT_TRUE(b.IntersectBox(Box(2, 2, 2, 1, 1, 1)));
}

TEST(Box, ExpandBoxGrowsOrReplaces)
{
    Box b(0, 0, 0, 10, 10, 10);
    b.ExpandBox(Box(5, -5, 20, 10, 10, 1));
    EXPECT_EQ(b, Box(0, -5, 0, 15, 15, 21));
    const Box other(-1, -2, -3, 0.5f, 0.25f, 7);
    b.ExpandBox(other, true);
    EXPECT_EQ(b, other);
}

TEST(Box, SerializesFieldsAndDerivedPropertiesForProcessors)
{
    const Box b(1, 2, 3, 4, 5, 0);
    EXPECT_EQ(ReadXML(WrittenXML(b), Box(9, 9, 9, 9, 9, 9)), b);
    EXPECT_EQ(ReadBinary<Box>(WrittenBinary(b)), b);
    PropertyProbe probe;
    probe.replacements["Back"] = 4;
    Box walked(0, 0, 0, 10, 10, 10);
    walked.Serialize(&probe);
    EXPECT_EQ(walked, Box(0, 0, 0, 10, 10, 4));
    const std::vector<std::string> expected
        = { "X", "Y", "Z", "Width", "Height", "Depth", "Left", "Top", "Right", "Bottom", "Front", "Back", "Center.X",
              "Center.Y", "Center.Z", "Center.Length", "Size.X", "Size.Y", "Size.Z", "Size.Length" };
    EXPECT_EQ(probe.seen, expected);
}
