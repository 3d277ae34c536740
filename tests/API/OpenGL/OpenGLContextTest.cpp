// OpenGL canvases under the test display with Mesa's software renderer: the one shared context on two canvas windows
// (cleared, swapped and captured with ImageMagick; a texture of the first drawn in the second), the creation log
// lines, the debug output, the error guard for the engine and for scripts, the enum tables checked against GL's own
// state, texture creation read back with glGetTexImage, info logs, render windows and the read-back image.
// Built twice: once plain, once with the debug switches on before the first window (QEN_GL_DEBUG_RUN).
#include "API/GUI/Canvas.h"
#include "API/GUI/Config.h"
#include "API/GUI/Container.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/GLWindowContext.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "GUI/GUIHandles.gen.h"
#include "LuaEval.h"
#include "OpenGLTestTree.h"
#include "Platform/GLContext.h"
#include "TestPaths.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

using Root::Color;
using Root::Enum_LogLevel;
using Toolkit::Testing::Settle;

namespace {

std::string GLShell(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// The colour ImageMagick captures at a pixel of an X window, as "r,g,b".
[[maybe_unused]] std::string CapturedPixel(unsigned long window, int x, int y)
{
    // import without a window would wait for a click.
    if (window == 0)
        return "no window";
    std::string pixel = GLShell("import -window " + std::to_string(window) + " -crop 1x1+" + std::to_string(x) + "+"
        + std::to_string(y) + " -depth 8 txt:- | tail -n 1 | sed -e 's/^[^(]*(\\([0-9]*,[0-9]*,[0-9]*\\).*/\\1/'");
    while (!pixel.empty() && (pixel.back() == '\n' || pixel.back() == ' '))
        pixel.pop_back();
    return pixel;
}

bool HasText(const QEN::LogCapture& capture, const String& part)
{
    for (const QEN::LogRecord& record : capture.Entries())
        if (record.message.find(part) != String::npos)
            return true;
    return false;
}

[[maybe_unused]] size_t CountLevel(const QEN::LogCapture& capture, Enum_LogLevel level, const String& text)
{
    size_t count = 0;
    for (const QEN::LogRecord& record : capture.Entries())
        count += record.level == level && record.message == text;
    return count;
}

// The Root, GUI and OpenGL trees with the OpenGL plug-in started, a project with the three configurations, a script
// engine, and a shown window whose canvases draw with OpenGL.
class GLCanvasFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mesa keeps its shader cache in the build tree, and draws in software as CI does.
        setenv("MESA_SHADER_CACHE_DIR", (QENTest::ProgramFolder() + "/mesa-shader-cache").c_str(), 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        if (!Toolkit::gui_gtk_backend::start())
            GTEST_SKIP() << "no display";
#ifdef QEN_GL_DEBUG_RUN
        Root::gSystemLogOptions.DebugOpenGL = true;
        Root::gSystemLogOptions.LogOpenGLVerbose = true;
#endif
        QENTest::RegisterRootGUIAndOpenGL();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());

        project = QENTest::StartGLTestProject(OpenGL::Config::Func__New());
        OpenGL::Func_PluginInit();
    }

