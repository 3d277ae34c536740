// A running player's trees, engine and OpenGL renderer over the GTK back-end under the test display, for Game tests
// that need real windows: the test's window and game state are released before the renderer.
#pragma once

#include "API/GUI/GUIModule.h"
#include "API/GUI/Window.h"
#include "API/Game/plugin/GameState.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/system/RunFunctions.h"
#include "Engine/Engine.h"
#include "OpenGLTestTree.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "tests/API/Game/view/GamePixelFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace GameTest {

class GameGtkFixture : public ::testing::Test, protected GamePixels::GameGLRun {
protected:
    void SetUp() override
    {
        if (!Start())
            GTEST_SKIP() << "no display";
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
        End();
    }

    QEN::StrongPtr<GUI::Window> window;
    QEN::StrongPtr<Game::GameState> state;
};

} // namespace GameTest
