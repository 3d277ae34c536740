// The owner-drawn toolbar and tools: widths from labels, the strip's row, pop-up columns, drop-downs,
// radio groups and tool states.
#include "Toolkit/Owner/SkinToolbar.h"

#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinTesting.h"
#include "Toolkit/Owner/SkinTool.h"
#include "Toolkit/Popup.h"
#include "Toolkit/Tool.h"
#include "Toolkit/Toolbar.h"

#include <map>
#include <string>
#include <vector>

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

constexpr auto kToolbarOwnerDrawn = int32_t(gui_style_owner_drawn);

class SkinToolbar : public SkinTest {
protected:
    // Makes an owner-drawn tool that the fixture keeps. The returned reference stays valid while
    // the vector grows, because only the pointers move and not the tools.
    gui_tool& Tool(int32_t kind, const std::string& label = "")
    {
        tools.push_back(std::make_unique<gui_tool>(kind, label, nullptr, kToolbarOwnerDrawn));
        return *tools.back();
    }
    // The cast succeeds only for owner-drawn tools, which is why Tool passes that style to each
    // one it makes.
    gui_canvas* Surface(gui_tool& tool) { return dynamic_cast<gui_skin_tool*>(tool.get_impl())->get_surface(); }

    // Outlives a toolbar that is local to a test, so the tools are still there when the toolbar is
    // destroyed.
    std::vector<std::unique_ptr<gui_tool>> tools;
};

} // namespace

TEST_F(SkinToolbar, ToolsAskForTheWidthOfTheirForm)
{
    int32_t tw = gui_painter::measure(nullptr, "Open", 0).width;
    // A button, toggle or drop-down takes its label plus 26, a radio button 14 more than that, and
    // a separator 8 whatever its label. The kinds 0 and 4 take no width.
    struct Case {
        int32_t kind;
        const char* label;
        int32_t width;
    } cases[] = {
        { GUI_TOOL_BUTTON, "", 26 },
        { GUI_TOOL_BUTTON, "Open", tw + 26 },
        { GUI_TOOL_TOGGLEBUTTON, "Open", tw + 26 },
        { GUI_TOOL_DROPDOWN, "Open", tw + 26 },
        { GUI_TOOL_RADIOBUTTON, "Open", tw + 40 },
        { GUI_TOOL_SEPARATOR, "", 8 },
        { 0, "Open", 0 },
        { 4, "Open", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.label);
        gui_tool& tool = Tool(c.kind, c.label);
        // Starts at a width that none of the cases expects, so the paint has to set it. The height
        // must stay as it is.
        tool.set_current_size({ 16, 24 });
        Paint(Surface(tool), { 16, 24 });
        EXPECT_EQ(tool.get_current_size(), gui_size(c.width, 24));
        // An empty label is passed as 0, because measuring empty text gives the width of a space.
        EXPECT_EQ(gui_skin_tool::needed_width(c.kind, c.label[0] ? tw : 0), c.width);
    }
}

TEST_F(SkinToolbar, StripHidesToolsThatDoNotFit)
{
    gui_toolbar bar(kToolbarOwnerDrawn);
    int32_t id = 1;
    // With a margin and gaps of 5 on a strip 200 wide, the first tool covers 5 to 105. The second
    // would run from 110 to 210 and is hidden. The third is still tried at 110, ends at 160 and is
    // shown.
    for (int32_t width : { 100, 100, 50 }) {
        gui_tool& tool = Tool(GUI_TOOL_BUTTON, "x");
        bar.add_tool(&tool, id++, 0);
        tool.set_current_size({ width, 24 });
    }
    bar.set_current_size({ 200, 32 });
    // The strip is laid out in the idle call, not when its size is set.
    gui_app::on_idle();
    EXPECT_EQ(tools[0]->get_inner_position(), gui_point(5, 5));
    // The strip's height of 32 less 5 above and 5 below gives 22, replacing the 24 set earlier.
    EXPECT_EQ(tools[0]->get_current_size(), gui_size(100, 22));
    EXPECT_FALSE(tools[1]->is_visible());
    EXPECT_EQ(tools[2]->get_inner_position(), gui_point(110, 5));
    EXPECT_TRUE(tools[2]->is_visible());
}

