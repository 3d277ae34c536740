// Panels on GTK under the test display: content larger than the panel brings scroll bars whose range is the
// content's extent and whose page is the visible extent; the content moves by the scroll offset; the last created
// child is the content; the colours wait for the next creation; EditorDraw needs a render context.
#include "ValueControlsFixture.h"

#include "API/GUI/Container.h"
#include "API/GUI/Label.h"
#include "API/GUI/Panel.h"
#include "API/GUI/RenderContext.h"
#include "API/GUI/Scrollbar.h"
#include "API/GUI/Textbox.h"
#include "Base/SerialXMLWrite.h"
#include "Toolkit/Panel.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Style.h"

#include <cmath>

using GUI::Container;
using GUI::Label;
using GUI::Panel;
using QENTest::NativeScript;

namespace {

int g_draws = 0;
Root::Rect g_area;
QEN::Abstract* g_context = nullptr;
bool g_painterBound = false;

void CountDraw(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<GUI::Control>, QEN::StrongPtr<QEN::Abstract> context,
    Root::Rect* area)
{
    ++g_draws;
    g_context = context.Ptr();
    auto* drawing = dynamic_cast<GUI::RenderContext*>(context.Ptr());
    g_painterBound = drawing && drawing->Get_Painter();
    if (area)
        g_area = *area;
}

GtkAdjustment* BarAdjustment(Toolkit::gui_scrollbar* bar)
{
    return gtk_range_get_adjustment(
        GTK_RANGE(static_cast<Toolkit::gui_gtk_window*>(bar->get_native_widget())->outer()));
}

} // namespace

class PanelFixture : public QENTest::ValueControlsFixture { };

TEST_F(PanelFixture, LargeContentScrollsWithBarsOfItsExtent)
{
    QEN::StrongPtr<Panel> panel = Panel::Func__New();
    // A panel takes the room its parent gives it.
    panel->Alignment = GUI::Control::Enum_ControlAlignment(1 | 2);
    QEN::StrongPtr<Label> first = Label::Func__New();
    first->Text = "replaced";
    QEN::StrongPtr<Container> content = Container::Func__New();
    content->Size = Root::Vector2(400, 600);
    panel->Func__Add_Children(first);
    panel->Children.push_back(nullptr);
    panel->Func__Add_Children(content);
    panel->ScrollbarColor = Root::Color(200, 0, 0, 255);
    panel->evt_EditorDraw = NativeScript(&CountDraw);
    Show({ panel });
    auto* widget = static_cast<Toolkit::gui_panel*>(panel->Handle);
    ASSERT_EQ(widget->get_content(), content->Handle);
    // The column gave the panel the content's size; a smaller panel needs its bars.
    widget->resize(200, 150, true);
    Toolkit::Testing::Settle(10);
    ASSERT_TRUE(widget->is_vertical_needed());
    ASSERT_TRUE(widget->is_horizontal_needed());
    const Toolkit::gui_size extent = content->Handle->get_best_size();
    EXPECT_GE(extent.height, 600);
    EXPECT_GE(extent.width, 400);
    // The visible extent: the panel less the other bar's thickness.
    const Toolkit::gui_size view(200 - widget->get_vertical_bar()->get_best_size().width,
        150 - widget->get_horizontal_bar()->get_best_size().height);
    GtkAdjustment* vertical = BarAdjustment(widget->get_vertical_bar());
    GtkAdjustment* horizontal = BarAdjustment(widget->get_horizontal_bar());
    // The native bar's end lies one past its range, as the system's bars count their last position.
    EXPECT_EQ(gtk_adjustment_get_upper(vertical), extent.height + 1.0);
    EXPECT_EQ(gtk_adjustment_get_page_size(vertical), double(view.height));
    EXPECT_EQ(gtk_adjustment_get_upper(horizontal), extent.width + 1.0);
    EXPECT_EQ(gtk_adjustment_get_page_size(horizontal), double(view.width));
    EXPECT_LT(view.height, extent.height);

    // The user scrolls: the content moves up by the offset.
    Toolkit::gui_point before;
    ASSERT_TRUE(content->Handle->get_native_widget()->get_screen_position(before));
    gtk_adjustment_set_value(vertical, 50);
    Toolkit::Testing::Settle(10);
    Toolkit::gui_point after;
    ASSERT_TRUE(content->Handle->get_native_widget()->get_screen_position(after));
    EXPECT_EQ(after.y, before.y - 50);
    EXPECT_EQ(after.x, before.x);

    // The colours reach the widget at the next creation only; no render context, no EditorDraw.
    panel->Func_Refresh(Root::Rect());
    Toolkit::Testing::Settle(10);
    EXPECT_EQ(g_draws, 0);
}

