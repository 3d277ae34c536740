// The OpenGL render context's drawing under the test display with Mesa's software renderer: a read-back scene
// against the picture PIL draws of it, probes of the curved and 3-D shapes, the draw calls each primitive makes,
// the vertex-data key, merged image quads against unmerged ones, opaque draws made unblended against blended ones,
// hit testing, and the script surface.
#include "API/GUI/Canvas.h"
#include "API/GUI/Container.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/RenderContext.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/GLContextState.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/OpenGL/ResolveFormat.h"
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "Engine/FrameTick.h"
#include "Engine/Lua/LuaScripter.h"
#include "GUI/GUIHandles.gen.h"
#include "LuaEval.h"
#include "OpenGLTestTree.h"
#include "Platform/GLContext.h"
#include "TestPaths.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

using Root::Color;
using Root::Enum_LogLevel;
using Root::Rect;
using Root::Vector2;
using Root::Vector3;
using Root::Vector4;
using Toolkit::Testing::Settle;
using Phase = OpenGL::Renderer::Enum_RenderPhase;
using Mode = OpenGL::Enum_Mode;

namespace {

// An absolute path, so the oracle runs under this interpreter whatever PATH says.
const char* const kPython = "/usr/bin/python3";

// What the native Draw handler draws; it gets the context and the phase.
std::function<void(OpenGL::RenderContext&, Phase)> g_scene;
int g_draws = 0;

// The cast is unchecked, so an OpenGL renderer must be the active one when this is called. It is
// looked up afresh on each call, which lets scenes use it without holding a pointer from an
// earlier test's renderer.
OpenGL::Renderer& ActiveGL()
{
    return *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
}

// The bridge from a canvas's Draw event to the test: ShowCanvas installs it as the native function
// of the event's script. It hands over the phase as well, because the same event runs for drawing
// and for hit testing, and many scenes must act in one of the two and stay idle in the other.
void RunScene(const QEN::StrongPtr<Root::Instance>&, const QEN::StrongPtr<QEN::Abstract>&,
    const QEN::StrongPtr<QEN::Abstract>& context, const Rect&)
{
    ++g_draws;
    // ShowCanvas lets the window settle before a test sets its scene, so a draw may arrive while
    // there is none, and calling an empty std::function would throw.
    if (g_scene)
        g_scene(*static_cast<OpenGL::RenderContext*>(context.Ptr()), ActiveGL().CurrentPhase);
}

// Runs a command through the shell and returns what it printed. Error output is joined in, so a
// Python traceback ends up in the message of the failing expectation. The exit status is dropped
// and a pipe that cannot be opened gives an empty string, so callers have to judge by the text.
std::string DrawShell(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        // The byte count goes with each append because the buffer has no terminating zero. A read
        // of 0 means the end of the output or an error, and both end the loop.
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// The arguments go to the shell as they are, so a caller quotes its own paths.
std::string Oracle(const std::string& arguments)
{
    return DrawShell(
        std::string(kPython) + " '" + QENTest::SourceFolder() + "/tests/API/OpenGL/draw_oracle.py' " + arguments);
}

// The 32 by 32 test picture of the oracle: quadrants red, green (top), blue, yellow (bottom).
QEN::StrongPtr<Root::Image> Picture()
{
    QEN::StrongPtr<Root::Image> image = GUI::Func_CreateImage(32, 32, Color(0, 0, 0, 255), true);
    QEN::StrongPtr<GUI::RFImage> pixels = GUI::RFImage::Of(image);
    const Color quadrants[2][2] = { { Color(255, 0, 0), Color(0, 255, 0) }, { Color(0, 0, 255), Color(255, 255, 0) } };
    // Integer division by 16 picks the quadrant: pixel (20, 5) reads quadrants[0][1], green, and
    // pixel (5, 20) reads quadrants[1][0], blue.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels->Func_SetPixel(x, y, quadrants[y / 16][x / 16]);
    return image;
}

// One canvas pass as the tests look at it. The rows are in canvas order, so a probe uses the same
// coordinates as the drawing call it checks.
struct Frame {
    int width = 0;
    int height = 0;
    // RGBA rows, top row first.
    std::vector<uint8_t> rgba;

    // There is no range check: x must be below width and y below height, neither negative. In a
    // frame 200 wide, At(3, 2) starts at byte (2 * 200 + 3) * 4 = 1612.
    Color At(int x, int y) const
    {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return Color(p[0], p[1], p[2], p[3]);
    }
};

// The bound framebuffer, top row first.
Frame ReadFrame(int width, int height)
{
    Frame frame { width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4) };
    std::vector<uint8_t> raw(frame.rgba.size());
    // Rows then follow each other without padding, which the row arithmetic below counts on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const size_t row = size_t(width) * 4;
    // GL hands over the bottom row first, so the rows are copied in reverse: with a height of 120,
    // row 0 of the frame comes from raw row 119. Without this, every probe would look at the
    // canvas upside down.
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[size_t(height - 1 - y) * row], row, &frame.rgba[size_t(y) * row]);
    return frame;
}

// Used for failure messages and also for exact comparison: two described colours compared as
// strings make the test print both values when they differ.
std::string Describe(const Color& color)
{
    return std::to_string(color.Red) + "," + std::to_string(color.Green) + "," + std::to_string(color.Blue) + ","
        + std::to_string(color.Alpha);
}

// A tolerance of 2 per channel takes up rounding in blending and filtering: 253 passes for 255,
// 252 does not. Alpha is left out, so a probe says nothing about the alpha the framebuffer holds.
// Where exact bytes matter, the tests compare whole frames or described colours instead.
bool Near(const Color& a, const Color& b)
{
    return std::abs(a.Red - b.Red) <= 2 && std::abs(a.Green - b.Green) <= 2 && std::abs(a.Blue - b.Blue) <= 2;
}

// Counts entries of exactly this level, so a fatal entry is not among the errors counted here;
// Problems takes in the higher levels too.
size_t CountLevel(const QEN::LogCapture& log, Enum_LogLevel level)
{
    size_t count = 0;
    for (const QEN::LogRecord& record : log.Entries())
        count += record.level == level;
    return count;
}

// Warnings, errors and fatal entries.
size_t Problems(const QEN::LogCapture& log)
{
    size_t count = 0;
    // This relies on the levels being numbered in order of severity.
    for (const QEN::LogRecord& record : log.Entries())
        count += record.level >= Enum_LogLevel::E_Warning;
    return count;
}

const Color kWhite(255, 255, 255, 255);
const Color kBlack(0, 0, 0, 255);
// As an argument of a shape call, a colour of alpha 0 means that this part of the shape is left
// out; the draw-call cases below check that no call is made for it.
const Color kNone(0, 0, 0, 0);

// Gives each test a fresh engine, API tree and OpenGL renderer. A test calls ShowCanvas, sets
// g_scene, then calls DrawPass as often as it needs; the scene runs inside DrawPass, or inside a
// hit test, and passes its findings out through captured variables or m_calls. A good part of the
// state is static and would carry over to the next test, so SetUp and TearDown both put it back.
class GLDrawFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument, 0, keeps a value already in the environment, so a run can choose its
        // own folder or driver. Both variables are set before the toolkit starts, as Mesa reads
        // them when it is loaded and used.
        setenv("MESA_SHADER_CACHE_DIR", (QENTest::ProgramFolder() + "/mesa-shader-cache").c_str(), 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Skipping leaves SetUp here, but the test framework still runs TearDown, which therefore
        // has to cope with nothing having been set up.
        if (!Toolkit::gui_gtk_backend::start())
            GTEST_SKIP() << "no display";
        // The log options are global. Starting from defaults keeps a switch such as
        // DebugPixelClicks, set by an earlier test, from changing the hit-test colours of this
        // one.
        Root::gSystemLogOptions = Root::SystemLogOptions();
        // The API tree comes before the engine, because the engine registers the root of that tree
        // a few lines below.
        QENTest::RegisterRootGUIAndOpenGL();
        Root::MakeFormatPrototypes();
        m_engine = std::make_unique<QEN::Engine>();
        // gEngine is a plain pointer to the engine that the fixture owns, so it is valid just as
        // long as m_engine holds it; TearDown clears it before the engine goes.
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        m_engine->mAppStarted = true;
        project = QENTest::StartGLTestProject(OpenGL::Config::Func__New());
        OpenGL::Func_PluginInit();
        g_scene = nullptr;
        g_draws = 0;
        // Merging is a process-wide switch that several tests turn off for a reference frame, so
        // each test starts with it on.
        OpenGL::SetImageBatching(true);
    }

    void TearDown() override
    {
        // Scenes capture locals of the test body by reference, and those are gone by now. The
        // scene is dropped first so that a draw during the steps below cannot run it.
        g_scene = nullptr;
        // A scene that stopped at a fatal assertion may have left the recording on, so it is ended
        // here as well.
        OpenGL::RecordImmediateDraws(false);
        // When SetUp skipped for want of a display, no API tree was registered and there is
        // nothing further to take down.
        if (!QEN::gAPI)
            return;
        OpenGL::SetImageBatching(true);
        // The windows go while the plug-in still runs, since their canvases draw through its
        // renderer. After that come the plug-in, the project, the engine and finally the API tree,
        // so that users go before what they use.
        for (QEN::StrongPtr<GUI::Window>& shown : windows)
            shown->Func_Destroy();
        windows.clear();
        GUI::Windows.clear();
        OpenGL::Func_PluginTerminate();
        // Work that the destroyed windows left for the next tick or the event loop is done here,
        // while the engine and the API tree still exist. The tick is unregistered only afterwards.
        GUI::Func_Tick();
        Settle();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        Root::SystemInfo::GetTicks().clear();
        Root::SystemInfo::Set_AppProject(nullptr);
        // References held by the fixture and by static tables are let go before the engine is
        // destroyed and the tree released, so that no object outlives its type.
        project = nullptr;
        Root::ResourceFormat::ResourceFormats.clear();
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::gSystemLogOptions = Root::SystemLogOptions();
        // These two are static and would otherwise carry over: one of the tests sets Dpi to 96.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    OpenGL::Renderer& Renderer() { return ActiveGL(); }

    // A shown OpenGL canvas whose Draw event runs g_scene, with its render window current.
    QEN::StrongPtr<GUI::Canvas> ShowCanvas(float width, float height)
    {
        QEN::StrongPtr<GUI::Canvas> canvas = GUI::Canvas::Func__New();
        canvas->Name = "Drawn";
        canvas->Renderer = GUI::Canvas::Enum_CanvasRenderer::E_OpenGL;
        canvas->Set_Size(Vector2(width, height));
        canvas->BackgroundColor = kWhite;
        // The script has no text; its Draw function is set directly on the next line, which lets
        // C++ scenes run without an interpreter. Tests of the script bindings replace evt_Draw
        // with a Lua script after this.
        canvas->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal), nullptr, "");
        canvas->evt_Draw->m_DrawFunction = &RunScene;
        QEN::StrongPtr<GUI::Window> window = GUI::Window::Func__New();
        window->Caption = "Draw";
        // The window is 40 larger in each direction, which leaves room around the canvas at its
        // full size.
        window->Set_Size(Vector2(width + 40, height + 40));
        QEN::StrongPtr<GUI::Container> row = GUI::Container::Func__New();
        window->Func__Add_Children(row);
        row->Func__Add_Children(canvas);
        window->Func_Show();
        Settle(10);
        // The fixture keeps the window for the rest of the test; TearDown destroys it by way of
        // this list.
        windows.push_back(window);
        // An EXPECT, as the fatal ASSERT form cannot be used in a function that returns a value.
        // The test goes on after a failure, hence the check for an empty list on the next line.
        EXPECT_EQ(Renderer().RendererWindows.size(), 1u);
        if (!Renderer().RendererWindows.empty())
            Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[0]);
        // GL may hold more than one error flag and gives back one per call, so the loop reads
        // until none is left. DrawPass then reports just the errors of its own pass.
        while (glGetError() != GL_NO_ERROR) { }
        return canvas;
    }

    // One draw pass of the canvas into its window's framebuffer, read back before any swap.
    Frame DrawPass(const QEN::StrongPtr<GUI::Canvas>& canvas)
    {
        const Vector2 size = canvas->Get_Size();
        Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[0]);
        // A viewport of the canvas's own size makes one canvas unit one pixel, which the probes
        // and the one-to-one quads depend on. The test of texel placement doubles it on purpose to
        // get two pixels to a unit.
        Renderer().CurrentRenderViewport = Rect(0, 0, size.X, size.Y);
        // The pass is rendered directly instead of waiting for the window to repaint, so the scene
        // has run by the time this call returns and the back buffer still holds its result.
        Renderer().Func_Render(canvas, int32_t(Phase::E_Draw));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return ReadFrame(int(size.X), int(size.Y));
    }

    String Eval(const String& chunk)
    {
        // The cast is unchecked: the number has to be that of the Lua scripter.
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> project;
    std::vector<QEN::StrongPtr<GUI::Window>> windows;
    // The draw calls recorded by the latest scene. Scenes fill it while a pass runs and the test
    // reads it after the pass has returned.
    std::vector<OpenGL::ImmediateDraw> m_calls;
};

// ---- Pixels against the independent rasterizer ----