TEST_F(SkinToolbar, DropDownOpensItsColumnAndAnyClickInItCloses)
{
    gui_toolbar bar(kToolbarOwnerDrawn);
    gui_tool& dropdown = Tool(GUI_TOOL_DROPDOWN, "More");
    gui_tool& lonely = Tool(GUI_TOOL_DROPDOWN, "None");
    bar.add_tool(&dropdown, 7, 0);
    bar.add_tool(&lonely, 8, 0);
    std::vector<gui_tool*> members;
    for (int i = 0; i < 3; ++i) {
        gui_tool& tool = Tool(GUI_TOOL_BUTTON, "m");
        // The last argument names the drop-down the tool belongs to by its identifier, here 7; 0
        // puts a tool on the strip itself.
        bar.add_tool(&tool, 20 + i, 7);
        // As a paint of its label would size it.
        tool.set_current_size({ 40 + i * 10, 24 });
        members.push_back(&tool);
    }
    // No tool was added under identifier 8, so this click has nothing to open.
    Mouse(Surface(lonely), gui_slot::on_click);
    auto* column = dynamic_cast<gui_skin_tool_group*>(members[0]->get_parent());
    ASSERT_NE(column, nullptr);
    gui_popup* popup = column->get_popup();
    EXPECT_FALSE(popup->is_visible()) << "a drop-down without a group shows nothing";
    Mouse(Surface(dropdown), gui_slot::on_click);
    EXPECT_TRUE(popup->is_visible());

    column->layout();
    // The widest member, 60, plus 5 on each side gives 70. Each member is 30 high with 5 above it,
    // so three take 105, and 5 more below make 110.
    EXPECT_EQ(column->get_current_size(), gui_size(60 + 10, 3 * 35 + 5));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(members[size_t(i)]->get_inner_position(), gui_point(5, 5 + 35 * i));
        EXPECT_EQ(members[size_t(i)]->get_current_size().height, 30);
    }

    Mouse(Surface(*members[1]), gui_slot::on_click);
    EXPECT_FALSE(popup->is_visible());
    // Opened again, so that Escape has something to close.
    Mouse(Surface(dropdown), gui_slot::on_click);
    Key(popup, gui_slot::on_key_down, gui_key_escape);
    EXPECT_FALSE(popup->is_visible());
    // Pop-up members are not laid out on the strip.
    bar.set_current_size({ 300, 32 });
    gui_app::on_idle();
    EXPECT_EQ(members[0]->get_inner_position(), gui_point(5, 5 + 0));
}

TEST_F(SkinToolbar, RadioToolsOfTheStripFormOneGroup)
{
    gui_toolbar bar(kToolbarOwnerDrawn);
    gui_tool& a = Tool(GUI_TOOL_RADIOBUTTON, "A");
    gui_tool& b = Tool(GUI_TOOL_RADIOBUTTON, "B");
    bar.add_tool(&a, 1, 0);
    bar.add_tool(&b, 2, 0);
    Mouse(Surface(a), gui_slot::on_click);
    Mouse(Surface(b), gui_slot::on_click);
    EXPECT_FALSE(a.get_state());
    EXPECT_TRUE(b.get_state());
    // A second click must not switch the radio tool off, as it would a toggle.
    Mouse(Surface(b), gui_slot::on_click);
    EXPECT_TRUE(b.get_state());
}

