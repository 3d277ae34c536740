// Sizer layouts: rows, columns, grids, tables and fills with weights, minimums and remainders.
#include "Toolkit/Sizer.h"

#include "Toolkit/Spacer.h"
#include "Toolkit/TestWidgets.h"
#include "Toolkit/Window.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Checks sizer layouts against recorded windows. A LayoutCase names a sizer configuration, an area
// and children; Lay turns it into test widgets, adds them without a layout, resizes the sizer and
// reads the rectangles back, and the SizerLayout suite compares them with the expected list. The
// separate tests cover minimum sizes, nested sizers, spacers, borders and odd configurations.
// Sizers are given their children by address, so children are removed again before either side
// goes out of scope.
struct Child {
    // The widget's best size. A weighted child is held at it when its share is smaller: a 40 wide
    // child stays 40 where its share would be 25.
    gui_size natural;
    uint8_t alignment;
    // Share of the space that unweighted children leave free; 0 takes no share. Weights 1 and 3
    // split 100 into 25 and 75.
    int32_t weight;
    // A current size given before the layout, or (-1, -1).
    gui_size current;
};

struct LayoutCase {
    // Also becomes the test's name suffix, so it must be unique in the suite and use only letters,
    // digits and underscores.
    const char* name;
    uint32_t flags;
    int32_t count;
    gui_size area;
    std::vector<Child> children;
    std::vector<gui_rect> expected;
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const gui_rect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

// Lays the children out in a sizer of the case's inner size and answers each child's window rectangle.
std::vector<gui_rect> Lay(FakeBackend& backend, const LayoutCase& c)
{
    gui_sizer sizer(c.flags, c.count);
    std::vector<std::unique_ptr<TestWidget>> children;
    for (const Child& spec : c.children) {
        children.push_back(std::make_unique<TestWidget>(backend, "child", gui_kind_button, spec.natural));
        TestWidget& child = *children.back();
        child.set_border(0);
        // A preset width of 30 on an unweighted child with a natural width of 10 reserves a 30
        // wide slot, so the next child starts at x 30.
        if (!spec.current.is_default())
            child.apply_size(spec.current.width, spec.current.height, true);
        // The false puts off the layout, so the preset sizes are still in place when the resize
        // below runs.
        sizer.add_child(&child, spec.alignment, spec.weight, false);
    }
    // Resizing from the empty size lays the children out once.
    sizer.resize(c.area.width, c.area.height, true);
    std::vector<gui_rect> rects;
    for (auto& child : children) {
        rects.emplace_back(child->window()->position, child->get_current_size());
        // The vector is declared after the sizer and so destroyed first; detaching here keeps the
        // sizer from holding pointers to dead widgets. Later rectangles are read after earlier
        // children are gone, which relies on removal not moving the rest.
        sizer.remove_child(child.get());
    }
    return rects;
}

} // namespace

class SizerLayout : public testing::TestWithParam<LayoutCase> {
protected:
    FakeBackend backend;
};

TEST_P(SizerLayout, PlacesChildren)
{
    const LayoutCase& c = GetParam();
    std::vector<gui_rect> rects = Lay(backend, c);
    // Stops here on a mismatch, because the loop indexes both lists by the same i.
    ASSERT_EQ(rects.size(), c.expected.size());
    for (size_t i = 0; i < rects.size(); ++i)
        EXPECT_EQ(rects[i], c.expected[i]) << "child " << i;
}

