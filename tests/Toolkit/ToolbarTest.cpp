// Toolbars and tools: the identifier list and the misuse reports of the fronts.
#include "Toolkit/Toolbar.h"
#include "FakeControls.h"
#include "ReportCapture.h"
#include "Toolkit/Tool.h"

#include <gtest/gtest.h>

using namespace Toolkit;
using namespace Toolkit::Testing;
using ToolkitTest::ReportedLines;

namespace {

// Covers a toolbar's list of tools and the messages a tool writes when asked for a property its
// kind lacks. Positions follow the order of adding. Identifier 0 stands for none: it finds
// nothing, although one tool was added with it, and it is the answer for an unknown tool or
// position. Looking up the index of an unknown tool or identifier gives the number of tools, here
// 3. Removing a tool moves later ones down, and a position past the end removes nothing.
TEST(gui_toolbar, LooksUpToolsByIdentifierAndPosition)
{
    FakeControlsBackend backend;
    gui_toolbar bar(-1);
    gui_tool a(GUI_TOOL_BUTTON, "A", nullptr, -1);
    gui_tool b(GUI_TOOL_BUTTON, "B", nullptr, -1);
    gui_tool c(GUI_TOOL_BUTTON, "C", nullptr, -1);
    gui_tool stranger(GUI_TOOL_BUTTON, "X", nullptr, -1);
    bar.add_tool(&a, 0, 0);
    bar.add_tool(&b, 7, 0);
    bar.add_tool(&c, 9, 7);
    EXPECT_EQ(bar.find_tool(0), nullptr);
    EXPECT_EQ(bar.find_tool(7), &b);
    EXPECT_EQ(bar.get_tool_id(&c), 9);
    EXPECT_EQ(bar.get_tool_id(&stranger), 0);
    EXPECT_EQ(bar.tool_at(2), &c);
    EXPECT_EQ(bar.tool_at(3), nullptr);
    EXPECT_EQ(bar.id_at(1), 7);
    EXPECT_EQ(bar.id_at(-1), 0);
    EXPECT_EQ(bar.index_of_tool(&stranger), 3);
    EXPECT_EQ(bar.index_of_id(9), 2);
    EXPECT_EQ(bar.index_of_id(5), 3);
    bar.remove_tool_by_id(7);
    EXPECT_EQ(bar.get_tools().size(), 2u);
    EXPECT_EQ(bar.tool_at(1), &c);
    bar.remove_tool_at(5);
    EXPECT_EQ(bar.get_tools().size(), 2u);
}

TEST(gui_tool, SeparatorReportsEachPropertyOnce)
{
    FakeControlsBackend backend;
    gui_tool separator(GUI_TOOL_SEPARATOR, "", nullptr, -1);
    // Starts with a value the getter must replace, so the empty answer is known to come from the
    // call.
    std::string text = "unset";
    auto lines = ReportedLines([&] { text = separator.get_text(); });
    EXPECT_EQ(text, "");
    EXPECT_EQ(lines, (std::vector<std::string> { "GUI_TOOL_SEPARATOR does not have a label property." }));
    lines = ReportedLines([&] { separator.set_tooltip("tip"); });
    EXPECT_EQ(lines, (std::vector<std::string> { "GUI_TOOL_SEPARATOR does not have a tooltip property." }));
    lines = ReportedLines([&] { EXPECT_EQ(separator.get_icon(), nullptr); });
    EXPECT_EQ(lines, (std::vector<std::string> { "GUI_TOOL_SEPARATOR does not have an icon property." }));
}

TEST(gui_tool, OnlyToggleAndRadioToolsHaveAState)
{
    FakeControlsBackend backend;
    gui_tool plain(GUI_TOOL_BUTTON, "Plain", nullptr, -1);
    gui_tool toggle(GUI_TOOL_TOGGLEBUTTON, "Toggle", nullptr, -1);
    const std::string report = "Only GUI_TOOL_RADIOBUTTON and GUI_TOOL_TOGGLEBUTTON have a state property.";
    // Starts true, so the check below shows that get_state really answered false.
    bool state = true;
    auto lines = ReportedLines([&] {
        plain.set_state(true);
        state = plain.get_state();
    });
    EXPECT_FALSE(state);
    // One report for the setter and one for the getter; the refused call leaves the state false.
    EXPECT_EQ(lines, (std::vector<std::string> { report, report }));
    lines = ReportedLines([&] { toggle.set_state(true); });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(toggle.get_state());
}

} // namespace
