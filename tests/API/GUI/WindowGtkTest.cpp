// Windows on the real GTK back-end under the test display, read back through the X tools: title, window type and
// client size, the display state and activation under a window manager (openbox), a close request with and without
// CancelEvent, the modal Show, and direct children side by side read back from GTK and the window's pixels.
#include "API/GUI/Button.h"
#include "API/GUI/Canvas.h"
#include "API/GUI/Container.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUIPlugin.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/Label.h"
#include "API/GUI/Menu.h"
#include "API/GUI/Menubar.h"
#include "API/GUI/Panel.h"
#include "API/GUI/RenderContext.h"
#include "API/GUI/Window.h"
#include "API/Root/RootModule.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "GUI/GUIHandles.gen.h"
#include "HomeEnvironment.h"
#include "TempFolder.h"
#include "Toolkit/App.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Panel.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
// From gdk/gdkx.h, whose X11 names would clash with the window class here.
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

using GUI::Container;
using GUI::Control;
using GUI::Window;
using Toolkit::gui_gtk_backend;
using Toolkit::Testing::Settle;

namespace {

std::string Shell(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

std::vector<std::string> g_events;

template <int Index> void Record(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>)
{
    g_events.push_back(Window::kWindowEventNames[Index]);
    if (Index == 4 && std::getenv("QEN_TEST_CANCEL_CLOSE"))
        Root::SystemInfo::CancelEvent = true;
}

template <int Index> QEN::StrongPtr<Root::Script> Recorder()
{
    QEN::StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Language = int32_t(Root::Enum_ScriptLanguage::E_Internal);
    script->m_InternalFunction = reinterpret_cast<decltype(script->m_InternalFunction)>(&Record<Index>);
    return script;
}

// Canvases named Red and Blue clear to these colours when they are drawn.
const Root::Color kRed(220, 30, 30, 255);
const Root::Color kBlue(30, 30, 220, 255);

void ClearByName(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<GUI::Canvas> canvas,
    QEN::StrongPtr<GUI::RenderContext> context, Root::Rect*)
{
    if (canvas && context)
        context->Func_Clear(canvas->Name == "Red" ? kRed : kBlue);
}

QEN::StrongPtr<Root::Script> ClearScript()
{
    QEN::StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Language = int32_t(Root::Enum_ScriptLanguage::E_Internal);
    script->m_InternalFunction = reinterpret_cast<decltype(script->m_InternalFunction)>(&ClearByName);
    return script;
}

// The first menu bar in the GTK tree under the widget, or null.
GtkWidget* FindMenuBar(GtkWidget* widget)
{
    if (GTK_IS_MENU_BAR(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next)
        found = FindMenuBar(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

// Settles until the condition holds or about ten seconds have passed (a window manager under load is slow).
template <class Condition> bool SettleUntil(Condition condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
        Settle(2);
    return condition();
}

} // namespace

class WindowGtkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN_START_GTK();
        ASSERT_TRUE(Toolkit::gui_app::init(0, nullptr));
        if (Shell("command -v xprop").empty() || Shell("command -v xwininfo").empty())
            GTEST_SKIP() << "xprop and xwininfo are needed";
        g_events.clear();
        QENTest::RegisterRootAndGUI();
        project = Root::Project::Func__New();
        QEN::StrongPtr<Root::RootConfig> config = Root::RootConfig::Func__New();
        config->BrandingType = Root::Enum_BrandingType::E_NoBranding;
        project->Plugins.push_back({ {}, config });
        Root::SystemInfo::Set_AppProject(project);
        m_started = true;
    }

    void TearDown() override
    {
        if (!m_started)
            return;
        for (const QEN::StrongPtr<Window>& window : QEN::Array<QEN::StrongPtr<Window>>(GUI::Windows))
            window->Func_Destroy();
        GUI::Windows.clear();
        GUI::Func_Tick();
        Settle();
        StopWindowManager();
        unsetenv("QEN_TEST_CANCEL_CLOSE");
        Root::SystemInfo::Set_AppProject(nullptr);
        project = nullptr;
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
        Root::SystemInfo::CancelEvent = false;
    }

    QEN::StrongPtr<Window> Shown(const String& caption, void (*set)(Window&) = nullptr)
    {
        QEN::StrongPtr<Window> window = Window::Func__New();
        window->Caption = caption;
        window->Set_Size(Root::Vector2(320, 200));
        QEN::StrongPtr<Container> column = Container::Func__New();
        column->Alignment = Control::Enum_ControlAlignment(3);
        window->Func__Add_Children(column);
        if (set)
            set(*window);
        window->Func_Show();
        Settle(10);
        return window;
    }

    // The X window of a shown window.
    static std::string XId(Window& window)
    {
        auto* native = static_cast<Toolkit::gui_gtk_window*>(window.Handle->get_native_widget());
        return std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(native->outer())));
    }