TEST_F(GLDrawFixture, TheSceneMatchesThePictureDrawnByPIL)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(200, 120);
    QEN::StrongPtr<Root::Image> picture = Picture();
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        context.Func_DrawRectangle(Rect(10, 10, 60, 40), kBlack, Color(200, 30, 30, 255));
        // Everything here sits on whole pixels, and the images are drawn at one texel to a pixel,
        // so the comparison picture can be matched exactly and needs no tolerance.
        context.Func_DrawFilledRectangle(Rect(20, 70, 30, 20), Color(30, 160, 40, 255));
        // The source rectangle is in fractions of the image: this is its right half, 16 by 32
        // texels, green over yellow. The tint multiplies each channel, so green (0, 255, 0) comes
        // out as (0, 128, 0) and yellow (255, 255, 0) as (255, 128, 0).
        context.Func_DrawImage(picture, Rect(90, 10, 16, 32), Color(255, 128, 64, 255), Rect(0.5f, 0, 0.5f, 1));
        context.Func_DrawImage(picture, Rect(120, 10, 32, 32));
        // A negative width draws leftwards from x: the picture covers x 120 to 152, mirrored.
        context.Func_DrawImage(picture, Rect(152, 60, -32, 32));
        // Half transparent over the white background: red and green drop to about 127 while blue
        // stays at 255, so this square checks the blend function.
        context.Func_DrawFilledRectangle(Rect(160, 60, 30, 30), Color(0, 0, 255, 128));
    };
    // Both ways of drawing are held against the same stored picture, so an error that merged and
    // single quads had in common would show as well.
    for (bool merged : { true, false }) {
        SCOPED_TRACE(merged ? "merged" : "one call per image");
        OpenGL::SetImageBatching(merged);
        QEN::LogCapture log;
        const Frame frame = DrawPass(canvas);
        EXPECT_EQ(Problems(log), 0u) << log.Text();
        // The path goes through the cache folder and up again, so that folder has to exist when
        // the file is written. The file then lies in the test program's folder.
        const std::string raw = std::string((QENTest::ProgramFolder() + "/mesa-shader-cache")) + "/../draw-scene.rgba";
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the oracle opens it.
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(frame.rgba.data()), std::streamsize(frame.rgba.size()));
        const std::string result = Oracle("compare '" + std::string(QENTest::SourceFolder())
            + "/tests/data/opengl-draw-scene.png' '" + raw + "' 200 120");
        // Tests whether the result begins with this text. The words after the 0 are part of the
        // match, and an error message from Python fails it too.
        EXPECT_EQ(result.rfind("mismatches 0 of ", 0), 0u) << result;
    }
}

// Whether the pass before drew decides when a pass's clear is handed to the driver; each pass shows its own pixels,
// in any order of passes that draw and passes that do not: its background (another each pass, so that nothing of the
// pass before can pass for it) and, when it draws, its square.
TEST_F(GLDrawFixture, PassesThatDrawAndPassesThatDoNotEachShowTheirOwnPixels)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(40, 40);
    const Color backgrounds[] = { Color(255, 0, 0, 255), Color(0, 160, 0, 255) };
    const Color blue(0, 0, 255, 255);
    // Captured by reference and changed before each pass, so one scene serves for passes that draw
    // and passes that do not.
    bool square = false;
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        if (square)
            context.Func_DrawFilledRectangle(Rect(10, 10, 20, 20), blue);
    };
    // The order holds all four transitions: idle to drawing, drawing to drawing, drawing to idle
    // and idle to idle.
    const bool passes[] = { false, true, true, false, false, true, false, true, true, false };
    for (size_t i = 0; i < std::size(passes); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i) + (passes[i] ? " draws" : " draws nothing"));
        square = passes[i];
        // Neighbouring passes differ in background. Pass 3 draws nothing and must show green in
        // the middle; pass 2 had a blue square there on red, so leftover pixels cannot match.
        const Color background = backgrounds[i % 2];
        canvas->Set_BackgroundColor(background);
        QEN::LogCapture log;
        const Frame frame = DrawPass(canvas);
        EXPECT_EQ(Problems(log), 0u) << log.Text();
        EXPECT_EQ(Describe(frame.At(20, 20)), Describe(passes[i] ? blue : background));
        // These three points lie outside the square, which covers 10 to 29 in both directions, so
        // they show the background in either kind of pass.
        for (const auto& [x, y] : { std::pair { 2, 2 }, std::pair { 37, 37 }, std::pair { 5, 35 } })
            EXPECT_EQ(Describe(frame.At(x, y)), Describe(background)) << x << "," << y;
    }
}

// Checks curved and 3-D shapes by single probes instead of a reference picture, since which pixels
// their edges touch depends on rasterization. Interiors and empty places are checked at the exact
// pixel, thin lines within one pixel.
TEST_F(GLDrawFixture, CurvesPathsAndBoxesLandWhereTheirGeometrySays)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(200, 120);
    const Color blue(0, 0, 255, 255);
    const Color green(0, 200, 0, 255);
    const Color red(255, 0, 0, 255);
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        context.Func_DrawEllipse(Rect(10, 10, 60, 40), kBlack, blue);
        QEN::Array<Vector2> path;
        // Coordinates ending in .5 are pixel centres, so the line runs along the middle of row 10
        // and does not hover between two rows.
        path.push_back(Vector2(80.5f, 10.5f));
        path.push_back(Vector2(120.5f, 10.5f));
        context.Func_DrawPath(path, red);
        // At t = 0.5 the control points weigh 1, 3, 3 and 1 eighths: x is (10 + 120 + 210 + 100) /
        // 8 = 55 and y is (90 + 180 + 360 + 90) / 8 = 90. This is where the middle probe looks.
        context.Func_DrawBezier(Vector2(10, 90), Vector2(40, 60), Vector2(70, 120), Vector2(100, 90), red);
        // The first vector is the centre and the second the size: the front covers x 130 to 170
        // and y 55 to 85, hence an edge probe at x = 130 and a white one at x = 125.
        context.Func_Draw3DBox(Vector3(150, 70, 0), Vector3(40, 30, 20), Vector4(0, 0, 0, 1), kBlack, green);
    };
    const Frame frame = DrawPass(canvas);
    // Looks at the pixel and its eight neighbours, so x and y must stay one pixel away from the
    // border of the frame.
    auto anyNear = [&](int x, int y, const Color& colour) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Near(frame.At(x + dx, y + dy), colour))
                    return true;
        return false;
    };
    struct Probe {
        const char* what;
        int x, y;
        Color colour;
        bool near;
    };
    // The ellipse has its centre at (40, 30) and radii of 30 and 20. For (66, 30) the distance is
    // 26 / 30 of the radius, inside; for (12, 12) the squared terms add up to about 0.87 + 0.81,
    // more than 1 and so outside, though within the bounding rectangle.
    const Probe probes[] = {
        { "ellipse centre", 40, 30, blue, false },
        { "inside the ellipse near its right end", 66, 30, blue, false },
        { "box corner outside the ellipse", 12, 12, kWhite, false },
        { "ellipse rim at the top", 40, 10, kBlack, true },
        { "path middle", 100, 10, red, false },
        { "below the path", 100, 12, kWhite, false },
        { "curve at t = 0.5", 55, 90, red, true },
        { "curve start", 11, 90, red, true },
        { "above the curve", 55, 80, kWhite, false },
        { "box centre", 150, 70, green, false },
        { "box edge", 130, 70, kBlack, true },
        { "beside the box", 125, 70, kWhite, false },
    };
    for (const Probe& probe : probes) {
        const bool ok
            = probe.near ? anyNear(probe.x, probe.y, probe.colour) : Near(frame.At(probe.x, probe.y), probe.colour);
        EXPECT_TRUE(ok) << probe.what << ": " << Describe(frame.At(probe.x, probe.y)) << ", expected "
                        << Describe(probe.colour);
    }
}

// ---- The draw calls of each primitive ----

TEST_F(GLDrawFixture, EachPrimitiveMakesTheDrawCallsOfItsShape)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(120, 80);
    auto points3 = [](std::initializer_list<Vector3> list) { return QEN::Array<Vector3>(list); };
    // Taken in pairs, points 0-1 and 2-3 give two segments and GL ignores the fifth point,
    // although the recorded count stays 5. Joined, the same five points give four segments, so the
    // probes at (50, 20) and (10, 40) tell the two readings apart.
    const QEN::Array<Vector3> five = points3(
        { { 10.5f, 10.5f, 0 }, { 50.5f, 10.5f, 0 }, { 50.5f, 30.5f, 0 }, { 10.5f, 30.5f, 0 }, { 10.5f, 50.5f, 0 } });
    const QEN::Array<Vector3> square = points3({ { 20, 20, 0 }, { 60, 20, 0 }, { 60, 60, 0 }, { 20, 60, 0 } });
    // The same corners as in square, in the opposite order. Face culling goes by that order, so
    // one of the two lists shows its fill and the other does not, while both make the same draw
    // call.
    const QEN::Array<Vector3> turned = points3({ { 20, 20, 0 }, { 20, 60, 0 }, { 60, 60, 0 }, { 60, 20, 0 } });
    // A rotation quaternion with its scalar part last: no rotation.
    const Vector4 identity(0, 0, 0, 1);
    const Color red(255, 0, 0, 255);
    // The calls must match in number, order, mode and count. The probes are optional and tell
    // whether what was drawn is visible, which a culled fill is not.
    struct Case {
        const char* what;
        std::function<void(OpenGL::RenderContext&)> draw;
        std::vector<OpenGL::ImmediateDraw> calls;
        std::vector<std::pair<Vector2, Color>> probes;
    };
    const int strip = int(Mode::E_LINE_STRIP);
    const int lines = int(Mode::E_LINES);
    const int fan = int(Mode::E_TRIANGLE_FAN);
    // An outline takes five points for four corners because the first is repeated to close it.
    // Without a fill the box makes four outlines and no more; with a fill, each of the six faces
    // makes an outline followed by a fan of its four corners.
    const std::vector<OpenGL::ImmediateDraw> boxFaces4(4, { strip, 5 });
    std::vector<OpenGL::ImmediateDraw> boxFaces6;
    for (int face = 0; face < 6; ++face) {
        boxFaces6.push_back({ strip, 5 });
        boxFaces6.push_back({ fan, 4 });
    }
    // Closed outlines have one point more than their shape: 180 points around an ellipse give a
    // strip of 181 and a fan of 180. Fewer points than a shape needs, a negative count or an empty
    // list must make no call at all and log nothing.
    const Case cases[] = {
        { "five points in pairs: two segments", [&](auto& c) { c.Func_Draw3DPath(five, red, true); }, { { lines, 5 } },
            { { { 30, 10 }, red }, { { 30, 30 }, red }, { { 50, 20 }, kWhite }, { { 10, 40 }, kWhite } } },
        { "five points joined: four segments", [&](auto& c) { c.Func_Draw3DPath(five, red, false); }, { { strip, 5 } },
            { { { 30, 10 }, red }, { { 50, 20 }, red }, { { 10, 40 }, red } } },
        { "a path of alpha 0", [&](auto& c) { c.Func_Draw3DPath(five, kNone, false); }, {}, {} },
        { "an empty path", [&](auto& c) { c.Func_Draw3DPath(QEN::Array<Vector3>(), red, false); }, {}, {} },
        { "a polygon with a fill of alpha 0: the closed outline",
            [&](auto& c) { c.Func_Draw3DPolygon(square, red, kNone); }, { { strip, 5 } }, { { { 40, 40 }, kWhite } } },
        // 3-D shapes draw under the canvas's face culling: in the y-down canvas these points turn their back.
        { "a polygon with an outline of alpha 0: the fill, culled",
            [&](auto& c) { c.Func_Draw3DPolygon(square, kNone, red); }, { { fan, 4 } }, { { { 40, 40 }, kWhite } } },
        { "the polygon's points the other way round: the fill, facing the view",
            [&](auto& c) { c.Func_Draw3DPolygon(turned, kNone, red); }, { { fan, 4 } }, { { { 40, 40 }, red } } },
        { "an empty polygon", [&](auto& c) { c.Func_Draw3DPolygon(QEN::Array<Vector3>(), red, red); }, {}, {} },
        { "an ellipse of 180 points, its fill culled",
            [&](auto& c) { c.Func_Draw3DEllipse(Vector3(60, 40, 0), Vector2(80, 60), identity, 180, kBlack, red); },
            { { strip, 181 }, { fan, 180 } }, { { { 60, 40 }, kWhite } } },
        { "an ellipse of one point",
            [&](auto& c) { c.Func_Draw3DEllipse(Vector3(60, 40, 0), Vector2(80, 60), identity, 1, kBlack, red); }, {},
            {} },
        { "an ellipse of a negative count",
            [&](auto& c) { c.Func_Draw3DEllipse(Vector3(60, 40, 0), Vector2(80, 60), identity, -4, kBlack, red); }, {},
            {} },
        { "a box with only a line colour",
            [&](auto& c) { c.Func_Draw3DBox(Vector3(60, 40, 0), Vector3(40, 40, 40), identity, kBlack, kNone); },
            boxFaces4, { { { 60, 40 }, kWhite }, { { 45, 40 }, kWhite } } },
        { "a filled box",
            [&](auto& c) { c.Func_Draw3DBox(Vector3(60, 40, 0), Vector3(40, 40, 40), identity, kBlack, red); },
            boxFaces6, { { { 60, 40 }, red } } },
        { "a box of alpha 0",
            [&](auto& c) { c.Func_Draw3DBox(Vector3(60, 40, 0), Vector3(40, 40, 40), identity, kNone, kNone); }, {},
            {} },
        { "an unfilled rectangle: one closed strip",
            [&](auto& c) { c.Func_DrawUnfilledRectangle(Rect(20, 20, 40, 40), red); }, { { strip, 5 } },
            { { { 40, 40 }, kWhite } } },
        { "an ellipse: the fill ellipse, then the outline",
            [&](auto& c) { c.Func_DrawEllipse(Rect(20, 20, 80, 40), kBlack, red); },
            { { strip, 181 }, { fan, 180 }, { strip, 181 } }, { { { 60, 40 }, red } } },
        { "a Bezier curve of no length: fifteen points",
            [&](auto& c) { c.Func_DrawBezier(Vector2(5, 5), Vector2(5, 5), Vector2(5, 5), Vector2(5, 5), red); },
            { { strip, 15 } }, {} },
        { "a Bezier curve of length 3000: a hundred points",
            [&](auto& c) {
                // The control points lie evenly on a line, so the curve is 3000 long exactly. Most
                // of it falls outside the canvas, which does not matter here: only the number of
                // points is checked.
                c.Func_DrawBezier(Vector2(0, 0), Vector2(1000, 0), Vector2(2000, 0), Vector2(3000, 0), red);
            },
            { { strip, 100 } }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_scene = [&](OpenGL::RenderContext& context, Phase) {
            // Recording starts inside the scene, so draws that the renderer makes around it are
            // not taken for the shape's own.
            OpenGL::RecordImmediateDraws(true);
            c.draw(context);
            // Image quads wait to be merged with later ones. The flush brings a waiting quad into
            // the record before the record is copied.
            OpenGL::FlushImageBatch();
            m_calls = OpenGL::RecordedImmediateDraws();
            OpenGL::RecordImmediateDraws(false);
        };
        QEN::LogCapture log;
        const Frame frame = DrawPass(canvas);
        EXPECT_EQ(Problems(log), 0u) << log.Text();
        // Fatal, because the loop below indexes m_calls by the expected count.
        ASSERT_EQ(m_calls.size(), c.calls.size());
        for (size_t i = 0; i < c.calls.size(); ++i)
            EXPECT_TRUE(m_calls[i] == c.calls[i]) << i << ": mode " << m_calls[i].mode << " count " << m_calls[i].count;
        for (const auto& [where, colour] : c.probes)
            EXPECT_TRUE(Near(frame.At(int(where.X), int(where.Y)), colour))
                << where.X << "," << where.Y << " is " << Describe(frame.At(int(where.X), int(where.Y)));
    }
}

