// Value records: pairs, rectangles and colours.
#include "Toolkit/Rect.h"

#include "Toolkit/Color.h"

#include <gtest/gtest.h>

using namespace Toolkit;

TEST(gui_size, DefaultMeansNotSet)
{
    EXPECT_TRUE(gui_size().is_default());
    EXPECT_FALSE(gui_size(0, -1).is_default());
    EXPECT_TRUE(gui_size(1, 1).is_positive());
    EXPECT_FALSE(gui_size(1, 0).is_positive());
    EXPECT_EQ(gui_point(), gui_point(0, 0));
}

TEST(gui_size, ArithmeticIsComponentWise)
{
    gui_size a(7, -7);
    EXPECT_EQ(a + gui_size(1, 2), gui_size(8, -5));
    EXPECT_EQ(a - gui_size(1, 2), gui_size(6, -9));
    EXPECT_EQ(a * gui_size(2, 3), gui_size(14, -21));
    EXPECT_EQ(a / gui_size(2, 2), gui_size(3, -3)); // truncated toward zero
    EXPECT_EQ(a * 2, gui_size(14, -14));
    EXPECT_EQ(a / 2, gui_size(3, -3));
    EXPECT_EQ(a.max({ 0, 0 }), gui_size(7, 0));
    EXPECT_EQ(a.min({ 0, 0 }), gui_size(0, -7));
    EXPECT_EQ(a.only_width(), gui_size(7, 0));
    EXPECT_EQ(a.only_height(), gui_size(0, -7));
    gui_point p(1, 2);
    p += gui_point(3, 4);
    p.add_x(1);
    EXPECT_EQ(p, gui_point(5, 6));
    EXPECT_NE(p, gui_point(5, 7));
}

TEST(gui_size, LessNeedsBothComponentsSmaller)
{
    EXPECT_TRUE(gui_size(1, 1) < gui_size(2, 2));
    EXPECT_FALSE(gui_size(1, 2) < gui_size(2, 2));
    EXPECT_FALSE(gui_size(3, 1) < gui_size(2, 2));
}

TEST(gui_rect, ContainsExcludesRightAndBottomEdges)
{
    gui_rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains({ 9, 9 }));
    EXPECT_TRUE(r.contains({ 0, 0 }));
    EXPECT_FALSE(r.contains({ 10, 0 }));
    EXPECT_FALSE(r.contains({ 0, 10 }));
    EXPECT_FALSE(r.contains({ -1, 5 }));
}

TEST(gui_rect, CornersAndCentre)
{
    gui_rect r(gui_point(2, 3), gui_point(7, 10));
    EXPECT_EQ(r, gui_rect(2, 3, 5, 7));
    EXPECT_EQ(r.top_right(), gui_point(6, 3));
    EXPECT_EQ(r.bottom_left(), gui_point(2, 9));
    EXPECT_EQ(r.bottom_right(), gui_point(6, 9));
    EXPECT_EQ(r.centre(), gui_point(4, 6));
    EXPECT_EQ(r.right(), 7);
    EXPECT_EQ(r.bottom(), 10);
    EXPECT_EQ(gui_rect(gui_point(1, 1), gui_size(2, 3)), gui_rect(1, 1, 2, 3));
}

TEST(gui_rect, IntersectionAndTouching)
{
    struct Case {
        gui_rect a, b, expected;
        bool intersects;
    } cases[] = {
        { { 0, 0, 10, 10 }, { 10, 0, 5, 5 }, { 0, 0, 0, 0 }, true }, // touching counts
        { { 0, 0, 10, 10 }, { 5, 5, 10, 10 }, { 5, 5, 5, 5 }, true },
        { { 0, 0, 10, 10 }, { 11, 0, 5, 5 }, { 0, 0, 0, 0 }, false },
        { { 0, 0, 10, 10 }, { 2, 3, 4, 5 }, { 2, 3, 4, 5 }, true },
        { { 0, 0, 10, 10 }, { 0, -6, 10, 5 }, { 0, 0, 0, 0 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y);
        EXPECT_EQ(c.a.intersection(c.b), c.expected);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.intersects(c.a), c.intersects);
    }
}

TEST(gui_color, WordLayoutAndNativeValue)
{
    gui_color c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.word(), 0x44332211u);
    EXPECT_EQ(gui_color(0x44332211u), c);
    EXPECT_EQ(c.native(), 0x332211u);
    EXPECT_EQ(gui_color(), gui_color(0u));
}

TEST(gui_color, LerpTruncatesTowardZero)
{
    gui_color from(0, 100, 200, 255);
    gui_color to(255, 0, 201, 0);
    EXPECT_EQ(from.lerp(to, 0.5f), gui_color(127, 50, 200, 127));
    EXPECT_EQ(from.lerp(to, 0.0f), from);
    EXPECT_EQ(from.lerp(to, 1.0f), to);
}
