// The owner-drawn list box and check list box: selection and check rules, scroll update, hover and painting.
#include "Toolkit/Owner/SkinListbox.h"

#include "Toolkit/Owner/SkinCheckListbox.h"
#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinTesting.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Sizer.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

// Exercises the owner-drawn list box, and in the last test the check list box, through direct
// calls and through events sent to the drawing surface. Make creates a list of five rows and gives
// its layout a size, but the row height stays unknown until Measure paints once. Tests that turn a
// y position into a row therefore call Measure first. Positions are computed from the measured
// letter height, which is the height of a row, and the counter on the front tells how many
// selection events were raised.
class SkinListbox : public SkinTest {
protected:
    void Make(uint32_t style, gui_size size = { 120, 100 })
    {
        front.connect(&counter, nullptr);
        list.create(&front, style);
        list.get_layout()->set_current_size(size);
        list.set_items({ "zero", "one", "two", "three", "four" });
    }
    // A paint learns the row height.
    void Measure() { Paint(list.get_surface(), list.get_layout()->get_current_size()); }
    int32_t RowHeight() { return gui_painter::measure(nullptr, "M", 0).height; }
    std::vector<int32_t> Selection()
    {
        std::vector<int32_t> indices;
        list.get_selection(indices);
        return indices;
    }

    gui_widget front;
    gui_skin_listbox list;
    EventCounter counter;
};

using SkinCheckListbox = SkinTest;

} // namespace

TEST_F(SkinListbox, SelectionEventsAndSingleSelection)
{
    Make(0);
    list.select(1);
    // Selecting a selected row again raises nothing, whereas deselecting row 3, which was not
    // selected, still raises an event.
    list.select(1);
    EXPECT_EQ(counter.selects, 1);
    list.deselect(3);
    EXPECT_EQ(counter.selects, 2);
    // In a single-selection list this replaces row 1, with one event for the whole change.
    list.select(4);
    EXPECT_EQ(Selection(), std::vector<int32_t> { 4 });
    EXPECT_EQ(list.get_last_selected(), 4);
    EXPECT_EQ(list.get_selected_text(), "four");
    // Has no effect in a single-selection list, and the two indices outside 0 to 4 below are
    // ignored too; the count stays at 3.
    list.select_all();
    EXPECT_EQ(Selection(), std::vector<int32_t> { 4 });
    list.select(5);
    list.select(-1);
    EXPECT_EQ(counter.selects, 3);
}

TEST_F(SkinListbox, SelectedItemsFollowInsertsRemovalsAndReplacements)
{
    // Style 1 allows several selected rows.
    Make(1);
    list.select(1);
    list.select(3);
    counter.selects = 0;
    // Rows after the removed one move up, so "three" goes from index 3 to 2 and stays selected. No
    // event is raised, since the same items are selected.
    list.remove_item(2);
    EXPECT_EQ(Selection(), (std::vector<int32_t> { 1, 2 }));
    EXPECT_EQ(counter.selects, 0);
    // An insert at the front moves both selected rows down by one.
    list.insert_item("new", 0);
    EXPECT_EQ(Selection(), (std::vector<int32_t> { 2, 3 }));
    EXPECT_EQ(list.get_item(2), "one");
    list.set_item("ZERO", 1);
    EXPECT_EQ(Selection(), (std::vector<int32_t> { 2, 3 }));
    EXPECT_EQ(list.get_item(1), "ZERO");
    EXPECT_EQ(list.get_selected_index(), -1) << "several may be selected";
    list.select_all();
    EXPECT_EQ(Selection().size(), 5u);
}

TEST_F(SkinListbox, SortedListsInsertInOrder)
{
    Make(0);
    list.clear_items();
    // A three-way comparison as in std::string: negative when a comes first. Once it is set, the
    // index passed to insert_item no longer decides the place.
    list.compare = [](const std::string& a, const std::string& b) { return a.compare(b); };
    for (const char* text : { "pear", "apple", "plum", "fig" })
        list.insert_item(text, 0);
    EXPECT_EQ(list.get_item(0), "apple");
    EXPECT_EQ(list.get_item(1), "fig");
    EXPECT_EQ(list.get_item(2), "pear");
    EXPECT_EQ(list.get_item(3), "plum");
}