// The 2-D polygon calls draw nothing: they leave an error in the log, no draw call and an
// untouched background. A caller gets no other sign of it, so the log entry is part of what is
// checked.
TEST_F(GLDrawFixture, PolygonsAreNotDrawnAndSayWhy)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(60, 60);
    QEN::Array<Vector2> triangle;
    triangle.push_back(Vector2(10, 10));
    triangle.push_back(Vector2(50, 10));
    triangle.push_back(Vector2(30, 50));
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        OpenGL::RecordImmediateDraws(true);
        context.Func_DrawPolygon(triangle, kBlack, kBlack);
        context.Func_DrawFilledPolygon(triangle, kBlack);
        m_calls = OpenGL::RecordedImmediateDraws();
        OpenGL::RecordImmediateDraws(false);
    };
    QEN::LogCapture log;
    const Frame frame = DrawPass(canvas);
    // Two calls give three error entries, so at least one of them logs more than once.
    EXPECT_EQ(CountLevel(log, Enum_LogLevel::E_Error), 3u) << log.Text();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Not implemented!")) << log.Text();
    EXPECT_TRUE(m_calls.empty());
    // The point (30, 20) lies well inside the triangle, so a fill would show here.
    EXPECT_TRUE(Near(frame.At(30, 20), kWhite));
}

// The vertex attributes are bound again only when the layout key differs from that of the last
// draw. This checks both sides of it: a like draw skips the binding but still uploads its own
// points, and a draw that makes the buffers grow must bind again, as the old bindings no longer
// fit.
TEST_F(GLDrawFixture, ALikeDrawRightAfterAnotherBindsNothingAndStillDrawsItsOwnPoints)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(80, 60);
    const Color red(255, 0, 0, 255);
    QEN::Array<Vector3> first;
    first.push_back(Vector3(10.5f, 10.5f, 0));
    first.push_back(Vector3(70.5f, 10.5f, 0));
    QEN::Array<Vector3> second;
    second.push_back(Vector3(10.5f, 40.5f, 0));
    second.push_back(Vector3(70.5f, 40.5f, 0));
    // Readings of a running counter after the second, third, fourth and fifth path. The counter is
    // not reset here, so just the differences between neighbours mean something.
    std::vector<uint64_t> binds;
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        // The buffers may grow on the first path, which then sets no key; the second sets it.
        context.Func_Draw3DPath(first, red);
        context.Func_Draw3DPath(first, red);
        binds.push_back(OpenGL::ImmediateBindCount());
        context.Func_Draw3DPath(first, red);
        binds.push_back(OpenGL::ImmediateBindCount());
        context.Func_Draw3DPath(second, red);
        binds.push_back(OpenGL::ImmediateBindCount());
        // A bigger list grows the buffers: the key is dropped and the attributes are bound again.
        QEN::Array<Vector3> longer = second;
        // Longer than any list drawn before in this process.
        for (int i = 0; i < 5000; ++i)
            longer.push_back(Vector3(70.5f, 40.5f, 0));
        // 5,002 points: the line of the second path and then its end point over and over, so the
        // picture stays the same while the data no longer fits.
        context.Func_Draw3DPath(longer, red);
        binds.push_back(OpenGL::ImmediateBindCount());
    };
    const Frame frame = DrawPass(canvas);
    ASSERT_EQ(binds.size(), 4u);
    EXPECT_EQ(binds[1] - binds[0], 0u) << "a like path keeps the bindings of the one before";
    EXPECT_EQ(binds[2] - binds[1], 0u) << "also with other points";
    EXPECT_EQ(binds[3] - binds[2], 1u);
    EXPECT_TRUE(Near(frame.At(40, 10), red));
    // This row comes from the draw that bound nothing. If the skipped binding had skipped the
    // upload as well, the first path's points would have been drawn again and row 40 would be
    // white.
    EXPECT_TRUE(Near(frame.At(40, 40), red)) << Describe(frame.At(40, 40));
}

// ---- Merged image quads ----

TEST_F(GLDrawFixture, MergedImagesGiveThePixelsOfOneCallPerImage)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(240, 160);
    QEN::StrongPtr<Root::Image> pictures[3] = { Picture(), GUI::Func_CreateImage(8, 8, Color(40, 200, 90, 200), true),
        GUI::Func_CreateImage(16, 4, Color(250, 120, 10, 255), true) };
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        // The generator starts again from the same seed in each pass, so the single and the merged
        // frame are given the same scene.
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            // The lowest bits of such a generator repeat after short periods, so the result is
            // taken from bits 8 to 23.
            return (seed >> 8) & 0xFFFF;
        };
        for (int i = 0; i < 500; ++i) {
            // Runs of one texture and tint, broken now and then.
            const int which = (i / 37) % 3;
            // The first 60 of each 90 images are untinted; the rest have random tints with an
            // alpha from 128 to 255. Changing tints make sure that each quad of a merged run keeps
            // its own colour.
            const Color tint = i % 90 < 60 ? kWhite : Color(uint8_t(next() & 255), 200, 100, uint8_t(128 + (i % 128)));
            const Rect destination(
                float(next() % 220), float(next() % 140), float(8 + next() % 40), float(8 + next() % 30));
            // Now and then there is no image, which draws a plain rectangle with another texture
            // and so breaks up the third picture's runs.
            context.Func_DrawImage(
                which == 2 && i % 5 == 0 ? QEN::StrongPtr<Root::Image>() : pictures[which], destination, tint);
            // One outline in the midst of the images. It is no image quad, so the waiting quads
            // have to be drawn before it, or it would end up beneath images that were meant to lie
            // under it.
            if (i == 250)
                context.Func_DrawUnfilledRectangle(Rect(5, 5, 100, 100), kBlack);
        }
    };
    OpenGL::SetImageBatching(false);
    uint64_t calls = OpenGL::ImmediateDrawCallCount();
    const Frame single = DrawPass(canvas);
    const uint64_t singleCalls = OpenGL::ImmediateDrawCallCount() - calls;
    OpenGL::SetImageBatching(true);
    calls = OpenGL::ImmediateDrawCallCount();
    const Frame merged = DrawPass(canvas);
    const uint64_t mergedCalls = OpenGL::ImmediateDrawCallCount() - calls;
    // 500 images and the one outline.
    EXPECT_EQ(singleCalls, 501u);
    EXPECT_LT(mergedCalls, 100u);
    // Many of the quads are translucent and overlap, so the result depends on the drawing order.
    // Equal bytes therefore also show that merging keeps the order.
    EXPECT_EQ(QENTest::DifferingBytes(single.rgba, merged.rgba), 0u);
    // The frame has four bytes to a pixel, so an eighth of its bytes stands for half of its
    // pixels: 19,200 of 38,400.
    EXPECT_GT(QENTest::PaintedPixels(merged.rgba), merged.rgba.size() / 8) << "the scene covers the canvas";
}

// A script's temporary image may be gone before its merged run is drawn: the run's handle is then the last one,
// and the texture must outlive the draw call it is flushed into.
TEST_F(GLDrawFixture, AMergedRunHoldingTheImagesLastHandleStillDrawsItsPixels)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(60, 40);
    const Color green(40, 200, 90, 255);
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        QEN::StrongPtr<Root::Image> image = GUI::Func_CreateImage(8, 8, green, true);
        context.Func_DrawImage(image, Rect(5, 5, 20, 20));
        // The quad is still waiting at this point, and the scene's own handle to its image goes
        // away.
        image = nullptr;
        // Another texture: the run above is flushed here.
        context.Func_DrawFilledRectangle(Rect(40, 5, 10, 10), kBlack);
    };
    OpenGL::SetImageBatching(true);
    const Frame frame = DrawPass(canvas);
    EXPECT_TRUE(Near(frame.At(15, 15), green)) << Describe(frame.At(15, 15));
    EXPECT_TRUE(Near(frame.At(45, 10), kBlack)) << Describe(frame.At(45, 10));
}

// Each image made, drawn and dropped in turn: a new image, perhaps at a freed one's address, is drawn with its own
// texture and placement.
TEST_F(GLDrawFixture, ImagesMadeAndDroppedInTurnEachDrawTheirOwnPixels)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(80, 20);
    const Color colors[4] = { { 40, 200, 90, 255 }, { 250, 120, 10, 255 }, { 20, 60, 230, 255 }, { 0, 0, 0, 255 } };
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        for (int i = 0; i < 4; ++i) {
            // Widths of 4, 8, 12 and 16. The third is no power of two, so its texture is padded
            // and its quad covers just part of it; taking over the placement of an earlier image
            // would show.
            QEN::StrongPtr<Root::Image> image = GUI::Func_CreateImage(4 + i * 4, 4, colors[i], true);
            context.Func_DrawImage(image, Rect(float(i * 20), 0, 20, 20));
            image = nullptr;
            // Flushed after the handle is dropped, so that no waiting run keeps the image alive
            // and the next one can be given its address.
            OpenGL::FlushImageBatch();
        }
    };
    for (bool merged : { true, false }) {
        OpenGL::SetImageBatching(merged);
        const Frame frame = DrawPass(canvas);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(frame.At(i * 20 + 10, 10), colors[i]))
                << merged << " " << i << " " << Describe(frame.At(i * 20 + 10, 10));
    }
    OpenGL::SetImageBatching(true);
}

// Merged runs share one index pattern that only grows: a short run after a long one, and a longer one after both,
// still draw each quad's own corners; so does a run with more corners than 16-bit indices reach, and one after it.
TEST_F(GLDrawFixture, MergedRunsOfGrowingAndShrinkingLengthGiveThePixelsOfOneCallPerImage)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(200, 120);
    QEN::StrongPtr<Root::Image> pictures[2] = { Picture(), GUI::Func_CreateImage(6, 6, Color(40, 200, 90, 200), true) };
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        // Counts on through all runs, so that a run's quads do not simply fall where the run
        // before put its own.
        int placed = 0;
        // Each run ends where the other picture begins.
        for (int length : { 3, 300, 5, 700, 2, 16500, 4 }) {
            // The longest run has 16,500 quads, which is 66,000 corners, past the 65,536 that a
            // 16-bit index can tell apart.
            for (int i = 0; i < length; ++i, ++placed)
                context.Func_DrawImage(
                    pictures[0], Rect(float((placed * 37) % 190), float((placed * 53) % 110), 10, 10));
            // This picture is translucent and drawn over the run that it ends, so a run drawn too
            // late would change its pixels.
            context.Func_DrawImage(pictures[1], Rect(float(placed % 150), 50, 40, 8));
        }
    };
    OpenGL::SetImageBatching(false);
    const Frame single = DrawPass(canvas);
    OpenGL::SetImageBatching(true);
    const Frame merged = DrawPass(canvas);
    EXPECT_EQ(QENTest::DifferingBytes(single.rgba, merged.rgba), 0u);
    EXPECT_GT(QENTest::PaintedPixels(merged.rgba), merged.rgba.size() / 8) << "the scene covers the canvas";
}

