// Popups on GTK under the test display: the window at the scaled position and size, shown owned without taking the
// keyboard focus from its owner, hidden again, shown unowned when the owner has no widget, and its children laid out
// with their weights.
#include "ValueControlsFixture.h"

#include "API/GUI/Button.h"
#include "API/GUI/Label.h"
#include "API/GUI/Popup.h"
#include "HomeEnvironment.h"
#include "TempFolder.h"
#include "Toolkit/Popup.h"
#include "Toolkit/Sizer.h"

#include <gdk/gdkx.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

using GUI::Button;
using GUI::Label;
using GUI::Popup;
using QENTest::RunCommand;

class PopupFixture : public QENTest::ValueControlsFixture {
protected:
    void TearDown() override
    {
        if (m_openbox > 0) {
            kill(m_openbox, SIGTERM);
            waitpid(m_openbox, nullptr, 0);
            m_openbox = 0;
        }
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

    // The keyboard focus is the window manager's: without one X gives it to the window under the pointer.
    bool StartWindowManager()
    {
        if (RunCommand("command -v openbox").empty())
            return false;
        const char* argv[] = { "openbox", "--sm-disable", nullptr };
        // Openbox writes its log to the home folder's cache: it gets a home of its own.
        QENTest::HomeEnvironment environment(m_openboxHome.Path());
        if (posix_spawnp(&m_openbox, "openbox", nullptr, nullptr, const_cast<char**>(argv), environment.Get()) != 0)
            return false;
        for (int i = 0; i < 100; ++i) {
            if (RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Toolkit::Testing::Settle(10);
        return true;
    }

    std::vector<QEN::StrongPtr<Popup>> m_popups;
    pid_t m_openbox = 0;
    QENTest::TempFolder m_openboxHome;
};

TEST_F(PopupFixture, ShownOwnedItLeavesTheFocusWithItsOwner)
{
    if (!StartWindowManager())
        GTEST_SKIP() << "openbox is missing";
    QEN::StrongPtr<Button> button = Button::Func__New();
    button->Text = "Owner";
    Show({ button });
    GtkWidget* top = static_cast<Toolkit::gui_gtk_window*>(window->get_native_widget())->outer();
    const std::string owner = std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(top)));
    Xdo("windowactivate --sync " + owner);
    button->Set_Focused(true);
    Toolkit::Testing::Settle(10);
    const std::string focusBefore = RunCommand("xdotool getwindowfocus");
    ASSERT_EQ(focusBefore, owner + "\n");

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
    EXPECT_NE(focusBefore, std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(Gtk(*popup)))) + "\n");
    EXPECT_TRUE(button->Get_Focused());
    ASSERT_NE(label->Handle, nullptr);
    auto* widget = static_cast<Toolkit::gui_popup*>(popup->Handle);
    ASSERT_NE(widget->get_sizer(), nullptr);
    EXPECT_EQ(label->Handle->get_parent(), widget->get_sizer());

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
    Toolkit::gui_sizer* sizer = static_cast<Toolkit::gui_popup*>(popup->Handle)->get_sizer();
    ASSERT_NE(sizer, nullptr);
    ASSERT_EQ(sizer->get_children().size(), 2u);
    EXPECT_EQ(sizer->get_children()[0], one->Handle);
    EXPECT_EQ(sizer->get_children()[1], two->Handle);
    EXPECT_EQ(one->Handle->get_weight(), 1);
    EXPECT_EQ(two->Handle->get_weight(), 2);
    // A child added after the creation joins them.
    QEN::StrongPtr<Label> three = Label::Func__New();
    popup->Func__Add_Children(three);
    EXPECT_EQ(sizer->get_children().size(), 3u);
}
