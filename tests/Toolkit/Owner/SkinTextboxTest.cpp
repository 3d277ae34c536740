// The owner-drawn text box: layout of its parts, scroll bar, caret blink, input through the surface and painting.
#include "Toolkit/Owner/SkinTextbox.h"

#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinTesting.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Sizer.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

constexpr uint32_t kTextboxMultiLine = 2;

// Holds a real text box inside a front widget. Sizes and events are handed to its parts directly,
// so each test decides when the box is painted, resized or told that time has passed.
class SkinTextbox : public SkinTest {
protected:
    void Make(const std::string& text, uint32_t style, gui_size size = { 150, 80 })
    {
        front.set_current_size(size);
        // The counter listens to the front widget, not to the box, so the changes it counts have
        // been passed on to the parent.
        front.connect(&counter, nullptr);
        box.create(&front, text, style);
        // The layout and the surface both get the full size; a scroll bar takes its share only
        // when a resize is handled.
        box.get_layout()->set_current_size(size);
        box.get_surface()->set_current_size(size);
    }
    // The default font's height differs between machines, so the tests work out their expected
    // numbers from this instead of fixing them.
    int32_t LineHeight() { return gui_painter::measure(nullptr, "M", 0).height; }
    // Repeats the layout's size event with its present size, which makes the box place its surface
    // and scroll bar again.
    void Resize()
    {
        gui_size_event record;
        record.sender = box.get_layout();
        record.size = box.get_layout()->get_current_size();
        gui_object::raise_event(record, gui_slot::on_size);
    }

    gui_widget front;
    gui_skin_textbox box;
    EventCounter counter;
};

} // namespace

TEST_F(SkinTextbox, ScrollBarAppearsWhenLinesDoNotFit)
{
    QEN_RECORDING_BACKEND_ONLY();
    Make("1\n2\n3\n4\n5\n6\n7\n8\n9\n10", kTextboxMultiLine);
    // Painting finds out how many lines fit, and the resize below needs that number to decide on
    // the scroll bar. Without this paint it would not be known yet.
    Paint(box.get_surface(), { 150, 80 });
    // Two pixels are left free above the text and two below.
    int32_t visible = (80 - 4) / LineHeight();
    ASSERT_EQ(box.editor().visible_lines, visible);
    // If all ten lines fitted, there would be nothing to scroll and the checks below would mean
    // nothing.
    ASSERT_LT(visible, 10);
    Resize();
    auto& bar = Testing::ScrollbarState(box.get_scrollbar()->get_native_widget());
    EXPECT_TRUE(box.get_scrollbar()->is_visible());
    EXPECT_EQ(bar.minimum, 0);
    EXPECT_EQ(bar.maximum, 11);
    EXPECT_EQ(bar.page, visible);
    EXPECT_EQ(bar.line, backend.wheel_lines);
    // The surface gives up the bar's width.
    EXPECT_EQ(box.get_surface()->get_current_size(), gui_size(150 - backend.bar_thickness, 80));
    EXPECT_EQ(box.get_scrollbar()->get_inner_position(), gui_point(150 - backend.bar_thickness, 0));

    // One line fits, so the next resize must hide the bar again.
    box.set_text("short");
    Resize();
    EXPECT_FALSE(box.get_scrollbar()->is_visible());
}

