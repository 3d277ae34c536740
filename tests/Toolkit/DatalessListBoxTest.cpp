// The dataless list: selection rules, row painting events, scrolling to a row and keyboard moves.
#include "Toolkit/DatalessListBox.h"
#include "FakeBackend.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/ScrollBar.h"

#include <gtest/gtest.h>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Counts selection events and, in the measure pass, makes one row taller.
class RowOwner : public gui_event_handler {
public:
    // Tests compare this running total, so an action that must stay silent shows up as an
    // unchanged number.
    int32_t selects = 0;
    int32_t tallRow = -1;
    std::vector<std::string> rows;

    void on_select(gui_event&, void*) override { ++selects; }
    void on_item_draw(gui_event& e, void*) override
    {
        // One slot serves two passes: with measure set the handler may write the row's height back
        // into the event, otherwise the event asks for drawing at a settled place.
        auto& row = static_cast<gui_row_event&>(e);
        if (row.measure && row.row == tallRow)
            row.rect.height = 40;
        // An entry reads row@top+height, so row 1 drawn at y 20 with height 40 becomes "1@20+40".
        if (!row.measure)
            rows.push_back(
                std::to_string(row.row) + "@" + std::to_string(row.rect.y) + "+" + std::to_string(row.rect.height));
    }
};

class DatalessListBox : public testing::Test {
protected:
    void SetUp() override
    {
        // Rows of 20 pixels in a canvas 100 high mean five default rows fit, which the expected
        // scroll positions below rest on.
        gui_dataless_options options;
        options.row_height = 20;
        list = std::make_unique<gui_dataless_listbox>(options);
        list->connect(&owner, nullptr);
        list->get_canvas()->set_current_size({ 100, 100 });
    }

    void paint()
    {
        gui_paint_event record;
        record.sender = list->get_canvas();
        // The bar position is negated because scrolling down moves the content up: at position 40,
        // row 2 lands at y 0.
        list->draw_content(record, 0, -list->get_vertical_bar()->get_position());
    }

    // Declared before the list so that it is destroyed after it. Its constructor also installs it
    // as the current back-end before SetUp builds the list.
    FakeBackend backend;
    RowOwner owner;
    std::unique_ptr<gui_dataless_listbox> list;
};

TEST_F(DatalessListBox, SetCountDropsSelectedRowsPastTheEnd)
{
    list->set_count(10);
    list->select(1);
    list->select(5);
    list->set_count(3);
    std::vector<int32_t> rows;
    EXPECT_EQ(list->get_selected_indices(rows), 1);
    EXPECT_EQ(rows, (std::vector<int32_t> { 1 }));
}

TEST_F(DatalessListBox, SelectAddsToTheSelection)
{
    list->set_count(10);
    list->select(2);
    list->select(4);
    // Row 4 is already selected, so this call raises no event and the count stays at 2.
    list->select(4);
    EXPECT_EQ(list->get_selection(), 2);
    EXPECT_TRUE(list->is_selected(4));
    EXPECT_EQ(owner.selects, 2);
    // Row 7 was not selected, so nothing changes and no event follows.
    list->deselect(7);
    EXPECT_EQ(owner.selects, 2);
    list->clear();
    EXPECT_EQ(owner.selects, 2);
    EXPECT_EQ(list->get_selection(), -1);
}

TEST_F(DatalessListBox, PressSelectsTheRowUnderThePointerOnly)
{
    list->set_count(3);
    paint();
    // With rows of 20 pixels, y 25 falls in row 1 (20 to 39), and so does the press at y 30, which
    // therefore raises no second event. Three rows end at y 60, so y 90 hits no row and leaves the
    // selection alone.
    list->handle_mouse_down({ 5, 25 });
    EXPECT_EQ(list->get_selection(), 1);
    EXPECT_EQ(owner.selects, 1);
    list->handle_mouse_down({ 5, 30 });
    EXPECT_EQ(owner.selects, 1);
    list->handle_mouse_down({ 5, 90 });
    EXPECT_EQ(list->get_selection(), 1);
    EXPECT_EQ(owner.selects, 1);
}

TEST_F(DatalessListBox, ScrollToRowMovesTheBarJustEnough)
{
    list->set_count(10);
    paint();
    struct Step {
        int32_t row;
        int32_t value;
    };
    // Row 7 ends at 160, and 160 - 100 = 60 puts it at the bottom. Row 2 starts at 40, above that
    // view, so the bar goes back to 40. Row 4 (80 to 100) is then already inside 40 to 140 and
    // nothing moves.
    for (Step step : { Step { 7, 60 }, Step { 2, 40 }, Step { 4, 40 } }) {
        SCOPED_TRACE(step.row);
        list->scroll_to_row(step.row);
        EXPECT_EQ(list->get_vertical_bar()->get_position(), step.value);
    }
}

TEST_F(DatalessListBox, AMeasuredHeightHoldsForDrawingHitTestAndScrolling)
{
    list->set_count(10);
    owner.tallRow = 1;
    paint();
    // The extra 20 pixels of row 1 push later rows down. Row 4 starts exactly on the canvas's
    // lower edge at 100 and is still drawn; row 5 would start at 120 and is not.
    EXPECT_EQ(owner.rows, (std::vector<std::string> { "0@0+20", "1@20+40", "2@60+20", "3@80+20", "4@100+20" }));
    EXPECT_EQ(list->row_at({ 0, 55 }), 1);
    EXPECT_EQ(list->row_at({ 0, 65 }), 2);
    // Row 4 now ends at 120, so the bar needs 120 - 100 = 20; with untouched heights it would have
    // stayed at 0.
    list->scroll_to_row(4);
    EXPECT_EQ(list->get_vertical_bar()->get_position(), 20);
}

TEST_F(DatalessListBox, KeysMoveTheSelectionWithinTheRows)
{
    list->set_count(4);
    struct Key {
        uint16_t key;
        int32_t row;
    };
    // Up with nothing selected selects row 0; Down on the last row keeps it.
    for (Key k : { Key { 111, 0 }, Key { 112, 1 }, Key { 108, 3 }, Key { 112, 3 }, Key { 105, 0 }, Key { 50, 0 } }) {
        SCOPED_TRACE(k.key);
        list->handle_key_down(k.key);
        EXPECT_EQ(list->get_selection(), k.row);
    }
    // Six keys give four changes: none to 0, 0 to 1, 1 to 3 and 3 to 0. The second 112 and the
    // final 50 leave the row as it was.
    EXPECT_EQ(owner.selects, 4);
}

} // namespace
