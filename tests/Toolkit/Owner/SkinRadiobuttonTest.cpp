// The owner-drawn radio button: grouping by sizer, toggled order, states, size and mark.
#include "Toolkit/Owner/SkinRadiobutton.h"

#include "Toolkit/Owner/SkinCheckbox.h"
#include "Toolkit/Owner/SkinTesting.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/TestWidgets.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

// Records the order in which widgets hear on_toggle.
class ToggleOrder : public gui_event_handler {
public:
    // The expected names r0 to r2 belong to the fronts, so the event's sender must be the front
    // and not the radio button's surface.
    void on_toggle(gui_event& e, void*) override { order.push_back(e.sender->get_name()); }
    std::vector<std::string> order;
};

class SkinRadiobutton : public SkinTest {
protected:
    SkinRadiobutton()
    {
        // Each radio button is created on an existing front, so the front comes first. All three
        // fronts report to one recorder, which makes the order between widgets visible.
        for (int i = 0; i < 3; ++i) {
            fronts.push_back(
                std::make_unique<Testing::TestWidget>(backend, "r" + std::to_string(i), gui_kind_radiobutton));
            radios.push_back(std::make_unique<gui_skin_radiobutton>());
            radios.back()->create(fronts.back().get(), "Option " + std::to_string(i));
            fronts.back()->connect(&order, nullptr);
        }
    }
    ~SkinRadiobutton() override
    {
        // Radio buttons go before the fronts they were created on. Left to member order, the
        // recorder, declared last, would be destroyed first, while the fronts were still connected
        // to it.
        radios.clear();
        fronts.clear();
    }
    // The fronts are the recording back-end's stand-ins.
    void SetUp() override
    {
        // The macro can expand to GTEST_SKIP, which returns from the enclosing function, so it
        // belongs in SetUp and not in the constructor.
        SkinTest::SetUp();
        QEN_RECORDING_BACKEND_ONLY();
    }
    // Grouping is left to each test, since without a sizer a radio button has no group and no
    // siblings to uncheck.
    void Group()
    {
        for (auto& front : fronts)
            sizer.add_child(front.get(), gui_align_left, 0, false);
    }
    void Click(int i) { Mouse(radios[size_t(i)]->get_surface(), gui_slot::on_click); }

    gui_sizer sizer { gui_sizer_column, 1 };
    std::vector<std::unique_ptr<Testing::TestWidget>> fronts;
    std::vector<std::unique_ptr<gui_skin_radiobutton>> radios;
    ToggleOrder order;
};

} // namespace

TEST_F(SkinRadiobutton, ClickUnchecksTheCheckedSiblingFirst)
{
    Group();
    radios[0]->set_checked(true);
    // Checking from code raises no on_toggle, so the names recorded below come from the click
    // alone.
    EXPECT_TRUE(order.order.empty());
    Click(2);
    EXPECT_FALSE(radios[0]->is_checked());
    EXPECT_TRUE(radios[2]->is_checked());
    // The sibling losing its check reports before the clicked button does.
    EXPECT_EQ(order.order, (std::vector<std::string> { "r0", "r2" }));
    EXPECT_EQ(radios[2]->get_group(), &sizer);
    // A checked button ignores further clicks.
    Click(2);
    EXPECT_EQ(order.order.size(), 2u);
}

TEST_F(SkinRadiobutton, OnlyTheFirstCheckedSiblingIsUnchecked)
{
    Group();
    radios[0]->set_checked(true);
    // set_checked leaves siblings alone, so two buttons are now checked at once. The click then
    // unchecks r0, the first in the sizer, and stops there, leaving r1 checked.
    radios[1]->set_checked(true);
    Click(2);
    EXPECT_FALSE(radios[0]->is_checked());
    EXPECT_TRUE(radios[1]->is_checked());
    EXPECT_TRUE(radios[2]->is_checked());
}

TEST_F(SkinRadiobutton, WithoutASizerOnlyItselfChanges)
{
    radios[0]->set_checked(true);
    Click(1);
    EXPECT_TRUE(radios[0]->is_checked());
    EXPECT_TRUE(radios[1]->is_checked());
    EXPECT_EQ(radios[1]->get_group(), nullptr);
    EXPECT_EQ(order.order, std::vector<std::string> { "r1" });
    // Other buttons than the left one do nothing.
    Mouse(radios[2]->get_surface(), gui_slot::on_click, 1, 1, 3);
    EXPECT_FALSE(radios[2]->is_checked());
}

TEST_F(SkinRadiobutton, StatesAndMark)
{
    gui_skin_radiobutton& radio = *radios[0];
    struct Step {
        gui_slot slot;
        // The steps build on each other: releasing gives hot rather than normal because the
        // pointer has entered and not yet left. The last step returns to normal, the state in
        // which the mark is painted below.
        int state;
    } steps[] = { { gui_slot::on_mouse_enter, gui_skin_hot }, { gui_slot::on_mouse_down, gui_skin_pressed },
        { gui_slot::on_mouse_up, gui_skin_hot }, { gui_slot::on_mouse_leave, gui_skin_normal } };
    for (const Step& s : steps) {
        Mouse(radio.get_surface(), s.slot);
        EXPECT_EQ(radio.get_state(), s.state);
    }
    radio.set_checked(true);
    Paint(radio.get_surface(), { 120, 30 });
    gui_size mark = gui_skin_checkbox::mark_size(
        gui_app::instance().get_theme().radio, gui_painter::measure(nullptr, "M", 0).height);
    // The mark is centred in the 30-pixel height: one 14 pixels high would start at row 8 and have
    // its middle on row 15.
    int32_t top = (30 - mark.height) / 2;
    EXPECT_EQ(Pixel(mark.width / 2, top + mark.height / 2), kBlack) << "the checked dot";
    EXPECT_EQ(Pixel(0, top + mark.height / 2), kBlack) << "the outline";
    // Column 2 lies between outline and dot, so the field colour here shows that the two do not
    // touch.
    EXPECT_EQ(Pixel(2, top + mark.height / 2), System(5));
    gui_size text = gui_painter::measure(nullptr, "Option 0", 0);
    // The default part has a 4-pixel gap after the mark: at its best size the caption's rectangle, which keeps
    // that gap on each side of it, holds the caption on one line.
    EXPECT_EQ(radio.get_best_size(), gui_size(text.width + mark.width + 8, std::max(text.height, mark.height)));
}