// The toolbar hears of a click on its tool as it does from the native toolbar: after the tool's own click, with the
// tool's identifier; a separator and a disabled tool take no clicks, and a tool of a drop-down's column takes one.
TEST_F(SkinToolbar, ClicksOnEnabledToolsReachTheToolbarAfterTheToolsOwn)
{
    // One handler is connected to the toolbar and to each tool, so a single list shows the order
    // of events across both. Objects are told apart by address through the names map.
    struct Recorder : gui_event_handler {
        std::map<gui_object*, std::string> names;
        std::vector<std::string> heard;
        void on_click(gui_mouse_event& e, void*) override { heard.push_back("click " + names[e.sender]); }
        void on_tool_click(gui_tool_event& e, void*) override
        {
            heard.push_back("tool " + std::to_string(e.identifier) + " " + names[e.tool]);
        }
    } recorder;
    gui_toolbar bar(kToolbarOwnerDrawn);
    bar.connect(&recorder, nullptr);
    gui_tool& open = Tool(GUI_TOOL_BUTTON, "Open");
    gui_tool& bold = Tool(GUI_TOOL_TOGGLEBUTTON, "Bold");
    gui_tool& gap = Tool(GUI_TOOL_SEPARATOR);
    gui_tool& save = Tool(GUI_TOOL_BUTTON, "Save");
    gui_tool& more = Tool(GUI_TOOL_DROPDOWN, "More");
    gui_tool& member = Tool(GUI_TOOL_BUTTON, "Member");
    int32_t id = 1;
    // Identifiers run from 1 for Open to 5 for More. The separator and the disabled tool use up 3
    // and 4, though neither number may show up in the list.
    for (gui_tool* tool : { &open, &bold, &gap, &save, &more })
        bar.add_tool(tool, id++, 0);
    recorder.names = { { &open, "Open" }, { &bold, "Bold" }, { &gap, "Gap" }, { &save, "Save" }, { &more, "More" },
        { &member, "Member" } };
    // Group 5 is the drop-down More, so this tool sits in its column and not on the strip.
    bar.add_tool(&member, 9, 5);
    save.enable(false);
    for (gui_tool* tool : { &open, &bold, &gap, &save, &more, &member }) {
        tool->connect(&recorder, nullptr);
        Mouse(Surface(*tool), gui_slot::on_click);
    }
    // Handlers connected to the separator and the disabled tool still get the plain click; only
    // the toolbar's event is missing for those two.
    const std::vector<std::string> expected { "click Open", "tool 1 Open", "click Bold", "tool 2 Bold", "click Gap",
        "click Save", "click More", "tool 5 More", "click Member", "tool 9 Member" };
    EXPECT_EQ(recorder.heard, expected);
    // The toggle had flipped before either heard of the click.
    EXPECT_TRUE(bold.get_state());
}

TEST_F(SkinToolbar, ToolStatesFollowMouseKindAndEnabledFlag)
{
    gui_tool& toggle = Tool(GUI_TOOL_TOGGLEBUTTON, "T");
    auto* impl = dynamic_cast<gui_skin_tool*>(toggle.get_impl());
    // The steps run in order on one toggle, and each starts from the state the last one left. The
    // look and the check are kept apart: pressing a checked toggle shows it as normal while it is
    // still checked, and only the click flips it. A double click flips it as a click does.
    struct Step {
        const char* what;
        gui_slot slot;
        int state;
        bool checked;
    } steps[] = {
        { "enter", gui_slot::on_mouse_enter, gui_skin_hot, false },
        { "down", gui_slot::on_mouse_down, gui_skin_pressed, false },
        { "up keeps it", gui_slot::on_mouse_up, gui_skin_pressed, false },
        { "click", gui_slot::on_click, gui_skin_pressed, true },
        { "leave while checked", gui_slot::on_mouse_leave, gui_skin_pressed, true },
        { "enter again", gui_slot::on_mouse_enter, gui_skin_hot, true },
        { "down to uncheck", gui_slot::on_mouse_down, gui_skin_normal, true },
        { "double click", gui_slot::on_double_click, gui_skin_normal, false },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Mouse(Surface(toggle), s.slot);
        EXPECT_EQ(impl->get_state(), s.state);
        EXPECT_EQ(impl->is_checked(), s.checked);
    }
    gui_tool& push = Tool(GUI_TOOL_BUTTON, "P");
    auto* pushImpl = dynamic_cast<gui_skin_tool*>(push.get_impl());
    pushImpl->set_enabled(false);
    // A disabled tool still follows the pointer and becomes hot, but pressing the mouse button
    // does not take it any further.
    Mouse(Surface(push), gui_slot::on_mouse_enter);
    EXPECT_EQ(pushImpl->get_state(), gui_skin_hot);
    Mouse(Surface(push), gui_slot::on_mouse_down);
    EXPECT_EQ(pushImpl->get_state(), gui_skin_hot);
    // Disabled: no face in any state, the label in the grey text colour.
    push.set_current_size({ 60, 24 });
    Paint(Surface(push), { 60, 24 });
    EXPECT_EQ(Pixel(0, 5), System(15));
    // The label is searched for from x = 19 on, clear of the tool's left part.
    EXPECT_TRUE(Any({ 19, 0, 40, 24 }, System(17)));
}