// Image quads of the Draw phase go through the built-in ShaderColor while it gives ShaderLit's pixels, and opaque white
// ones through ShaderColor without its colour: the same scene drawn through ShaderLit (a global tint uniform keeps
// them there) gives the same bytes. The quads switch between the two shaders and back.
TEST_F(GLDrawFixture, ImagesDrawnThroughTheColourShaderGiveTheLitShadersPixels)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(160, 100);
    // Every alpha from 0 to 255 across the picture, the ones below the alpha test among them.
    QEN::StrongPtr<Root::Image> ramp = GUI::Func_CreateImage(32, 8, Color(0, 0, 0, 0), true);
    QEN::StrongPtr<GUI::RFImage> pixels = GUI::RFImage::Of(ramp);
    // The alpha is y * 32 + x, and 8 rows of 32 texels make 256 values, so each alpha occurs
    // exactly once.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            pixels->Func_SetPixel(x, y, Color(uint8_t(x * 8), uint8_t(255 - y * 30), 90, uint8_t((y * 32 + x) & 255)));
    QEN::StrongPtr<Root::Image> picture = Picture();
    // A weak handle lets the test see which shader was used last without keeping it alive.
    QEN::WeakPtr<OpenGL::Shader> used;
    g_scene = [&](OpenGL::RenderContext& context, Phase phase) {
        if (phase != Phase::E_Draw)
            return;
        // Quad 39 decides which shader is found afterwards: 39 is divisible by 3, so its tint is
        // white, and 39 % 4 is 3, so it has no image.
        for (int i = 0; i < 40; ++i) {
            const Rect area(float((i * 29) % 120), float((i * 17) % 70), float(20 + i % 40), float(12 + i % 25));
            const Color tint = i % 3 == 0 ? kWhite : Color(uint8_t(i * 6), 200, uint8_t(255 - i * 5), uint8_t(i * 6));
            // The ramp, the test picture, or no image (a plain rectangle).
            const QEN::StrongPtr<Root::Image> image = i % 4 == 0 ? picture : ramp;
            context.Func_DrawImage(i % 4 == 3 ? QEN::StrongPtr<Root::Image>() : image, area, tint, Rect(0, 0, 1, 1));
        }
        OpenGL::FlushImageBatch();
        // Read after the flush, when the last waiting run has been drawn and the current shader is
        // the one that run used.
        used = ActiveGL().CurrentShader;
    };
    OpenGL::Renderer& renderer = ActiveGL();
    const uint32_t tintKey = OpenGL::ShaderSymbol("inTintColor");
    const Frame fast = DrawPass(canvas);
    // The last quad is opaque white.
    ASSERT_NE(OpenGL::TexelShader(renderer), nullptr);
    EXPECT_EQ(used.lock().Ptr(), OpenGL::TexelShader(renderer));
    // A tint of ones multiplies each colour by 1 and changes no pixel; its mere presence among the
    // global uniforms is what keeps the quads in ShaderLit.
    renderer.GlobalShaderUniforms.Set(tintKey, Root::Variant(QEN::Array<float> { 1, 1, 1, 1 }));
    // The map is changed directly, so the flag has to be raised by hand, both here and after the
    // erase below.
    renderer.GlobalShaderUniformsChanged = true;
    const Frame lit = DrawPass(canvas);
    EXPECT_EQ(used.lock().Ptr(), renderer.ShaderLit.Ptr());
    // Removed again, so that later passes are free to use the faster shaders.
    renderer.GlobalShaderUniforms.mMap.erase(tintKey);
    renderer.GlobalShaderUniformsChanged = true;
    EXPECT_EQ(QENTest::DifferingBytes(fast.rgba, lit.rgba), 0u);
    // The byte count over 4 is the number of pixels, and an eighth of those is 2,000 of 16,000.
    EXPECT_GT(QENTest::PaintedPixels(fast.rgba), fast.rgba.size() / 4 / 8) << "an eighth of the canvas is painted";
}

// The buffer object an attribute of the bound program reads, its size in bytes, and its first bytes.
struct AttributeBuffer {
    GLint name = 0;
    GLint size = 0;

    // A location of -1 means that the program has no such attribute, and the result then stays all
    // zero. Otherwise GL is asked which buffer the attribute was set up from, so the vertex array
    // used for the draw must still be bound.
    static AttributeBuffer Of(int32_t location)
    {
        AttributeBuffer buffer;
        if (location == -1)
            return buffer;
        glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer.name);
        buffer.size = SizeOf(buffer.name);
        return buffer;
    }
    // Leaves the buffer bound to GL_ARRAY_BUFFER. That does not disturb attributes already set up,
    // as GL notes an attribute's buffer at the time its pointer is set.
    static GLint SizeOf(GLint name)
    {
        GLint size = 0;
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(name));
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        return size;
    }
    // The buffer must hold at least count colours: GL refuses a longer read and the result would
    // stay at kNone.
    static std::vector<Color> Colors(GLint name, size_t count)
    {
        std::vector<Color> colors(count, kNone);
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(name));
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(Color)), colors.data());
        return colors;
    }
};

// A merged run uploads the streams its program reads, each for every corner of the run, and leaves the others as
// they were: the lit shader reads the specular stream, the colour shader reads no specular and the texel shader
// neither specular nor colour.
TEST_F(GLDrawFixture, AMergedRunUploadsTheStreamsItsProgramReadsAndNoOthers)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(100, 60);
    OpenGL::Renderer& renderer = ActiveGL();
    const uint32_t tintKey = OpenGL::ShaderSymbol("inTintColor");
    QEN::StrongPtr<Root::Image> picture = Picture();
    // Fewer than the 1,024 images at which a run is handed to the driver, so the 900 quads form
    // one run and its 3,600 corners are uploaded together.
    constexpr size_t kQuads = 900;
    constexpr size_t kCorners = kQuads * 4;
    const Color tinted(200, 40, 90, 180);
    struct Case {
        const char* name;
        bool lit;
        Color tint;
        bool readsColor;
        bool readsSpecular;
    };
    const Case cases[] = {
        // Each case grows only the streams it reads: the ones the cases after it must leave alone stay small.
        { "the texel shader", false, kWhite, false, false },
        { "the colour shader", false, tinted, true, false },
        { "the lit shader", true, tinted, true, true },
    };
    // Turns the uniform on or off that keeps image quads in the lit shader, and raises the flag
    // that makes the renderer notice.
    auto setLit = [&](bool lit) {
        if (lit)
            renderer.GlobalShaderUniforms.Set(tintKey, Root::Variant(QEN::Array<float> { 1, 1, 1, 1 }));
        else
            renderer.GlobalShaderUniforms.mMap.erase(tintKey);
        renderer.GlobalShaderUniformsChanged = true;
    };
    // Draws a run and returns the compiled form of the shader that drew it. The flush has to come
    // first, because the shader is known only once the run has been drawn.
    auto run = [&](OpenGL::RenderContext& context, size_t quads, const Color& tint) {
        for (size_t i = 0; i < quads; ++i)
            context.Func_DrawImage(picture, Rect(float(i % 90), float(i % 50), 10, 10), tint, Rect(0, 0, 1, 1));
        OpenGL::FlushImageBatch();
        return renderer.CurrentShader.lock()->Get_RFShader().lock();
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        g_scene = [&](OpenGL::RenderContext& context, Phase phase) {
            if (phase != Phase::E_Draw)
                return;
            // A short lit run first: every stream exists, the ones no case before read with room for a few corners.
            setLit(true);
            // Two quads, eight corners. The lit shader reads both streams, so their buffers can be
            // found by its attribute locations even when the program under test has no such
            // attribute.
            QEN::StrongPtr<OpenGL::RFShader> lit = run(context, 2, tinted);
            ASSERT_TRUE(lit);
            const AttributeBuffer color = AttributeBuffer::Of(lit->AttributeColor);
            const AttributeBuffer specular = AttributeBuffer::Of(lit->AttributeSpecular);
            ASSERT_NE(color.name, 0);
            ASSERT_NE(specular.name, 0);
            // A precondition for the check below: an unchanged size proves that nothing was
            // uploaded only if the stream was too small for the big run to begin with.
            if (!test.readsColor)
                ASSERT_LT(size_t(color.size), kCorners * sizeof(Color));
            if (!test.readsSpecular)
                ASSERT_LT(size_t(specular.size), kCorners * sizeof(Color));

            setLit(test.lit);
            QEN::StrongPtr<OpenGL::RFShader> program = run(context, kQuads, test.tint);
            ASSERT_TRUE(program);
            EXPECT_EQ(program->AttributeColor != -1, test.readsColor);
            EXPECT_EQ(program->AttributeSpecular != -1, test.readsSpecular);
            EXPECT_NE(program->AttributeUV0, -1);
            EXPECT_GE(size_t(AttributeBuffer::Of(program->AttributeUV0).size), kCorners * sizeof(Vector2));
            if (test.readsColor) {
                EXPECT_EQ(AttributeBuffer::Of(program->AttributeColor).name, color.name);
                // Reads back all 3,600 corners, so a stream filled for just the first quads would
                // be found out.
                EXPECT_EQ(AttributeBuffer::Colors(color.name, kCorners), std::vector<Color>(kCorners, test.tint));
            } else {
                // The big run would not fit in this buffer, so an upload would have made it grow.
                EXPECT_EQ(AttributeBuffer::SizeOf(color.name), color.size);
            }
            if (test.readsSpecular) {
                EXPECT_EQ(AttributeBuffer::Of(program->AttributeSpecular).name, specular.name);
                // Image quads carry an opaque black specular colour at each corner.
                EXPECT_EQ(AttributeBuffer::Colors(specular.name, kCorners), std::vector<Color>(kCorners, kBlack));
            } else {
                EXPECT_EQ(AttributeBuffer::SizeOf(specular.name), specular.size);
            }
            // Takes the uniform out again so that it does not stay behind in the renderer's table
            // after the pass.
            setLit(false);
        };
        const Frame frame = DrawPass(canvas);
        EXPECT_GT(QENTest::PaintedPixels(frame.rgba), frame.rgba.size() / 4 / 8)
            << "an eighth of the canvas is painted";
    }
}

// A project's own ShaderLit draws the images, and taking it in the middle of a run starts a run of its own; a
// hit-test pass uses ShaderLit's hit-test permutation.
TEST_F(GLDrawFixture, ImagesUseAProjectsOwnLitShaderAndTheLitShaderInAHitTestPass)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(100, 60);
    OpenGL::Renderer& renderer = ActiveGL();
    // A strong handle: the shader has to stay alive while another one stands in its place, and it
    // is compared with again at the end.
    const QEN::StrongPtr<OpenGL::Shader> builtin = renderer.ShaderLit;
    // Any other textured shader stands for the project's own.
    const QEN::StrongPtr<OpenGL::Shader> own = renderer.ShaderModel;
    QEN::StrongPtr<Root::Image> picture = Picture();
    QEN::WeakPtr<OpenGL::Shader> used;
    QEN::WeakPtr<OpenGL::Shader> hitUsed;
    g_scene = [&](OpenGL::RenderContext& context, Phase phase) {
        // One scene serves both phases. The hit-test branch makes its record before drawing, so
        // that the image is drawn for that record, and notes the shader used.
        if (phase == Phase::E_HitTest) {
            ActiveGL().Func_CreateHitTestResult(QEN::StrongPtr<QEN::Abstract>(canvas), 1);
            context.Func_DrawImage(picture, Rect(0, 0, 10, 10));
            hitUsed = ActiveGL().CurrentShader;
            return;
        }
        OpenGL::RecordImmediateDraws(true);
        context.Func_DrawImage(picture, Rect(0, 0, 10, 10));
        // Texture and tint stay the same between the two images, so the second draw call can come
        // only from the change of shader.
        ActiveGL().ShaderLit = own;
        context.Func_DrawImage(picture, Rect(20, 0, 10, 10));
        OpenGL::FlushImageBatch();
        m_calls = OpenGL::RecordedImmediateDraws();
        OpenGL::RecordImmediateDraws(false);
        used = ActiveGL().CurrentShader;
        // Put back inside the scene, as the hit test below has to run with the built-in shader.
        ActiveGL().ShaderLit = builtin;
    };
    DrawPass(canvas);
    EXPECT_EQ(m_calls.size(), 2u);
    EXPECT_EQ(used.lock().Ptr(), own.Ptr());
    renderer.Func_HitTest(canvas, Vector2(5, 5), true, 0);
    ASSERT_TRUE(hitUsed.lock());
    // The hit-test phase does not use the lit shader itself but the variant of it that the shader
    // refers to.
    EXPECT_EQ(hitUsed.lock().Ptr(), builtin->PermutationHitTest.lock().Ptr());
}

// In a hit-test pass each object is drawn in the colour of its own record, and a click is resolved
// by the colour of the pixel. Image quads must therefore go out one by one there, even though the
// same ten images would be merged in the draw phase.
TEST_F(GLDrawFixture, ImagesOfAHitTestPassAreNeverMerged)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(100, 60);
    QEN::StrongPtr<Root::Image> picture = Picture();
    g_scene = [&](OpenGL::RenderContext& context, Phase phase) {
        if (phase != Phase::E_HitTest)
            return;
        OpenGL::RecordImmediateDraws(true);
        for (int i = 0; i < 10; ++i) {
            ActiveGL().Func_CreateHitTestResult(QEN::StrongPtr<QEN::Abstract>(canvas), i);
            context.Func_DrawImage(picture, Rect(float(i * 10), 0, 10, 10));
        }
        // Taken without a flush: the ten calls must be there already, which shows that nothing is
        // held back in this phase.
        m_calls = OpenGL::RecordedImmediateDraws();
        OpenGL::RecordImmediateDraws(false);
    };
    // Image i covers x from i * 10 to i * 10 + 9, so x = 35 falls on image 3 and the tag must be
    // 3.
    const OpenGL::HitTestResult result = Renderer().Func_HitTest(canvas, Vector2(35, 5), true, 0);
    EXPECT_EQ(m_calls.size(), 10u);
    for (const OpenGL::ImmediateDraw& call : m_calls)
        EXPECT_TRUE(call == (OpenGL::ImmediateDraw { int(Mode::E_TRIANGLE_STRIP), 4 }));
    EXPECT_EQ(result.Tag, 3);
}

