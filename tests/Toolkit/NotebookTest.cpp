// The notebook over the recording back-end: pages, selection, removal, strip layout, overflow and input.
#include "Toolkit/Notebook.h"

#include "ReportCapture.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/TestWidgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Toolkit;
using namespace Toolkit::Testing;
using ToolkitTest::ReportedLines;

namespace {

// Runs the notebook without drawing: pages are test widgets, captions have fixed sizes, and clicks
// and wheel turns are raised on its canvas as events. Tab positions come from Layout, so a test
// calls it before it checks geometry or clicks on a tab, and again after a change that moves tabs.
// The event handler counts selections and keeps the index of each closed tab, so tests see both
// what the notebook did and what it reported.
class TabEvents : public gui_event_handler {
public:
    void on_select(gui_event&, void*) override { ++selections; }
    void on_tab_close(gui_index_event& event, void*) override
    {
        closed.push_back(event.index);
        // Marking the event handled does not keep the tab open, which the test of close marks
        // relies on.
        event.set_handled();
    }
    int selections = 0;
    std::vector<int32_t> closed;
};

// Captions measure 6 pixels per byte and 14 high, so "abcde" makes a tab of 40 x 24.
gui_size Measure(const std::string& text, gui_font*)
{
    // The font is ignored, so a null one will do. A tab adds 10 to each direction: 5 * 6 + 10 = 40
    // wide and 14 + 10 = 24 high.
    return { int32_t(text.size()) * 6, 14 };
}

class Notebook : public testing::Test {
protected:
    // The caller owns the notebook, so it is destroyed at the end of the test body, before the
    // pages and the event handler it refers to. Border 0 keeps the canvas at the full size given.
    std::unique_ptr<gui_notebook> Make(
        int32_t side = gui_notebook_top, int32_t options = 0, gui_size size = { 100, 80 })
    {
        auto notebook = std::make_unique<gui_notebook>(gui_notebook_config {}, side, options);
        notebook->set_border(0);
        notebook->apply_size(size.width, size.height, true);
        notebook->connect(&events, nullptr);
        return notebook;
    }

    // The fixture keeps the widget, so the pointer stays valid when the vector grows and after the
    // notebook has removed the page. Tests can therefore still ask whether a removed page is
    // visible.
    TestWidget* Page(const std::string& name, gui_size natural = { 0, 0 })
    {
        pages.push_back(std::make_unique<TestWidget>(backend, name, gui_kind_button, natural));
        pages.back()->set_border(0);
        return pages.back().get();
    }

    // Lays out for the canvas's current size, with Measure in place of a real font.
    void Layout(gui_notebook& notebook) { notebook.layout_tabs(notebook.get_canvas()->get_size(), Measure); }

    // The position is relative to the canvas, like the tab areas it is aimed at.
    void Click(gui_notebook& notebook, gui_point at, int32_t button = 1)
    {
        gui_mouse_event click;
        click.sender = notebook.get_canvas();
        click.position = at;
        click.button = button;
        gui_object::raise_event(click, gui_slot::on_click);
    }

    // A positive dy moves back towards the first tab, a negative one towards the last.
    void Wheel(gui_notebook& notebook, double dx, double dy)
    {
        gui_wheel_event wheel;
        wheel.sender = notebook.get_canvas();
        wheel.dx = dx;
        wheel.dy = dy;
        gui_object::raise_event(wheel, gui_slot::on_wheel);
    }

    // Members are destroyed from the bottom up, so the pages go before the back-end they were made
    // with.
    FakeBackend backend;
    TabEvents events;
    std::vector<std::unique_ptr<TestWidget>> pages;
};

} // namespace

TEST_F(Notebook, FirstPageIsSelectedAndShown)
{
    auto notebook = Make();
    TestWidget* one = Page("one");
    TestWidget* two = Page("two");
    notebook->add_page(one, "One", nullptr, false);
    notebook->add_page(two, "Two", nullptr, false);
    EXPECT_EQ(notebook->get_selected(), 0);
    EXPECT_TRUE(one->window()->visible);
    EXPECT_FALSE(two->window()->visible);
    // The first page added is selected and raises one event; the second adds none.
    EXPECT_EQ(events.selections, 1);

    notebook->select_page(1);
    EXPECT_FALSE(one->window()->visible);
    EXPECT_TRUE(two->window()->visible);
    EXPECT_EQ(events.selections, 2);
    // Selecting the selected tab again raises nothing.
    notebook->select_page(1);
    EXPECT_EQ(events.selections, 2);
}