    void TearDown() override
    {
        if (!QEN::gAPI)
            return;
        EndRenderer();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        Root::SystemInfo::Set_AppProject(nullptr);
        project = nullptr;
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    // Closes the window and ends the renderer with its contexts, as the end of a run does.
    void EndRenderer()
    {
        if (window)
            window->Func_Destroy();
        window = nullptr;
        GUI::Windows.clear();
        OpenGL::Func_PluginTerminate();
        GUI::Func_Tick();
        Settle();
    }

    OpenGL::Renderer& Renderer()
    {
        return *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
    }

    QEN::StrongPtr<GUI::Canvas> GLCanvas(const String& name, float x, float y, float width, float height)
    {
        QEN::StrongPtr<GUI::Canvas> canvas = GUI::Canvas::Func__New();
        canvas->Name = name;
        canvas->Renderer = GUI::Canvas::Enum_CanvasRenderer::E_OpenGL;
        canvas->Set_Position(Root::Vector2(x, y));
        canvas->Set_Size(Root::Vector2(width, height));
        return canvas;
    }

    // Shows a window holding the canvases; each gets its render window.
    void Show(std::initializer_list<QEN::StrongPtr<GUI::Canvas>> canvases)
    {
        window = GUI::Window::Func__New();
        window->Caption = "GL";
        window->Set_Size(Root::Vector2(700, 500));
        // A window lays out one child; the canvases sit side by side in a row that fills it.
        QEN::StrongPtr<GUI::Container> row = GUI::Container::Func__New();
        row->Alignment = GUI::Control::Enum_ControlAlignment(3);
        window->Func__Add_Children(row);
        for (const QEN::StrongPtr<GUI::Canvas>& canvas : canvases)
            row->Func__Add_Children(canvas);
        window->Func_Show();
        Settle(10);
    }

    // One canvas, current, for the tests of the module functions.
    void ShowOne()
    {
        Show({ GLCanvas("One", 0, 0, 64, 64) });
        ASSERT_EQ(Renderer().RendererWindows.size(), 1u);
        ASSERT_TRUE(Platform::GLIsCurrent());
        while (glGetError() != GL_NO_ERROR) { }
    }

    String Eval(const String& chunk)
    {
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> project;
    QEN::StrongPtr<GUI::Window> window;
};

} // namespace

#ifndef QEN_GL_DEBUG_RUN

TEST_F(GLCanvasFixture, TwoCanvasesShareOneContextAndATextureOfTheFirstDrawsInTheSecond)
{
    if (GLShell("command -v import").empty())
        GTEST_SKIP() << "needs ImageMagick";
    QEN::LogCapture capture;
    Show({ GLCanvas("Left", 10, 10, 200, 150), GLCanvas("Right", 300, 10, 200, 150) });
    ASSERT_EQ(Renderer().RendererWindows.size(), 2u) << capture.Text();
    EXPECT_EQ(CountLevel(capture, Enum_LogLevel::E_Debug, "Creating render window: Left (200x150)"), 1u)
        << capture.Text();
    EXPECT_TRUE(HasText(capture, "OpenGL Device: ")) << capture.Text();
    EXPECT_TRUE(HasText(capture, "OpenGL Version: ")) << capture.Text();
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Debug, "OpenGL Context Flags: default")) << capture.Text();
    OpenGL::RendererWindow& left = *Renderer().RendererWindows[0];
    OpenGL::RendererWindow& right = *Renderer().RendererWindows[1];
    ASSERT_TRUE(left.WindowContext && right.WindowContext);
    // Made before their windows were shown, both move onto their X windows when first made current.
    Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[1]);
    EXPECT_NE(right.WindowContext->getWindowHandle(), 0u);
    Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[0]);
    EXPECT_NE(left.WindowContext->getWindowHandle(), 0u);
    EXPECT_NE(left.WindowContext->getWindowHandle(), right.WindowContext->getWindowHandle());
    EXPECT_EQ(left.WindowContext->GetBinding().Context, right.WindowContext->GetBinding().Context);
    // Windows without VR present through GLX, which hands the frame to the display through shared memory.
    EXPECT_EQ(Platform::GLSharedBinding(), Platform::GLBinding::GLX);
    EXPECT_EQ(left.WindowContext->GetBinding().Binding, OpenGL::GLGraphicsBinding::Kind::GLX);

    // Each window cleared to its own colour; the texture comes from the first window's turn.
    Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[0]);
    glViewport(0, 0, 200, 150);
    OpenGL::Func_ClearColor(1, 0, 0, 1);
    OpenGL::Func_Clear(1);
    left.WindowContext->SwapAndSubmit();
    QEN::StrongPtr<Root::Image> texture = OpenGL::Func_CreateTexture(64, 64, 6, true, Color(0, 0, 255, 255));
    ASSERT_TRUE(texture);
    auto* format = dynamic_cast<OpenGL::RFTexture*>(texture->Get_RFTexture().lock().Ptr());
    ASSERT_TRUE(format);

    Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[1]);
    glViewport(0, 0, 200, 150);
    OpenGL::Func_ClearColor(0, 1, 0, 1);
    OpenGL::Func_Clear(1);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(format->Handle), 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_READ_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // Into the lower-left 64 by 64 pixels of the second window.
    glBlitFramebuffer(0, 0, 64, 64, 0, 0, 64, 64, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    right.WindowContext->SwapAndSubmit();
    glFinish();
    Settle(5);

    EXPECT_EQ(CapturedPixel(left.WindowContext->getWindowHandle(), 100, 75), "255,0,0");
    EXPECT_EQ(CapturedPixel(right.WindowContext->getWindowHandle(), 150, 20), "0,255,0");
    EXPECT_EQ(CapturedPixel(right.WindowContext->getWindowHandle(), 20, 140), "0,0,255");
}