// The draw calls that reach GL itself, counted by wrappers the test puts over the context's entry points.
class GLCallCount {
public:
    // Puts the counting wrappers in place for the lifetime of the object. One instance at a time:
    // a second one would save the wrappers as if they were the real entry points, and a wrapper
    // would then call itself without end.
    GLCallCount()
    {
        // The entry points are resolved by their first call, which replaces them: they are called once first, with
        // nothing to draw, so that the wrappers go over the resolved ones.
        glDrawArrays(GL_POINTS, 0, 0);
        glDrawElements(GL_POINTS, 0, GL_UNSIGNED_SHORT, nullptr);
        s_arrays = epoxy_glDrawArrays;
        s_elements = epoxy_glDrawElements;
        epoxy_glDrawArrays = &Arrays;
        epoxy_glDrawElements = &Elements;
        s_calls = 0;
    }
    // Puts the real entry points back, so the counting ends with the scope even when an assertion
    // leaves it early.
    ~GLCallCount()
    {
        epoxy_glDrawArrays = s_arrays;
        epoxy_glDrawElements = s_elements;
    }
    // A copy would put the entry points back when it is destroyed, while the first object still
    // counts.
    GLCallCount(const GLCallCount&) = delete;
    GLCallCount& operator=(const GLCallCount&) = delete;

    static int Calls() { return s_calls; }

private:
    // The calling convention has to be that of the GL entry points, since callers reach this
    // function through their pointer.
    static void EPOXY_CALLSPEC Arrays(GLenum mode, GLint first, GLsizei count)
    {
        ++s_calls;
        s_arrays(mode, first, count);
    }
    static void EPOXY_CALLSPEC Elements(GLenum mode, GLsizei count, GLenum type, const void* indices)
    {
        ++s_calls;
        s_elements(mode, count, type, indices);
    }

    // Static, because GL entry points are plain functions and have no object to find these
    // through.
    static inline PFNGLDRAWARRAYSPROC s_arrays = nullptr;
    static inline PFNGLDRAWELEMENTSPROC s_elements = nullptr;
    static inline int s_calls = 0;
};

// Counts at the GL entry points and not by the module's own counters, so it shows what the driver
// really receives. Each case says where a run has to end: at another texture, at a draw that is no
// image, at a change of matrix or blend state, and at the size limit.
TEST_F(GLDrawFixture, ConsecutiveLikeImagesReachGLAsOneDrawCall)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(200, 120);
    QEN::StrongPtr<Root::Image> disc = Picture();
    QEN::StrongPtr<Root::Image> other = GUI::Func_CreateImage(8, 8, Color(40, 200, 90, 255), true);
    // Resolves the entry points before they are wrapped.
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        context.Func_DrawImage(disc, Rect(0, 0, 4, 4));
        context.Func_DrawUnfilledRectangle(Rect(0, 0, 4, 4), kBlack);
    };
    DrawPass(canvas);
    // Whole-pixel places that overlap. The same index gives the same place, so a case can split a
    // sequence into runs without changing the scene.
    auto place = [](int i) { return Rect(float(i * 37 % 180), float(i * 23 % 100), 16, 16); };
    // Draws the images from up to, but without, to. The tint differs from image to image, which
    // must not end a run because the colour is carried by the corners.
    auto images = [&](OpenGL::RenderContext& context, int from, int to) {
        for (int i = from; i < to; ++i)
            context.Func_DrawImage(disc, place(i), Color(255, uint8_t(i * 5), 255, 255));
    };
    struct Case {
        const char* what;
        std::function<void(OpenGL::RenderContext&)> draw;
        int calls;
    };
    // For 2,100 images there are two full runs of 1,024 and a rest of 52, hence 3 calls. For runs
    // of ten with another texture in the middle, images 0 to 9, 10 to 19 and 20 to 29 make one
    // call each.
    const Case cases[] = {
        { "one image", [&](auto& c) { images(c, 0, 1); }, 1 },
        { "200 images of one texture, each with its own tint and place", [&](auto& c) { images(c, 0, 200); }, 1 },
        { "a run is handed to the driver at each 1,024 images", [&](auto& c) { images(c, 0, 2100); }, 3 },
        { "filled rectangles share the empty texture",
            [&](auto& c) {
                for (int i = 0; i < 30; ++i)
                    c.Func_DrawFilledRectangle(place(i), Color(uint8_t(i * 8), 0, 0, 255));
            },
            1 },
        { "two textures in turn: every image flushes the one before",
            [&](auto& c) {
                for (int i = 0; i < 10; ++i)
                    c.Func_DrawImage(i % 2 ? other : disc, place(i));
            },
            10 },
        { "runs of one texture: one call per run",
            [&](auto& c) {
                for (int i = 0; i < 30; ++i)
                    c.Func_DrawImage(i / 10 == 1 ? other : disc, place(i));
            },
            3 },
        { "a path between two runs",
            [&](auto& c) {
                images(c, 0, 20);
                c.Func_DrawUnfilledRectangle(Rect(5, 5, 50, 50), kBlack);
                images(c, 20, 40);
            },
            3 },
        { "a filled rectangle, another texture, between two runs",
            [&](auto& c) {
                images(c, 0, 20);
                c.Func_DrawFilledRectangle(Rect(5, 5, 50, 50), kBlack);
                images(c, 20, 40);
            },
            3 },
        { "a new world matrix between two runs",
            [&](auto& c) {
                images(c, 0, 20);
                const Root::Matrix4x4 saved = Renderer().MatrixWorld;
                // The waiting quads were placed under the old matrix, so they must be drawn before
                // the new one takes effect.
                Renderer().Set_MatrixWorld(
                    Root::Matrix4x4::Multiply(saved, Root::Matrix4x4::CreateTranslation(Vector3(3, 2, 0))));
                images(c, 20, 40);
                // The second run is still waiting here and is drawn by this change, under the
                // moved matrix that it was meant for. The final flush of the scene then finds
                // nothing left, and the count stays at 2.
                Renderer().Set_MatrixWorld(saved);
            },
            2 },
        { "the same world matrix set again between two runs",
            [&](auto& c) {
                images(c, 0, 20);
                // A separate copy with equal values: the renderer has to compare the contents, and
                // a matrix that changes nothing must not end the run.
                Renderer().Set_MatrixWorld(Root::Matrix4x4(Renderer().MatrixWorld));
                images(c, 20, 40);
            },
            1 },
        { "a new view matrix between two runs",
            [&](auto& c) {
                images(c, 0, 20);
                const Root::Matrix4x4 saved = Renderer().MatrixView;
                Renderer().Set_MatrixView(
                    Root::Matrix4x4::Multiply(saved, Root::Matrix4x4::CreateTranslation(Vector3(0, 4, 0))));
                images(c, 20, 40);
                Renderer().Set_MatrixView(saved);
            },
            2 },
        { "a new projection between two runs",
            [&](auto& c) {
                images(c, 0, 20);
                const Root::Matrix4x4 saved = Renderer().MatrixProjection;
                Root::Matrix4x4 wider = saved;
                // Halves the horizontal scale, which is enough to make it another projection.
                wider.M11 *= 0.5f;
                Renderer().Set_MatrixProjection(wider);
                images(c, 20, 40);
                Renderer().Set_MatrixProjection(saved);
            },
            2 },
        { "a blend switch between two runs",
            [&](auto& c) {
                images(c, 0, 20);
                // Blending is state of the whole draw call, so quads from before and after the
                // switch cannot share one.
                OpenGL::Func_Disable(int32_t(OpenGL::Enum_Cap::E_BLEND));
                images(c, 20, 40);
                OpenGL::Func_Enable(int32_t(OpenGL::Enum_Cap::E_BLEND));
            },
            2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Begins at -1, so a scene that never ran cannot pass for one with no calls.
        int inScene = -1;
        g_scene = [&](OpenGL::RenderContext& context, Phase) {
            // Lives just as long as the scene, so calls the renderer makes before or after it are
            // not counted.
            GLCallCount count;
            c.draw(context);
            // Without this, the last run would still be waiting when the counter is read.
            OpenGL::FlushImageBatch();
            inScene = GLCallCount::Calls();
        };
        QEN::LogCapture log;
        const Frame frame = DrawPass(canvas);
        EXPECT_EQ(Problems(log), 0u) << log.Text();
        EXPECT_EQ(inScene, c.calls);
        EXPECT_GT(QENTest::PaintedPixels(frame.rgba), 0u);
    }
}

// Two moments at which waiting quads must be drawn though no other draw follows: before the
// framebuffer is read into an image, and at the end of the frame. The upper row of images tests
// the first, the lower row the second.
TEST_F(GLDrawFixture, APendingRunIsDrawnByTheEndOfTheFrameAndBeforeAReadBack)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(120, 80);
    QEN::StrongPtr<Root::Image> green = GUI::Func_CreateImage(8, 8, Color(40, 200, 90, 255), true);
    // A new image's first draw makes its texture, which flushes once: it is drawn once before.
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        context.Func_DrawImage(green, Rect(0, 0, 4, 4));
        context.Func_DrawImage(green, Rect(0, 0, 4, 4));
    };
    DrawPass(canvas);
    int beforeRead = -1;
    QEN::StrongPtr<Root::Image> read;
    g_scene = [&](OpenGL::RenderContext& context, Phase) {
        GLCallCount count;
        for (int i = 0; i < 5; ++i)
            context.Func_DrawImage(green, Rect(float(i * 20), 10, 16, 16));
        // Reading the pixels has to draw the five waiting quads first, and as one call.
        read = context.Get_Image();
        beforeRead = GLCallCount::Calls();
        // Left pending: the end of the frame draws it.
        for (int i = 0; i < 5; ++i)
            context.Func_DrawImage(green, Rect(float(i * 20), 50, 16, 16));
    };
    const Frame frame = DrawPass(canvas);
    EXPECT_EQ(beforeRead, 1) << "the run is drawn before the pixels are read";
    ASSERT_TRUE(read);
    QEN::StrongPtr<GUI::RFImage> pixels = GUI::RFImage::Of(read);
    ASSERT_TRUE(pixels);
    // The read image keeps GL's row order: canvas row y is image row 79 - y.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Canvas row 18 lies in the middle of the upper images (rows 10 to 25) and is row 61 of
        // the read image.
        EXPECT_TRUE(Near(pixels->Func_GetPixel(i * 20 + 8, 79 - 18), Color(40, 200, 90, 255)))
            << Describe(pixels->Func_GetPixel(i * 20 + 8, 79 - 18));
        // Canvas row 58, read image row 21, belongs to the lower images, which the scene adds
        // after the read.
        EXPECT_TRUE(Near(pixels->Func_GetPixel(i * 20 + 8, 79 - 58), kWhite)) << "not drawn yet when read";
        EXPECT_TRUE(Near(frame.At(i * 20 + 8, 58), Color(40, 200, 90, 255))) << Describe(frame.At(i * 20 + 8, 58));
    }
}

// The same merging seen from Lua: 100 calls through the bindings, each with freshly made rectangle
// and colour objects, must still reach GL as one draw.
TEST_F(GLDrawFixture, ImagesDrawnFromAScriptMergeIntoOneDrawCall)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(120, 80);
    // The image is kept in the global table from pass to pass. A new one in each pass would need
    // its texture made anew, which flushes the waiting run and would spoil the count.
    canvas->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Lua), nullptr,
        "local image = rawget(_G, 'Kept') or Root.Image() rawset(_G, 'Kept', image) for i = 1, 100 do "
        "RenderContext:DrawImage(image, Root.Rect(i % 90, i % 50, 16, "
        "16), Root.Color(255, i, 255, 255)) end this.Name = 'drawn'");
    // Emptied so that the name 'drawn' can come only from the script, which sets it as its last
    // statement, after the loop has gone through.
    canvas->Name = "";
    // The image's texture is made in the first pass.
    DrawPass(canvas);
    QEN::LogCapture log;
    int calls = -1;
    {
        // Here the counter goes around the whole pass, since the scene is a script and cannot hold
        // it.
        GLCallCount count;
        DrawPass(canvas);
        calls = GLCallCount::Calls();
    }
    EXPECT_EQ(String(canvas->Name), "drawn") << log.Text();
    EXPECT_EQ(CountLevel(log, Enum_LogLevel::E_Error), 0u) << log.Text();
    EXPECT_EQ(calls, 1) << "the frame draws nothing else here";
}

// ---- Draws that need no blending ----

// A picture with every texel's own colour and the given alpha everywhere but at the marked texel.
QEN::StrongPtr<Root::Image> Gradient(int width, int height, uint8_t alpha = 255, int markX = -1, uint8_t mark = 255)
{
    QEN::StrongPtr<Root::Image> image = GUI::Func_CreateImage(width, height, Color(0, 0, 0, 255), true);
    QEN::StrongPtr<GUI::RFImage> pixels = GUI::RFImage::Of(image);
    // The colour follows from the position, so a probe can tell which texel it sees: texel (x, y)
    // is (x * 7 + 20, y * 7 + 10, (x + y) * 3). The marked texel lies on the diagonal, at (markX,
    // markX), and -1 marks none.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels->Func_SetPixel(x, y,
                Color(uint8_t(x * 7 + 20), uint8_t(y * 7 + 10), uint8_t((x + y) * 3),
                    x == markX && y == markX ? mark : alpha));
    return image;
}

