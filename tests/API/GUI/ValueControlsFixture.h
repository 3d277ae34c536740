// The window the value-control tests show their controls in: a toolkit window holding a created vertical container,
// on the real engine and the GTK back-end under the test display, driven by xdotool.
#pragma once

#include "API/GUI/Container.h"
#include "API/GUI/Control.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUITestTree.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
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

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace QENTest {

// Runs a command and answers its standard output.
inline std::string RunCommand(const std::string& command)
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

template <class F> QEN::StrongPtr<Root::Script> NativeScript(F function)
{
    return Root::Script::Func__New(
        int32_t(Root::Enum_ScriptLanguage::E_Internal), reinterpret_cast<void (*)()>(function), "");
}

class ValueControlsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        using Toolkit::gui_gtk_backend;
        QEN_START_GTK();
        if (RunCommand("command -v xdotool").empty())
            GTEST_SKIP() << "xdotool is missing";
        RegisterRootAndGUI();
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
        GUI::Func_Tick();
        window.reset();
        Toolkit::Testing::Settle();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        QEN::gEngine = nullptr;
        m_engine.reset();
        // Controls the scripts left to the collector queue their widgets as the engine goes.
        GUI::Func_Tick();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
        Root::SystemInfo::CancelEvent = false;
    }

    // The controls' fields and scripts are set before, so that the creation connects their handlers.
    void Show(std::initializer_list<QEN::StrongPtr<GUI::Control>> controls)
    {
        column->Name = "column";
        column->ContainerStyle = GUI::Container::Enum_Style::E_Vertical;
        for (const QEN::StrongPtr<GUI::Control>& control : controls)
            column->Func__Add_Children(control);
        column->Func_Create();
        window = std::make_unique<Toolkit::gui_window>(
            "Values", 40, 40, 360, 320, Toolkit::gui_window_caption | Toolkit::gui_window_closable);
        window->add_child(column->Handle, Toolkit::gui_align_expand_x | Toolkit::gui_align_expand_y, 1, false);
        window->fit(true);
        static_cast<Toolkit::gui_container*>(column->Handle)->layout();
        window->show_window(true, nullptr);
        Toolkit::Testing::Settle(10);
    }

    Toolkit::gui_point ScreenPoint(GUI::Control& control, int32_t x, int32_t y)
    {
        Toolkit::gui_point origin;
        EXPECT_TRUE(control.Handle->get_native_widget()->get_screen_position(origin));
        return { origin.x + x, origin.y + y };
    }

    void Xdo(const std::string& arguments)
    {
        RunCommand("xdotool " + arguments);
        Toolkit::Testing::Settle(10);
    }

    void MoveTo(GUI::Control& control, int32_t x, int32_t y)
    {
        const Toolkit::gui_point at = ScreenPoint(control, x, y);
        Xdo(QENTest::PointerMoveArguments(at.x, at.y));
    }

    // Without a window manager the keys go to the window under the pointer: the pointer rests on the control.
    void Focus(GUI::Control& control)
    {
        MoveTo(control, 2, 2);
        control.Set_Focused(true);
        Toolkit::Testing::Settle(10);
    }

    // The outer GTK widget of a control.
    static GtkWidget* Gtk(GUI::Control& control)
    {
        return static_cast<Toolkit::gui_gtk_window*>(control.Handle->get_native_widget())->outer();
    }

    String Eval(const String& chunk)
    {
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return EvalChunk(state, chunk);
    }

    bool m_started = false;
    std::unique_ptr<QEN::Engine> m_engine;
    std::unique_ptr<Toolkit::gui_window> window;
    QEN::StrongPtr<GUI::Container> column = GUI::Container::Func__New();
};

} // namespace QENTest