TEST_F(GLCanvasFixture, TheCreationLineTruncatesTheSizeAndDebugOutputStaysQuietWithoutVerboseLogging)
{
    QEN::LogCapture capture;
    Show({ GLCanvas("Main", 0, 0, 639.7f, 479.9f) });
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Debug, "Creating render window: Main (639x479)")) << capture.Text();
    ASSERT_TRUE(Platform::GLIsCurrent());
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 1, GL_DEBUG_SEVERITY_LOW, -1, "quiet");
    EXPECT_FALSE(HasText(capture, "OpenGL (")) << capture.Text();
}

TEST_F(GLCanvasFixture, AQueuedErrorIsOneWarningBeforeTheGuardedCall)
{
    ShowOne();
    glGenTextures(-1, nullptr);
    QEN::LogCapture capture;
    OpenGL::Func_Clear(1);
    EXPECT_EQ(CountLevel(capture, Enum_LogLevel::E_Warning, "OpenGL Previous Error #501: glClear(mask)"), 1u)
        << capture.Text();
    EXPECT_EQ(capture.Count(), 1u) << capture.Text();
}

// A reporting call's own GL error is one Error entry outside a script and nothing stays queued; an unguarded call
// reports nothing: its error waits in GL's queue for the next reporting call, which logs it as one Warning.
TEST_F(GLCanvasFixture, AGuardedCallsErrorIsAnErrorAndAnUnguardedOnesWaitsForTheNextGuardedCall)
{
    ShowOne();
    const struct {
        void (*call)();
        Enum_LogLevel level;
        const char* message;
    } errors[] = {
        { [] { OpenGL::Func_DeleteShader(987654); }, Enum_LogLevel::E_Error,
            "OpenGL Error #501: glDeleteShader(Shader)" },
        { [] { OpenGL::Func_FrontFace(2); }, Enum_LogLevel::E_Warning, "OpenGL Previous Error #500: glClear(mask)" },
        { [] { OpenGL::Func_BindTexture(0, 987654); }, Enum_LogLevel::E_Warning,
            "OpenGL Previous Error #502: glClear(mask)" },
        { [] { (void)OpenGL::Func_CreateShader(2); }, Enum_LogLevel::E_Warning,
            "OpenGL Previous Error #500: glClear(mask)" },
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.message);
        QEN::LogCapture capture;
        e.call();
        OpenGL::Func_Clear(1);
        EXPECT_TRUE(capture.Contains(e.level, e.message)) << capture.Text();
        EXPECT_EQ(capture.Count(), 1u) << capture.Text();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(GLCanvasFixture, AScriptsGuardedGLErrorIsALuaErrorAndAnUnguardedOneLetsTheScriptGoOn)
{
    ShowOne();
    QEN::LogCapture capture;
    // Caught by the script, the error is the script's own: nothing is logged.
    EXPECT_EQ(Eval("local ok, e = pcall(OpenGL.DeleteShader, 987654) return tostring(ok) .. ' ' .. e"),
        "false OpenGL Error #501: glDeleteShader(Shader)");
    // Generated glue reaches GL as well: its error is a Lua error too.
    EXPECT_NE(Eval("local ok, e = pcall(OpenGL.Surface._New2, -1, -1) return tostring(ok) .. ' ' .. tostring(e)")
                  .find("false OpenGL Error #"),
        String::npos);
    OpenGL::Func_Clear(1);
    size_t problems = 0;
    for (const QEN::LogRecord& entry : capture.Entries())
        problems += entry.level >= Enum_LogLevel::E_Warning;
    EXPECT_EQ(problems, 0u) << capture.Text();
    // The unguarded calls give their results and the script goes on; their errors come with the next guarded call.
    EXPECT_EQ(Eval("local s = OpenGL.CreateShader(2) OpenGL.Enable(99) OpenGL.BindTexture(0, 987654) "
                   "return type(s) .. ' ' .. s"),
        "number 0");
    // GL keeps the first of them until it is read.
    OpenGL::Func_Clear(1);
    EXPECT_EQ(CountLevel(capture, Enum_LogLevel::E_Warning, "OpenGL Previous Error #500: glClear(mask)"), 1u)
        << capture.Text();
    size_t reported = 0;
    for (const QEN::LogRecord& entry : capture.Entries())
        reported += entry.level >= Enum_LogLevel::E_Warning && entry.message.find("OpenGL") != String::npos;
    EXPECT_EQ(reported, 1u) << capture.Text();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Location -1 is passed over for scripts; count is clamped to the table of names.
    EXPECT_EQ(Eval("OpenGL.Uniform1f(-1, 2) OpenGL.Uniform1i(-1, 2) return 'on'"), "on");
    GLuint names[2] = {};
    glGenTextures(2, names);
    EXPECT_EQ(Eval("OpenGL.DeleteTextures(99, { " + std::to_string(names[0]) + " }) return 'deleted'"), "deleted");
    EXPECT_FALSE(glIsTexture(names[0]));
    glBindTexture(GL_TEXTURE_2D, names[1]);
    EXPECT_TRUE(glIsTexture(names[1]));
    EXPECT_NE(Eval("return OpenGL.DeleteTextures(1, 5)").find("must be a table"), String::npos);
    EXPECT_EQ(Eval("return OpenGL.GetError()"), "0");
}

TEST_F(GLCanvasFixture, EnumTablesMatchGLsOwnState)
{
    ShowOne();
    GLint value = 0;
    OpenGL::Func_BlendFunc(15, 1);
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_ZERO);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE);

    GLuint name = 0;
    glGenTextures(1, &name);
    OpenGL::Func_BindTexture(0, int32_t(name));
    OpenGL::Func_TexParameteri(0, 2, 2);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_REPEAT);
    OpenGL::Func_TexParameteri(0, 1, 1);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glDeleteTextures(1, &name);

    OpenGL::Func_FrontFace(1);
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CW);
    // A value outside the table is GL's own error, left in its queue: the state stays.
    EXPECT_EQ(Eval("OpenGL.FrontFace(2) return 'on'"), "on");
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CW);

    OpenGL::Func_Enable(2);
    EXPECT_TRUE(Renderer().CurrentDepth);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    OpenGL::Func_Disable(2);
    EXPECT_FALSE(Renderer().CurrentDepth);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    OpenGL::Func_ActiveTexture(3);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE3);
    OpenGL::Func_ActiveTexture(0);
    EXPECT_EQ(OpenGL::GLMode(99), uint32_t(GL_POINTS));
    EXPECT_EQ(OpenGL::GLClearMask(8), 0u);
    EXPECT_EQ(OpenGL::GLClearMask(7), uint32_t(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLCanvasFixture, CreateTextureRoundsClearsAndRefuses)
{
    ShowOne();
    struct Case {
        int32_t width, height, format;
        bool clear;
        Color color;
        int channels;
        uint8_t expected[4];
    };
    const Case cases[] = {
        { 100, 50, 6, true, Color(10, 20, 30, 40), 4, { 10, 20, 30, 40 } },
        { 100, 50, 6, false, Color(), 4, { 0, 0, 0, 0 } },
        { 100, 50, 4, true, Color(10, 20, 30, 0), 3, { 10, 20, 30, 0 } },
        { 100, 50, 4, true, Color(255, 255, 255, 0), 3, { 255, 255, 255, 0 } },
        { 256, 256, 6, true, Color(0, 0, 0, 0), 4, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " format " + std::to_string(c.format));
        QEN::StrongPtr<Root::Image> image = OpenGL::Func_CreateTexture(c.width, c.height, c.format, c.clear, c.color);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width, c.width);
        EXPECT_EQ(image->Height, c.height);
        auto* texture = dynamic_cast<OpenGL::RFTexture*>(image->Get_RFTexture().lock().Ptr());
        ASSERT_TRUE(texture);
        const int32_t w = c.width == 100 ? 128 : 256;
        const int32_t h = c.height == 50 ? 64 : 256;
        EXPECT_EQ(texture->Width, w);
        EXPECT_EQ(texture->Height, h);
        EXPECT_EQ(texture->TextureArea, Root::Rect(0, 0, float(c.width) / float(w), float(c.height) / float(h)));
        if (!c.clear)
            continue;
        std::vector<uint8_t> texels(size_t(w) * size_t(h) * size_t(c.channels), 7);
        glBindTexture(GL_TEXTURE_2D, GLuint(texture->Handle));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, c.channels == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        size_t wrong = 0;
        for (size_t i = 0; i < texels.size(); ++i)
            wrong += texels[i] != c.expected[i % size_t(c.channels)];
        EXPECT_EQ(wrong, 0u);
    }
    QEN::StrongPtr<Root::Image> depth = OpenGL::Func_CreateTexture(512, 512, 8);
    ASSERT_TRUE(depth);
    auto* depthTexture = dynamic_cast<OpenGL::RFTexture*>(depth->Get_RFTexture().lock().Ptr());
    ASSERT_TRUE(depthTexture);
    glBindTexture(GL_TEXTURE_2D, GLuint(depthTexture->Handle));
    GLint wrap = 0;
    float border[4] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_EQ(wrap, GL_CLAMP_TO_BORDER);
    EXPECT_EQ(border[0] + border[1] + border[2] + border[3], 4.0f);
    EXPECT_EQ(depthTexture->Type, uint32_t(OpenGL::Enum_Type::E_FLOAT));

    QEN::LogCapture capture;
    EXPECT_FALSE(OpenGL::Func_CreateTexture(100, 50, 8, true, Color(1, 2, 3, 4)));
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Error, "Invalid format to clear texture.")) << capture.Text();
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    EXPECT_FALSE(OpenGL::Func_CreateTexture(largest * 2, 50, 6, true, Color(1, 2, 3, 4)));
    EXPECT_TRUE(
        capture.Contains(Enum_LogLevel::E_Warning, "Could not create texture: " + std::to_string(largest * 2) + "x50"))
        << capture.Text();
    EXPECT_EQ(Eval("return OpenGL.CreateTexture(100, 50, 6, 1, Root.Color(10, 20, 30, 255)).Width"), "100");
}