// Over a backdrop of translucent quads the picture goes 1:1, stretched, mirrored and overlapping. Drawn once as
// usual and once through ShaderLit (a global tint uniform keeps every quad there, always blended), the frames must
// be the same bytes; a draw goes unblended exactly for the opaque picture of a power-of-two size (no padding) drawn
// in opaque white.
TEST_F(GLDrawFixture, OpaqueImagesDrawUnblendedAndGiveTheBlendedPixels)
{
    struct Case {
        const char* name;
        std::function<QEN::StrongPtr<Root::Image>()> make;
        Color tint;
        bool unblended;
    };
    // The flag rests on picture and tint together. A single texel at 254 is enough to need
    // blending, and so is padding, whose texels lie outside the picture.
    const Case cases[] = {
        { "opaque, white", [] { return Gradient(32, 16); }, kWhite, true },
        { "opaque, translucent white", [] { return Gradient(32, 16); }, Color(255, 255, 255, 128), false },
        { "opaque, coloured", [] { return Gradient(32, 16); }, Color(255, 128, 64, 255), false },
        { "one texel at 254", [] { return Gradient(32, 16, 255, 5, 254); }, kWhite, false },
        { "one texel clear", [] { return Gradient(32, 16, 255, 5, 0); }, kWhite, false },
        { "translucent all over", [] { return Gradient(32, 16, 140); }, kWhite, false },
        { "opaque, padded to a power of two", [] { return Gradient(20, 12); }, kWhite, false },
        { "no image, white", [] { return QEN::StrongPtr<Root::Image>(); }, kWhite, true },
        { "no image, coloured", [] { return QEN::StrongPtr<Root::Image>(); }, Color(255, 128, 64, 255), false },
    };
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(160, 100);
    QEN::StrongPtr<Root::Image> backdrop = Picture();
    OpenGL::Renderer& renderer = ActiveGL();
    const uint32_t tintKey = OpenGL::ShaderSymbol("inTintColor");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Root::Image> image = c.make();
        // Without an image the size is set to 32 by 16, so the quads cover the same places as in
        // the other cases.
        const float width = image ? float(image->Width) : 32.0f;
        const float height = image ? float(image->Height) : 16.0f;
        g_scene = [&](OpenGL::RenderContext& context, Phase phase) {
            if (phase != Phase::E_Draw)
                return;
            // Two translucent layers give the picture something uneven to lie on; a quad wrongly
            // drawn without blending would then differ from the blended one.
            context.Func_DrawImage(backdrop, Rect(0, 0, 160, 100), Color(255, 255, 255, 150));
            context.Func_DrawImage(backdrop, Rect(30, 20, 60, 60), Color(40, 90, 200, 120));
            // Three kinds of quad in turn: one to one, stretched from a half-pixel position, and
            // mirrored by starting at the right edge with a negative width. The stretched ones
            // sample between texels, so they show that an opaque picture stays opaque under
            // filtering too.
            for (int i = 0; i < 12; ++i) {
                const float x = float((i * 37) % 120);
                const float y = float((i * 23) % 70);
                const Rect area = i % 3 == 0 ? Rect(x, y, width, height)
                    : i % 3 == 1             ? Rect(x + 0.5f, y, 45, 28)
                                             : Rect(x + width, y, -width, 20);
                context.Func_DrawImage(image, area, c.tint);
            }
        };
        DrawPass(canvas);
        // The pass before this line made the textures; counting starts when they exist.
        const uint64_t before = OpenGL::UnblendedDrawCount();
        const Frame fast = DrawPass(canvas);
        EXPECT_EQ(OpenGL::UnblendedDrawCount() > before, c.unblended);
        renderer.GlobalShaderUniforms.Set(tintKey, Root::Variant(QEN::Array<float> { 1, 1, 1, 1 }));
        renderer.GlobalShaderUniformsChanged = true;
        const uint64_t litBefore = OpenGL::UnblendedDrawCount();
        const Frame lit = DrawPass(canvas);
        // Quads kept in ShaderLit are blended throughout, which makes this frame the reference for
        // the other.
        EXPECT_EQ(OpenGL::UnblendedDrawCount(), litBefore);
        renderer.GlobalShaderUniforms.mMap.erase(tintKey);
        renderer.GlobalShaderUniformsChanged = true;
        EXPECT_EQ(QENTest::DifferingBytes(fast.rgba, lit.rgba), 0u);
        // The first quad is 1:1 at (0, 0): an opaque texel shows as it is, over whatever lies beneath.
        if (c.unblended && image) {
            // Texel (3, 4) is (3 * 7 + 20, 4 * 7 + 10, 7 * 3) = (41, 38, 21), and texel (30, 15)
            // below is (230, 115, 135).
            EXPECT_EQ(Describe(fast.At(3, 4)), Describe(Color(41, 38, 21, 255)));
            EXPECT_EQ(Describe(fast.At(30, 15)), Describe(Color(230, 115, 135, 255)));
        }
    }
}

// An upload marks its texture opaque only where every texel a draw can sample is: level 0 alone, an RGB store or
// source, or RGBA bytes at 255 throughout.
TEST_F(GLDrawFixture, AnUploadMarksItsTextureOpaqueOnlyWhereEveryTexelIs)
{
    // Nothing is drawn in this test; the canvas is shown because the texture calls need a current
    // context.
    ShowCanvas(40, 20);
    const auto rgb = int32_t(OpenGL::Enum_Format::E_RGB);
    const auto rgba = int32_t(OpenGL::Enum_Format::E_RGBA);
    const auto bytes = int32_t(OpenGL::Enum_Type::E_UNSIGNED_BYTE);
    const auto target = int32_t(OpenGL::Enum_Target::E_TEXTURE_2D);
    std::vector<uint8_t> opaque(4 * 4 * 4, 255);
    std::vector<uint8_t> marked = opaque;
    // The alpha byte of texel 9, the one at x = 1, y = 2 of the 4 by 4 picture. One step below 255
    // is the smallest departure from opaque.
    marked[4 * 9 + 3] = 254;
    struct Upload {
        int32_t level;
        int32_t internalFormat;
        int32_t pixelFormat;
        const std::vector<uint8_t>* pixels;
    };
    struct Case {
        const char* name;
        std::vector<Upload> uploads;
        bool opaque;
    };
    // An RGB store drops the alpha and an RGB source has none, so the byte at 254 does not count
    // there. Without pixels the contents are undefined and cannot be taken for opaque. A new
    // upload to level 0 replaces the earlier verdict, but another level, before or after, rules it
    // out.
    const Case cases[] = {
        { "RGBA at 255", { { 0, rgba, rgba, &opaque } }, true },
        { "RGBA with one texel at 254", { { 0, rgba, rgba, &marked } }, false },
        { "RGB store", { { 0, rgb, rgba, &marked } }, true },
        { "RGB source", { { 0, rgba, rgb, &marked } }, true },
        { "no pixels", { { 0, rgba, rgba, nullptr } }, false },
        { "opaque, then translucent", { { 0, rgba, rgba, &opaque }, { 0, rgba, rgba, &marked } }, false },
        { "translucent, then opaque", { { 0, rgba, rgba, &marked }, { 0, rgba, rgba, &opaque } }, true },
        { "a second level after", { { 0, rgba, rgba, &opaque }, { 1, rgba, rgba, &opaque } }, false },
        { "a second level before", { { 1, rgba, rgba, &marked }, { 0, rgba, rgba, &opaque } }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t name = 0;
        OpenGL::Func_GenTextures(1, &name);
        OpenGL::Func_ActiveTexture(0);
        OpenGL::Func_BindTexture(target, int32_t(name));
        for (const Upload& upload : c.uploads) {
            // Level 1 of a 4 by 4 texture is 2 by 2; it reads just the first 16 bytes of the same
            // data.
            const int32_t size = upload.level == 0 ? 4 : 2;
            EXPECT_EQ(OpenGL::Func_TexImage2D(target, upload.level, upload.internalFormat, size, size, 0,
                          upload.pixelFormat, bytes, upload.pixels ? upload.pixels->data() : nullptr),
                int32_t(GL_NO_ERROR));
        }
        EXPECT_EQ(OpenGL::IsOpaqueTexture(name), c.opaque);
        OpenGL::Func_DeleteTextures(1, &name);
        // GL may give the number to a new texture, which must not inherit the mark.
        EXPECT_FALSE(OpenGL::IsOpaqueTexture(name));
    }
}

// Texels that may have changed since the import are no longer taken for opaque: a clear or a draw into the image's
// texture through a surface, or an upload into it. A deleted texture's name is forgotten too, as GL may make it again.
TEST_F(GLDrawFixture, AnOpaqueTextureWrittenAfterItsImportIsBlendedAgain)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(80, 40);
    QEN::StrongPtr<Root::Image> backdrop = Picture();
    OpenGL::Renderer& renderer = ActiveGL();
    const uint32_t tintKey = OpenGL::ShaderSymbol("inTintColor");
    struct Case {
        const char* name;
        std::function<void(const QEN::StrongPtr<Root::Image>&)> write;
        // Whether the write changes the texels.
        bool changes;
    };
    // The cast is unchecked, and the image must already have its texture.
    auto texture = [](const QEN::StrongPtr<Root::Image>& image) {
        return static_cast<OpenGL::RFTexture*>(image->Get_RFTexture().lock().Ptr());
    };
    const auto target = int32_t(OpenGL::Enum_Target::E_TEXTURE_2D);
    const Case cases[] = {
        { "cleared through a surface",
            [&](const QEN::StrongPtr<Root::Image>& image) {
                QEN::StrongPtr<OpenGL::Surface> surface = OpenGL::Surface::Func__New2(32, 16, image);
                // While the surface is current, GL output goes into the image's texture and not
                // into the window.
                renderer.Set_CurrentSurface(surface);
                OpenGL::Func_ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                OpenGL::Func_Clear(int32_t(OpenGL::Enum_ClearFlags::E_COLOR_BUFFER_BIT));
                // An empty handle makes the window the target again; without it the next pass
                // would be drawn into the image.
                renderer.Set_CurrentSurface(QEN::WeakPtr<OpenGL::Surface>());
            },
            true },
        { "drawn into through a surface",
            [&](const QEN::StrongPtr<Root::Image>& image) {
                QEN::StrongPtr<OpenGL::Surface> surface = OpenGL::Surface::Func__New2(32, 16, image);
                renderer.Set_CurrentSurface(surface);
                // What a draw writes does not matter: that it may write does.
                OpenGL::Func_DrawArrays(int32_t(Mode::E_TRIANGLES), 0, 0);
                renderer.Set_CurrentSurface(QEN::WeakPtr<OpenGL::Surface>());
            },
            false },
        { "uploaded into",
            [&](const QEN::StrongPtr<Root::Image>& image) {
                // Zeros for 32 by 16 RGBA texels: fully transparent, so the backdrop has to show
                // through afterwards.
                const std::vector<uint8_t> clear(32 * 16 * 4, 0);
                OpenGL::Func_ActiveTexture(0);
                OpenGL::Func_BindTexture(target, int32_t(texture(image)->Handle));
                OpenGL::Func_TexImage2D(target, 0, int32_t(OpenGL::Enum_Format::E_RGBA), 32, 16, 0,
                    int32_t(OpenGL::Enum_Format::E_RGBA), int32_t(OpenGL::Enum_Type::E_UNSIGNED_BYTE), clear.data());
            },
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Root::Image> image = Gradient(32, 16);
        g_scene = [&](OpenGL::RenderContext& context, Phase phase) {
            if (phase != Phase::E_Draw)
                return;
            context.Func_DrawImage(backdrop, Rect(0, 0, 80, 40), Color(255, 255, 255, 150));
            context.Func_DrawImage(image, Rect(10, 10, 32, 16));
            context.Func_DrawImage(image, Rect(40, 5, 35, 30));
        };
        uint64_t before = OpenGL::UnblendedDrawCount();
        DrawPass(canvas);
        // Guards the check below: if the image had been blended from the start, an unchanged count
        // after the write would prove nothing.
        EXPECT_GT(OpenGL::UnblendedDrawCount(), before) << "opaque as imported";
        c.write(image);
        before = OpenGL::UnblendedDrawCount();
        const Frame written = DrawPass(canvas);
        EXPECT_EQ(OpenGL::UnblendedDrawCount(), before);
        renderer.GlobalShaderUniforms.Set(tintKey, Root::Variant(QEN::Array<float> { 1, 1, 1, 1 }));
        renderer.GlobalShaderUniformsChanged = true;
        const Frame lit = DrawPass(canvas);
        renderer.GlobalShaderUniforms.mMap.erase(tintKey);
        renderer.GlobalShaderUniformsChanged = true;
        EXPECT_EQ(QENTest::DifferingBytes(written.rgba, lit.rgba), 0u);
        EXPECT_EQ(Describe(written.At(12, 12)), Describe(lit.At(12, 12)));
        // The first copy of the image starts at (10, 10), so pixel (12, 12) shows texel (2, 2),
        // which Gradient made (34, 24, 12). The draw without vertices leaves it as it was, yet the
        // image has to be blended from then on.
        if (c.changes)
            EXPECT_NE(Describe(written.At(12, 12)), Describe(Color(34, 24, 12, 255))) << "the imported texel is gone";
        else
            EXPECT_EQ(Describe(written.At(12, 12)), Describe(Color(34, 24, 12, 255)));
    }
    QEN::StrongPtr<Root::Image> image = Gradient(32, 16);
    g_scene = [&](OpenGL::RenderContext& context, Phase) { context.Func_DrawImage(image, Rect(0, 0, 32, 16)); };
    DrawPass(canvas);
    uint32_t name = texture(image)->Handle;
    EXPECT_TRUE(OpenGL::IsOpaqueTexture(name));
    // Deleted by its number and not through the image, as a script could do it.
    OpenGL::Func_DeleteTextures(1, &name);
    EXPECT_FALSE(OpenGL::IsOpaqueTexture(name));
}

// ---- Quads that place one texel on each pixel ----

TEST_F(GLDrawFixture, AQuadPlacesTexelsOnPixelsOnlyWhenItsEdgesAndSizeMatchTheTexels)
{
    // The area is in canvas units, the uvs are fractions of the texture, and width and height are
    // the texture's size in texels.
    struct Case {
        const char* name;
        Rect area;
        Rect uvs;
        int32_t width;
        int32_t height;
        bool expected;
    };
    // What counts is texels against pixels: 20 / 32 of a 32 wide texture is 20 texels on 20
    // pixels, which fits, while 32 texels on 33 pixels do not. An offset of 1 / 64 is half a
    // texel, so each pixel would fall between two. Mirroring keeps the match, whether it comes
    // from a negative width or from negative uvs.
    const Case cases[] = {
        { "1:1", Rect(10, 20, 32, 16), Rect(0, 0, 1, 1), 32, 16, true },
        { "half a pixel off", Rect(10.5f, 20, 32, 16), Rect(0, 0, 1, 1), 32, 16, false },
        { "a pixel wider", Rect(10, 20, 33, 16), Rect(0, 0, 1, 1), 32, 16, false },
        { "twice as large", Rect(10, 20, 64, 32), Rect(0, 0, 1, 1), 32, 16, false },
        { "mirrored", Rect(42, 20, -32, 16), Rect(0, 0, 1, 1), 32, 16, true },
        { "mirrored through its texels", Rect(10, 20, 32, 16), Rect(1, 0, -1, 1), 32, 16, true },
        { "the right half", Rect(10, 20, 16, 16), Rect(0.5f, 0, 0.5f, 1), 32, 16, true },
        { "half a texel in", Rect(10, 20, 16, 16), Rect(1.0f / 64, 0, 0.5f, 1), 32, 16, false },
        { "an image padded to its texture", Rect(3, 4, 20, 12), Rect(0, 0, 20.0f / 32, 12.0f / 16), 32, 16, true },
        { "nothing to draw", Rect(10, 20, 0, 16), Rect(0, 0, 0, 1), 32, 16, false },
        { "no texels", Rect(10, 20, 32, 16), Rect(0, 0, 1, 1), 0, 16, false },
    };
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(160, 100);
    std::vector<int> answers;
    std::vector<int> moved;
    // The question is asked inside a pass, since the answer depends on the matrices and the
    // viewport that the renderer sets up for it.
    g_scene = [&](OpenGL::RenderContext&, Phase phase) {
        if (phase != Phase::E_Draw)
            return;
        OpenGL::Renderer& renderer = ActiveGL();
        for (const Case& c : cases)
            answers.push_back(renderer.PlacesTexelsOnPixels(c.area, c.uvs, c.width, c.height));
        // Any other world, view or projection puts the quad elsewhere than its area says.
        const Root::Matrix4x4 projection = renderer.MatrixProjection;
        renderer.Set_MatrixWorld(Root::Matrix4x4::CreateTranslation(Vector3(1, 0, 0)));
        moved.push_back(renderer.PlacesTexelsOnPixels(cases[0].area, cases[0].uvs, 32, 16));
        renderer.Set_MatrixWorld(Root::Matrix4x4::CreateIdentity());
        renderer.Set_MatrixView(Root::Matrix4x4::CreateTranslation(Vector3(0, 1, 0)));
        moved.push_back(renderer.PlacesTexelsOnPixels(cases[0].area, cases[0].uvs, 32, 16));
        renderer.Set_MatrixView(Root::Matrix4x4::CreateIdentity());
        // A view of 80 by 50 units on a canvas of 160 by 100 makes each unit two pixels.
        renderer.Set_MatrixProjection(Root::Matrix4x4::CreateOrthoRect(Rect(0, 0, 80, 50), 1.0f, 10000.0f));
        moved.push_back(renderer.PlacesTexelsOnPixels(cases[0].area, cases[0].uvs, 32, 16));
        renderer.Set_MatrixProjection(projection);
        // Asked once more with everything put back: the three refusals before came from the
        // matrices and not from some state left behind.
        moved.push_back(renderer.PlacesTexelsOnPixels(cases[0].area, cases[0].uvs, 32, 16));
    };
    DrawPass(canvas);
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i] != 0, cases[i].expected) << cases[i].name;
    EXPECT_EQ(moved, (std::vector<int> { 0, 0, 0, 1 }));
    // A canvas drawn at twice its size in pixels (a scaled render viewport) has two pixels to a unit.
    answers.clear();
    const Vector2 size = canvas->Get_Size();
    Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[0]);
    // DrawPass would set the viewport to the canvas's own size, so the pass is spelled out here
    // with twice that size.
    Renderer().CurrentRenderViewport = Rect(0, 0, size.X * 2, size.Y * 2);
    Renderer().Func_Render(canvas, int32_t(Phase::E_Draw));
    ASSERT_EQ(answers.size(), std::size(cases));
    // The plain one-to-one case: its 32 units now cover 64 pixels.
    EXPECT_EQ(answers[0], 0);
}

