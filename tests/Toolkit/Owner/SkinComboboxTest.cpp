// The owner-drawn combo box: drop-down opening, choosing and sizing, item keys, field editing and painting.
#include "Toolkit/Owner/SkinCombobox.h"

#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinListbox.h"
#include "Toolkit/Owner/SkinTesting.h"
#include "Toolkit/Popup.h"
#include "Toolkit/ReportCapture.h"

#include <chrono>

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

// Runs an owner-drawn combo box on a plain front widget and follows input through its three parts:
// the edit field, the arrow button and the drop-down list. Make has to come first in a test that
// uses the shared box, because it sizes the front, creates the box and paints once; Items then
// fills the list. Events are sent to the surface of the field or of the list, and results are read
// from the box, its editor and the counter on the front.
class SkinCombobox : public SkinTest {
protected:
    void Make(uint32_t style, gui_size size = { 120, 24 })
    {
        front.set_current_size(size);
        front.connect(&counter, nullptr);
        combo.create(&front, style);
        // A first paint places the arrow button.
        Paint(combo.get_surface(), size);
    }
    void Items(int n)
    {
        std::vector<std::string> items;
        for (int i = 0; i < n; ++i)
            items.push_back("item " + std::to_string(i));
        combo.set_items(items);
    }
    // Opens without a window around the field, which is reported.
    std::vector<std::string> PressAt(int x)
    {
        return ReportedLines([&] {
            Mouse(combo.get_surface(), gui_slot::on_mouse_down, x, 5);
            Mouse(combo.get_surface(), gui_slot::on_mouse_up, x, 5);
        });
    }
    void KeyWith(uint16_t key, int32_t modifiers) { Key(combo.get_surface(), gui_slot::on_key_down, key, modifiers); }

    gui_widget front;
    gui_skin_combobox combo;
    EventCounter counter;
};

} // namespace

