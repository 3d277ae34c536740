// The owner-drawn implementations behind the toolkit's fronts: a front made with style bit 31 gets the
// skin implementation and works through it.
#include "Toolkit/CheckListBox.h"
#include "Toolkit/ComboBox.h"
#include "Toolkit/ListBox.h"
#include "Toolkit/Owner/SkinTesting.h"
#include "Toolkit/PartPainter.h"
#include "Toolkit/Radiobutton.h"
#include "Toolkit/Separator.h"
#include "Toolkit/Slider.h"
#include "Toolkit/StaticImage.h"
#include "Toolkit/TextBox.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

// Creates fronts with the owner-drawn style and uses their public calls, so the results show that
// the calls reach the skin implementations behind them. The style is bit 31, which makes the value
// negative as a signed number; other style bits are combined with it. The last test hands the same
// style to the part painter and reads the pixels it leaves.
constexpr auto kOwnerDrawn = int32_t(gui_style_owner_drawn);

using SkinFronts = SkinTest;

} // namespace

TEST_F(SkinFronts, OwnerDrawnFrontsWorkThroughTheSkin)
{
    gui_textbox text("one\ntwo", kOwnerDrawn | 0x2);
    EXPECT_EQ(text.get_contents(), "one\ntwo");
    // The height is that of one line plus 4, although the text has two.
    EXPECT_EQ(text.get_natural_size().height, gui_painter::measure(nullptr, "M", 0).height + 4);

    gui_listbox list(kOwnerDrawn);
    // An index of -1 appends, so "a" ends up at index 1; the list does not sort by itself.
    list.insert_item("b", -1);
    list.insert_item("a", -1);
    list.select(1);
    EXPECT_EQ(list.get_selected_text(), "a");

    gui_check_listbox checks(kOwnerDrawn, nullptr);
    checks.insert_item("x", -1);
    checks.insert_item("y", -1);
    // In a check list, selecting a row through the front checks it.
    checks.select(1);
    EXPECT_TRUE(checks.is_selected(1));
    EXPECT_FALSE(checks.is_selected(0));

    gui_combobox combo(kOwnerDrawn);
    combo.insert_item("first", -1);
    combo.insert_item("second", -1);
    combo.select(1);
    EXPECT_EQ(combo.get_text(), "second");

    gui_slider slider(kOwnerDrawn | 0x01000000);
    slider.set_range(0, 10);
    // A position beyond the range is held at its end, so 20 becomes 10.
    slider.set_position(20);
    EXPECT_EQ(slider.get_position(), 10);
    EXPECT_EQ(slider.get_natural_size(), gui_size(24, 32));

    gui_separator separator(kOwnerDrawn);
    EXPECT_EQ(separator.get_natural_size(), gui_size(0, 0));
    gui_staticimage picture(nullptr, kOwnerDrawn);
    EXPECT_EQ(picture.get_natural_size(), gui_size(0, 0));
    gui_radiobutton radio("Pick", kOwnerDrawn);
    radio.set_checked(true);
    EXPECT_TRUE(radio.is_checked());
}

TEST_F(SkinFronts, PartPainterDrawsWithTheSkinForANegativeStyle)
{
    gui_paint_event& event = Event();
    gui_widget widget;
    {
        // The painter lives in a block of its own, so it is finished before the pixels are read.
        gui_part_painter painter(event, &widget, kOwnerDrawn);
        painter.draw_button_face({ 0, 0, 20, 10 }, 4);
        painter.fill_selection({ 30, 0, 5, 5 });
        EXPECT_EQ(painter.get_check_size(), gui_size(12, 12));
    }
    EXPECT_EQ(Pixel(0, 5), System(20));
    // The face is 20 wide, so x 19 is its last column, drawn in another colour than the left edge.
    EXPECT_EQ(Pixel(19, 5), System(16));
    EXPECT_EQ(Pixel(32, 2), System(13));
}