TEST_F(SkinListbox, RowsUnderThePointerAndKeys)
{
    Make(0);
    EXPECT_EQ(list.row_at(5), -1) << "before the first paint";
    Measure();
    int32_t h = RowHeight();
    EXPECT_EQ(list.row_at(h + 1), 1);
    // Five rows end at 5 * h, so one pixel further down there is no row. With rows of 16 pixels, y
    // 17 is row 1 and y 81 is none.
    EXPECT_EQ(list.row_at(5 * h + 1), -1);
    Mouse(list.get_surface(), gui_slot::on_mouse_down, 5, h + 1);
    EXPECT_TRUE(list.is_selected(1));
    // A second press on the selected row deselects it, even in a single-selection list.
    Mouse(list.get_surface(), gui_slot::on_mouse_down, 5, h + 1);
    EXPECT_FALSE(list.is_selected(1));
    Mouse(list.get_surface(), gui_slot::on_mouse_down, 5, 5 * h + 1);
    EXPECT_TRUE(Selection().empty());
    // Down with nothing selected picks the first row.
    Key(list.get_surface(), gui_slot::on_key_down, gui_key_down);
    Key(list.get_surface(), gui_slot::on_key_down, gui_key_down);
    EXPECT_EQ(Selection(), std::vector<int32_t> { 1 });
    Key(list.get_surface(), gui_slot::on_key_down, gui_key_up);
    EXPECT_EQ(Selection(), std::vector<int32_t> { 0 });
}

TEST_F(SkinListbox, ScrollBarShowsWhenRowsDoNotFit)
{
    QEN_RECORDING_BACKEND_ONLY();
    Make(0);
    std::vector<std::string> many;
    for (int i = 0; i < 20; ++i)
        many.push_back("item " + std::to_string(i));
    list.set_items(many);
    Measure();
    // The paint finds that the rows do not fit but leaves the layout to the idle handler, so the
    // scroll bar can be checked after on_idle.
    EXPECT_TRUE(list.is_layout_dirty());
    gui_app::on_idle();
    EXPECT_FALSE(list.is_layout_dirty());
    int32_t h = RowHeight();
    auto& bar = Testing::ScrollbarState(list.get_scrollbar()->get_native_widget());
    EXPECT_TRUE(list.get_scrollbar()->is_visible());
    EXPECT_EQ(bar.maximum, 20);
    // The bar counts in rows: the page is the number of whole rows in 100 pixels, 6 for rows of
    // 16.
    EXPECT_EQ(bar.page, 100 / h);
    EXPECT_EQ(list.get_surface()->get_current_size(), gui_size(120 - backend.bar_thickness, 100));
    // Scrolled rows are found under the pointer.
    list.get_scrollbar()->set_position(3);
    EXPECT_EQ(list.row_at(1), 3);
}

// Selecting scrolls the fewest rows that show the row whole; a selection made before the rows were measured
// is shown once they are.
TEST_F(SkinListbox, SelectScrollsTheRowIntoView)
{
    Make(0);
    std::vector<std::string> many;
    for (int i = 0; i < 20; ++i)
        many.push_back("item " + std::to_string(i));
    list.set_items(many);
    // Comes before Measure on purpose: the row height is not known yet, so the scrolling has to be
    // caught up later.
    list.select(18);
    Measure();
    gui_app::on_idle();
    const int32_t rows = 100 / RowHeight();
    gui_scrollbar* bar = list.get_scrollbar();
    // Row 18 becomes the last whole row in view. With 6 rows in view the position is 13, showing
    // rows 13 to 18.
    EXPECT_EQ(bar->get_position(), 18 - rows + 1);
    struct Step {
        int32_t row;
        int32_t position;
    };
    // With 6 rows in view, row 2 scrolls up to position 2, row 7 is already in view, row 19
    // scrolls down to 14, and row 14 is then the top row and moves nothing.
    for (Step step : { Step { 2, 2 }, Step { 2 + rows - 1, 2 }, Step { 19, 19 - rows + 1 },
             Step { 19 - rows + 1, 19 - rows + 1 } }) {
        SCOPED_TRACE(step.row);
        list.select(step.row);
        EXPECT_EQ(bar->get_position(), step.position);
    }
}

