// Controls on real GTK widgets in a toolkit window, driven by real X input through xdotool: the events a click, a
// key or a typed character raises, frozen controls, cancelled events, the DPI of the event positions, the cursor
// confinement on focus, and a picture of the controls.
#include "API/GUI/Button.h"
#include "API/GUI/Container.h"
#include "API/GUI/Control.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/Label.h"
#include "API/Root/RootModule.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "GUI/GUIHandles.gen.h"
#include "LuaEval.h"
#include "PointerMove.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/NativeWindow.h"
#include "Toolkit/Window.h"

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using GUI::Button;
using GUI::Container;
using GUI::Control;
using GUI::Label;
using namespace Toolkit;
using Toolkit::Testing::Settle;

namespace {

// What the native event handlers saw, one line per event.
std::vector<std::string> g_seen;

std::string Describe(const QEN::StrongPtr<Control>& control, const char* event)
{
    return std::string(event) + " " + (control ? control->Name : std::string("?"));
}

template <int Event>
void OnMouse(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control, Root::Vector2& at, int32_t button)
{
    char text[64];
    std::snprintf(text, sizeof text, " b%d (%g,%g)", button, at.X, at.Y);
    g_seen.push_back(Describe(control, Control::kEventNames[Event]) + text);
}

template <int Event> void OnKey(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control, int64_t key)
{
    g_seen.push_back(Describe(control, Control::kEventNames[Event]) + " " + std::to_string(key));
}

void OnCharacter(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control, String& character)
{
    g_seen.push_back(Describe(control, "CharacterTyped") + " " + character);
}

void CancelKey(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control, int64_t key)
{
    g_seen.push_back(Describe(control, "KeyPressed") + " cancelled");
    Root::SystemInfo::CancelEvent = true;
}

void DestroySelf(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control, Root::Vector2&, int32_t)
{
    g_seen.push_back(Describe(control, "MouseReleased") + " destroying");
    control->Func_Destroy();
}

QEN::StrongPtr<Root::Script> Native(void (*function)())
{
    return Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal), function, "");
}

template <class F> QEN::StrongPtr<Root::Script> NativeOf(F function)
{
    return Native(reinterpret_cast<void (*)()>(function));
}

// Runs a command and answers its standard output.
std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

} // namespace