    // Starts openbox on the test display; false when it is not installed.
    bool StartWindowManager()
    {
        if (Shell("command -v openbox").empty())
            return false;
        const char* argv[] = { "openbox", "--sm-disable", nullptr };
        // Openbox writes its log to the home folder's cache: it gets a home of its own.
        QENTest::HomeEnvironment environment(m_openboxHome.Path());
        if (posix_spawnp(&m_openbox, "openbox", nullptr, nullptr, const_cast<char**>(argv), environment.Get()) != 0)
            return false;
        // The manager has taken over once it names itself on the root window.
        for (int i = 0; i < 100; ++i) {
            if (Shell("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Settle(10);
        return true;
    }

    void StopWindowManager()
    {
        if (m_openbox <= 0)
            return;
        kill(m_openbox, SIGTERM);
        waitpid(m_openbox, nullptr, 0);
        m_openbox = 0;
        Settle(5);
    }

    QEN::StrongPtr<Root::Project> project;
    bool m_started = false;
    pid_t m_openbox = 0;
    QENTest::TempFolder m_openboxHome;
};

TEST_F(WindowGtkFixture, TheXWindowShowsTitleTypeAndClientSize)
{
    struct Case {
        const char* caption;
        void (*set)(Window&);
        const char* type;
    };
    const Case cases[] = {
        { "Normal window", nullptr, "_NET_WM_WINDOW_TYPE_NORMAL" },
        { "Tool window", [](Window& w) { w.MinimizeBox = w.MaximizeBox = w.Resizable = false; },
            "_NET_WM_WINDOW_TYPE_UTILITY" },
        { "Taskbar window",
            [](Window& w) {
                w.MinimizeBox = w.MaximizeBox = w.Resizable = false;
                w.Taskbar = true;
            },
            "_NET_WM_WINDOW_TYPE_NORMAL" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.caption);
        QEN::StrongPtr<Window> window = Shown(test.caption, test.set);
        const std::string id = XId(*window);
        EXPECT_NE(Shell("xprop -id " + id + " _NET_WM_NAME").find(std::string("\"") + test.caption + "\""),
            std::string::npos);
        EXPECT_NE(Shell("xprop -id " + id + " _NET_WM_WINDOW_TYPE").find(test.type), std::string::npos)
            << Shell("xprop -id " + id + " _NET_WM_WINDOW_TYPE");
        const std::string info = Shell("xwininfo -id " + id);
        EXPECT_NE(info.find("Width: 320\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Height: 200\n"), std::string::npos) << info;
        EXPECT_EQ(window->Get_Caption(), test.caption);
        window->Func_Destroy();
        Settle();
    }
}

TEST_F(WindowGtkFixture, TheDisplayStateAndActivationFollowTheWindowManager)
{
    if (!StartWindowManager())
        GTEST_SKIP() << "openbox is missing";
    QEN::StrongPtr<Window> window = Shown("Managed");
    const std::string id = XId(*window);
    // Asks the manager to activate it, in case it took the window over after it was mapped.
    window->NativeWindow()->set_focus();
    EXPECT_TRUE(SettleUntil([&] { return Toolkit::gui_window::get_active_window() == window->NativeWindow(); }));

    auto state = [&] { return Shell("xprop -id " + id + " _NET_WM_STATE"); };
    window->Set_Display(Window::Enum_DisplayState::E_Maximized);
    EXPECT_TRUE(SettleUntil([&] { return window->Get_Display() == Window::Enum_DisplayState::E_Maximized; }));
    EXPECT_TRUE(SettleUntil([&] { return state().find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos; }))
        << state();

    window->Set_Display(Window::Enum_DisplayState::E_Normal);
    EXPECT_TRUE(SettleUntil([&] { return window->Get_Display() == Window::Enum_DisplayState::E_Normal; }));
    EXPECT_TRUE(SettleUntil([&] { return state().find("MAXIMIZED") == std::string::npos; })) << state();

    window->Set_Display(Window::Enum_DisplayState::E_Minimized);
    EXPECT_TRUE(SettleUntil([&] { return window->Get_Display() == Window::Enum_DisplayState::E_Minimized; }));
    EXPECT_TRUE(SettleUntil([&] { return state().find("_NET_WM_STATE_HIDDEN") != std::string::npos; })) << state();
    window->Set_Display(Window::Enum_DisplayState::E_Normal);
    EXPECT_TRUE(SettleUntil([&] { return window->Get_Display() == Window::Enum_DisplayState::E_Normal; }));
}

// Direct children of a window: the first fills the window and shows what its Draw handler cleared it to; a second
// canvas or a button gets its widget but is not placed, so nothing of it shows in the window.
TEST_F(WindowGtkFixture, OnlyTheFirstDirectChildOfAWindowIsShown)
{
    Root::SystemInfo::Dpi = 96;
    for (bool buttonBeside : { false, true }) {
        SCOPED_TRACE(buttonBeside ? "canvas beside a button" : "two canvases");
        QEN::StrongPtr<Window> window = Window::Func__New();
        window->Caption = "Side by side";
        window->Set_Size(Root::Vector2(320, 200));
        QEN::StrongPtr<GUI::Canvas> left = GUI::Canvas::Func__New();
        left->Name = "Red";
        left->Size = Root::Vector2(150, 200);
        left->evt_Draw = ClearScript();
        QEN::StrongPtr<Control> right;
        if (buttonBeside) {
            QEN::StrongPtr<GUI::Button> button = GUI::Button::Func__New();
            button->Set_Text("Beside");
            right = button;
        } else {
            QEN::StrongPtr<GUI::Canvas> canvas = GUI::Canvas::Func__New();
            canvas->Name = "Blue";
            canvas->evt_Draw = ClearScript();
            right = canvas;
        }
        right->Position = Root::Vector2(160, 20);
        right->Size = Root::Vector2(150, 120);
        window->Func__Add_Children(left);
        window->Func__Add_Children(right);
        window->Func_Show();
        Settle(10);

        auto outer = [](Control& control) {
            return static_cast<Toolkit::gui_gtk_window*>(control.Handle->get_native_widget())->outer();
        };
        GtkWidget* top = outer(*window);
        GtkWidget* first = outer(*left);
        EXPECT_TRUE(gtk_widget_get_mapped(first));
        EXPECT_EQ(gtk_widget_get_toplevel(first), top);
        EXPECT_EQ(gtk_widget_get_allocated_width(first), 320);
        EXPECT_EQ(gtk_widget_get_allocated_height(first), 200);
        ASSERT_NE(right->Handle, nullptr);
        EXPECT_FALSE(gtk_widget_get_mapped(outer(*right)));
        EXPECT_NE(gtk_widget_get_toplevel(outer(*right)), top);

        // What the X server shows in the window: the first child everywhere.
        auto shown = [&](int x, int y) {
            GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(top), x, y, 1, 1);
            if (!shot)
                return Root::Color(0, 0, 0, 0);
            const guchar* p = gdk_pixbuf_get_pixels(shot);
            Root::Color color(p[0], p[1], p[2], 255);
            g_object_unref(shot);
            return color;
        };
        for (const Toolkit::gui_point& at :
            { Toolkit::gui_point(75, 100), Toolkit::gui_point(235, 80), Toolkit::gui_point(308, 195) }) {
            EXPECT_TRUE(SettleUntil([&] { return shown(at.x, at.y) == kRed; })) << at.x << "," << at.y;
        }
        window->Func_Destroy();
        GUI::Func_Tick();
        Settle();
    }
}

// A window whose content is a panel holding a column taller than the window: the window keeps the size it was
// given, the panel fills it, and the column goes on below the panel's edge, where the panel's vertical bar scrolls to.
TEST_F(WindowGtkFixture, APanelScrollsContentTallerThanItsWindowAndTheWindowKeepsItsSize)
{
    Root::SystemInfo::Dpi = 96;
    QEN::StrongPtr<Window> window = Window::Func__New();
    window->Caption = "Tall panel";
    window->Set_Size(Root::Vector2(300, 200));
    QEN::StrongPtr<GUI::Panel> panel = GUI::Panel::Func__New();
    panel->Alignment = Control::Enum_ControlAlignment(1 | 2);
    QEN::StrongPtr<Container> column = Container::Func__New();
    column->ContainerStyle = Container::Enum_Style::E_Vertical;
    for (int i = 0; i < 3; ++i) {
        QEN::StrongPtr<GUI::Label> label = GUI::Label::Func__New();
        label->Size = Root::Vector2(250, 150);
        label->BackgroundColor = Root::Color(uint8_t(80 * i), 0, 200, 255);
        column->Func__Add_Children(label);
    }
    panel->Func__Add_Children(column);
    window->Func__Add_Children(panel);
    window->Func_Show();
    Settle(10);

    const std::string info = Shell("xwininfo -id " + XId(*window));
    EXPECT_NE(info.find("Width: 300\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 200\n"), std::string::npos) << info;
    auto outer = [](Toolkit::gui_widget* widget) {
        return static_cast<Toolkit::gui_gtk_window*>(widget->get_native_widget())->outer();
    };
    auto* widget = static_cast<Toolkit::gui_panel*>(panel->Handle);
    EXPECT_EQ(gtk_widget_get_allocated_height(outer(window->Handle)), 200);
    EXPECT_EQ(gtk_widget_get_allocated_height(outer(widget)), 200);
    EXPECT_EQ(gtk_widget_get_allocated_height(outer(column->Handle)), 450);
    ASSERT_TRUE(widget->is_vertical_needed());
    Toolkit::gui_scrollbar* bar = widget->get_vertical_bar();
    EXPECT_TRUE(gtk_widget_get_mapped(outer(bar)));
    EXPECT_EQ(gtk_widget_get_allocated_height(outer(bar)), 200);
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(outer(bar)));
    EXPECT_EQ(gtk_adjustment_get_page_size(adjustment), 200);

    // Scrolled to its end, the column's last 200 pixels show in the panel.
    bar->set_position(250);
    Settle(5);
    EXPECT_EQ(column->Handle->get_outer_position().y, -250);
    GtkAllocation placed;
    gtk_widget_get_allocation(outer(column->Handle), &placed);
    EXPECT_EQ(placed.y, -250);
    window->Func_Destroy();
    GUI::Func_Tick();
    Settle();
}

// A menu bar that is a direct child beside the content becomes the window's menu; the content still fills the client
// area below it.
TEST_F(WindowGtkFixture, AMenuBarBesideTheContentBecomesTheWindowsMenu)
{
    Root::SystemInfo::Dpi = 96;
    QEN::StrongPtr<GUI::Menu> file = GUI::Menu::Func__New();
    file->Text = "File";
    QEN::StrongPtr<GUI::Menubar> bar = GUI::Menubar::Func__New();
    bar->Func__Add_Menus(file);
    QEN::StrongPtr<Window> window = Window::Func__New();
    window->Caption = "With a menu";
    window->Set_Size(Root::Vector2(320, 200));
    QEN::StrongPtr<Container> column = Container::Func__New();
    column->Alignment = Control::Enum_ControlAlignment(3);
    window->Func__Add_Children(column);
    window->Func__Add_Children(bar);
    window->Func_Show();
    Settle(10);
    auto* top = static_cast<Toolkit::gui_gtk_window*>(window->Handle->get_native_widget())->outer();
    GtkWidget* menuBar = FindMenuBar(top);
    ASSERT_NE(menuBar, nullptr);
    EXPECT_TRUE(gtk_widget_get_mapped(menuBar));
    GtkWidget* content = static_cast<Toolkit::gui_gtk_window*>(column->Handle->get_native_widget())->outer();
    EXPECT_TRUE(gtk_widget_get_mapped(content));
    int x = -1;
    int y = -1;
    EXPECT_TRUE(gtk_widget_translate_coordinates(content, top, 0, 0, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, gtk_widget_get_allocated_height(menuBar));
    EXPECT_EQ(gtk_widget_get_allocated_width(content), 320);
    EXPECT_EQ(gtk_widget_get_allocated_height(content), 200);
}

// A close request raises Closed; a handler that sets CancelEvent keeps the window, otherwise it goes and Destroyed
// follows. Either way the window object stays listed until it is destroyed.
TEST_F(WindowGtkFixture, ACloseRequestRaisesClosedAndCancelEventKeepsTheWindow)
{
    for (bool cancel : { true, false }) {
        SCOPED_TRACE(cancel ? "cancelled" : "closed");
        if (cancel)
            setenv("QEN_TEST_CANCEL_CLOSE", "1", 1);
        else
            unsetenv("QEN_TEST_CANCEL_CLOSE");
        QEN::StrongPtr<Window> window = Shown("Closing", [](Window& w) {
            w.Event_Closed = Recorder<4>();
            w.Event_Destroyed = Recorder<5>();
            w.Event_Hidden = Recorder<3>();
        });
        g_events.clear();
        auto* native = static_cast<Toolkit::gui_gtk_window*>(window->Handle->get_native_widget());
        gtk_window_close(GTK_WINDOW(native->outer()));
        Settle(10);
        ASSERT_FALSE(g_events.empty());
        EXPECT_EQ(g_events.front(), "Closed");
        EXPECT_EQ(window->Get_Visible(), cancel);
        const bool destroyed = std::find(g_events.begin(), g_events.end(), "Destroyed") != g_events.end();
        EXPECT_EQ(destroyed, !cancel);
        EXPECT_EQ(GUI::Windows.size(), 1u);
        EXPECT_EQ(GUI::Func_PluginDone(), !cancel);
        window->Func_Destroy();
        EXPECT_TRUE(GUI::Windows.empty());
        Settle();
    }
}

// Show with the wait flag pumps the toolkit's events until the window is hidden.
TEST_F(WindowGtkFixture, AModalShowReturnsOnceTheWindowIsHidden)
{
    QEN::StrongPtr<Window> window = Window::Func__New();
    window->Caption = "Modal";
    window->Event_Shown = Recorder<2>();
    QEN::WeakPtr<Window> weak = window;
    Toolkit::gui_app::post([weak] {
        if (QEN::StrongPtr<Window> alive = weak.lock())
            alive->Func_Hide();
    });
    Root::SystemInfo::s_RemovedWaitCallbacks = false;
    window->Func_Show(nullptr, true);
    EXPECT_FALSE(window->Get_Visible());
    EXPECT_TRUE(Root::SystemInfo::s_RemovedWaitCallbacks);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "Shown"), 1);
}

