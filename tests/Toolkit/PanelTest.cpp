// Panels: which bars the content needs, the view left for it, and scrolling the content.
#include "Toolkit/Panel.h"

#include "Toolkit/ScrollBar.h"
#include "Toolkit/TestWidgets.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

class Panel : public testing::Test {
protected:
    Panel() { backend.bar_thickness = 20; }

    // A borderless panel of the given size holding content of the given best size.
    std::unique_ptr<gui_panel> MakePanel(uint32_t flags, gui_size content, gui_size size)
    {
        auto panel = std::make_unique<gui_panel>(flags);
        panel->set_border(0);
        m_content = std::make_unique<TestWidget>(backend, "content", gui_kind_button, content);
        m_content->set_border(0);
        panel->set_content(m_content.get(), 0x06);
        panel->resize(size.width, size.height, true);
        return panel;
    }

    FakeBackend backend;
    // Declared after the back-end and before the panels the tests make, so it outlives them.
    std::unique_ptr<TestWidget> m_content;
};

FakeScrollbarState& Bar(gui_scrollbar* bar)
{
    return ScrollbarState(bar->get_native_widget());
}

} // namespace

TEST_F(Panel, BarsFollowTheContent)
{
    struct Case {
        const char* name;
        uint32_t flags;
        gui_size content;
        bool vertical, horizontal;
        gui_size view;
    } cases[] = {
        { "tall content needs the vertical bar", 0x06, { 150, 300 }, true, false, { 180, 100 } },
        { "the vertical bar makes it too wide", 0x06, { 190, 300 }, true, true, { 180, 80 } },
        { "wide content needs the horizontal bar", 0x06, { 300, 50 }, false, true, { 200, 80 } },
        { "content that fits needs none", 0x06, { 200, 100 }, false, false, { 200, 100 } },
        { "flag 0x10 always shows the horizontal bar", 0x16, { 50, 50 }, false, true, { 200, 80 } },
        { "flag 0x08 always shows the vertical bar", 0x0E, { 50, 50 }, true, false, { 180, 100 } },
        { "without bar flags there are no bars", 0x00, { 500, 500 }, false, false, { 200, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = MakePanel(c.flags, c.content, { 200, 100 });
        EXPECT_EQ(panel->get_holder()->get_current_size(), c.view);
        EXPECT_EQ(panel->is_vertical_needed(), c.vertical);
        EXPECT_EQ(panel->is_horizontal_needed(), c.horizontal);
        if (gui_scrollbar* bar = panel->get_vertical_bar()) {
            EXPECT_EQ(bar->is_visible(), c.vertical);
            EXPECT_EQ(bar->is_enabled(), c.vertical);
        }
        if (gui_scrollbar* bar = panel->get_horizontal_bar()) {
            EXPECT_EQ(bar->is_visible(), c.horizontal);
        }
        EXPECT_EQ(panel->get_vertical_bar() != nullptr, (c.flags & 0x06) != 0);
    }
}

TEST_F(Panel, VerticalBarGetsTheContentRangeAndTheViewAsPage)
{
    backend.wheel_lines = 3;
    auto panel = MakePanel(0x06, { 150, 300 }, { 200, 100 });
    FakeScrollbarState& vertical = Bar(panel->get_vertical_bar());
    EXPECT_EQ(vertical.minimum, 0);
    EXPECT_EQ(vertical.maximum, 300);
    EXPECT_EQ(vertical.page, 100);
    EXPECT_EQ(vertical.line, 3 * 16);
    gui_rect bar(
        Fake(panel->get_vertical_bar()->get_native_widget())->position, panel->get_vertical_bar()->get_current_size());
    EXPECT_EQ(bar, gui_rect(180, 0, 20, 100));
}

TEST_F(Panel, ContentSizeOverridesTheBestSize)
{
    auto panel = MakePanel(0x06, { 10, 10 }, { 200, 100 });
    EXPECT_FALSE(panel->is_vertical_needed());
    panel->set_content_size(100, 400);
    EXPECT_EQ(panel->get_content_size(), gui_size(100, 400));
    panel->update_scrollbars(false); // same size: nothing is recomputed
    EXPECT_FALSE(panel->is_vertical_needed());
    panel->resize(200, 100, true); // resizing to the same size still recomputes
    EXPECT_TRUE(panel->is_vertical_needed());
    EXPECT_EQ(Bar(panel->get_vertical_bar()).maximum, 400);
}

TEST_F(Panel, MovingABarScrollsTheContentUnlessHandled)
{
    auto panel = MakePanel(0x06, { 150, 300 }, { 200, 100 });
    FakeWindow* content = m_content->window();
    panel->get_vertical_bar()->set_position(50);
    EXPECT_EQ(content->position, gui_point(0, -50));
    int32_t refreshes = content->refreshes;

    std::vector<std::string> events;
    RecordingHandler taker(events, "taker", true);
    panel->connect(&taker, nullptr);
    panel->get_vertical_bar()->set_position(120);
    EXPECT_EQ(events, std::vector<std::string> { "taker change" });
    EXPECT_EQ(content->position, gui_point(0, -50));
    EXPECT_EQ(content->refreshes, refreshes + 1);
    panel->disconnect(&taker, nullptr);
}

TEST_F(Panel, WheelOverTheContentGoesToTheVisibleVerticalBar)
{
    auto panel = MakePanel(0x06, { 150, 300 }, { 200, 100 });
    std::vector<std::string> events;
    RecordingHandler barHandler(events, "bar");
    panel->get_vertical_bar()->connect(&barHandler, nullptr);
    gui_wheel_event wheel;
    wheel.sender = panel->get_holder();
    wheel.dy = -1;
    gui_object::raise_event(wheel, gui_slot::on_wheel);
    EXPECT_EQ(events, std::vector<std::string> { "bar wheel" });

    panel->get_vertical_bar()->show(false);
    gui_object::raise_event(wheel, gui_slot::on_wheel);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(Panel, NamesStylesAndColoursReachTheParts)
{
    auto panel = MakePanel(0x06, { 10, 10 }, { 200, 100 });
    panel->set_name("list");
    EXPECT_EQ(panel->get_name(), "list");
    EXPECT_EQ(panel->get_holder()->get_name(), "list holder");
    EXPECT_EQ(panel->get_horizontal_bar()->get_name(), "list horizontal scrollbar");
    EXPECT_EQ(panel->get_vertical_bar()->get_name(), "list vertical scrollbar");

    gui_color thumb(9, 8, 7, 255);
    panel->set_style({ { "scrollbar-thumb-color", thumb } });
    EXPECT_EQ(gui_style_color(panel->get_vertical_bar()->get_style(), "thumb-color", {}), thumb);
    EXPECT_EQ(gui_style_color(panel->get_horizontal_bar()->get_style(), "thumb-color", {}), thumb);

    panel->set_background_color(thumb);
    EXPECT_EQ(panel->get_holder()->get_background_color(), thumb);
    EXPECT_EQ(panel->get_background_color(), thumb);

    panel->set_bar_thickness(12);
    panel->set_bar_arrows(false);
    EXPECT_EQ(Bar(panel->get_vertical_bar()).thickness, 12);
    EXPECT_FALSE(Bar(panel->get_horizontal_bar()).arrows);
    EXPECT_EQ(panel->get_best_size(), gui_size(16, 26));
    EXPECT_STREQ(panel->get_type_name(), "gui_panel");
    EXPECT_EQ(panel->get_kind(), gui_kind_panel);
}

TEST_F(Panel, ReplacedContentLeavesTheHolderButSurvives)
{
    auto panel = MakePanel(0x06, { 10, 10 }, { 200, 100 });
    TestWidget other(backend, "other");
    panel->set_content(&other, 0x30);
    EXPECT_FALSE(m_content->has_parent());
    EXPECT_EQ(other.get_parent(), panel->get_holder());
    panel.reset();
    EXPECT_FALSE(other.has_parent());
    EXPECT_FALSE(other.is_visible());
}