// Drawn with nearest filtering, quads that place one texel on each pixel give linear filtering's bytes: images with
// clear and translucent texels at whole-pixel places, mirrored, partly and padded; larger quads do not, which shows
// that the switch took place. The textures keep their own filters.
TEST_F(GLDrawFixture, NearestFilteringOfTexelsOnPixelsGivesTheLinearPixels)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(240, 160);
    // The second image is 20 by 12, no power of two, so its texture is padded.
    QEN::StrongPtr<Root::Image> images[3] = { GUI::Func_CreateImage(32, 32, kNone, true),
        GUI::Func_CreateImage(20, 12, kNone, true), GUI::Func_CreateImage(16, 16, kNone, true) };
    for (QEN::StrongPtr<Root::Image>& image : images) {
        QEN::StrongPtr<GUI::RFImage> pixels = GUI::RFImage::Of(image);
        const int w = image->Width;
        const int h = image->Height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Twice the distance from the centre, which keeps it a whole number for even
                // sizes. At 32 by 32, d below 512 is opaque (within about 11 texels), below 1024
                // (16 texels) has a varying alpha, and the corners beyond are clear.
                const int dx = 2 * x + 1 - w;
                const int dy = 2 * y + 1 - h;
                const int d = dx * dx + dy * dy;
                const uint8_t alpha = d < w * h / 2 ? 255 : d < w * h ? uint8_t(x * 29 + y * 7) : 0;
                pixels->Func_SetPixel(x, y, Color(uint8_t(x * 37), uint8_t(y * 91), uint8_t(x * y * 13), alpha));
            }
    }
    float scale = 1.0f;
    g_scene = [&](OpenGL::RenderContext& context, Phase phase) {
        if (phase != Phase::E_Draw)
            return;
        // The seed starts again in each pass, so the two frames compared hold the same quads at
        // the same places. The places are whole numbers, as the match of texels to pixels
        // requires.
        uint32_t seed = 12345;
        for (int i = 0; i < 600; ++i) {
            seed = seed * 16807u % 2147483647u;
            const float x = float(seed % 200);
            seed = seed * 16807u % 2147483647u;
            const float y = float(seed % 130);
            const QEN::StrongPtr<Root::Image>& image = images[i % 3];
            const float w = float(image->Width) * scale;
            const float h = float(image->Height) * scale;
            if (i % 7 == 0)
                context.Func_DrawImage(image, Rect(x + w, y, -w, h));
            else if (i % 11 == 0)
                context.Func_DrawImage(image, Rect(x, y, w / 2, h), kWhite, Rect(0.5f, 0, 0.5f, 1));
            else
                context.Func_DrawImage(image, Rect(x, y, w, h), i % 5 == 0 ? Color(200, 120, 60, 255) : kWhite);
        }
    };
    for (const float s : { 1.0f, 1.5f }) {
        SCOPED_TRACE(s);
        scale = s;
        DrawPass(canvas);
        const Frame linear = DrawPass(canvas);
        // The switch affects how quads are sampled from here on; the scene itself stays the same.
        OpenGL::SetTexelsOnPixels(true);
        const Frame nearest = DrawPass(canvas);
        // Switched off before the checks, as TearDown does not reset it and the next test would
        // inherit it.
        OpenGL::SetTexelsOnPixels(false);
        if (s == 1.0f)
            EXPECT_EQ(QENTest::DifferingBytes(linear.rgba, nearest.rgba), 0u);
        else
            EXPECT_GT(QENTest::DifferingBytes(linear.rgba, nearest.rgba), 1000u);
        EXPECT_GT(QENTest::PaintedPixels(linear.rgba), linear.rgba.size() / 4 / 4);
    }
    for (const QEN::StrongPtr<Root::Image>& image : images) {
        auto* texture = static_cast<OpenGL::RFTexture*>(image->Get_RFTexture().lock().Ptr());
        ASSERT_NE(texture, nullptr);
        glBindTexture(GL_TEXTURE_2D, texture->Handle);
        for (const GLenum filter : { GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER }) {
            GLint value = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, filter, &value);
            EXPECT_EQ(value, GL_LINEAR);
        }
    }
}

// Runs of image quads sample with nearest filtering only while every quad of the run puts one texel on each pixel:
// a scaled, shifted or moved quad keeps the whole run linear, and merged runs give the pixels of quads drawn one by
// one.
TEST_F(GLDrawFixture, ImageRunsSampleNearestOnlyWhileEveryQuadPlacesTexelsOnPixels)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(160, 100);
    QEN::StrongPtr<Root::Image> image = Picture();
    const float w = float(image->Width);
    const float h = float(image->Height);
    struct Case {
        const char* name;
        std::vector<Rect> areas;
        bool moved;
        bool nearest;
    };
    // The order of the quads matters in the two cases with a scaled quad: once it joins a run that
    // fitted so far, once it opens the run and fitting quads follow.
    const Case cases[] = {
        { "whole pixels", { Rect(0, 0, w, h), Rect(40, 30, w, h), Rect(90, 50, w, h) }, false, true },
        { "mirrored", { Rect(10 + w, 5, -w, h), Rect(60, 40 + h, w, -h) }, false, true },
        { "a scaled quad joins", { Rect(0, 0, w, h), Rect(40, 30, w * 1.5f, h) }, false, false },
        { "a shifted quad joins", { Rect(0, 0, w, h), Rect(40.5f, 30, w, h) }, false, false },
        { "a scaled quad first", { Rect(0, 0, w * 0.5f, h), Rect(40, 30, w, h) }, false, false },
        { "a moved world", { Rect(0, 0, w, h), Rect(40, 30, w, h) }, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_scene = [&](OpenGL::RenderContext& context, Phase phase) {
            if (phase != Phase::E_Draw)
                return;
            OpenGL::Renderer& renderer = ActiveGL();
            const Root::Matrix4x4 world = renderer.Get_MatrixWorld();
            // A quarter of a pixel to the right: the areas still look whole, but the quads no
            // longer meet the pixels.
            if (c.moved)
                renderer.Set_MatrixWorld(Root::Matrix4x4::CreateTranslation(Root::Vector3(0.25f, 0, 0)));
            for (const Rect& area : c.areas)
                context.Func_DrawImage(image, area);
            // The run is drawn while the moved matrix is in force, before the world is put back.
            OpenGL::FlushImageBatch();
            renderer.Set_MatrixWorld(world);
        };
        DrawPass(canvas);
        const uint64_t before = OpenGL::NearestDrawCount();
        const Frame merged = DrawPass(canvas);
        EXPECT_EQ(OpenGL::NearestDrawCount() > before, c.nearest);
        OpenGL::SetImageBatching(false);
        // Drawn one by one, a fitting quad is judged by itself, while in a merged run one misfit
        // decides for its neighbours. Equal bytes show that the choice of filter makes no
        // difference to the quads that fit.
        const Frame apart = DrawPass(canvas);
        OpenGL::SetImageBatching(true);
        EXPECT_EQ(QENTest::DifferingBytes(merged.rgba, apart.rgba), 0u);
        EXPECT_GT(QENTest::PaintedPixels(merged.rgba), 0u);
    }
}

// ---- Hit testing ----

class GLHitFixture : public GLDrawFixture {
protected:
    // Three objects: rectangles at x 10, 40 and 70, 20 by 20, tags 11, 12 and 13; hit-test passes are counted.
    QEN::StrongPtr<GUI::Canvas> ShowObjects()
    {
        QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(100, 50);
        // These canvases are never shown; they serve as distinct objects for the records to point
        // to.
        for (int i = 0; i < 3; ++i)
            objects.push_back(GUI::Canvas::Func__New());
        g_scene = [this](OpenGL::RenderContext& context, Phase phase) {
            if (phase == Phase::E_HitTest)
                ++hitPasses;
            for (int i = 0; i < 3; ++i) {
                // The record comes first, since it sets the colour that the following rectangle is
                // drawn in during a hit-test pass. It is made in the draw phase too, as a scene
                // need not tell the phases apart for this.
                ActiveGL().Func_CreateHitTestResult(QEN::StrongPtr<QEN::Abstract>(objects[size_t(i)]), 11 + i);
                context.Func_DrawFilledRectangle(Rect(float(10 + 30 * i), 10, 20, 20), Color(90, 90, 90, 255));
            }
        };
        return canvas;
    }

    std::vector<QEN::StrongPtr<GUI::Canvas>> objects;
    int hitPasses = 0;
};