// A toolkit window holding a created vertical container with a button and a label, on the real engine.
class ControlEventsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN_START_GTK();
        if (RunCommand("command -v xdotool").empty())
            GTEST_SKIP() << "xdotool is missing";
        g_seen.clear();
        QENTest::RegisterRootAndGUI();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        m_started = true;
    }

    void TearDown() override
    {
        if (!m_started)
            return;
        if (column && column->Handle && window)
            window->remove_child(column->Handle);
        if (column)
            column->Func_Destroy();
        column = nullptr;
        button = nullptr;
        label = nullptr;
        GUI::Func_Tick();
        window.reset();
        Settle();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
        Root::SystemInfo::CancelEvent = false;
    }

    // Builds the window; the controls' scripts are set before, so that the creation connects a handler to them.
    void Show(Control::Enum_ControlTheme buttonTheme = Control::Enum_ControlTheme::E_Default)
    {
        column->Name = "column";
        column->ContainerStyle = Container::Enum_Style::E_Vertical;
        button->Name = "button";
        button->Text = "Press";
        button->Size = Root::Vector2(120, 80);
        button->Theme = buttonTheme;
        button->CurrentTheme = button->Get_ConcreteTheme();
        label->Name = "label";
        label->Text = "A label";
        column->Func__Add_Children(button);
        column->Func__Add_Children(label);
        column->Func_Create();
        window = std::make_unique<gui_window>("Controls", 40, 40, 320, 260, gui_window_caption | gui_window_closable);
        window->add_child(column->Handle, gui_align_expand_x | gui_align_expand_y, 1, false);
        window->fit(true);
        static_cast<gui_container*>(column->Handle)->layout();
        window->show_window(true, nullptr);
        Settle(10);
    }

    // The screen point at a device offset inside a control's widget.
    gui_point ScreenPoint(Control& control, int32_t x, int32_t y)
    {
        gui_point origin;
        EXPECT_TRUE(control.Handle->get_native_widget()->get_screen_position(origin));
        return { origin.x + x, origin.y + y };
    }

    void Xdo(const std::string& arguments)
    {
        RunCommand("xdotool " + arguments);
        Settle(10);
    }

    void ClickAt(Control& control, int32_t x, int32_t y, int button)
    {
        const gui_point at = ScreenPoint(control, x, y);
        Xdo(QENTest::PointerMoveArguments(at.x, at.y));
        g_seen.clear();
        Xdo("click " + std::to_string(button));
    }

    std::vector<std::string> Seen(const std::string& prefix = {}) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : g_seen) {
            if (line.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    String Eval(const String& chunk)
    {
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    bool m_started = false;
    std::unique_ptr<QEN::Engine> m_engine;
    std::unique_ptr<gui_window> window;
    QEN::StrongPtr<Container> column = Container::Func__New();
    QEN::StrongPtr<Button> button = Button::Func__New();
    QEN::StrongPtr<Label> label = Label::Func__New();
};

// One click: pressed, released, then clicked, all with the same button; right is 2 and middle 3.
TEST_F(ControlEventsFixture, AClickRaisesPressReleaseAndClickWithTheSameButton)
{
    button->evt_MousePressed = NativeOf(&OnMouse<5>);
    button->evt_MouseReleased = NativeOf(&OnMouse<9>);
    button->evt_Clicked = NativeOf(&OnMouse<0>);
    Show();
    struct Case {
        int xButton;
        int engineButton;
    };
    for (const Case item : { Case { 1, 1 }, Case { 3, 2 }, Case { 2, 3 } }) {
        SCOPED_TRACE(item.xButton);
        ClickAt(*button, 10, 12, item.xButton);
        const std::string b = " b" + std::to_string(item.engineButton) + " (10,12)";
        const std::vector<std::string> expected
            = { "MousePressed button" + b, "MouseReleased button" + b, "Clicked button" + b };
        EXPECT_EQ(Seen(), expected);
    }
}

// At 144 dots per inch a device point comes back in logical units.
TEST_F(ControlEventsFixture, EventPositionsAreInLogicalUnits)
{
    Root::SystemInfo::Dpi = 144;
    button->evt_MousePressed = NativeOf(&OnMouse<5>);
    Show();
    ClickAt(*button, 30, 60, 1);
    EXPECT_EQ(Seen(), (std::vector<std::string> { "MousePressed button b1 (20,40)" }));
}

TEST_F(ControlEventsFixture, EnterAndSpaceOnAFocusedButtonClickIt)
{
    button->evt_Clicked = NativeOf(&OnMouse<0>);
    Show();
    // Without a window manager the keys go to the window under the pointer.
    const gui_point at = ScreenPoint(*label, 2, 2);
    Xdo(QENTest::PointerMoveArguments(at.x, at.y));
    button->Set_Focused(true);
    Settle(10);
    ASSERT_TRUE(button->Get_Focused());
    for (const char* key : { "Return", "space" }) {
        SCOPED_TRACE(key);
        g_seen.clear();
        Xdo(std::string("key ") + key);
        EXPECT_EQ(Seen("Clicked"), (std::vector<std::string> { "Clicked button b1 (0,0)" }));
    }
}

TEST_F(ControlEventsFixture, AFrozenControlSwallowsItsInputAndRunsNoScript)
{
    button->evt_Clicked = NativeOf(&OnMouse<0>);
    button->Frozen = true;
    Show();
    ClickAt(*button, 10, 10, 1);
    EXPECT_TRUE(Seen().empty());
}

// Keys bubble to the container unless the child's script cancels them.
TEST_F(ControlEventsFixture, KeysReachTheContainerUnlessTheChildCancelsThem)
{
    button->evt_KeyPressed = NativeOf(&OnKey<12>);
    column->evt_KeyPressed = NativeOf(&OnKey<12>);
    Show();
    const gui_point at = ScreenPoint(*label, 2, 2);
    Xdo(QENTest::PointerMoveArguments(at.x, at.y));
    button->Set_Focused(true);
    Settle(10);
    g_seen.clear();
    Xdo("key a");
    // The toolkit's code of the key A is 1.
    EXPECT_EQ(Seen("KeyPressed"), (std::vector<std::string> { "KeyPressed button 1", "KeyPressed column 1" }));
    button->evt_KeyPressed = NativeOf(&CancelKey);
    g_seen.clear();
    Xdo("key a");
    EXPECT_EQ(Seen("KeyPressed"), (std::vector<std::string> { "KeyPressed button cancelled" }));
}

TEST_F(ControlEventsFixture, AControlDestroyedByItsOwnScriptGetsNoClick)
{
    button->evt_MouseReleased = NativeOf(&DestroySelf);
    button->evt_Clicked = NativeOf(&OnMouse<0>);
    Show();
    ClickAt(*button, 10, 10, 1);
    EXPECT_EQ(Seen(), (std::vector<std::string> { "MouseReleased button destroying" }));
    EXPECT_EQ(button->Handle, nullptr);
}

// The typed character arrives as UTF-8 text, not cut to one byte. The test display's keyboard map has no key for
// the letter, so its key event is handed to GTK directly.
TEST_F(ControlEventsFixture, ATypedCharacterArrivesAsUTF8)
{
    button->evt_CharacterTyped = NativeOf(&OnCharacter);
    Show();
    const gui_point at = ScreenPoint(*label, 2, 2);
    Xdo(QENTest::PointerMoveArguments(at.x, at.y));
    button->Set_Focused(true);
    Settle(10);
    g_seen.clear();
    Toolkit::Testing::SendKey(Toolkit::Testing::EventWidget(*button->Handle), true, GDK_KEY_eacute);
    Toolkit::Testing::SendKey(Toolkit::Testing::EventWidget(*button->Handle), false, GDK_KEY_eacute);
    Settle();
    EXPECT_EQ(Seen("CharacterTyped"), (std::vector<std::string> { "CharacterTyped button é" }));
}

// The Lua form: the script sees its named arguments as variables.
TEST_F(ControlEventsFixture, ALuaScriptGetsTheNamedArguments)
{
    button->evt_MouseReleased = Root::Script::Func__New();
    button->evt_MouseReleased->Code = "this.TooltipText = Button .. ' ' .. Position.X .. ',' .. Position.Y";
    Show();
    ClickAt(*button, 7, 9, 3);
    EXPECT_EQ(button->Get_TooltipText(), "2 7.0,9.0");
}

// With CursorConstrain the focus confines the pointer to the control; losing the focus frees it.
TEST_F(ControlEventsFixture, FocusConfinesThePointerToAConstrainedControl)
{
    button->CursorConstrain = true;
    Show();
    const gui_point inside = ScreenPoint(*button, 5, 5);
    Xdo(QENTest::PointerMoveArguments(inside.x, inside.y));
    button->Set_Focused(true);
    Settle(10);
    Xdo("mousemove 1000 900");
    int x = 0;
    int y = 0;
    ASSERT_EQ(std::sscanf(RunCommand("xdotool getmouselocation").c_str(), "x:%d y:%d", &x, &y), 2);
    const gui_size size = button->Handle->get_current_size();
    const gui_point origin = ScreenPoint(*button, 0, 0);
    EXPECT_GE(x, origin.x);
    EXPECT_LT(x, origin.x + size.width);
    EXPECT_GE(y, origin.y);
    EXPECT_LT(y, origin.y + size.height);
    label->Handle->set_focus();
    Settle(10);
    Xdo("mousemove 1000 900");
    ASSERT_EQ(std::sscanf(RunCommand("xdotool getmouselocation").c_str(), "x:%d y:%d", &x, &y), 2);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 900);
}

// A picture for a person to look at: a native button, an owner-drawn button and a label in a container.
TEST_F(ControlEventsFixture, PictureOfTheControls)
{
    QEN::StrongPtr<Button> custom = Button::Func__New();
    custom->Name = "custom";
    custom->Text = "Custom";
    custom->BorderLightColor = Root::Color(250, 220, 120, 255);
    custom->BorderDarkColor = Root::Color(120, 40, 10, 255);
    custom->BackgroundColor = Root::Color(60, 90, 160, 255);
    custom->TextColor = Root::Color(255, 255, 255, 255);
    custom->CurrentTheme = custom->Get_ConcreteTheme();
    ASSERT_EQ(custom->CurrentTheme, Control::Enum_ControlTheme::E_Custom);
    Show();
    column->Func__Add_Children(custom);
    Settle(10);
    ASSERT_NE(custom->Handle, nullptr);
    EXPECT_NE(custom->Handle->get_style_flags() & 0x80000000u, 0u);
    GdkWindow* top = gtk_widget_get_window(static_cast<gui_gtk_window*>(window->get_native_widget())->outer());
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(top, 0, 0, gdk_window_get_width(top), gdk_window_get_height(top));
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(gdk_pixbuf_save(shot, "gui-controls.png", "png", nullptr, nullptr));
    g_object_unref(shot);
}
