// A shown OpenGL canvas for model tests under the test display: one draw pass of a scene function, read back before
// any swap, top row first.
#pragma once

#include "API/GUI/Canvas.h"
#include "API/GUI/Container.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Engine/Engine.h"
#include "GUI/GUIHandles.gen.h"
#include "OpenGLTestTree.h"
#include "TestPaths.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace QENTest {

using Toolkit::Testing::Settle;

// A function-local static in an inline function gives one shared scene, so Draw can hand a
// capturing lambda to the plain function that the canvas calls.
inline std::function<void(OpenGL::RenderContext&)>& ModelCanvasScene()
{
    static std::function<void(OpenGL::RenderContext&)> scene;
    return scene;
}

// The cast is unchecked: it holds only while the active renderer is the OpenGL one, which
// ShowCanvas selects on its canvas before anything asks for it.
inline OpenGL::Renderer& ActiveModelRenderer()
{
    return *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
}

inline void RunModelCanvasScene(const QEN::StrongPtr<Root::Instance>&, const QEN::StrongPtr<QEN::Abstract>&,
    const QEN::StrongPtr<QEN::Abstract>& context, const Root::Rect&)
{
    // A paint can arrive before a test has set a scene, as while ShowCanvas settles; calling an
    // empty std::function would throw.
    if (ModelCanvasScene())
        ModelCanvasScene()(*static_cast<OpenGL::RenderContext*>(context.Ptr()));
}

// The bound framebuffer, top row first, as RGBA.
struct ModelFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // Four bytes a pixel: in a frame 200 wide, pixel (3, 2) starts at (2 * 200 + 3) * 4 = 1612.
    // Nothing checks the range, so x and y must lie inside the frame.
    Root::Color At(int x, int y) const
    {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return Root::Color(p[0], p[1], p[2], p[3]);
    }
    // Red alone decides, and 128 itself is not lit; that suits white shapes on black.
    bool Lit(int x, int y) const { return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4] > 128; }
};

class ModelCanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The closing 0 keeps a value the environment already has. Mesa reads these variables when
        // it starts up, so they are set before the toolkit.
        setenv("MESA_SHADER_CACHE_DIR", (QENTest::ProgramFolder() + "/mesa-shader-cache").c_str(), 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        if (!Toolkit::gui_gtk_backend::start())
            GTEST_SKIP() << "no display";
        Root::gSystemLogOptions = Root::SystemLogOptions();
        QENTest::RegisterRootGUIAndOpenGL();
        Root::MakeFormatPrototypes();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        m_engine->mAppStarted = true;
        m_project = QENTest::StartGLTestProject(OpenGL::Config::Func__New());
        OpenGL::Func_PluginInit();
        ModelCanvasScene() = nullptr;
        ShowCanvas();
    }

    void TearDown() override
    {
        ModelCanvasScene() = nullptr;
        // GoogleTest runs TearDown after a skipped SetUp too; without a registered API there is
        // nothing to undo.
        if (!QEN::gAPI)
            return;
        if (m_window)
            m_window->Func_Destroy();
        // The strong pointers are dropped while the engine and the type tree their objects belong
        // to still exist.
        m_window = nullptr;
        m_canvas = nullptr;
        GUI::Windows.clear();
        OpenGL::Func_PluginTerminate();
        GUI::Func_Tick();
        Settle();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        Root::SystemInfo::GetTicks().clear();
        Root::SystemInfo::Set_AppProject(nullptr);
        m_project = nullptr;
        Root::ResourceFormat::ResourceFormats.clear();
        // The global only borrows the engine that m_engine owns, so it is cleared before the
        // engine is destroyed.
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::gSystemLogOptions = Root::SystemLogOptions();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    void ShowCanvas()
    {
        m_canvas = GUI::Canvas::Func__New();
        m_canvas->Renderer = GUI::Canvas::Enum_CanvasRenderer::E_OpenGL;
        // Draw repeats this size in its viewport, its buffers and its row stride of 800 bytes;
        // change them together.
        m_canvas->Set_Size(Root::Vector2(200, 120));
        m_canvas->BackgroundColor = Root::Color(255, 255, 255, 255);
        m_canvas->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal), nullptr, "");
        m_canvas->evt_Draw->m_DrawFunction = &RunModelCanvasScene;
        m_window = GUI::Window::Func__New();
        m_window->Set_Size(Root::Vector2(240, 160));
        QEN::StrongPtr<GUI::Container> row = GUI::Container::Func__New();
        m_window->Func__Add_Children(row);
        row->Func__Add_Children(m_canvas);
        m_window->Func_Show();
        Settle(10);
        // With a single entry here, index 0 in Draw is this canvas's window.
        ASSERT_EQ(ActiveModelRenderer().RendererWindows.size(), 1u);
        // Each call returns one pending error, so the loop empties what setup left and Draw's own
        // check starts from none.
        while (glGetError() != GL_NO_ERROR) { }
    }

    // One draw pass of the scene, read back before any swap.
    ModelFrame Draw(std::function<void(OpenGL::RenderContext&)> scene)
    {
        // The scene stays installed after Draw returns, so whatever it captures must outlive any
        // paint until the next Draw or TearDown replaces it.
        ModelCanvasScene() = std::move(scene);
        OpenGL::Renderer& renderer = ActiveModelRenderer();
        renderer.Set_CurrentRenderWindow(renderer.RendererWindows[0]);
        renderer.CurrentRenderViewport = Root::Rect(0, 0, 200, 120);
        renderer.Func_Render(m_canvas, int32_t(OpenGL::Renderer::Enum_RenderPhase::E_Draw));
        // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a
        // result.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ModelFrame frame { 200, 120, std::vector<uint8_t>(200 * 120 * 4) };
        std::vector<uint8_t> raw(frame.rgba.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 200, 120, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        // OpenGL hands out the bottom row first: frame row 0 comes from raw row 119, and row 119
        // from raw row 0.
        for (int y = 0; y < 120; ++y)
            std::copy_n(&raw[size_t(119 - y) * 800], 800, &frame.rgba[size_t(y) * 800]);
        return frame;
    }

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> m_project;
    QEN::StrongPtr<GUI::Window> m_window;
    QEN::StrongPtr<GUI::Canvas> m_canvas;
};

} // namespace QENTest
