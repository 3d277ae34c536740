// The test fixture of the Game pixel tests: an OpenGL canvas shown under the test display with Mesa's software
// renderer, whose Draw event runs g_draw; read-back helpers and the screenshot writer.
#pragma once

#include "API/GUI/Canvas.h"
#include "API/GUI/Container.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/Game/GameModule.h"
#include "API/Game/objects/Label.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "Engine/FrameTick.h"
#include "OpenGLTestTree.h"
#include "TestPaths.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

namespace GamePixels {

using Phase = OpenGL::Renderer::Enum_RenderPhase;
using Toolkit::Testing::Settle;
using Pixel = std::vector<uint8_t>;

inline std::function<void(const QEN::StrongPtr<GUI::RenderContext>&)> g_draw;

inline void DrawViews(const QEN::StrongPtr<Root::Instance>&, const QEN::StrongPtr<QEN::Abstract>&,
    const QEN::StrongPtr<QEN::Abstract>& context, const Root::Rect&)
{
    if (g_draw)
        g_draw(QEN::StaticCast<GUI::RenderContext>(context));
}

inline OpenGL::Renderer& ActiveGL()
{
    return *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
}

inline Pixel PixelAt(int x, int y)
{
    Pixel pixel(4, 0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// The Root, GUI, OpenGL, Audio and Game descriptions read, spawned and registered: the program's shared tree
// (ApiTreeFixture.h).
inline void RegisterGameTrees()
{
    QENTest::UseSharedApiTree("Root GUI OpenGL Audio Game; Root, GUI, OpenGL and Game registered", [] {
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        QEN::gAPI->ReadPluginText(QENTest::ReadSourceText("API/Root/Root.xml"));
        QEN::gAPI->ResolveIntrinsics();
        for (const char* other :
            { "API/GUI/GUI.xml", "API/OpenGL/OpenGL.xml", "API/Audio/Audio.xml", "API/Game/Game.xml" })
            QEN::gAPI->ReadPluginText(QENTest::ReadSourceText(other));
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterTypes();
        Root::RegisterMembers();
        GUI::RegisterTypes();
        GUI::RegisterMembers();
        OpenGL::RegisterTypes();
        OpenGL::RegisterMembers();
        Game::RegisterTypes();
        Game::RegisterMembers();
    });
}

// A running player over the GTK back-end under the test display: the trees, an engine, a project with the OpenGL
// configuration and the OpenGL plug-in started. Ended in the reverse order, the plug-in before the trees.
class GameGLRun {
public:
    // False when there is no display.
    bool Start(Root::Enum_SystemLaunchMode launchMode = Root::SystemInfo::LaunchMode)
    {
        setenv("MESA_SHADER_CACHE_DIR", (QENTest::ProgramFolder() + "/mesa-shader-cache").c_str(), 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        if (!Toolkit::gui_gtk_backend::start())
            return false;
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        Root::SystemInfo::Dpi = 96;
        RegisterGameTrees();
        // The renderer's built-in shaders convert from their stored form through the format prototypes.
        Root::MakeFormatPrototypes();
        Root::SystemInfo::LaunchMode = launchMode;
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        m_engine->mAppStarted = true;
        project = QENTest::StartGLTestProject(OpenGL::Config::Func__New());
        OpenGL::Func_PluginInit();
        return true;
    }
    // The caller has destroyed its windows.
    void End()
    {
        GUI::Windows.clear();
        OpenGL::Func_PluginTerminate();
        GUI::Func_Tick();
        Settle();
        Root::SystemInfo::GetTicks().clear();
        Root::SystemInfo::Set_AppProject(nullptr);
        project = nullptr;
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> project;
};

class GameViewPixels : public ::testing::Test, protected GameGLRun {
protected:
    static void SetUpTestSuite() { QENTest::ShareApiTreeInThisSuite(); }
    void SetUp() override
    {
        if (!Start(Root::Enum_SystemLaunchMode::E_Client))
            GTEST_SKIP() << "no display";
        g_draw = nullptr;
    }
    void TearDown() override
    {
        g_draw = nullptr;
        if (!QEN::gAPI)
            return;
        for (QEN::StrongPtr<GUI::Window>& shown : windows)
            shown->Func_Destroy();
        windows.clear();
        End();
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
    }

    // One OpenGL canvas shown, its render window current and a draw surface with depth behind it.
    QEN::StrongPtr<GUI::Canvas> ShowCanvas(float width, float height)
    {
        QEN::StrongPtr<GUI::Canvas> canvas = GUI::Canvas::Func__New();
        canvas->Name = "Game";
        canvas->Renderer = GUI::Canvas::Enum_CanvasRenderer::E_OpenGL;
        canvas->Set_Size(Root::Vector2(width, height));
        canvas->Set_BackgroundColor(Root::Color(0, 255, 0, 255));
        canvas->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal), nullptr, "");
        canvas->evt_Draw->m_DrawFunction = &DrawViews;
        QEN::StrongPtr<GUI::Window> window = GUI::Window::Func__New();
        window->Set_Size(Root::Vector2(width + 100, height + 100));
        QEN::StrongPtr<GUI::Container> row = GUI::Container::Func__New();
        window->Func__Add_Children(row);
        row->Func__Add_Children(canvas);
        window->Func_Show();
        Settle(10);
        windows.push_back(window);
        EXPECT_EQ(ActiveGL().RendererWindows.size(), 1u);
        if (!ActiveGL().RendererWindows.empty()) {
            ActiveGL().Set_CurrentRenderWindow(ActiveGL().RendererWindows[0]);
            ActiveGL().RendererWindows[0]->SurfaceDraw = OpenGL::Surface::Func__New2(int32_t(width), int32_t(height));
            // The frame tick sets the window's render viewport before its passes.
            ActiveGL().CurrentRenderViewport = Root::Rect(0, 0, width, height);
        }
        return canvas;
    }

    // A view over a scene whose default camera clears by colour.
    QEN::StrongPtr<Game::View> ColourView(float x, float width, float height, const Root::ColorHDR& colour)
    {
        QEN::StrongPtr<Game::Scene> scene = Game::Scene::Func__New();
        scene->OwnerInstance = scene;
        scene->Frozen = false;
        scene->DefaultCamera->Clearing = 1;
        scene->DefaultCamera->BackgroundColor = colour;
        scenes.push_back(scene);
        QEN::StrongPtr<Game::View> view = Game::View::Func__New();
        view->Position = Root::Vector3(x, 0, 0);
        view->Scale = Root::Vector3(width, height, 1);
        view->Set_FocusedScene(scene);
        return view;
    }

    std::vector<QEN::StrongPtr<GUI::Window>> windows;
    std::vector<QEN::StrongPtr<Game::Scene>> scenes;
};

inline void WriteScreenshot(int width, int height, const char* name)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const std::string ppm = std::string(QENTest::ProgramFolder()) + "/" + name + ".ppm";
    std::ofstream file(ppm, std::ios::binary);
    file << "P6\n" << width << " " << height << "\n255\n";
    // GL rows run from the bottom.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            file.write(reinterpret_cast<const char*>(&pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]), 3);
    file.close();
    const std::string png = std::string(QENTest::ProgramFolder()) + "/" + name + ".png";
    const std::string command
        = std::string("python3 ") + QENTest::SourceFolder() + "/tests/API/Game/view/ppm_to_png.py " + ppm + " " + png;
    if (std::system(command.c_str()) == 0)
        std::remove(ppm.c_str());
}

} // namespace GamePixels