TEST_F(GLCanvasFixture, InfoLogsComeWithoutTheirTerminatingZero)
{
    ShowOne();
    const int32_t fresh = OpenGL::Func_CreateShader(1);
    EXPECT_EQ(OpenGL::Func_GetShaderInfoLog(fresh), "");
    const int32_t broken = OpenGL::Func_CreateShader(1);
    OpenGL::Func_ShaderSource(broken, 3, "#version 140\nvoid main() { this is not GLSL; }\n");
    OpenGL::Func_CompileShader(broken);
    GLint length = 0;
    glGetShaderiv(GLuint(broken), GL_INFO_LOG_LENGTH, &length);
    ASSERT_GT(length, 1);
    const String log = OpenGL::Func_GetShaderInfoLog(broken);
    EXPECT_EQ(log.size(), size_t(length - 1));
    EXPECT_EQ(log.find('\0'), String::npos);
    const int32_t program = OpenGL::Func_CreateProgram();
    EXPECT_EQ(OpenGL::Func_GetProgramInfoLog(program), "");
    EXPECT_EQ(Eval("return #OpenGL.GetShaderInfoLog(" + std::to_string(broken) + ")"), std::to_string(length - 1));
    OpenGL::Func_DeleteProgram(program);
    OpenGL::Func_DeleteShader(broken);
    OpenGL::Func_DeleteShader(fresh);
}

