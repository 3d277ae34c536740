// A running player's trees, engine and OpenGL renderer over the GTK back-end under the test display, for Game tests
// that need real windows: the test's window and game state are released before the renderer.
#pragma once

#include "API/GUI/GUIModule.h"
#include "API/GUI/Window.h"
#include "API/Game/GameState.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/Root/ResourceTypes.h"
#include "API/Root/RunFunctions.h"
#include "Engine/Engine.h"
#include "GamePixelFixture.h"
#include "OpenGLTestTree.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace GameTest {

class GameGtkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("MESA_SHADER_CACHE_DIR", QEN_GL_SHADER_CACHE, 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        if (!Toolkit::gui_gtk_backend::start())
            GTEST_SKIP() << "no display";
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        Root::SystemInfo::Dpi = 96;
        GamePixels::RegisterGameTrees();
        Root::MakeFormatPrototypes();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        m_engine->mAppStarted = true;
        project = QENTest::StartGLTestProject(OpenGL::Config::Func__New());
        OpenGL::Func_PluginInit();
        Root::Cursors.assign(1, Root::Cursor());
    }
    void TearDown() override
    {
        if (!QEN::gAPI)
            return;
        state = nullptr;
        if (window)
            window->Func_Destroy();
        window = nullptr;
        GUI::Windows.clear();
        OpenGL::Func_PluginTerminate();
        GUI::Func_Tick();
        Toolkit::Testing::Settle();
        Root::SystemInfo::GetTicks().clear();
        Root::SystemInfo::Set_AppProject(nullptr);
        project = nullptr;
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QEN::gAPI.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> project;
    QEN::StrongPtr<GUI::Window> window;
    QEN::StrongPtr<Game::GameState> state;
};

} // namespace GameTest
