// Views drawn on an OpenGL canvas under the test display with Mesa's software renderer: two views side by side clear
// their rectangles to their cameras' colours, a view with a render image fills the image's texture and leaves the
// canvas alone, and a view draw leaves the renderer's matrices, viewport and depth test as it found them. The
// two-view frame is written to the build tree as "game-two-views.png".
#include "API/GUI/Canvas.h"
#include "API/GUI/Container.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/Game/GameModule.h"
#include "API/Game/Label.h"
#include "API/Game/Scene.h"
#include "API/Game/View.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/Image.h"
#include "API/Root/Script.h"
#include "API/Root/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "Engine/FrameTick.h"
#include "OpenGLTestTree.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

namespace {

using Phase = OpenGL::Renderer::Enum_RenderPhase;
using Toolkit::Testing::Settle;
using Pixel = std::vector<uint8_t>;

std::function<void(const QEN::StrongPtr<GUI::RenderContext>&)> g_draw;

void DrawViews(const QEN::StrongPtr<Root::Instance>&, const QEN::StrongPtr<QEN::Abstract>&,
    const QEN::StrongPtr<QEN::Abstract>& context, const Root::Rect&)
{
    if (g_draw)
        g_draw(QEN::StaticCast<GUI::RenderContext>(context));
}

// A scene object that records its draws.
class RecordingObject : public Game::Object {
    QEN_OBJECT(RecordingObject)

public:
    static QEN::StrongPtr<RecordingObject> Make(const char* name, std::vector<std::string>* log)
    {
        // Typed as a plain object for the tree and the scripts.
        sType = Game::Object::sType;
        QEN::StrongPtr<RecordingObject> object = QEN::NewPtr<RecordingObject>();
        object->Name = name;
        object->m_log = log;
        return object;
    }
    void Func_DrawProcess(QEN::StrongPtr<Game::Scene> scene) override
    {
        Game::RenderEntry entry = Game::MakeRenderEntry(*scene, *this);
        entry.Sorting = 1;
        entry.DepthNear = depthNear;
        entry.DepthFar = depthFar;
        scene->RenderList.push_back(entry);
        Object::Func_DrawProcess(scene);
    }
    void Func_Draw(QEN::StrongPtr<GUI::RenderContext>) override { m_log->push_back(Name); }
    float depthNear = 0, depthFar = 0;

private:
    std::vector<std::string>* m_log = nullptr;
};

OpenGL::Renderer& ActiveGL()
{
    return *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
}

Pixel PixelAt(int x, int y)
{
    Pixel pixel(4, 0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

class GameViewPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("MESA_SHADER_CACHE_DIR", QEN_GL_SHADER_CACHE, 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        if (!Toolkit::gui_gtk_backend::start())
            GTEST_SKIP() << "no display";
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        Root::SystemInfo::Dpi = 96;
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        QEN::gAPI->ReadPluginText(QENTest::ReadSourceText("API/Root/Root.xml"));
        QEN::gAPI->ResolveIntrinsics();
        for (const char* other : { "API/GUI/GUI.xml", "API/OpenGL/OpenGL.xml", "API/Audio/Audio.xml",
                 "API/Game/Game.xml" })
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
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        m_engine->mAppStarted = true;
        project = QENTest::StartGLTestProject(OpenGL::Config::Func__New());
        OpenGL::Func_PluginInit();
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
        QEN::gAPI.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        Root::SystemInfo::Dpi = 0;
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

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> project;
    std::vector<QEN::StrongPtr<GUI::Window>> windows;
    std::vector<QEN::StrongPtr<Game::Scene>> scenes;
};

void WriteScreenshot(int width, int height, const char* name)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const std::string ppm = std::string(QEN_BINARY_DIR) + "/" + name + ".ppm";
    std::ofstream file(ppm, std::ios::binary);
    file << "P6\n" << width << " " << height << "\n255\n";
    // GL rows run from the bottom.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            file.write(reinterpret_cast<const char*>(&pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]), 3);
    file.close();
    const std::string png = std::string(QEN_BINARY_DIR) + "/" + name + ".png";
    const std::string command = std::string("python3 ") + QEN_SOURCE_DIR + "/tests/API/GameRender/ppm_to_png.py " + ppm
        + " " + png;
    if (std::system(command.c_str()) == 0)
        std::remove(ppm.c_str());
}

TEST_F(GameViewPixels, TwoViewsClearTheirOwnRectanglesAndRestoreTheRenderer)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 32);
    QEN::StrongPtr<Game::View> left = ColourView(0, 32, 32, Root::ColorHDR(1, 0, 0, 1));
    QEN::StrongPtr<Game::View> right = ColourView(32, 32, 32, Root::ColorHDR(0, 0, 1, 1));
    // A label in the right scene; its text needs the GL text drawing, so it adds no pixels yet.
    QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
    label->Text = "Right";
    scenes.back()->Func__Add_Children(label);
    struct State {
        Root::Rect viewport;
        Root::Matrix4x4 world, view, projection;
        bool depth;
        GLboolean glDepth;
    } before {}, after {};
    auto capture = [](State& state) {
        OpenGL::Renderer& renderer = ActiveGL();
        state = { renderer.Viewport, renderer.MatrixWorld, renderer.MatrixView, renderer.MatrixProjection,
            renderer.CurrentDepth, glIsEnabled(GL_DEPTH_TEST) };
    };
    bool drew = false;
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) {
        OpenGL::Func_Enable(2);
        capture(before);
        left->Func_Draw(context);
        right->Func_Draw(context);
        capture(after);
        drew = true;
    };
    QEN::LogCapture logged;
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    ASSERT_TRUE(drew);
    // The label draws nothing on the OpenGL context, and says nothing about it.
    EXPECT_EQ(logged.Text().find("Warning"), std::string::npos) << logged.Text();
    EXPECT_EQ(PixelAt(8, 16), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(PixelAt(31, 0), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(PixelAt(32, 31), (Pixel { 0, 0, 255, 255 }));
    EXPECT_EQ(PixelAt(56, 16), (Pixel { 0, 0, 255, 255 }));
    WriteScreenshot(64, 32, "game-two-views");

    EXPECT_EQ(after.viewport, before.viewport);
    EXPECT_EQ(after.world, before.world);
    EXPECT_EQ(after.view, before.view);
    EXPECT_EQ(after.projection, before.projection);
    EXPECT_TRUE(after.depth);
    EXPECT_TRUE(after.glDepth);
    // The pass wrote where it placed the eye back to the scene's camera.
    EXPECT_EQ(scenes[0]->DefaultCamera->VectorForward, Root::Vector3(1, 0, 0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GameViewPixels, ARenderImageGetsThePixelsAndTheCanvasStaysUntouched)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(64, 32);
    QEN::StrongPtr<Game::View> view = ColourView(0, 32, 16, Root::ColorHDR(1, 0, 1, 1));
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    view->RenderImage = image;
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) {
        view->Func_Draw(context);
    };
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    // The canvas keeps its own clear colour where the view would have drawn.
    EXPECT_EQ(PixelAt(8, 24), (Pixel { 0, 255, 0, 255 }));
    EXPECT_EQ(PixelAt(8, 8), (Pixel { 0, 255, 0, 255 }));
    ASSERT_TRUE(view->ManagedSurface);
    EXPECT_EQ(image->Width, 32);
    EXPECT_EQ(image->Height, 16);
    QEN::StrongPtr<OpenGL::RFTexture> texture = image->FindFormatAs<OpenGL::RFTexture>();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->TextureArea, Root::Rect(0, 16.0f / float(texture->Height), 32.0f / float(texture->Width),
        -16.0f / float(texture->Height)));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(view->ManagedSurface->Framebuffer));
    EXPECT_EQ(PixelAt(4, 4), (Pixel { 255, 0, 255, 255 }));
    EXPECT_EQ(PixelAt(31, 15), (Pixel { 255, 0, 255, 255 }));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A second frame at the same size makes nothing new.
    QEN::StrongPtr<OpenGL::Surface> surface = view->ManagedSurface;
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    EXPECT_EQ(view->ManagedSurface.Ptr(), surface.Ptr());
    EXPECT_EQ(image->FindFormatAs<OpenGL::RFTexture>().Ptr(), texture.Ptr());
}