TEST_F(GLCanvasFixture, RenderWindowsAreCreatedDestroyedAndClonedWithoutTheirContext)
{
    QEN::StrongPtr<GUI::Canvas> first = GLCanvas("First", 0, 0, 100, 100);
    QEN::StrongPtr<GUI::Canvas> second = GLCanvas("Second", 200, 0, 100, 100);
    Show({ first, second });
    ASSERT_EQ(Renderer().RendererWindows.size(), 2u);
    auto* context = dynamic_cast<OpenGL::RenderContext*>(first->RenderContext.Ptr());
    ASSERT_TRUE(context);
    // A second Create for the same canvas makes another window; Destroy removes the first found.
    context->Func_Create();
    ASSERT_EQ(Renderer().RendererWindows.size(), 3u);
    OpenGL::RendererWindow* secondWindow = Renderer().RendererWindows[1].Ptr();
    OpenGL::RendererWindow* extra = Renderer().RendererWindows[2].Ptr();
    context->Func_Destroy();
    ASSERT_EQ(Renderer().RendererWindows.size(), 2u);
    EXPECT_EQ(Renderer().RendererWindows[0].Ptr(), secondWindow);
    EXPECT_EQ(Renderer().RendererWindows[1].Ptr(), extra);

    QEN::StrongPtr<QEN::Abstract> clone = Renderer().RendererWindows[0]->AbstractClone();
    auto* copy = dynamic_cast<OpenGL::RendererWindow*>(clone.Ptr());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->WindowContext, nullptr);
    EXPECT_EQ(copy->Canvas.lock().Ptr(), static_cast<QEN::Abstract*>(second.Ptr()));
    clone = nullptr;

    // Destroying the current window leaves the other's context current.
    Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[1]);
    context->Func_Destroy();
    ASSERT_EQ(Renderer().RendererWindows.size(), 1u);
    EXPECT_TRUE(Platform::GLIsCurrent());
    if (Platform::GLSharedBinding() == Platform::GLBinding::GLX) {
        EXPECT_EQ(glXGetCurrentDrawable(), Renderer().RendererWindows[0]->WindowContext->getWindowHandle());
    } else {
        EXPECT_NE(eglGetCurrentContext(), EGL_NO_CONTEXT);
        EXPECT_NE(eglGetCurrentSurface(EGL_DRAW), EGL_NO_SURFACE);
    }

    QEN::LogCapture capture;
    context->Func_Destroy();
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Warning, "Could not remove renderer window.")) << capture.Text();
    context->Func_Blit(Root::Rect(), Root::Rect());
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Error, "OpenGL contexts do not support blitting."));
}