// An Error logged on another thread gets its box on the user-interface thread: the callback answers at once and the
// box is shown when the loop runs.
TEST_F(WindowGtkFixture, AnErrorFromAnotherThreadShowsItsBoxOnTheInterfaceThread)
{
    const std::string folder = ::testing::TempDir() + "qen-gui-thread-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/answers") << "ok\n";
    setenv("QEN_DIALOG_ANSWERS", (folder + "/answers").c_str(), 1);
    setenv("QEN_DIALOG_RECORD", (folder + "/record").c_str(), 1);
    bool answer = false;
    std::thread worker([&] {
        answer = GUI::ReportLogEntry(
            Root::LogEntry(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Error, "From a worker"));
    });
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_FALSE(std::filesystem::exists(folder + "/record"));
    Settle(5);
    std::ifstream record(folder + "/record");
    std::string line;
    std::getline(record, line);
    EXPECT_EQ(line,
        "message-box\tcaption=Engine Error\ttext=From a worker\tbuttons=ok-cancel\ticon=warning"
        "\towner=none\tmodal=yes\tanswer=ok");
    EXPECT_FALSE(Root::Get_QuitRequested());
    unsetenv("QEN_DIALOG_ANSWERS");
    unsetenv("QEN_DIALOG_RECORD");
    std::filesystem::remove_all(folder);
}