TEST_F(Notebook, RemovingKeepsASensibleSelection)
{
    struct Case {
        const char* name;
        int32_t selected, removed, after;
        const char* shown;
    };
    // The selection follows the page, not the number: removing 0 while "c" is selected at 2 leaves
    // "c" selected at 1. If the selected page itself goes, its successor moves into the same
    // index, or the new last page is taken when there is no successor.
    const Case cases[] = {
        { "selected last", 2, 2, 1, "b" },
        { "selected middle", 1, 1, 1, "c" },
        { "before the selected", 2, 0, 1, "c" },
        { "after the selected", 0, 2, 0, "a" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto notebook = Make();
        std::vector<TestWidget*> tabs = { Page("a"), Page("b"), Page("c") };
        for (TestWidget* page : tabs)
            notebook->add_page(page, page->get_name(), nullptr, false);
        notebook->select_page(c.selected);
        notebook->remove_page(c.removed);
        EXPECT_EQ(notebook->get_count(), 2);
        EXPECT_EQ(notebook->get_selected(), c.after);
        for (TestWidget* page : tabs) {
            // Looks just at the page expected to show; the others are passed over.
            if (page->get_name() != c.shown)
                continue;
            EXPECT_TRUE(page->window()->visible);
        }
    }
}

TEST_F(Notebook, BadIndicesReportAnEmptyLine)
{
    auto notebook = Make();
    for (const char* name : { "a", "b", "c" })
        notebook->add_page(Page(name), name, nullptr, false);
    std::vector<std::string> lines = ReportedLines([&] {
        notebook->select_page(5);
        notebook->remove_page(3);
        notebook->remove_page(-1);
    });
    // Each of the three calls reports one line with no text and changes nothing.
    EXPECT_EQ(lines, (std::vector<std::string> { "", "", "" }));
    EXPECT_EQ(notebook->get_selected(), 0);
    EXPECT_EQ(notebook->get_count(), 3);
}

TEST_F(Notebook, PlacesStripPaneAndTabsBySide)
{
    struct Case {
        int32_t side;
        gui_rect strip, page, tab;
    };
    // The pane overlaps the strip by one pixel and the page lies 5 pixels inside it. For the left
    // side that gives x = 40 - 1 + 5 = 44 and width = 200 - 39 - 10 = 151; for the top, y = 24 - 1
    // + 5 = 28 and height = 100 - 23 - 10 = 67. Strips on the right and bottom start at 200 - 40 =
    // 160 and 100 - 24 = 76.
    const Case cases[] = {
        { gui_notebook_left, { 0, 0, 40, 100 }, { 44, 5, 151, 90 }, { 0, 0, 40, 24 } },
        { gui_notebook_top, { 0, 0, 200, 24 }, { 5, 28, 190, 67 }, { 0, 0, 40, 24 } },
        { gui_notebook_right, { 160, 0, 40, 100 }, { 5, 5, 151, 90 }, { 160, 0, 40, 24 } },
        { gui_notebook_bottom, { 0, 76, 200, 24 }, { 5, 5, 190, 67 }, { 0, 76, 40, 24 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        auto notebook = Make(c.side, 0, { 200, 100 });
        TestWidget* page = Page("page");
        notebook->add_page(page, "abcde", nullptr, false);
        Layout(*notebook);
        EXPECT_EQ(notebook->get_strip_area(), c.strip);
        EXPECT_EQ(notebook->get_page_area(), c.page);
        EXPECT_EQ(notebook->get_tab(0).tab_area, c.tab);
        EXPECT_EQ(notebook->get_max_offset(), 0);
        // The page moves into the page area at the next page layout.
        EXPECT_EQ(notebook->layout_page(), 0);
        EXPECT_EQ(page->window()->position, c.page.position());
        EXPECT_EQ(page->get_current_size(), c.page.size());
    }
}

TEST_F(Notebook, OwnSizeTabsStandAgainstThePane)
{
    struct Case {
        int32_t side;
        gui_rect first, second;
    };
    // "ab" makes a tab of 2 * 6 + 10 = 22. On the left it is moved to 40 - 22 = 18, so that its
    // right edge meets the pane; on the right it starts at the pane and needs no shift.
    const Case cases[] = {
        { gui_notebook_left, { 18, 0, 22, 24 }, { 0, 24, 40, 24 } },
        { gui_notebook_right, { 160, 0, 22, 24 }, { 160, 24, 40, 24 } },
        { gui_notebook_top, { 0, 0, 22, 24 }, { 22, 0, 40, 24 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        auto notebook = Make(c.side, gui_notebook_own_size, { 200, 100 });
        notebook->add_page(Page("a"), "ab", nullptr, false);
        notebook->add_page(Page("b"), "abcde", nullptr, false);
        Layout(*notebook);
        EXPECT_EQ(notebook->get_tab(0).tab_area, c.first);
        EXPECT_EQ(notebook->get_tab(1).tab_area, c.second);
    }
}

TEST_F(Notebook, OverflowingStripScrollsWithArrowsAndWheel)
{
    auto notebook = Make();
    for (const char* name : { "a", "b", "c", "d" })
        notebook->add_page(Page(name), "abcde", nullptr, false);
    Layout(*notebook);
    // The last of four 40 pixel tabs ends on pixel 159, two arrows take 16 each and the canvas is
    // 100 wide, which gives 91.
    EXPECT_EQ(notebook->get_max_offset(), 159 + 32 - 100);
    EXPECT_EQ(notebook->get_strip_area(), gui_rect(16, 0, 68, 24));
    EXPECT_EQ(notebook->get_arrow_area(0), gui_rect(0, 0, 16, 23));
    EXPECT_EQ(notebook->get_arrow_area(1), gui_rect(84, 0, 16, 23));
    EXPECT_EQ(notebook->get_tab(0).tab_area, gui_rect(16, 0, 40, 24));
    // 16 + 3 * 40 = 136 lies beyond the strip's end at 84: tab areas are not cut to the strip.
    EXPECT_EQ(notebook->get_tab(3).tab_area, gui_rect(136, 0, 40, 24));

    // An arrow click moves by one tab, 40 pixels. The second click on the left arrow finds the
    // offset at 0 and leaves it there.
    Click(*notebook, { 90, 10 });
    EXPECT_EQ(notebook->get_offset(), 40);
    Click(*notebook, { 5, 10 });
    EXPECT_EQ(notebook->get_offset(), 0);
    Click(*notebook, { 5, 10 });
    EXPECT_EQ(notebook->get_offset(), 0);

    notebook->scroll_tabs(50);
    // One wheel step is 24 pixels: 50, 26, 2, and then -22 is cut to 0.
    for (int32_t expected : { 26, 2, 0 }) {
        Wheel(*notebook, 0, 1);
        EXPECT_EQ(notebook->get_offset(), expected);
    }
    // Ten steps would be 240 pixels, so the offset stops at the maximum.
    Wheel(*notebook, 0, -10);
    EXPECT_EQ(notebook->get_offset(), 91);

    // Selecting a tab beyond the strip scrolls it into view: by tab end + half a tab - strip end, cut.
    notebook->scroll_tabs(-100);
    // Puts the tab areas back to offset 0 before the selection below.
    Layout(*notebook);
    notebook->select_page(3);
    // Tab 3 ends at 176, so 176 + 20 - 84 = 112, which is cut to 91.
    EXPECT_EQ(notebook->get_offset(), 91);
    Layout(*notebook);
    EXPECT_EQ(notebook->get_tab(3).tab_area, gui_rect(45, 0, 40, 24));
}

TEST_F(Notebook, WheelCanSelectTabs)
{
    auto notebook = Make(gui_notebook_top, gui_notebook_wheel_selects);
    for (const char* name : { "a", "b", "c" })
        notebook->add_page(Page(name), name, nullptr, false);
    Wheel(*notebook, 0, -1);
    EXPECT_EQ(notebook->get_selected(), 1);
    // Five steps from tab 1 would pass the end, so the last tab is taken; nine steps back stop at
    // tab 0 in the same way.
    Wheel(*notebook, 0, -5);
    EXPECT_EQ(notebook->get_selected(), 2);
    Wheel(*notebook, 0, 9);
    EXPECT_EQ(notebook->get_selected(), 0);
}

TEST_F(Notebook, CloseMarksCloseEvenWhenHandled)
{
    auto notebook = Make(gui_notebook_top, 0, { 200, 100 });
    TestWidget* first = Page("first");
    notebook->add_page(first, "One", nullptr, true);
    notebook->add_page(Page("second"), "Two", nullptr, true);
    notebook->add_page(Page("third"), "Three", nullptr, false);
    Layout(*notebook);
    // "One" is 18 wide: the mark sits after the text and padding at (28, 9), 7 x 7, hit 3 pixels around it.
    EXPECT_EQ(notebook->get_tab(0).tab_area, gui_rect(0, 0, 40, 24));
    EXPECT_EQ(notebook->get_tab(0).close_area, gui_rect(25, 6, 13, 13));

    // A click on the caption, outside the close area, closes nothing.
    Click(*notebook, { 10, 10 });
    EXPECT_EQ(notebook->get_count(), 3);
    Click(*notebook, { 31, 12 });
    EXPECT_EQ(events.closed, std::vector<int32_t> { 0 });
    // The tab is gone although the handler marked the event as handled.
    EXPECT_EQ(notebook->get_count(), 2);
    EXPECT_FALSE(first->window()->visible);

    // The middle button closes a tab that shows a mark from anywhere on it, but not one without.
    Layout(*notebook);
    // "Two" now covers x from 0 to 39, so 45 hits "Three", which has no mark.
    Click(*notebook, { 45, 10 }, 2);
    EXPECT_EQ(notebook->get_count(), 2);
    Click(*notebook, { 5, 10 }, 2);
    // Both entries are 0 because the index is the tab's position at the time: "Two" had moved up
    // to the front.
    EXPECT_EQ(events.closed, (std::vector<int32_t> { 0, 0 }));
    EXPECT_EQ(notebook->get_count(), 1);
}

TEST_F(Notebook, ClicksSelectTabs)
{
    auto notebook = Make(gui_notebook_top, 0, { 200, 100 });
    for (const char* name : { "a", "b" })
        notebook->add_page(Page(name), "abcde", nullptr, false);
    // Before the first layout the tabs have no area to hit, so this click does nothing. The same
    // click after Layout falls in the second tab, which covers 40 to 79.
    Click(*notebook, { 50, 10 });
    EXPECT_EQ(notebook->get_selected(), 0);
    Layout(*notebook);
    Click(*notebook, { 50, 10 });
    EXPECT_EQ(notebook->get_selected(), 1);
    // Right of the last tab, which ends at 80, a click keeps the selection.
    Click(*notebook, { 150, 10 });
    EXPECT_EQ(notebook->get_selected(), 1);
}

TEST_F(Notebook, ShowsTheNearestPageBeforeATabWithout)
{
    auto notebook = Make(gui_notebook_top, 0, { 200, 100 });
    TestWidget* page = Page("page");
    notebook->add_page(page, "a", nullptr, false);
    notebook->add_page(nullptr, "b", nullptr, false);
    // Tab 1 is selected but has no page, so the page of tab 0 stays visible.
    notebook->select_page(1);
    EXPECT_TRUE(page->window()->visible);
    EXPECT_EQ(notebook->layout_page(), 0);
}

TEST_F(Notebook, NaturalSizeAddsTheStrip)
{
    auto notebook = Make(gui_notebook_top, 0, { 200, 100 });
    notebook->add_page(Page("a", { 50, 30 }), "abcde", nullptr, false);
    notebook->add_page(Page("b", { 20, 60 }), "abcde", nullptr, false);
    notebook->add_page(nullptr, "abcde", nullptr, false);
    Layout(*notebook);
    // The widest page (50) and the tallest (60) are taken separately, each plus 10, and the strip
    // adds 24 to the height. The tabs need 120 pixels side by side, yet the width stays 60, so the
    // strip's length does not count.
    EXPECT_EQ(notebook->get_natural_size(), gui_size(60, 70 + 24));
    auto side = Make(gui_notebook_left, 0, { 200, 100 });
    side->add_page(Page("c", { 50, 30 }), "abcde", nullptr, false);
    Layout(*side);
    // With the strip on the left, its 40 go to the width: 50 + 10 + 40 by 30 + 10.
    EXPECT_EQ(side->get_natural_size(), gui_size(60 + 40, 40));
}

TEST_F(Notebook, IgnoresCaptionsAndIconsOfMissingTabs)
{
    auto notebook = Make();
    notebook->add_page(Page("a"), "a", nullptr, false);
    // Neither 3 nor -1 names a tab, and both calls are ignored without harm to tab 0.
    notebook->set_tab_text(3, "x");
    notebook->set_tab_icon(-1, nullptr);
    notebook->set_tab_text(0, "abcde");
    Layout(*notebook);
    EXPECT_EQ(notebook->get_tab(0).tab_size, gui_size(40, 24));
}