TEST_F(GLCanvasFixture, TheImageKeepsOpenGLsRowOrderBottomRowFirst)
{
    Show({ GLCanvas("Picture", 0, 0, 40, 40) });
    // The renderer makes the window current before drawing it: then the context is on the canvas's window.
    Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[0]);
    ASSERT_NE(Renderer().RendererWindows[0]->WindowContext->getWindowHandle(), 0u);
    ASSERT_TRUE(Platform::GLIsCurrent());
    auto* context = dynamic_cast<OpenGL::RenderContext*>(
        static_cast<GUI::Canvas*>(window->Get_Children()[0]->Get_Children()[0].Ptr())->RenderContext.Ptr());
    ASSERT_TRUE(context);
    Renderer().CurrentCanvasSize = Root::Vector2(40, 40);
    glViewport(0, 0, 40, 40);
    context->Func_Clear(Color(255, 0, 0, 255));
    // GL counts rows from the bottom: the lower half is green.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 40, 20);
    context->Func_Clear(Color(0, 255, 0, 255));
    glDisable(GL_SCISSOR_TEST);
    QEN::StrongPtr<Root::Image> image = context->Get_Image();
    ASSERT_TRUE(image);
    auto* format = dynamic_cast<GUI::RFImage*>(image->Get_RFImage().lock().Ptr());
    ASSERT_TRUE(format);
    // No row is flipped: the image's first rows are the framebuffer's bottom (green) ones.
    for (int32_t y : { 0, 19 })
        EXPECT_EQ(format->Func_GetPixel(5, y), Color(0, 255, 0, 255)) << "row " << y;
    for (int32_t y : { 20, 39 })
        EXPECT_EQ(format->Func_GetPixel(5, y), Color(255, 0, 0, 255)) << "row " << y;
}

