// Model drawing under the test display: Debian's skinned strip, imported from memory files outside rendering (which
// makes the import's own off-screen context), drawn through its model resource at two animation times; the captures
// differ only where the upper bone moved the strip.
#include "API/GUI/Canvas.h"
#include "API/GUI/Container.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/Root/Model.h"
#include "API/Root/Project.h"
#include "API/Root/RFMemoryFiles.h"
#include "API/Root/ResourceTypes.h"
#include "API/Root/Script.h"
#include "API/Root/SystemInfo.h"
#include "API/Root/SystemLogOptions.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "GUI/GUIHandles.gen.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "OpenGLTestTree.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using Root::Color;
using Toolkit::Testing::Settle;

std::function<void(OpenGL::RenderContext&)> g_skinScene;

OpenGL::Renderer& SkinRenderer()
{
    return *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
}

void RunSkinScene(const QEN::StrongPtr<Root::Instance>&, const QEN::StrongPtr<QEN::Abstract>&,
    const QEN::StrongPtr<QEN::Abstract>& context, const Root::Rect&)
{
    if (g_skinScene)
        g_skinScene(*static_cast<OpenGL::RenderContext*>(context.Ptr()));
}

struct SkinFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool Lit(int x, int y) const { return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4] > 128; }
};

const Color kWhite(255, 255, 255, 255);

class SkinDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("MESA_SHADER_CACHE_DIR", QEN_GL_SHADER_CACHE, 0);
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
        g_skinScene = nullptr;
        ShowCanvas();
    }

    void TearDown() override
    {
        g_skinScene = nullptr;
        if (!QEN::gAPI)
            return;
        if (m_window)
            m_window->Func_Destroy();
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
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QEN::gAPI.reset();
        Root::gSystemLogOptions = Root::SystemLogOptions();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    void ShowCanvas()
    {
        m_canvas = GUI::Canvas::Func__New();
        m_canvas->Renderer = GUI::Canvas::Enum_CanvasRenderer::E_OpenGL;
        m_canvas->Set_Size(Root::Vector2(200, 120));
        m_canvas->BackgroundColor = kWhite;
        m_canvas->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal), nullptr, "");
        m_canvas->evt_Draw->m_DrawFunction = &RunSkinScene;
        m_window = GUI::Window::Func__New();
        m_window->Set_Size(Root::Vector2(240, 160));
        QEN::StrongPtr<GUI::Container> row = GUI::Container::Func__New();
        m_window->Func__Add_Children(row);
        row->Func__Add_Children(m_canvas);
        m_window->Func_Show();
        Settle(10);
        ASSERT_EQ(SkinRenderer().RendererWindows.size(), 1u);
        while (glGetError() != GL_NO_ERROR) { }
    }

    // One draw pass of the scene, read back before any swap.
    SkinFrame Draw(std::function<void(OpenGL::RenderContext&)> scene)
    {
        g_skinScene = std::move(scene);
        OpenGL::Renderer& renderer = SkinRenderer();
        renderer.Set_CurrentRenderWindow(renderer.RendererWindows[0]);
        renderer.CurrentRenderViewport = Root::Rect(0, 0, 200, 120);
        renderer.Func_Render(m_canvas, int32_t(OpenGL::Renderer::Enum_RenderPhase::E_Draw));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        SkinFrame frame { 200, 120, std::vector<uint8_t>(200 * 120 * 4) };
        std::vector<uint8_t> raw(frame.rgba.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 200, 120, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        for (int y = 0; y < 120; ++y)
            std::copy_n(&raw[size_t(119 - y) * 800], 800, &frame.rgba[size_t(y) * 800]);
        return frame;
    }

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> m_project;
    QEN::StrongPtr<GUI::Window> m_window;
    QEN::StrongPtr<GUI::Canvas> m_canvas;
};

// Rows of the strip, top row first, that have a lit pixel in one frame and not at the same place in the other.
std::vector<int> ChangedRows(const SkinFrame& a, const SkinFrame& b)
{
    std::vector<int> rows;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.Lit(x, y) != b.Lit(x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

int LitCount(const SkinFrame& frame)
{
    int count = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            count += frame.Lit(x, y);
    return count;
}

TEST_F(SkinDraw, TheSkinnedStripMovesOnlyWhereItsUpperBoneTurns)
{
    std::ifstream file("/usr/share/assimp/models/glTF2/simple_skin/simple_skin.gltf", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    ASSERT_FALSE(bytes.str().empty());
    QEN::StrongPtr<Root::Model> model = Root::Model::Func__New();
    model->AuxPaths = { "simple_skin.gltf" };
    QEN::StrongPtr<OpenGL::RFModel> format = OpenGL::RFModel::Func__New();
    model->AddFormat(format);
    QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    memory->Files.emplace_back().Stream.WriteRawData(bytes.str().data(), int64_t(bytes.str().size()));
    QEN::LogCapture log;
    ASSERT_EQ(format->Func_Import(memory), Root::FormatSuccess) << log.Text();
    // Outside rendering the import made its own context, on a canvas of no window.
    ASSERT_TRUE(OpenGL::ImportRenderContext());
    EXPECT_EQ(SkinRenderer().RendererWindows.size(), 2u);
    ASSERT_EQ(format->Animations.size(), 1u);
    // The strip glows white on the white-cleared canvas's black ground.
    format->Materials.at(0).Emissive = Root::ColorHDR(1, 1, 1, 1);

    auto scene = [&](double time) {
        return [&, time](OpenGL::RenderContext& context) {
            context.Func_Clear(Color(0, 0, 0, 255));
            // Up on the canvas is down in its rows: the flip keeps the strip's front face towards the viewer.
            Root::Matrix4x4 place = Root::Matrix4x4::Multiply(Root::Matrix4x4::CreateScaling({ 40, -40, 40 }),
                Root::Matrix4x4::CreateTranslation({ 100, 100, 1000 }));
            SkinRenderer().Set_MatrixWorld(place);
            context.Func_DrawModel(model, 0, time, 1, 1);
        };
    };
    const SkinFrame start = Draw(scene(0));
    // A second and a quarter in, the upper bone has turned a quarter round.
    const SkinFrame turned = Draw(scene(1.25));
    EXPECT_FALSE(format->Primed);
    for (const QEN::LogRecord& record : log.Entries())
        EXPECT_LT(record.level, Root::Enum_LogLevel::E_Warning) << record.message;
    EXPECT_GT(LitCount(start), 500);
    EXPECT_GT(LitCount(turned), 500);
    const std::vector<int> rows = ChangedRows(start, turned);
    ASSERT_FALSE(rows.empty()) << "the animation moved nothing";
    // The strip stands on row 100 and reaches up to row 20. Only its foot is the lower bone's alone: every row
    // above bends with the upper bone, the foot and everything below it stays.
    for (int y : rows)
        EXPECT_LT(y, 99) << "row " << y << " moved";
    EXPECT_LT(rows.front(), 40) << "the top of the strip did not move";

    // Without an animation the pose is computed once and drawn again as it is.
    const SkinFrame rest = Draw(scene(0));
    EXPECT_TRUE(ChangedRows(start, rest).empty());
}

} // namespace