TEST_F(SkinTextbox, CaretBlinksOnlyWhileFocused)
{
    Make("text", 0);
    // A blink before the focus arrives, at time 0, must not start the caret.
    box.blink(0);
    gui_event focus(box.get_surface());
    gui_object::raise_event(focus, gui_slot::on_focus_in);
    EXPECT_TRUE(box.is_focused());
    // The caret flips once 500,000,000 has passed since the last flip. It is still hidden at
    // 100,000,000, appears at 500,000,000, stays at 900,000,000 and hides at 1,000,000,000.
    struct Step {
        int64_t at;
        bool shown;
    } steps[] = { { 100'000'000, false }, { 500'000'000, true }, { 900'000'000, true }, { 1'000'000'000, false } };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        box.blink(s.at);
        EXPECT_EQ(box.is_caret_shown(), s.shown);
    }
    // Half a period after the last flip the caret is due to show again, so losing the focus has
    // something to hide. The last call, well over a period later, checks that it does not come
    // back.
    box.blink(1'500'000'000);
    gui_object::raise_event(focus, gui_slot::on_focus_out);
    box.blink(1'600'000'000);
    EXPECT_FALSE(box.is_caret_shown());
    box.blink(2'500'000'000);
    EXPECT_FALSE(box.is_caret_shown());
}

TEST_F(SkinTextbox, TypingShowsTheCaretAndReportsChanges)
{
    QEN_RECORDING_BACKEND_ONLY();
    Make("", 0);
    // Setting up the box may have raised changes of its own.
    counter.changes = 0;
    Char(box.get_surface(), 'h');
    Char(box.get_surface(), 'i');
    EXPECT_EQ(box.get_text(), "hi");
    EXPECT_EQ(counter.changes, 2);
    // Typing shows the caret at once; no blink call came in between.
    EXPECT_TRUE(box.is_caret_shown());
    // Shift as the system reports it.
    backend.key_down = gui_key_shift;
    Key(box.get_surface(), gui_slot::on_key_down, gui_key_left);
    // The box asks the backend for Shift and Control instead of reading them from the event, so a
    // key left set here would affect the next character.
    backend.key_down = 0;
    EXPECT_EQ(box.get_selected_text(), "i");
    // Replaces the selected "i", which turns "hi" into "ho".
    Char(box.get_surface(), 'o');
    EXPECT_EQ(box.get_text(), "ho");
    // Control held: typed characters are left alone.
    backend.key_down = gui_key_control;
    Char(box.get_surface(), 'x');
    backend.key_down = 0;
    EXPECT_EQ(box.get_text(), "ho");
}

TEST_F(SkinTextbox, ReadOnlyStillSelectsWithTheMouse)
{
    Make("one two", 1);
    // Painted first, so the double click meets a text that has been laid out and shown.
    Paint(box.get_surface(), { 150, 80 });
    Key(box.get_surface(), gui_slot::on_key_down, gui_key_delete);
    Char(box.get_surface(), 'x');
    EXPECT_EQ(box.get_text(), "one two");
    // With the 2 pixel margin, x = 3 lies one pixel into the first word.
    Mouse(box.get_surface(), gui_slot::on_double_click, 3, 3);
    EXPECT_EQ(box.get_selected_text(), "one");
}

TEST_F(SkinTextbox, PaintsFrameTextSelectionAndCaret)
{
    Make("MMMM", 0);
    gui_event focus(box.get_surface());
    gui_object::raise_event(focus, gui_slot::on_focus_in);
    box.set_selection(2, 3);
    // The typed letter replaces the two selected ones, so three remain. Two are highlighted below
    // and the third must stay plain.
    Char(box.get_surface(), 'M');
    box.set_selection(1, 2);
    Paint(box.get_surface(), { 150, 30 });
    EXPECT_EQ(Pixel(0, 0), kBlack);
    EXPECT_EQ(Pixel(149, 29), kBlack);
    // To the right of the three letters only the white background is left.
    EXPECT_EQ(Pixel(140, 15), gui_color(255, 255, 255, 255));
    int32_t width = gui_painter::measure(nullptr, "MM", 0).width;
    // The first two bytes on the highlight, in the highlight text colour.
    EXPECT_TRUE(Any({ 2, 2, width, LineHeight() }, System(13)));
    EXPECT_TRUE(Any({ 2, 2, width, LineHeight() }, System(14)));
    // Starts one pixel past the highlight's edge and covers the third letter, which is not
    // selected.
    EXPECT_FALSE(Any({ 2 + width + 1, 2, 100, LineHeight() }, System(13)));
}

TEST_F(SkinTextbox, LongLineScrollsUntilTheCaretIsInside)
{
    Make(std::string(40, 'W'), 0, { 60, 30 });
    box.editor().caret = 40;
    // A paint may move the scroll only part of the way, so painting goes on until it leaves the
    // scroll unchanged. The scroll counts bytes, not pixels, hence the bound of 40; the 60 rounds
    // only keep the loop finite.
    for (int i = 0; i < 60 && box.editor().horizontal_scroll < 40; ++i) {
        int before = box.editor().horizontal_scroll;
        Paint(box.get_surface(), { 60, 30 });
        if (box.editor().horizontal_scroll == before)
            break;
    }
    int32_t start = box.editor().horizontal_scroll;
    EXPECT_GT(start, 0);
    // After converging, the caret's x lies inside the text area.
    int32_t x = box.editor().x_at(40) - box.editor().x_at(start);
    // The text area is 60 - 4 pixels wide, and the caret may lie up to one letter beyond it.
    EXPECT_LE(x, 60 - 4 + gui_painter::measure(nullptr, "W", 0).width);
    EXPECT_GE(x, 0);
}