// A texture kept after its context went, let go in the next context, leaves that context's textures alone (the new
// context numbers its textures afresh, so the same number names one of its own).
TEST_F(GLCanvasFixture, ATextureOfAContextThatWentDeletesNothingInTheNextOne)
{
    ShowOne();
    QEN::StrongPtr<Root::Image> old = OpenGL::Func_CreateTexture(16, 16, 6, true, Color(255, 0, 0, 255));
    ASSERT_TRUE(old);
    auto* oldTexture = dynamic_cast<OpenGL::RFTexture*>(old->Get_RFTexture().lock().Ptr());
    ASSERT_TRUE(oldTexture);
    const uint32_t oldName = oldTexture->Handle;
    ASSERT_NE(oldName, 0u);
    EndRenderer();
    ASSERT_FALSE(Platform::GLHasSharedContext());

    OpenGL::Func_PluginInit();
    ShowOne();
    QEN::StrongPtr<Root::Image> fresh = OpenGL::Func_CreateTexture(16, 16, 6, true, Color(0, 0, 255, 255));
    ASSERT_TRUE(fresh);
    const uint32_t freshName = dynamic_cast<OpenGL::RFTexture*>(fresh->Get_RFTexture().lock().Ptr())->Handle;
    // The names the new context made: the old number is one of them.
    ASSERT_TRUE(glIsTexture(GLuint(oldName))) << oldName << " " << freshName;
    QEN::LogCapture capture;
    old = nullptr;
    EXPECT_TRUE(glIsTexture(GLuint(oldName)));
    EXPECT_TRUE(glIsTexture(GLuint(freshName)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FALSE(HasText(capture, "OpenGL Error")) << capture.Text();
}

// When the shared context goes, every texture format that held a name of it holds none and is expired, a clone
// included, so that its image makes the texture again in the next context; one that held none is left as it was.
TEST_F(GLCanvasFixture, TexturesOfAContextThatWentAreExpiredForTheNextOne)
{
    ShowOne();
    QEN::StrongPtr<Root::Image> image = OpenGL::Func_CreateTexture(16, 16, 6, true, Color(255, 0, 0, 255));
    ASSERT_TRUE(image);
    QEN::StrongPtr<OpenGL::RFTexture> texture
        = QEN::StaticCast<OpenGL::RFTexture>(QEN::StrongPtr<Root::ResourceFormat>(image->Get_RFTexture().lock()));
    ASSERT_TRUE(texture && texture->Handle != 0);
    ASSERT_TRUE(texture->Is(Root::Enum_ResourceFormatStatus::E_Success));
    // A copy sharing the name, as a resource's overwrite makes one.
    QEN::StrongPtr<OpenGL::RFTexture> sharing = OpenGL::RFTexture::Func__New();
    sharing->Overwrite(texture);
    ASSERT_EQ(sharing->Handle, texture->Handle);
    QEN::StrongPtr<OpenGL::RFTexture> empty = OpenGL::RFTexture::Func__New();
    EndRenderer();
    ASSERT_FALSE(Platform::GLHasSharedContext());
    for (const auto& gone : { texture, sharing }) {
        EXPECT_EQ(gone->Handle, 0u);
        EXPECT_TRUE(gone->Is(Root::Enum_ResourceFormatStatus::E_Expired));
    }
    EXPECT_TRUE(empty->Is(Root::Enum_ResourceFormatStatus::E_Success));
    OpenGL::Func_PluginInit();
}

#else

TEST_F(GLCanvasFixture, DebugSwitchesSetBeforeTheFirstWindowGiveADebugContextAndLogMessages)
{
    QEN::LogCapture capture;
    Show({ GLCanvas("Debug", 0, 0, 64, 64) });
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Debug, "OpenGL Context Flags: debug")) << capture.Text();
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Verbose, "OpenGL debug context enabled.")) << capture.Text();
    capture.Clear();
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 1, GL_DEBUG_SEVERITY_LOW, -1, "low one");
    glDebugMessageInsert(
        GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 2, GL_DEBUG_SEVERITY_NOTIFICATION, -1, "dropped");
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Debug, "OpenGL (Low) low one")) << capture.Text();
    EXPECT_FALSE(HasText(capture, "dropped")) << capture.Text();
    // Switching them off now changes nothing for later windows.
    Root::gSystemLogOptions.DebugOpenGL = false;
    EXPECT_TRUE(OpenGL::RenderContext::DebugContextFlag());
}

#endif