TEST_F(GameViewPixels, TheSceneDrawOrdersCullsAndSkipsWhatTheHitTestMustNotSee)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(32, 32);
    QEN::StrongPtr<Game::View> view = ColourView(0, 32, 32, Root::ColorHDR(0, 0, 0, 1));
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    std::vector<std::string> drawn;
    auto add = [&](const char* name, Root::Vector3 position, float near, float far) {
        QEN::StrongPtr<RecordingObject> object = RecordingObject::Make(name, &drawn);
        object->Position = position;
        object->depthNear = near;
        object->depthFar = far;
        scene->Func__Add_Children(object);
        return object;
    };
    // The camera looks along +X from the scene's origin; the orthographic view is 32 units wide and high.
    add("near", { 0, 0, 0 }, 1, 2);
    add("far", { 0, 4, 0 }, 5, 6);
    QEN::StrongPtr<RecordingObject> wide = add("wide", { 0, -4, 0 }, 0, 10);
    add("outside", { 0, 100, 0 }, 7, 8);
    QEN::StrongPtr<RecordingObject> untouchable = add("untouchable", { 0, 0, 4 }, 3, 3);
    untouchable->CursorHitTest = false;
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
    // The wide range contains others: its object is drawn in parts from now on, and the list was collected again.
    EXPECT_TRUE(wide->RenderSplit);
    // The insertion sort moves "far" ahead of "near"; "wide" overlaps its neighbours and keeps its place; "outside"
    // is culled. The hit-test pass reuses the list and skips what the cursor cannot hit.
    EXPECT_EQ(drawn, (std::vector<std::string> { "far", "near", "wide", "untouchable" }));
    drawn.clear();
    ActiveGL().Func_Render(canvas, int32_t(Phase::E_HitTest));
    EXPECT_EQ(drawn, (std::vector<std::string> { "far", "near", "wide" }));
}

} // namespace
