// Popups on GTK under the test display: the window at the scaled position and size, shown owned without taking the
// keyboard focus from its owner, hidden again, shown unowned when the owner has no widget, and its children laid out
// with their weights.
#include "ValueControlsFixture.h"

#include "API/GUI/Button.h"
#include "API/GUI/Label.h"
#include "API/GUI/Popup.h"
#include "Toolkit/Popup.h"

#include <gdk/gdkx.h>

using GUI::Button;
using GUI::Label;
using GUI::Popup;
using QENTest::RunCommand;

class PopupFixture : public QENTest::ValueControlsFixture {
protected:
    void TearDown() override
    {
        for (QEN::StrongPtr<Popup>& popup : m_popups) {
            if (popup)
                popup->Func_Destroy();
        }
        m_popups.clear();
        ValueControlsFixture::TearDown();
    }

    QEN::StrongPtr<Popup> MakePopup(float x, float y, float width, float height)
    {
        QEN::StrongPtr<Popup> popup = Popup::Func__New();
        popup->Position = Root::Vector2(x, y);
        popup->Size = Root::Vector2(width, height);
        m_popups.push_back(popup);
        return popup;
    }

    static GtkWindow* Top(Popup& popup) { return GTK_WINDOW(Gtk(popup)); }

    std::vector<QEN::StrongPtr<Popup>> m_popups;
};

TEST_F(PopupFixture, ShownOwnedItLeavesTheFocusWithItsOwner)
{
    QEN::StrongPtr<Button> button = Button::Func__New();
    button->Text = "Owner";
    Show({ button });
    Focus(*button);
    const std::string focusBefore = RunCommand("xdotool getwindowfocus");
    ASSERT_FALSE(focusBefore.empty());

    QEN::StrongPtr<Popup> popup = MakePopup(100, 50, 200, 80);
    QEN::StrongPtr<Label> label = Label::Func__New();
    label->Text = "Inside";
    popup->Func__Add_Children(label);
    popup->Func_Hide();
    EXPECT_EQ(popup->Handle, nullptr);
    popup->Func_Show(button);
    Toolkit::Testing::Settle(10);
    ASSERT_NE(popup->Handle, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(Gtk(*popup)));
    EXPECT_EQ(gtk_window_get_transient_for(Top(*popup)),
        GTK_WINDOW(static_cast<Toolkit::gui_gtk_window*>(window->get_native_widget())->outer()));
    EXPECT_EQ(RunCommand("xdotool getwindowfocus"), focusBefore);
    EXPECT_TRUE(button->Get_Focused());
    ASSERT_NE(label->Handle, nullptr);
    EXPECT_EQ(label->Handle->get_parent(), popup->Handle);

    gint x = 0;
    gint y = 0;
    gdk_window_get_origin(gtk_widget_get_window(Gtk(*popup)), &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    Toolkit::gui_widget* first = popup->Handle;
    popup->Func_Hide();
    Toolkit::Testing::Settle(10);
    EXPECT_FALSE(gtk_widget_get_visible(Gtk(*popup)));
    popup->Func_Show(button);
    EXPECT_EQ(popup->Handle, first);
    EXPECT_TRUE(gtk_widget_get_visible(Gtk(*popup)));
}

// At 144 dots per inch the window is made at the device position and size; an owner without a widget leaves it
// unowned.
TEST_F(PopupFixture, UnownedAndScaled)
{
    Root::SystemInfo::Dpi = 144;
    QEN::StrongPtr<Popup> popup = MakePopup(100, 50, 200, 80);
    QEN::StrongPtr<Button> loose = Button::Func__New();
    popup->Func_Show(loose);
    Toolkit::Testing::Settle(10);
    ASSERT_NE(popup->Handle, nullptr);
    EXPECT_EQ(gtk_window_get_transient_for(Top(*popup)), nullptr);
    gint x = 0;
    gint y = 0;
    gdk_window_get_origin(gtk_widget_get_window(Gtk(*popup)), &x, &y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 75);
    EXPECT_EQ(gdk_window_get_width(gtk_widget_get_window(Gtk(*popup))), 300);
    EXPECT_EQ(gdk_window_get_height(gtk_widget_get_window(Gtk(*popup))), 120);
    EXPECT_EQ(popup->Get_ConcreteTheme(), GUI::Control::Enum_ControlTheme::E_System);
}

// Unlike a panel, a popup keeps every child in its sizer, with its weight; a null element is skipped.
TEST_F(PopupFixture, ChildrenAreLaidOutWithTheirWeights)
{
    QEN::StrongPtr<Popup> popup = MakePopup(10, 10, 100, 100);
    QEN::StrongPtr<Label> one = Label::Func__New();
    one->Weight = 1;
    QEN::StrongPtr<Label> two = Label::Func__New();
    two->Weight = 2;
    popup->Func__Add_Children(one);
    popup->Children.push_back(nullptr);
    popup->Func__Add_Children(two);
    popup->Func_Create();
    ASSERT_NE(popup->Handle, nullptr);
    auto* container = static_cast<Toolkit::gui_container*>(popup->Handle);
    ASSERT_EQ(container->get_children().size(), 2u);
    EXPECT_EQ(one->Handle->get_weight(), 1);
    EXPECT_EQ(two->Handle->get_weight(), 2);
    EXPECT_EQ(one->Handle->get_parent(), popup->Handle);
    EXPECT_EQ(two->Handle->get_parent(), popup->Handle);
}