TEST_F(SkinCombobox, DropDownIsOneRowToFourHundredPixelsHigh)
{
    int32_t h = gui_painter::measure(nullptr, "M", 0).height;
    struct Case {
        int items;
        // An empty list still gets the height of one row, and 100 rows stop at 400 pixels. The
        // width is that of the front, 130, whatever size the list is painted at.
        int height;
    } cases[] = { { 0, h }, { 3, 3 * h }, { 100, 400 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        gui_skin_combobox other;
        gui_widget otherFront;
        otherFront.set_current_size({ 130, 24 });
        other.create(&otherFront, 0);
        std::vector<std::string> items(size_t(c.items), "x");
        other.set_items(items);
        Paint(other.get_list().get_surface(), { 100, 100 });
        EXPECT_EQ(other.get_list_widget()->get_current_size(), gui_size(130, c.height));
    }
}

TEST_F(SkinCombobox, ArrowButtonOpensAndAListPressChooses)
{
    Make(0);
    Items(5);
    ASSERT_GT(combo.get_button_x(), 0);
    // Two pixels inside the arrow button, since an editable box does not open from its field.
    auto reported = PressAt(combo.get_button_x() + 2);
    EXPECT_EQ(
        reported, std::vector<std::string> { "Combo box not part of a window. Should not be possible to get here" });
    EXPECT_TRUE(combo.is_dropped());
    EXPECT_TRUE(combo.get_popup()->is_visible());
    EXPECT_EQ(combo.get_state(), gui_skin_hot);

    gui_skin_listbox& list = combo.get_list();
    // The list learns its row height from a paint, so this has to come before get_row_height and
    // the press.
    Paint(list.get_surface(), { 120, 100 });
    int32_t h = list.get_row_height();
    // One pixel into the third row: with rows of 16 pixels, y is 33, which is row 2.
    Mouse(list.get_surface(), gui_slot::on_mouse_down, 5, 2 * h + 1);
    EXPECT_FALSE(combo.is_dropped());
    EXPECT_FALSE(combo.get_popup()->is_visible());
    EXPECT_EQ(combo.get_selection(), 2);
    EXPECT_EQ(combo.get_text(), "item 2");
    EXPECT_EQ(counter.selects, 1);
    EXPECT_FALSE(list.is_selected(2)) << "the list keeps no selection";

    // A press on the field of an editable box places the caret instead.
    PressAt(10);
    EXPECT_FALSE(combo.is_dropped());
}

TEST_F(SkinCombobox, ReadOnlyOpensAnywhereAndIgnoresTyping)
{
    // Style 1 makes the box read-only: a press at x 3, far from the arrow, opens it, and neither
    // typing nor set_text with a text that is no item changes the field.
    Make(1);
    Items(3);
    PressAt(3);
    EXPECT_TRUE(combo.is_dropped());
    Char(combo.get_surface(), 'x');
    EXPECT_EQ(combo.get_text(), "");
    combo.set_text("ignored");
    EXPECT_EQ(combo.get_text(), "");
}

TEST_F(SkinCombobox, UpAndDownChooseAroundTheMatchingItem)
{
    Make(0);
    Items(10);
    // Setting the text chooses nothing by itself, but the keys start from the item that matches
    // it: Up from item 5 gives 4.
    combo.set_text("item 5");
    KeyWith(gui_key_up, 0);
    EXPECT_EQ(combo.get_selection(), 4);
    // Drops item 4, so that Down starts from the matching text again and gives 6, not 5.
    combo.clear_selection();
    combo.set_text("item 5");
    KeyWith(gui_key_down, 0);
    EXPECT_EQ(combo.get_selection(), 6);
    KeyWith(gui_key_down, 0);
    EXPECT_EQ(combo.get_selection(), 7);
    EXPECT_EQ(combo.get_text(), "item 7");
    // Typing drops the chosen item.
    Char(combo.get_surface(), 'x');
    EXPECT_EQ(combo.get_selection(), -1);
}

TEST_F(SkinCombobox, FieldKeysFollowTheTextRules)
{
    Make(0);
    combo.set_text("hello");
    combo.editor().caret = 3;
    // Shift keeps the old caret position as the other end of the selection, which covers the first
    // three letters.
    KeyWith(gui_key_home, gui_modifier_shift);
    EXPECT_EQ(combo.editor().caret, 0);
    EXPECT_EQ(combo.editor().get_selected_text(), "hel");

    combo.set_text("one two six");
    combo.editor().caret = 11;
    // Control moves to the start of a word: from 11 to 8, before "six", and then to 4, before
    // "two".
    KeyWith(gui_key_left, gui_modifier_control);
    EXPECT_EQ(combo.editor().caret, 8);
    KeyWith(gui_key_left, gui_modifier_control);
    EXPECT_EQ(combo.editor().caret, 4);

    // Cleared so that the set_text calls above do not count.
    counter.changes = 0;
    // Positions count from 1 and include the last, so 1 to 3 is the whole word "one".
    combo.editor().set_selection(1, 3);
    Char(combo.get_surface(), 'X');
    EXPECT_EQ(combo.get_text(), "X two six");
    EXPECT_EQ(counter.changes, 1) << "a typed character replacing the selection is one change";
    KeyWith(gui_key_backspace, 0);
    EXPECT_EQ(combo.get_text(), " two six");
    EXPECT_EQ(counter.changes, 2);
}

TEST_F(SkinCombobox, TypingAtTheEndOfAFullFieldScrollsByOne)
{
    Make(0, { 60, 24 });
    combo.set_text(std::string(30, 'W'));
    combo.editor().caret = 30;
    combo.editor().horizontal_scroll = 25;
    Paint(combo.get_surface(), { 60, 24 });
    // Read after a paint, which may correct the scroll position set by hand.
    int32_t first = combo.editor().horizontal_scroll;
    Char(combo.get_surface(), 'W');
    Paint(combo.get_surface(), { 60, 24 });
    // No paint follows this character, so its scroll step has to come from the typing itself.
    Char(combo.get_surface(), 'W');
    EXPECT_EQ(combo.editor().horizontal_scroll, first + 2);
}

TEST_F(SkinCombobox, CaretBlinksOnlyWhileFocusedAndEditable)
{
    Make(0);
    gui_event focus(combo.get_surface());
    gui_object::raise_event(focus, gui_slot::on_focus_in);
    EXPECT_TRUE(combo.is_caret_shown());
    // Taken after the focus event, so the times below are at least that far from it. Passing the
    // time to idle spares the test any waiting.
    int64_t now
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    combo.idle(now + 600'000'000);
    EXPECT_FALSE(combo.is_caret_shown());
    // Only 100 milliseconds after the last change, too soon for another; 600 milliseconds after it
    // the caret returns.
    combo.idle(now + 700'000'000);
    EXPECT_FALSE(combo.is_caret_shown());
    combo.idle(now + 1'200'000'000);
    EXPECT_TRUE(combo.is_caret_shown());
    gui_object::raise_event(focus, gui_slot::on_focus_out);
    // Again 100 milliseconds after a change, so the caret is hidden by the lost focus and not by
    // blinking.
    combo.idle(now + 1'300'000'000);
    EXPECT_FALSE(combo.is_caret_shown());
}

TEST_F(SkinCombobox, PaintsFrameButtonArrowAndText)
{
    Make(0);
    front.set_style(
        { { "arrow-color", gui_color(0, 100, 0, 255) }, { "disabled-border-color", gui_color(9, 9, 9, 255) } });
    combo.set_text("MM");
    Paint(combo.get_surface(), { 120, 24 });
    int32_t bw = gui_painter::measure(nullptr, "M", 0).height + 4;
    // The button is as wide as the letter height plus 4, at least 16, and leaves one pixel for the
    // frame: a height of 16 gives a width of 20 and x 99.
    EXPECT_EQ(combo.get_button_x(), 120 - std::max(bw, 16) - 1);
    EXPECT_EQ(Pixel(0, 10), gui_color(9, 9, 9, 255));
    gui_rect button { combo.get_button_x(), 1, std::max(bw, 16), 22 };
    EXPECT_EQ(Pixel(button.centre_x(), button.centre_y()), gui_color(0, 100, 0, 255));
    EXPECT_TRUE(Any({ 2, 2, 40, 20 }, System(18)));
}