TEST_F(PanelFixture, ThemeAndStoredForm)
{
    QEN::StrongPtr<Panel> panel = Panel::Func__New();
    panel->ArrowColor = Root::Color(1, 2, 3, 255);
    panel->BackgroundColor = Root::Color(1, 2, 3, 255);
    EXPECT_EQ(panel->Get_ConcreteTheme(), GUI::Control::Enum_ControlTheme::E_System);
    QEN::SerialXMLWrite writer;
    QEN::StrongPtr<Panel> plain = Panel::Func__New();
    plain->evt_EditorDraw = Root::Script::Func__New();
    plain->Serialize(&writer);
    String xml;
    writer.Print(xml);
    for (const char* key : { "Color", "EditorDraw", "_Override_" })
        EXPECT_EQ(xml.find(key), String::npos) << key << " in " << xml;
    // A clone has its own copy of the EditorDraw script.
    plain->evt_EditorDraw->Code = "return 1";
    QEN::StrongPtr<Panel> clone = QEN::StaticCast<Panel>(plain->AbstractClone());
    ASSERT_TRUE(clone->evt_EditorDraw);
    EXPECT_NE(clone->evt_EditorDraw.Ptr(), plain->evt_EditorDraw.Ptr());
    EXPECT_EQ(clone->evt_EditorDraw->Code, "return 1");
    // An empty panel is created without a layout of children.
    Show({ panel });
    EXPECT_EQ(static_cast<Toolkit::gui_panel*>(panel->Handle)->get_content(), nullptr);
}

// The colours each control hands its widget at creation; a colour changed later waits for the next creation.
TEST_F(PanelFixture, StyleMapsCarryTheColoursAtCreation)
{
    auto colour = [](const Toolkit::gui_style& style, const char* name) {
        const Toolkit::gui_color value = Toolkit::gui_style_color(style, name, Toolkit::gui_color(0, 0, 0, 0));
        return std::to_string(value.r) + "," + std::to_string(value.a);
    };
    QEN::StrongPtr<GUI::Textbox> text = GUI::Textbox::Func__New();
    text->TextColor = Root::Color(1, 0, 0, 255);
    text->BackgroundColor = Root::Color(2, 0, 0, 255);
    text->ScrollbarBackgroundColor = Root::Color(3, 0, 0, 255);
    text->ScrollbarColor = Root::Color(4, 0, 0, 255);
    text->ArrowColor = Root::Color(5, 0, 0, 255);
    text->BorderLightColor = Root::Color(6, 0, 0, 255);
    text->BorderDarkColor = Root::Color(7, 0, 0, 255);
    QEN::StrongPtr<GUI::Scrollbar> bar = GUI::Scrollbar::Func__New();
    bar->ArrowColor = Root::Color(11, 0, 0, 255);
    bar->TextColor = Root::Color(12, 0, 0, 255);
    bar->BorderLightColor = Root::Color(13, 0, 0, 255);
    bar->BorderDarkColor = Root::Color(14, 0, 0, 255);
    QEN::StrongPtr<Panel> panel = Panel::Func__New();
    panel->ScrollbarBackgroundColor = Root::Color(21, 0, 0, 255);
    panel->ScrollbarColor = Root::Color(22, 0, 0, 255);
    panel->ArrowColor = Root::Color(23, 0, 0, 255);
    panel->BorderLightColor = Root::Color(24, 0, 0, 255);
    panel->BorderDarkColor = Root::Color(25, 0, 0, 255);
    Show({ text, bar, panel });
    struct Case {
        GUI::Control* control;
        const char* entry;
        const char* expected;
    };
    const Case cases[] = {
        { text.Ptr(), "text-color", "1,255" },
        { text.Ptr(), "background-color", "2,255" },
        { text.Ptr(), "scrollbar-background-color", "3,255" },
        { text.Ptr(), "scrollbar-scrollbar-color", "4,255" },
        { text.Ptr(), "scrollbar-arrow-color", "5,255" },
        { text.Ptr(), "scrollbar-light-border-color", "6,255" },
        { text.Ptr(), "scrollbar-dark-border-color", "7,255" },
        { text.Ptr(), "light-border-color", "6,255" },
        { text.Ptr(), "dark-border-color", "7,255" },
        { bar.Ptr(), "arrow-color", "11,255" },
        { bar.Ptr(), "scrollbar-color", "12,255" },
        { bar.Ptr(), "light-border-color", "13,255" },
        { bar.Ptr(), "dark-border-color", "14,255" },
        { panel.Ptr(), "scrollbar-background-color", "21,255" },
        { panel.Ptr(), "scrollbar-scrollbar-color", "22,255" },
        { panel.Ptr(), "scrollbar-arrow-color", "23,255" },
        { panel.Ptr(), "scrollbar-light-border-color", "24,255" },
        { panel.Ptr(), "scrollbar-dark-border-color", "25,255" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.entry);
        EXPECT_EQ(colour(item.control->Handle->get_style(), item.entry), item.expected);
    }
    EXPECT_EQ(text->Handle->get_style().size(), 9u);
    EXPECT_EQ(bar->Handle->get_style().size(), 4u);

    bar->ArrowColor = Root::Color(99, 0, 0, 255);
    EXPECT_EQ(colour(bar->Handle->get_style(), "arrow-color"), "11,255");
    bar->Func_Recreate();
    ASSERT_NE(bar->Handle, nullptr);
    EXPECT_EQ(colour(bar->Handle->get_style(), "arrow-color"), "99,255");
}