// A hit test draws the scene with each object in a colour of its own and looks up the colour under
// the point. The records must lead back to the right object and tag, both with the normal colours
// and with the widely spaced ones that can be told apart by eye.
TEST_F(GLHitFixture, EachObjectIsFoundByItsColour)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowObjects();
    for (bool debug : { false, true }) {
        SCOPED_TRACE(debug ? "DebugPixelClicks" : "plain");
        Root::gSystemLogOptions.DebugPixelClicks = debug;
        for (int i = 0; i < 3; ++i) {
            QEN::LogCapture log;
            const OpenGL::HitTestResult result
                = Renderer().Func_HitTest(canvas, Vector2(float(20 + 30 * i), 20), false, 0);
            EXPECT_EQ(result.Object.lock().Ptr(), static_cast<QEN::Abstract*>(objects[size_t(i)].Ptr()));
            EXPECT_EQ(result.Tag, 11 + i);
            // Colours are numbered from 1 with full alpha, in steps of 1, or of 50 when debugging:
            // the third object has 0xFF000003 or 0xFF000096.
            EXPECT_EQ(uint32_t(result.Color), 0xFF000000u + uint32_t((i + 1) * (debug ? 50 : 1)));
            EXPECT_EQ(Problems(log), 0u) << log.Text();
        }
        // Still three after several passes: a new pass starts the list afresh and does not add to
        // it.
        EXPECT_EQ(Renderer().RendererWindows[0]->HitTestResults.size(), 3u);
    }
}

// Covers what happens beside the objects: the search around the point within the given range,
// points that hit nothing, and how long the picture of a hit-test pass stays in use.
TEST_F(GLHitFixture, TheBackgroundTheRingAndTheReusedImage)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowObjects();
    struct Case {
        const char* what;
        Vector2 point;
        int32_t range;
        int32_t tag;
    };
    // The first object covers x 10 to 29.
    const Case cases[] = {
        { "the background", { 35, 40 }, 0, 0 },
        { "three pixels right of the object, range 2", { 32, 20 }, 2, 0 },
        { "one pixel right of the object, range 1", { 30, 20 }, 1, 11 },
        { "one pixel right of the object, range 0", { 30, 20 }, 0, 0 },
        { "on the object with a negative range", { 20, 20 }, -1, 0 },
        { "outside the canvas", { 120, 20 }, 5, 0 },
        { "on the third object", { 75, 25 }, 0, 13 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QEN::LogCapture log;
        const OpenGL::HitTestResult result = Renderer().Func_HitTest(canvas, c.point, true, c.range);
        EXPECT_EQ(result.Tag, c.tag);
        // A miss gives a record with colour 0 and tag 0, so either of them can be used to tell it
        // from a hit.
        EXPECT_EQ(result.Color == 0, c.tag == 0);
        EXPECT_EQ(Problems(log), 0u) << log.Text();
    }
    EXPECT_EQ(hitPasses, 1) << "later hit tests reuse the first pass's image";
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    // Framebuffer 0 is the window itself. If the hit-test target stayed bound, later drawing would
    // not reach the window.
    EXPECT_EQ(framebuffer, 0) << "the draw surface is bound again";
    // A draw pass makes the image stale.
    DrawPass(canvas);
    Renderer().Func_HitTest(canvas, Vector2(20, 20), true, 0);
    // The draw pass may have shown something new, so the next hit test has to draw its picture
    // again even though reuse is allowed.
    EXPECT_EQ(hitPasses, 2);
}

// The edges of the record list: a canvas without a render window, a colour that no record has, a
// record made while no window is current, and a list that has run out of colours. Each gives a
// warning and, where there is a result, an empty record.
TEST_F(GLHitFixture, LostWindowsUnknownColoursAndRecordsOutsideRendering)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowObjects();
    {
        QEN::LogCapture log;
        // The canvas is new and was never shown, so no render window belongs to it.
        const OpenGL::HitTestResult result
            = Renderer().Func_HitTest(GUI::Canvas::Func__New(), Vector2(20, 20), true, 0);
        EXPECT_EQ(result, OpenGL::HitTestResult());
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Hit-test used after renderer window has been lost."))
            << log.Text();
    }
    {
        // A colour no record has: the first record is dropped after the pass.
        Renderer().Func_HitTest(canvas, Vector2(20, 20), true, 0);
        // The picture of the pass is reused, so the pixel still has the colour of the record that
        // has just been removed. That colour is 0xFF000001, which reads as -16777215 in the
        // message because it is printed as a signed number.
        Renderer().RendererWindows[0]->HitTestResults.erase(Renderer().RendererWindows[0]->HitTestResults.begin());
        QEN::LogCapture log;
        const OpenGL::HitTestResult result = Renderer().Func_HitTest(canvas, Vector2(20, 20), true, 0);
        EXPECT_EQ(result, OpenGL::HitTestResult());
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Invalid hit-test color value: -16777215")) << log.Text();
    }
    {
        Renderer().CurrentRenderWindow = QEN::WeakPtr<OpenGL::RendererWindow>();
        QEN::LogCapture log;
        Renderer().Func_CreateHitTestResult(QEN::StrongPtr<QEN::Abstract>(canvas), 1);
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Hit-test result created outside rendering.")) << log.Text();
    }
    {
        OpenGL::RendererWindow& window = *Renderer().RendererWindows[0];
        Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[0]);
        // A colour has 24 bits beside its alpha, and 0 is kept for the background, which leaves
        // 0xFFFFFF records. The list is filled to one short of that.
        window.HitTestResults.resize(0xFFFFFF - 1);
        const Color before = Renderer().CurrentHitTestColor;
        Renderer().Func_CreateHitTestResult(QEN::StrongPtr<QEN::Abstract>(canvas), 1);
        // The last record gets the last colour, with all 24 bits set.
        EXPECT_EQ(uint32_t(window.HitTestResults.back().Color), 0xFFFFFFFFu);
        QEN::LogCapture log;
        Renderer().Func_CreateHitTestResult(QEN::StrongPtr<QEN::Abstract>(canvas), 2);
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Too many hit-test results.")) << log.Text();
        // The refused record was not added.
        EXPECT_EQ(window.HitTestResults.size(), size_t(0xFFFFFF));
        EXPECT_NE(Renderer().CurrentHitTestColor, before);
        // Lets go of some sixteen million records before the teardown.
        window.HitTestResults.clear();
    }
}

// ---- The script surface ----

TEST_F(GLDrawFixture, ScriptsDrawThroughTheGeneratedBindings)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(80, 60);
    // A script reports through the canvas's name, which must end with the given text. A logged
    // text of null means that the pass must log no error at all.
    struct Case {
        const char* what;
        const char* code;
        const char* name;
        const char* logged;
    };
    // Reading Translation gives an object that keeps what is written to it, so X reads back as 7,
    // but the view matrix follows only when the whole property is assigned. A wrong number of
    // arguments is an error the script can catch, and its message spells out the signature with
    // the defaults.
    const Case cases[] = {
        { "DrawImage with the image alone",
            "local ok, e = pcall(function() RenderContext:DrawImage(Root.Image()) end) this.Name = e",
            "Function 'OpenGL::RenderContext::DrawImage' expected 2 to 4 arguments, but 1 was provided. "
            "(OpenGL.RenderContext.DrawImage(Image: Root.Image, Destination: Root.Rect, Color: Root.Color = "
            "255,255,255,255, Source: Root.Rect = 0,0,1,1))",
            nullptr },
        { "Blit", "RenderContext:Blit(Root.Rect(0, 0, 1, 1), Root.Rect(0, 0, 1, 1)) this.Name = 'blit'", "blit",
            "OpenGL contexts do not support blitting." },
        { "Blit with one rectangle",
            "local ok, e = pcall(function() RenderContext:Blit(Root.Rect._New()) end) this.Name = e",
            "Function 'OpenGL::RenderContext::Blit' expected 2 argument(s), but 1 was provided. "
            "(OpenGL.RenderContext.Blit(Destination: Root.Rect, Source: Root.Rect))",
            nullptr },
        { "a component of the translation",
            "local before = GUI.ActiveRenderer.MatrixView.M41 RenderContext.Translation.X = 7 "
            "this.Name = RenderContext.Translation.X .. ' ' .. tostring(GUI.ActiveRenderer.MatrixView.M41 == before)",
            "7.0 true", nullptr },
        { "the whole translation",
            "RenderContext.Translation = Root.Vector3(5, 0, 0) this.Name = tostring(GUI.ActiveRenderer.MatrixView.M41) "
            "RenderContext.Translation = Root.Vector3(0, 0, 0)",
            "5.0", nullptr },
        { "shapes and an image with their defaults",
            "RenderContext:Clear() RenderContext:DrawRectangle(Root.Rect(5, 5, 30, 20), Root.Color(0, 0, 0, 255), "
            "Root.Color(255, 0, 0, 255)) RenderContext:DrawImage(Root.Image(), Root.Rect(40, 5, 20, 20)) "
            "RenderContext:DrawPath({Root.Vector2(1, 50), Root.Vector2(70, 50)}, Root.Color(0, 0, 255, 255), 0.5) "
            "RenderContext:Draw3DEllipse(Root.Vector3(60, 40, 0), Root.Vector2(10, 10), Root.Vector4(0, 0, 0, 1), 20, "
            "Root.Color(0, 0, 0, 255), Root.Color(0, 0, 0, 0)) this.Name = 'drawn'",
            "drawn", nullptr },
        { "DrawPolygon",
            "RenderContext:DrawPolygon({Root.Vector2(1, 1)}, Root.Color._New(), Root.Color._New()) this.Name = 'p'",
            "p", "Not implemented!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Lua), nullptr, c.code);
        // Emptied before each case, so the name left by the case before cannot pass for this one's
        // result.
        canvas->Name = "";
        QEN::LogCapture log;
        const Frame frame = DrawPass(canvas);
        // Errors come with the chunk's position first.
        const String name = canvas->Name;
        // Checks the ending of the name. The length is compared first, because a shorter name
        // would make the start position wrap around.
        EXPECT_TRUE(
            name.size() >= strlen(c.name) && name.compare(name.size() - strlen(c.name), String::npos, c.name) == 0)
            << name << "\n"
            << log.Text();
        if (c.logged)
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, c.logged)) << log.Text();
        else
            EXPECT_EQ(CountLevel(log, Enum_LogLevel::E_Error), 0u) << log.Text();
        // Only the case that draws shapes has pixels to look at; (20, 15) is the middle of its red
        // rectangle.
        if (String(c.name) == "drawn") {
            EXPECT_TRUE(Near(frame.At(20, 15), Color(255, 0, 0, 255))) << Describe(frame.At(20, 15));
            EXPECT_TRUE(Near(frame.At(50, 15), kWhite))
                << "a white tint on a new image's white pixels: " << Describe(frame.At(50, 15));
            EXPECT_TRUE(Near(frame.At(30, 50), Color(0, 0, 255, 255))) << "0.5 reads as a joined path";
        }
    }
}

// A script that changes a returned record must not change the list that later hit tests are
// answered from.
TEST_F(GLDrawFixture, AScriptHitTestReturnsItsOwnCopyOfTheRecord)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(60, 40);
    // The record is made in phase 1 alone, the phase of the hit-test pass, while the rectangle is
    // drawn in both.
    canvas->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Lua), nullptr,
        "if GUI.ActiveRenderer.CurrentPhase == 1 then\n GUI.ActiveRenderer:CreateHitTestResult(this, 42)\nend\n"
        "RenderContext:DrawFilledRectangle(Root.Rect(10, 10, 20, 20), Root.Color(9, 9, 9, 255))");
    DrawPass(canvas);
    Root::SystemInfo::Dpi = 96;
    QEN::gEngine->RegisterType(QEN::gAPI->GetRoot());
    // The script overwrites the tag of the first result and asks again with reuse allowed. The
    // second result and the stored record must both still say 42.
    const String found = Eval("local c = GUI.ActiveRenderer.RendererWindows[1].Canvas "
                              "local r = GUI.ActiveRenderer:HitTest(c, Root.Vector2(15, 15)) r.Tag = 5 "
                              "local again = GUI.ActiveRenderer:HitTest(c, Root.Vector2(15, 15), true, 0) "
                              "return again.Tag .. ' ' .. again.Color .. ' ' .. tostring(again.Object == c) .. ' ' .. "
                              "GUI.ActiveRenderer.RendererWindows[1].HitTestResults[1].Tag");
    EXPECT_EQ(found, "42 -16777215 true 42") << "the script changed its own copy";
    // A point on the background, outside the rectangle, with the remaining arguments left at their
    // defaults.
    EXPECT_EQ(Eval("return GUI.ActiveRenderer:HitTest(GUI.ActiveRenderer.RendererWindows[1].Canvas, "
                   "Root.Vector2(1, 1)).Tag"),
        "0");
}

// ---- Model node access ----

TEST(OpenGLDrawNodes, ABoneIndexPastTheTableGivesANullNodeAndALoggedError)
{
    QEN::Array<OpenGL::ModelNode*> table(2, nullptr);
    // Just an address to recognise, not a real node; it must not be dereferenced.
    auto* marker = reinterpret_cast<OpenGL::ModelNode*>(&table);
    table[1] = marker;
    QEN::LogCapture log;
    EXPECT_EQ(OpenGL::BoneNode(table, 1), marker);
    EXPECT_EQ(Problems(log), 0u);
    // With two entries the valid indices are 0 and 1, so 2 is the first one past the end. The
    // caller gets null and an entry in the log instead of a read beyond the table.
    EXPECT_EQ(OpenGL::BoneNode(table, 2), nullptr);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid 'OpenGL.ModelNode *' array index: 2, size: 2"))
        << log.Text();
}

} // namespace