// 100 over three equal weights is 33 with 1 left, which goes to the first child. 101 less a fixed
// 10 gives 45 twice, and the odd pixel stays unused because the first child has no weight. A
// uniform grid gives it to the last column, 50 and 51. A clamped child shrinks the others: of 90
// free, 50 is held and 40 remains. The table shares spare space row by row: columns of 10 and 20
// in 60 leave 30, which widens the first item of row one to 40 and the second of row two to 50.
INSTANTIATE_TEST_SUITE_P(gui_sizer, SizerLayout,
    testing::Values(LayoutCase { "RowSharesWithRemainderToFirst", gui_sizer_row, 1, { 100, 20 },
                        { { { 10, 10 }, 0x40, 1, {} }, { { 10, 10 }, 0x40, 1, {} }, { { 10, 10 }, 0x40, 1, {} } },
                        { { 0, 0, 34, 10 }, { 34, 0, 33, 10 }, { 67, 0, 33, 10 } } },
        LayoutCase { "RowByWeights", gui_sizer_row, 1, { 100, 20 },
            { { { 10, 10 }, 0x40, 1, {} }, { { 10, 10 }, 0x40, 3, {} } }, { { 0, 0, 25, 10 }, { 25, 0, 75, 10 } } },
        LayoutCase { "RowHoldsChildAtBestAndSharesTheRest", gui_sizer_row, 1, { 100, 20 },
            { { { 40, 10 }, 0x40, 1, {} }, { { 10, 10 }, 0x40, 3, {} } }, { { 0, 0, 40, 10 }, { 40, 0, 60, 10 } } },
        LayoutCase { "RowRemainderOnlyWhenFirstExpands", gui_sizer_row, 1, { 101, 20 },
            { { { 10, 10 }, 0x06, 0, { 10, 10 } }, { { 10, 10 }, 0x40, 1, {} }, { { 10, 10 }, 0x40, 1, {} } },
            { { 0, 0, 10, 10 }, { 10, 0, 45, 10 }, { 55, 0, 45, 10 } } },
        LayoutCase { "RowKeepsLargerCurrentWidthAsSlot", gui_sizer_row, 1, { 100, 20 },
            { { { 10, 10 }, 0x06, 0, { 30, 10 } }, { { 10, 10 }, 0x06, 0, {} } },
            { { 0, 0, 10, 10 }, { 30, 0, 10, 10 } } },
        LayoutCase { "RowExpandWithoutWeightKeepsCurrentWidth", gui_sizer_row, 1, { 100, 20 },
            { { { 10, 10 }, 0x44, 0, { 30, 10 } }, { { 10, 10 }, 0x06, 0, {} } },
            { { 0, 0, 30, 10 }, { 30, 0, 10, 10 } } },
        LayoutCase { "RowCentresVerticallyInTheFullHeight", gui_sizer_row, 1, { 50, 30 },
            { { { 10, 10 }, 0x22, 0, {} }, { { 10, 10 }, 0x82, 0, {} } }, { { 0, 10, 10, 10 }, { 10, 0, 10, 30 } } },
        LayoutCase { "ColumnCentresAndStretchesAcross", gui_sizer_column, 1, { 100, 60 },
            { { { 20, 10 }, 0x14, 0, {} }, { { 20, 10 }, 0x44, 0, {} } }, { { 40, 0, 20, 10 }, { 0, 10, 100, 10 } } },
        LayoutCase { "ColumnByWeightsWithClamp", gui_sizer_column, 1, { 30, 100 },
            { { { 10, 50 }, 0x82, 1, {} }, { { 10, 10 }, 0x82, 1, {} }, { { 10, 10 }, 0x06, 0, { 10, 10 } } },
            { { 0, 0, 10, 50 }, { 0, 50, 10, 40 }, { 0, 90, 10, 10 } } },
        LayoutCase { "UniformGridGivesRemainderToLastColumnAndRow", gui_sizer_grid, 2, { 101, 51 },
            { { { 5, 5 }, 0xC0, 0, {} }, { { 5, 5 }, 0xC0, 0, {} }, { { 5, 5 }, 0xC0, 0, {} } },
            { { 0, 0, 50, 25 }, { 50, 0, 51, 25 }, { 0, 25, 50, 26 } } },
        LayoutCase { "UniformGridCentresInCells", gui_sizer_grid, 2, { 100, 40 },
            { { { 10, 10 }, 0x30, 0, {} }, { { 10, 10 }, 0x30, 0, {} } }, { { 20, 15, 10, 10 }, { 70, 15, 10, 10 } } },
        LayoutCase { "TableOfOneColumnStacksRows", gui_sizer_table, 1, { 50, 40 },
            { { { 10, 5 }, 0x06, 0, {} }, { { 20, 7 }, 0x06, 0, {} }, { { 15, 6 }, 0x06, 0, {} } },
            { { 0, 0, 10, 5 }, { 0, 5, 20, 7 }, { 0, 12, 15, 6 } } },
        LayoutCase { "TableSharesExtraAmongExpandingItems", gui_sizer_table, 2, { 60, 50 },
            { { { 10, 10 }, 0x44, 0, {} }, { { 20, 10 }, 0x06, 0, {} }, { { 10, 20 }, 0x06, 0, {} },
                { { 5, 5 }, 0xC0, 0, {} } },
            { { 0, 0, 40, 10 }, { 40, 0, 20, 10 }, { 0, 10, 10, 20 }, { 10, 10, 50, 40 } } },
        LayoutCase { "FillGivesTheFirstChildEverything", gui_sizer_fill, 1, { 80, 60 },
            { { { 10, 10 }, 0xC0, 0, {} }, { { 10, 10 }, 0xC0, 0, {} } }, { { 0, 0, 80, 60 }, { 0, 0, 0, 0 } } },
        LayoutCase { "ManualLeavesChildrenAlone", gui_sizer_manual | gui_sizer_fill, 1, { 80, 60 },
            { { { 10, 10 }, 0xC0, 0, {} } }, { { 0, 0, 0, 0 } } }),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Works 10x20, 30x5 and 20x10 through each layout. A row adds widths and takes the tallest, 60x20;
// a column does the reverse, 30x35. The grid makes every cell 30x20 and needs two by two of them.
// The table sizes columns and rows separately, widths 20 and 30, heights 20 and 10, so 50x30. Fill
// asks for nothing.
TEST(gui_sizer, MinimumSizesFollowTheStrategy)
{
    FakeBackend backend;
    struct Case {
        uint32_t flags;
        int32_t count;
        gui_size minimum;
    } cases[] = {
        { gui_sizer_row, 1, { 60, 20 } },
        { gui_sizer_column, 1, { 30, 35 } },
        { gui_sizer_grid, 2, { 60, 40 } },
        { gui_sizer_table, 2, { 50, 30 } },
        { gui_sizer_fill, 1, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        gui_sizer sizer(c.flags, c.count);
        TestWidget a(backend, "a", gui_kind_button, { 10, 20 }), b(backend, "b", gui_kind_button, { 30, 5 });
        TestWidget d(backend, "d", gui_kind_button, { 20, 10 });
        for (TestWidget* w : { &a, &b, &d }) {
            w->set_border(0);
            sizer.add_child(w, 0x30, 0, false);
        }
        sizer.fit(false);
        EXPECT_EQ(sizer.get_children_min_size(), c.minimum);
        for (TestWidget* w : { &a, &b, &d })
            sizer.remove_child(w);
    }
}

// Passing true lays out at once, and the growth climbs from the inner to the outer sizer without a
// resize call.
TEST(gui_sizer, AddingWithRelayoutGrowsTheSizerAndItsParents)
{
    FakeBackend backend;
    gui_sizer outer(gui_sizer_column, 1), inner(gui_sizer_row, 1);
    inner.set_border(0);
    outer.add_child(&inner, 0x40, 0, true);
    TestWidget a(backend, "a", gui_kind_button, { 30, 20 }), b(backend, "b", gui_kind_button, { 40, 10 });
    a.set_border(0);
    b.set_border(0);
    inner.add_child(&a, 0x06, 0, true);
    inner.add_child(&b, 0x06, 0, true);
    EXPECT_EQ(inner.get_current_size(), gui_size(70, 20));
    EXPECT_EQ(outer.get_current_size(), gui_size(70, 20));
    // get_size counts the sizer's own border, 10 more in each direction, while get_current_size
    // leaves it out.
    EXPECT_EQ(outer.get_size(), gui_size(80, 30));
    EXPECT_EQ(b.window()->position, gui_point(30, 0));
    inner.remove_child(&a);
    inner.remove_child(&b);
    outer.remove_child(&inner);
}

TEST(gui_sizer, SpacersTakeSpaceWithoutAWindow)
{
    FakeBackend backend;
    gui_sizer row(gui_sizer_row, 1);
    gui_spacer spacer(25, 5);
    spacer.set_border(0);
    TestWidget w(backend, "w", gui_kind_button, { 10, 10 });
    w.set_border(0);
    row.add_child(&spacer, 0x06, 0, false);
    row.add_child(&w, 0x06, 0, false);
    row.resize(100, 10, true);
    EXPECT_FALSE(spacer.has_native_widget());
    EXPECT_EQ(spacer.get_kind(), gui_kind_spacer);
    // The spacer has no window to inspect, so its 25 pixels show only in where the next widget
    // starts.
    EXPECT_EQ(w.window()->position, gui_point(25, 0));
    row.remove_child(&spacer);
    row.remove_child(&w);
}

TEST(gui_sizer, InsideAWindowItHasNoBorder)
{
    FakeBackend backend;
    gui_window window("w", 0, 0, 300, 200, 0);
    gui_sizer sizer(gui_sizer_column, 1);
    EXPECT_EQ(sizer.get_border_flags(), gui_border_all);
    window.add_child(&sizer, 0xC0, 0, false);
    // Adding the sizer to a window switches its border off on every side, which is why the two
    // sizes compared next agree.
    EXPECT_EQ(sizer.get_border_flags(), gui_border_none);
    EXPECT_EQ(sizer.get_size(), sizer.get_current_size());
    window.remove_child(&sizer);
}

TEST(gui_sizer, UnsupportedFlagsAreReported)
{
    FakeBackend backend;
    testing::internal::CaptureStderr();
    gui_sizer sizer(gui_sizer_double_buffered, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "This is not a supported sizer configuration.\n");
    EXPECT_EQ(sizer.get_column_count(), 1);
    TestWidget w(backend, "w");
    // With no layout chosen, adding, resizing and fitting must still finish and leave nothing
    // pending.
    sizer.add_child(&w, 0x30, 0, true);
    sizer.resize(50, 50, true);
    sizer.fit(true);
    EXPECT_FALSE(sizer.is_layout_pending());
    // Reading the captured text ended the first capture, so a second one is needed to show that
    // switching to a supported layout writes nothing.
    testing::internal::CaptureStderr();
    sizer.set_style_flags(gui_sizer_row);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    sizer.remove_child(&w);
}

TEST(gui_sizer, TypeAndKind)
{
    FakeBackend backend;
    gui_sizer sizer(gui_sizer_row, 3);
    EXPECT_STREQ(sizer.get_type_name(), "gui_sizer");
    EXPECT_EQ(sizer.get_kind(), gui_kind_sizer);
    EXPECT_TRUE(sizer.is_container());
    EXPECT_EQ(sizer.get_column_count(), 3);
    EXPECT_TRUE(Fake(sizer.get_native_widget())->visible);
}

TEST(gui_sizer, CountStaysAtLeastOne)
{
    FakeBackend backend;
    gui_sizer grid(gui_sizer_grid, 2);
    TestWidget a(backend, "a", gui_kind_button, { 10, 10 }), b(backend, "b", gui_kind_button, { 10, 10 });
    a.set_border(0);
    b.set_border(0);
    grid.add_child(&a, 0xC0, 0, false);
    grid.add_child(&b, 0xC0, 0, false);
    // Falls back to one column, so the children stack: a height of 60 gives two rows of 30, and
    // the second child starts at y 30 with the full width of 40.
    grid.set_column_count(0);
    EXPECT_EQ(grid.get_column_count(), 1);
    grid.resize(40, 60, true);
    EXPECT_EQ(b.window()->position, gui_point(0, 30));
    EXPECT_EQ(b.get_current_size(), gui_size(40, 30));
    grid.remove_child(&a);
    grid.remove_child(&b);
}