TEST_F(SkinListbox, HoverHighlightAndTooltip)
{
    // The list is 60 pixels wide, so the second item does not fit and the first does; only the
    // cut-off one gets a tooltip.
    Make(0x200, { 60, 100 });
    list.set_items({ "a", "a rather long item text" });
    Measure();
    int32_t h = RowHeight();
    Mouse(list.get_surface(), gui_slot::on_mouse_move, 5, 1, 0);
    EXPECT_EQ(list.get_hover_item(), 0);
    Paint(list.get_surface(), { 60, 100 });
    EXPECT_EQ(list.get_surface()->get_tooltip(), "");
    // x 50 lies well to the right of the single letter, so the background of the row is read.
    EXPECT_EQ(Pixel(50, h / 2), System(13)) << "the hovered row in the selection colour";
    EXPECT_FALSE(list.is_selected(0));
    Mouse(list.get_surface(), gui_slot::on_mouse_move, 5, h + 1, 0);
    // The tooltip is read after a paint with the new hovered row; leaving clears it without one.
    Paint(list.get_surface(), { 60, 100 });
    EXPECT_EQ(list.get_surface()->get_tooltip(), "a rather long item text");
    Mouse(list.get_surface(), gui_slot::on_mouse_leave, 5, h + 1, 0);
    EXPECT_EQ(list.get_hover_item(), -1);
    EXPECT_EQ(list.get_surface()->get_tooltip(), "");
}

TEST_F(SkinCheckListbox, ChecksFollowPressesRemovalsAndInserts)
{
    gui_widget front;
    EventCounter counter;
    front.connect(&counter, nullptr);
    gui_skin_check_listbox list;
    list.create(&front, 0, nullptr);
    list.get_layout()->set_current_size({ 120, 100 });
    list.set_items({ "a", "b", "c", "d", "e" });
    Paint(list.get_surface(), { 120, 100 });
    int32_t h = gui_painter::measure(nullptr, "M", 0).height;
    Mouse(list.get_surface(), gui_slot::on_mouse_down, 5, h + 1);
    Mouse(list.get_surface(), gui_slot::on_mouse_down, 5, 3 * h + 1);
    EXPECT_EQ(counter.selects, 2);
    // Another press on the same row removes its check and counts as a selection event as well.
    Mouse(list.get_surface(), gui_slot::on_mouse_down, 5, 3 * h + 1);
    EXPECT_FALSE(list.is_checked(3));
    EXPECT_EQ(counter.selects, 3);
    Mouse(list.get_surface(), gui_slot::on_mouse_down, 5, 5 * h + 1);
    EXPECT_EQ(counter.selects, 3) << "below the last row";
    list.check(3);
    // Rows 1 and 3 are checked here, so removing row 2 moves the second check to index 2.
    list.remove(2);
    std::vector<int32_t> checked;
    list.get_checked(checked);
    EXPECT_EQ(checked, (std::vector<int32_t> { 1, 2 }));
    list.insert("new", 0);
    // Checks keep their indices on an insert, unlike the selection of the plain list box: row 1 is
    // now "a". The call also replaces what the vector held, or the old indices would appear twice.
    list.get_checked(checked);
    EXPECT_EQ(checked, (std::vector<int32_t> { 1, 2 }));
    EXPECT_EQ(list.get_checked_text(), "a");
    EXPECT_EQ(list.get_first_checked(), 1);
    // Rows with a check box drawn by the look: checked row 1 has its mark.
    Paint(list.get_surface(), { 120, 100 });
    EXPECT_TRUE(Any({ 2, h + 1, h - 2, h - 2 }, kBlack));
    // The area is kept inside the box of unchecked row 0, so its border cannot be taken for a
    // mark: for rows of 16 pixels it is 10 by 10 from (4, 3).
    EXPECT_FALSE(Any({ 4, 1 + 2, h - 6, h - 6 }, kBlack));
}