// While the panel paints, EditorDraw runs with its render context and the painted area in logical units, frozen or
// not; a panel without a render context skips it.
TEST_F(PanelFixture, EditorDrawRunsWhileThePanelPaints)
{
    g_draws = 0;
    Root::SystemInfo::Dpi = 192;
    QEN::StrongPtr<Panel> panel = Panel::Func__New();
    panel->Alignment = GUI::Control::Enum_ControlAlignment(1 | 2);
    panel->Frozen = true;
    panel->evt_EditorDraw = NativeScript(&CountDraw);
    panel->RenderContext = GUI::RenderContext::Func__New();
    QEN::StrongPtr<Panel> bare = Panel::Func__New();
    bare->evt_EditorDraw = NativeScript(&CountDraw);
    Show({ panel, bare });
    static_cast<Toolkit::gui_panel*>(panel->Handle)->resize(200, 100, true);
    panel->Func_Refresh(Root::Rect());
    Toolkit::Testing::Settle(10);
    EXPECT_GT(g_draws, 0);
    EXPECT_EQ(g_context, panel->RenderContext.Ptr());
    // The handler draws through the context while the paint lasts, and only then.
    EXPECT_TRUE(g_painterBound);
    EXPECT_EQ(panel->Get_RenderContext()->Get_Painter(), nullptr);
    EXPECT_GT(g_area.Width, 0);
    EXPECT_LE(g_area.Width, 100);
    EXPECT_LE(g_area.Height, 50);

    // The Lua form sees the same two variables.
    panel->evt_EditorDraw = Root::Script::Func__New();
    panel->evt_EditorDraw->Code
        = "this.TooltipText = tostring(RenderContext ~= nil) .. ' ' .. tostring(Area.Width > 0)";
    panel->Func_Refresh(Root::Rect());
    Toolkit::Testing::Settle(10);
    EXPECT_EQ(panel->Get_TooltipText(), "true true");
}

// A child added to a created panel becomes its content in the panel's holder, replacing the one before, which is
// hidden; removed or cleared, the content leaves the panel and is hidden. The bars follow the content at once.
TEST_F(PanelFixture, ChildrenAddedAndRemovedWhileCreatedAreThePanelsContent)
{
    QEN::StrongPtr<Panel> panel = Panel::Func__New();
    panel->Size = Root::Vector2(200, 150);
    Show({ panel });
    auto* widget = static_cast<Toolkit::gui_panel*>(panel->Handle);
    ASSERT_EQ(widget->get_content(), nullptr);

    QEN::StrongPtr<Label> first = Label::Func__New();
    panel->Func__Add_Children(first);
    ASSERT_NE(first->Handle, nullptr);
    EXPECT_EQ(widget->get_content(), first->Handle);
    EXPECT_EQ(first->Handle->get_parent(), widget->get_holder());
    EXPECT_TRUE(first->Handle->is_visible());

    QEN::StrongPtr<Container> column = Container::Func__New();
    column->Set_ContainerStyle(Container::Enum_Style::E_Vertical);
    column->Size = Root::Vector2(100, 60);
    panel->Func__Add_Children(column);
    EXPECT_EQ(widget->get_content(), column->Handle);
    EXPECT_EQ(first->Handle->get_parent(), nullptr);
    EXPECT_FALSE(first->Handle->is_visible());
    Toolkit::Testing::Settle(10);
    EXPECT_FALSE(widget->is_vertical_needed());
    // A child that makes the content taller than the panel brings the bar; so does taller content set directly.
    QEN::StrongPtr<Label> inner = Label::Func__New();
    inner->Size = Root::Vector2(100, 500);
    column->Func__Add_Children(inner);
    EXPECT_TRUE(widget->is_vertical_needed());
    EXPECT_EQ(widget->get_size().height, 150);
    QEN::StrongPtr<Label> tall = Label::Func__New();
    tall->Size = Root::Vector2(100, 600);
    panel->Func__Add_Children(tall);
    EXPECT_TRUE(widget->is_vertical_needed())
        << widget->get_size().width << "x" << widget->get_size().height << " " << tall->Handle->get_best_size().height;
    panel->Func__RemoveAt_Children(2);
    EXPECT_FALSE(tall->Handle->is_visible());

    panel->Func__RemoveAt_Children(1);
    EXPECT_EQ(widget->get_content(), nullptr);
    EXPECT_EQ(column->Handle->get_parent(), nullptr);
    EXPECT_FALSE(column->Handle->is_visible());
    EXPECT_EQ(panel->Children.size(), 1u);

    panel->Func__Add_Children(column);
    EXPECT_EQ(widget->get_content(), column->Handle);
    EXPECT_TRUE(column->Handle->is_visible());
    panel->Func__Clear_Children();
    EXPECT_EQ(widget->get_content(), nullptr);
    EXPECT_TRUE(panel->Children.empty());
}
