// The OpenGL renderer's frame under the test display with Mesa's software renderer: the tick on a hand-moved frame
// clock (rate limits, statistics, skips), the passes and their clearing read back from GL, the Draw event's native
// and Lua handlers, the matrix cache, the viewport mapping read back with glGetIntegerv, the stored form, render
// surfaces with their GL objects, and the renderer bindings that depart from plain field access.
#include "API/GUI/Canvas.h"
#include "API/GUI/Config.h"
#include "API/GUI/Container.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/GLWindowContext.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/Engine.h"
#include "Engine/FrameTick.h"
#include "Engine/Lua/LuaScripter.h"
#include "GUI/GUIHandles.gen.h"
#include "LuaEval.h"
#include "OpenGLTestTree.h"
#include "Platform/GLContext.h"
#include "TempFolder.h"
#include "TestPaths.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/NativeWindow.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

using Root::Color;
using Root::Enum_LogLevel;
using Root::Matrix4x4;
using Root::Rect;
using Toolkit::Testing::Settle;
using Phase = OpenGL::Renderer::Enum_RenderPhase;

namespace {

// One millisecond in the nanoseconds that the tick clock counts: TickAfter(10) moves the clock by
// 10 * 1000000.
constexpr int64_t kFrameMs = 1000000;

// Time stands still until a test moves it. Sleep advances the reading instead of waiting, so code
// that sleeps until a frame is due finds the time reached at once, and intervals are the same on a
// slow machine as on a fast one.
class HandClock : public QEN::TickClock {
public:
    int64_t Now() override { return now; }
    void Sleep(int64_t nanoseconds) override { now += nanoseconds; }
    // Starts at 1000 ms, so the first reading is not zero.
    int64_t now = 1000 * kFrameMs;
};

// What a native Draw handler saw, one entry per call.
struct DrawCall {
    Phase phase;
    // Copied during the call, because the renderer sets the canvas's interval back after drawing
    // and a later read would give 0.
    float drawInterval;
    // Plain pointers that keep nothing alive. They serve for identity checks, and a canvas may be
    // dereferenced through them just while the test still holds it.
    const QEN::Abstract* canvas;
    const QEN::Abstract* context;
    Rect area;
    // The framebuffer bound during the call: 0 is the window itself, another value is the object
    // of a surface.
    GLint framebuffer;
};
// Global because the native handler is a plain function pointer with no place for test data. SetUp
// empties it, and tests empty it again after a warm-up tick.
std::vector<DrawCall> g_drawCalls;

// The cast is unchecked, so this may be called only while GUI::ActiveRenderer holds the OpenGL
// renderer, which means after the plugin's initialisation in SetUp.
OpenGL::Renderer& ActiveGL()
{
    return *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
}

// Takes its picture of the renderer while a pass is running: phase, interval and bound framebuffer
// are all state that changes once the pass is over. It draws nothing, so pixels read back
// afterwards come from the renderer's clearing alone.
void RecordDraw(const QEN::StrongPtr<Root::Instance>&, const QEN::StrongPtr<QEN::Abstract>& canvas,
    const QEN::StrongPtr<QEN::Abstract>& context, const Rect& area)
{
    // Starts at -1 because 0 is a real answer, the window's framebuffer.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    auto* target = static_cast<GUI::Canvas*>(canvas.Ptr());
    g_drawCalls.push_back(
        { ActiveGL().CurrentPhase, target->DrawInterval, canvas.Ptr(), context.Ptr(), area, framebuffer });
}

// A single tick can call the handler more than once, with a shadow-map pass before the draw pass,
// so frames are counted by one phase rather than by the length of the list.
size_t CountPhase(Phase phase)
{
    size_t count = 0;
    for (const DrawCall& call : g_drawCalls)
        count += call.phase == phase;
    return count;
}

// Standard error is merged into the result, so a complaint from xmllint shows up as text where a
// test expects an empty string or a value. The exit status is not looked at, and a pipe that
// cannot be opened gives an empty string.
std::string FrameShell(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        // The buffer has no terminating zero, so the number of bytes read goes along with it. A
        // read of 0 bytes ends the loop.
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// Builds a whole engine with a project, a hand-moved clock and the OpenGL plugin for each test,
// and takes it down again. Tests then go one of two ways: GLCanvas, Show and TickAfter run the
// complete frame with its rate limits, while ShowCurrent followed by Func_Render runs a single
// pass directly.
class GLFrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables must be set before Mesa creates its first context. The last argument 0
        // keeps a value already present in the environment, so a run can still be pointed at
        // another driver from outside.
        setenv("MESA_SHADER_CACHE_DIR", (QENTest::ProgramFolder() + "/mesa-shader-cache").c_str(), 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // The skip leaves SetUp here, before the API tree and the engine exist. GoogleTest still
        // calls TearDown, which therefore has to cope with nothing having been built.
        if (!Toolkit::gui_gtk_backend::start())
            GTEST_SKIP() << "no display";
        // Tests switch on DisableFramerateLimits and DebugPixelClicks in this global, so it starts
        // from its defaults here and is put back in TearDown.
        Root::gSystemLogOptions = Root::SystemLogOptions();
        // The API tree has to be registered first: the engine below takes its types from the root
        // of that tree.
        QENTest::RegisterRootGUIAndOpenGL();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        // Tick entries run once the application has started.
        m_engine->mAppStarted = true;

        project = QENTest::StartGLTestProject(OpenGL::Config::Func__New());
        // The previous clock is kept because m_clock is a member of the fixture. Leaving it
        // installed would give the tick a dangling pointer once the test object is gone.
        m_previousClock = QEN::SetTickClock(&m_clock);
        // The state is shared by the whole process. Replacing it keeps the times of an earlier
        // test out of the first interval measured here.
        QEN::GetFrameTickState() = QEN::FrameTickState();
        OpenGL::Func_PluginInit();
        g_drawCalls.clear();
    }

    void TearDown() override
    {
        // No tree means that SetUp was skipped for want of a display, and there is nothing to
        // undo.
        if (!QEN::gAPI)
            return;
        // The order matters from here on: windows are destroyed while the renderer that draws them
        // is still present, then the plugin is terminated, and the GUI gets one more tick before
        // the clock, the project and the engine go.
        for (QEN::StrongPtr<GUI::Window>& shown : windows)
            shown->Func_Destroy();
        windows.clear();
        GUI::Windows.clear();
        OpenGL::Func_PluginTerminate();
        GUI::Func_Tick();
        Settle();
        // Given back before the fixture, and m_clock with it, is destroyed.
        QEN::SetTickClock(m_previousClock);
        // The tick registry is static and outlives the fixture. An entry left in it would be
        // called again by the first tick of the next test.
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        Root::SystemInfo::GetTicks().clear();
        Root::SystemInfo::Set_AppProject(nullptr);
        project = nullptr;
        // The global is cleared before the engine is destroyed, so code that runs during the
        // destruction finds null there and not a half-destroyed engine.
        QEN::gEngine = nullptr;
        m_engine.reset();
        // The type and the shared tree are released after the engine, which had the tree's root
        // registered with it.
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::gSystemLogOptions = Root::SystemLogOptions();
        // These are static fields as well. A tick interval or a system state left behind would be
        // the starting point of the next test.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
        Root::SystemInfo::TickInterval = 0.0;
    }

    OpenGL::Renderer& Renderer() { return ActiveGL(); }

    // A canvas drawn by OpenGL whose Draw event is the recording native handler.
    static QEN::StrongPtr<GUI::Canvas> GLCanvas(const String& name, float width, float height)
    {
        QEN::StrongPtr<GUI::Canvas> canvas = GUI::Canvas::Func__New();
        canvas->Name = name;
        canvas->Renderer = GUI::Canvas::Enum_CanvasRenderer::E_OpenGL;
        canvas->Set_Size(Root::Vector2(width, height));
        // The script has no text. Its language is E_Internal, and what runs is the function
        // pointer set on the next line, which must have exactly the signature of RecordDraw.
        canvas->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal), nullptr, "");
        canvas->evt_Draw->m_DrawFunction = &RecordDraw;
        return canvas;
    }

    // Puts the canvases side by side in one window. RendererWindows follows the order of the list,
    // so a test can index it by position.
    QEN::StrongPtr<GUI::Window> Show(std::initializer_list<QEN::StrongPtr<GUI::Canvas>> canvases)
    {
        QEN::StrongPtr<GUI::Window> window = GUI::Window::Func__New();
        window->Caption = "Frame";
        window->Set_Size(Root::Vector2(600, 400));
        QEN::StrongPtr<GUI::Container> row = GUI::Container::Func__New();
        row->Alignment = GUI::Control::Enum_ControlAlignment(3);
        window->Func__Add_Children(row);
        for (const QEN::StrongPtr<GUI::Canvas>& canvas : canvases)
            row->Func__Add_Children(canvas);
        // Shown only when the tree is complete. The settling afterwards gives the toolkit time to
        // create the widgets, and with them the render windows that tests look for right after
        // this call.
        window->Func_Show();
        Settle(10);
        // Held here so that TearDown can destroy the window even when a failed ASSERT has left the
        // test early.
        windows.push_back(window);
        return window;
    }

    // One canvas shown and its render window current, for the pass and state tests.
    QEN::StrongPtr<GUI::Canvas> ShowCurrent(float width = 200, float height = 100)
    {
        QEN::StrongPtr<GUI::Canvas> canvas = GLCanvas("Pass", width, height);
        Show({ canvas });
        // An ASSERT cannot be used in a function that returns a value, so the count is an EXPECT
        // and the check below keeps the index from reading an empty array.
        EXPECT_EQ(Renderer().RendererWindows.size(), 1u);
        if (Renderer().RendererWindows.empty())
            return canvas;
        // Makes the window's GL context current as well. The direct gl calls in the tests depend
        // on it.
        Renderer().Set_CurrentRenderWindow(Renderer().RendererWindows[0]);
        // glGetError gives back one queued error at a time, so it is called until the queue is
        // empty. Otherwise an error from showing the window would be blamed on the code under
        // test.
        while (glGetError() != GL_NO_ERROR) { }
        return canvas;
    }

    // One frame of the frame tick, this long after the previous one.
    void TickAfter(int64_t milliseconds)
    {
        // The clock moves before the tick runs, so this step is the interval the tick measures: 10
        // gives a TickInterval of 0.01 seconds.
        m_clock.now += milliseconds * kFrameMs;
        Root::SystemInfo::Tick();
    }

    String Eval(const String& chunk)
    {
        // Uses the engine's own Lua state, so GUI.ActiveRenderer in a chunk is the same object as
        // ActiveGL(). The cast is unchecked and relies on scripter 3 being the Lua one. The result
        // comes back as text.
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    HandClock m_clock;
    QEN::TickClock* m_previousClock = nullptr;
    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> project;
    std::vector<QEN::StrongPtr<GUI::Window>> windows;
};

// Reads from whichever framebuffer is bound, with y counted from the bottom edge. The caller must
// have bound the right one.
std::vector<uint8_t> PixelAt(int x, int y)
{
    std::vector<uint8_t> pixel(4, 0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

float DepthAt(int x, int y)
{
    // Depth values lie between 0 and 1, so -1 remains visible if nothing was read. The bound
    // framebuffer needs a depth buffer.
    float depth = -1;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

// Meant for names with four values, such as GL_VIEWPORT and GL_SCISSOR_BOX. glGetIntegerv writes
// as many values as the name has, and one with more would run past the vector.
std::vector<GLint> GLRect(GLenum name)
{
    std::vector<GLint> values(4, -1);
    glGetIntegerv(name, values.data());
    return values;
}

} // namespace

// ---- The tick ----

TEST_F(GLFrameFixture, TheRateLimitDrawsEverySecondTenMillisecondTickAndDropsTheExcess)
{
    QEN::StrongPtr<GUI::Canvas> canvas = GLCanvas("Paced", 120, 80);
    // 60 a second asks for 16.7 ms between frames. One tick of 10 ms is too early and two give 20
    // ms, so every second tick draws. Both limits are equal so that the focus of the test window
    // makes no difference.
    canvas->FramerateMaximum = 60;
    canvas->FramerateMaximumInactive = 60;
    Show({ canvas });
    ASSERT_EQ(Renderer().RendererWindows.size(), 1u);
    // A first tick gets the start-up behind it. The calls are then dropped and the interval is set
    // to 0, so the eight ticks below start from a known point.
    TickAfter(10);
    g_drawCalls.clear();
    canvas->DrawInterval = 0;
    std::vector<float> after;
    for (int tick = 0; tick < 8; ++tick) {
        TickAfter(10);
        after.push_back(canvas->DrawInterval);
    }
    // Shadow-map and draw pass on every second tick.
    ASSERT_EQ(CountPhase(Phase::E_Draw), 4u);
    EXPECT_EQ(CountPhase(Phase::E_ShadowMap), 4u);
    EXPECT_EQ(g_drawCalls[0].phase, Phase::E_ShadowMap);
    EXPECT_EQ(g_drawCalls[1].phase, Phase::E_Draw);
    // The handler sees the full 20 ms since the last frame, in the shadow-map pass too: the
    // interval is set back only after both passes.
    for (const DrawCall& call : g_drawCalls)
        EXPECT_NEAR(call.drawInterval, 0.02f, 1e-6);
    // Ticks 0, 2, 4 and 6 leave 10 ms waiting. Ticks 1, 3, 5 and 7 draw and leave 0, not the 3.3
    // ms by which 20 exceeds 16.7. Carrying that rest over would bring the rate nearer to 60.
    for (size_t tick = 0; tick < after.size(); ++tick)
        EXPECT_NEAR(after[tick], tick % 2 == 0 ? 0.01f : 0.0f, 1e-6) << tick;
    EXPECT_TRUE(Renderer().RendererWindows[0]->Rendered);
    EXPECT_FALSE(Renderer().CurrentRendering);

    // Over more than the three seconds of statistics the rate settles at half the tick rate.
    for (int tick = 0; tick < 400; ++tick)
        TickAfter(10);
    EXPECT_NEAR(canvas->FramerateCurrent, 50.0f, 0.5f);
    EXPECT_LE(canvas->FramerateCalculateTime, 3.0f);
    // The two buffers are parallel, with one interval and one frame count for the same tick, and
    // must grow and shrink together.
    EXPECT_EQ(canvas->FramerateCalculateBufferTime.size(), canvas->FramerateCalculateBufferFrames.size());

    // Without limits every tick draws.
    Root::gSystemLogOptions.DisableFramerateLimits = true;
    g_drawCalls.clear();
    for (int tick = 0; tick < 5; ++tick)
        TickAfter(10);
    EXPECT_EQ(CountPhase(Phase::E_Draw), 5u);
    EXPECT_EQ(canvas->DrawInterval, 0.0f);
}

TEST_F(GLFrameFixture, TheRateStatisticsKeepExactlyTheTicksOfTheLastThreeSecondsAfterALongTick)
{
    QEN::StrongPtr<GUI::Canvas> canvas = GLCanvas("Statistics", 120, 80);
    canvas->FramerateMaximum = 60;
    canvas->FramerateMaximumInactive = 60;
    Show({ canvas });
    TickAfter(10);
    // The same bookkeeping, one entry at a time, beside the renderer's: a long tick after many short ones pushes many
    // entries out at once.
    std::deque<float> times(canvas->FramerateCalculateBufferTime.begin(), canvas->FramerateCalculateBufferTime.end());
    std::deque<int32_t> frames(
        canvas->FramerateCalculateBufferFrames.begin(), canvas->FramerateCalculateBufferFrames.end());
    // A float, like the renderer's own sum. The comparisons below are exact, so the same additions
    // and subtractions must be made in the same order and precision.
    float time = canvas->FramerateCalculateTime;
    int32_t counted = canvas->FramerateCalculateFrames;
    // The short ticks fill the three seconds with about 300 entries. The tick of 2500 ms raises
    // the sum to about 5.5 seconds, which forces some 250 of them out at once, and the 7 ms ticks
    // then go on with entries of mixed length.
    std::vector<int64_t> steps(400, 10);
    steps.push_back(2500);
    steps.insert(steps.end(), 30, 7);
    for (size_t step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE(step);
        TickAfter(steps[step]);
        ASSERT_FALSE(canvas->FramerateCalculateBufferFrames.empty());
        const auto interval = float(Root::SystemInfo::TickInterval);
        // Whether a frame was due is taken from the renderer's newest entry: this test checks the
        // bookkeeping, not the pacing. That entry is still there after the trimming because the
        // longest step, 2.5 seconds, is itself below the limit of 3.
        const int32_t due = canvas->FramerateCalculateBufferFrames.back();
        time += interval;
        counted += due;
        times.push_back(interval);
        frames.push_back(due);
        // The oldest entries go first, and a sum of exactly 3 seconds stays.
        while (time > 3.0f && !times.empty()) {
            time -= times.front();
            counted -= frames.front();
            times.pop_front();
            frames.pop_front();
        }
        // ASSERT and not EXPECT: after a first difference the later steps would all differ too,
        // and the trace gives the step where it began.
        ASSERT_EQ(canvas->FramerateCalculateBufferTime, QEN::Array<float>(times.begin(), times.end()));
        ASSERT_EQ(canvas->FramerateCalculateBufferFrames, QEN::Array<int32_t>(frames.begin(), frames.end()));
        ASSERT_EQ(canvas->FramerateCalculateTime, time);
        ASSERT_EQ(canvas->FramerateCalculateFrames, counted);
        ASSERT_EQ(canvas->FramerateCurrent, time > 0.0f ? float(counted) / time : 0.0f);
    }
}

TEST_F(GLFrameFixture, TheInactiveRateAppliesWhileTheToolkitReportsTheWindowInactive)
{
    QEN::StrongPtr<GUI::Canvas> canvas = GLCanvas("Background", 120, 80);
    // The two limits give clearly different counts for 8 ticks of 10 ms. At 1000 a second all 8
    // draw; at 25 a second a frame needs 40 ms, so 2 do.
    canvas->FramerateMaximum = 1000;
    canvas->FramerateMaximumInactive = 25;
    QEN::StrongPtr<GUI::Window> window = Show({ canvas });
    // Another window takes the focus: with no window manager the first one is then inactive.
    QEN::StrongPtr<GUI::Window> other = GUI::Window::Func__New();
    other->Set_Size(Root::Vector2(100, 100));
    other->Func_Show();
    windows.push_back(other);
    Settle(5);
    // Focus changes pass through the display and take effect some events later, hence the settling
    // before is_active is asked.
    other->Get_Handle()->get_native_widget()->set_focus();
    Settle(10);
    Toolkit::gui_native_window* native = window->Get_Handle()->get_native_widget();
    ASSERT_TRUE(native);
    // Without the focus change there is no inactive window to measure, so the test is skipped
    // rather than failed.
    if (native->is_active())
        GTEST_SKIP() << "the display keeps the first window active";
    // This tick uses up the interval gathered while the windows were settling, so the count starts
    // at a whole 40 ms.
    TickAfter(10);
    g_drawCalls.clear();
    for (int tick = 0; tick < 8; ++tick)
        TickAfter(10);
    // 25 a second: every fourth tick of 10 ms.
    EXPECT_EQ(CountPhase(Phase::E_Draw), 2u);

    window->Get_Handle()->get_native_widget()->set_focus();
    Settle(10);
    // If the focus does not come back, the test ends here with the inactive rate already checked.
    if (!native->is_active())
        return;
    g_drawCalls.clear();
    for (int tick = 0; tick < 8; ++tick)
        TickAfter(10);
    EXPECT_EQ(CountPhase(Phase::E_Draw), 8u);
}

TEST_F(GLFrameFixture, TinyInvisibleAndScriptlessCanvasesAreNotDrawn)
{
    // A shown widget has whole pixels: the half-pixel canvas is one without a widget, given a render window by hand.
    QEN::StrongPtr<GUI::Canvas> tiny = GLCanvas("Tiny", 0.5f, 300);
    // A canvas that is not shown gets no context from a widget, so it is given one by hand.
    tiny->Set_RenderContext(OpenGL::RenderContext::Func__New());
    QEN::StrongPtr<GUI::Canvas> hidden = GLCanvas("Hidden", 50, 50);
    QEN::StrongPtr<GUI::Canvas> scripted = GLCanvas("Scripted", 50, 50);
    // A Lua handler runs only for a canvas whose owner holds a script engine; this one has no owner.
    scripted->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Lua), nullptr, "x = 1");
    QEN::StrongPtr<GUI::Canvas> drawn = GLCanvas("Drawn", 50, 50);
    for (const auto& canvas : { tiny, hidden, scripted, drawn }) {
        // At 1000 a second each 10 ms tick is due, so a canvas that is not drawn was left out for
        // another reason than its rate.
        canvas->FramerateMaximum = 1000;
        canvas->FramerateMaximumInactive = 1000;
    }
    Show({ hidden, scripted, drawn });
    QEN::StrongPtr<OpenGL::RendererWindow> tinyWindow = OpenGL::RendererWindow::Func__New();
    tinyWindow->Canvas = tiny;
    // Inserted in front, which moves the shown ones along: 0 is tiny, 1 hidden, 2 scripted and 3
    // drawn.
    Renderer().RendererWindows.insert(Renderer().RendererWindows.begin(), tinyWindow);
    ASSERT_EQ(Renderer().RendererWindows.size(), 4u);
    // Hidden only after Show, so it has a render window and is left out because of its visibility.
    hidden->Set_Visible(false);
    Settle();
    // Confirms that the size is still half a pixel and was not rounded up, without which the size
    // check would not be reached.
    ASSERT_EQ(tiny->Get_Size(), Root::Vector2(0.5f, 300));
    for (int tick = 0; tick < 3; ++tick)
        TickAfter(10);
    ASSERT_FALSE(g_drawCalls.empty());
    for (const DrawCall& call : g_drawCalls)
        EXPECT_EQ(call.canvas, static_cast<QEN::Abstract*>(drawn.Ptr()))
            << static_cast<const GUI::Canvas*>(call.canvas)->Name << " "
            << const_cast<GUI::Canvas*>(static_cast<const GUI::Canvas*>(call.canvas))->Get_Size().X;
    // The tiny canvas is ticked (its statistics run) but each pass returns at the size check.
    EXPECT_EQ(tiny->FramerateCalculateBufferTime.size(), 3u);
    EXPECT_GT(tiny->FramerateCurrent, 0.0f);
    EXPECT_TRUE(Renderer().RendererWindows[0]->Rendered);
    // Empty statistics show that the hidden canvas was passed over before the bookkeeping, and the
    // scripted one below likewise, while the tiny and the drawn canvas have one entry for each of
    // the 3 ticks.
    EXPECT_TRUE(hidden->FramerateCalculateBufferTime.empty());
    EXPECT_FALSE(Renderer().RendererWindows[1]->Rendered);
    EXPECT_TRUE(scripted->FramerateCalculateBufferTime.empty());
    EXPECT_EQ(drawn->FramerateCalculateBufferTime.size(), 3u);
}

// ---- Passes ----

TEST_F(GLFrameFixture, TheNativeHandlerGetsCanvasContextAndAreaAfterTheShadowMapPass)
{
    QEN::StrongPtr<GUI::Canvas> canvas = GLCanvas("Native", 160, 90);
    canvas->FramerateMaximum = 1000;
    canvas->FramerateMaximumInactive = 1000;
    Show({ canvas });
    TickAfter(10);
    // One tick makes exactly two calls, and the order is fixed: a handler can fill its shadow maps
    // before the picture that uses them is drawn.
    ASSERT_EQ(g_drawCalls.size(), 2u);
    EXPECT_EQ(g_drawCalls[0].phase, Phase::E_ShadowMap);
    EXPECT_EQ(g_drawCalls[1].phase, Phase::E_Draw);
    EXPECT_EQ(g_drawCalls[1].canvas, static_cast<QEN::Abstract*>(canvas.Ptr()));
    EXPECT_EQ(g_drawCalls[1].context, static_cast<QEN::Abstract*>(canvas->Get_RenderContext().Ptr()));
    // The area starts at 0, 0 and has the canvas's size, without its place in the window.
    EXPECT_EQ(g_drawCalls[1].area, Rect(0, 0, 160, 90));
    EXPECT_EQ(g_drawCalls[1].framebuffer, 0);
    EXPECT_EQ(Renderer().CurrentRenderViewport, Rect(0, 0, 160, 90));
    // The depth range a canvas starts with. Func_Prepare builds its orthographic projection from
    // the same two values, as the test of it below shows.
    EXPECT_EQ(Renderer().ViewportMinZ, 1.0f);
    EXPECT_EQ(Renderer().ViewportMaxZ, 10000.0f);
}

TEST_F(GLFrameFixture, ALuaHandlerSeesRenderContextAndArea)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCurrent(120, 70);
    // The handler can hand nothing back, so it writes what it saw into the canvas's name. The
    // numbers appear as 120.0 because Lua prints floats with a decimal part.
    canvas->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Lua), nullptr,
        "this.Name = Area.X .. ',' .. Area.Y .. ',' .. Area.Width .. ',' .. Area.Height .. ' ' .. "
        "tostring(RenderContext ~= nil)");
    // Capturing begins after the window is shown, so the count at the end covers this one pass.
    QEN::LogCapture capture;
    Renderer().Func_Render(canvas, int32_t(Phase::E_Draw));
    EXPECT_EQ(canvas->Name, "0.0,0.0,120.0,70.0 true") << capture.Text();
    // Drawn at every frame, the event is silent in the trace.
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST_F(GLFrameFixture, ADrawNodeWithoutTraceFlagsIsTraced)
{
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find("GUI.Canvas.Draw");
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->EditorFlags & int32_t(Root::Enum_APINodeEditorFlags::E_Event_Silent));
    // The node belongs to the API tree that everything in the process shares. Its flags are put
    // back straight after the pass, before a check can fail.
    const int32_t flags = node->EditorFlags;
    // Takes away E_Event_Silent, the flag that kept the same event out of the log in the test
    // above.
    node->EditorFlags = 0;
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCurrent(120, 70);
    canvas->evt_Draw
        = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Lua), nullptr, "this.Name = 'Drawn'");
    QEN::LogCapture capture;
    Renderer().Func_Render(canvas, int32_t(Phase::E_Draw));
    node->EditorFlags = flags;
    // The script has renamed the canvas by now, yet the trace below still says Pass: the message
    // was put together before the handler ran.
    EXPECT_EQ(canvas->Name, "Drawn") << capture.Text();
    // The event trace names the node, the owner (none) and the canvas.
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Trace, "Draw: ???.Pass")) << capture.Text();
    EXPECT_EQ(capture.Count(), 1u) << capture.Text();
}

TEST_F(GLFrameFixture, TwoHitTestPassesWithoutADrawBetweenClearOnce)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCurrent(64, 48);
    OpenGL::RendererWindow& window = *Renderer().RendererWindows[0];
    // A leftover result and a leftover colour are planted so that the clearing at the start of the
    // pass can be seen.
    window.HitTestResults.push_back(
        OpenGL::HitTestResult(QEN::StrongPtr<QEN::Abstract>(canvas), 3, Color(1, 2, 3, 255)));
    Renderer().CurrentHitTestColor = Color(9, 9, 9, 9);
    Renderer().Func_Render(canvas, int32_t(Phase::E_HitTest));
    ASSERT_TRUE(window.SurfaceHitTest);
    EXPECT_EQ(window.SurfaceHitTest->Width, 64);
    EXPECT_EQ(window.SurfaceHitTest->Height, 48);
    EXPECT_TRUE(window.HitTested);
    EXPECT_TRUE(window.HitTestResults.empty());
    EXPECT_EQ(Renderer().CurrentHitTestColor, Color(0, 0, 0, 0));
    ASSERT_EQ(g_drawCalls.size(), 1u);
    // The handler drew into the hit-test surface, not the window, so the picture on the screen is
    // untouched.
    EXPECT_EQ(g_drawCalls[0].framebuffer, window.SurfaceHitTest->Framebuffer);
    // Kept for comparing addresses only: the same pointer later means the surface was used again.
    OpenGL::Surface* first = window.SurfaceHitTest.Ptr();

    // The second finds the image valid and returns before clearing or drawing.
    window.HitTestResults.push_back(OpenGL::HitTestResult());
    Renderer().Func_Render(canvas, int32_t(Phase::E_HitTest));
    EXPECT_EQ(g_drawCalls.size(), 1u);
    // The planted entry is still there. A pass that had started over would have emptied the list.
    EXPECT_EQ(window.HitTestResults.size(), 1u);
    // A draw pass makes it stale; a new size makes a new surface.
    Renderer().Func_Render(canvas, int32_t(Phase::E_Draw));
    EXPECT_FALSE(window.HitTested);
    Renderer().Func_Render(canvas, int32_t(Phase::E_HitTest));
    // Three calls so far: the first hit-test pass, the draw pass and this hit-test pass. The one
    // that returned early added none.
    EXPECT_EQ(g_drawCalls.size(), 3u);
    EXPECT_EQ(window.SurfaceHitTest.Ptr(), first);
    // No draw pass follows this change, so HitTested is still set. The new size alone must be
    // enough to make the image over, or positions would be looked up in a picture of the old size.
    canvas->Set_Size(Root::Vector2(40, 48));
    Renderer().Func_Render(canvas, int32_t(Phase::E_HitTest));
    EXPECT_NE(window.SurfaceHitTest.Ptr(), first);
    EXPECT_EQ(window.SurfaceHitTest->Width, 40);
    EXPECT_EQ(g_drawCalls.size(), 4u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLFrameFixture, DebugPixelClicksShowsTheHitTestPassOnTheWindow)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCurrent(64, 48);
    // Green, so that a window cleared to the canvas's own colour could not be mistaken for the
    // expected black.
    canvas->Set_BackgroundColor(Color(0, 255, 0, 255));
    // Left on at the end; TearDown restores the defaults.
    Root::gSystemLogOptions.DebugPixelClicks = true;
    Renderer().Func_Render(canvas, int32_t(Phase::E_Draw));
    ASSERT_EQ(g_drawCalls.size(), 1u);
    // A draw pass was asked for, but the handler was told that it is a hit-test pass.
    EXPECT_EQ(g_drawCalls[0].phase, Phase::E_HitTest);
    // Drawn on the window, which was cleared to the hit-test image's transparent black.
    EXPECT_EQ(g_drawCalls[0].framebuffer, 0);
    // The window has no alpha channel: only the colour is compared.
    std::vector<uint8_t> pixel = PixelAt(10, 10);
    pixel.resize(3);
    EXPECT_EQ(pixel, std::vector<uint8_t>({ 0, 0, 0 }));
    // Hit-test colours identify results. Blending would mix two of them into a colour that belongs
    // to neither.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Every hit-test pass redraws.
    Renderer().Func_Render(canvas, int32_t(Phase::E_HitTest));
    Renderer().Func_Render(canvas, int32_t(Phase::E_HitTest));
    // One call from the draw pass and two from the hit-test passes. The shortcut for an image that
    // is still valid does not apply in this mode.
    EXPECT_EQ(g_drawCalls.size(), 3u);
}

TEST_F(GLFrameFixture, EachClearingModeIsSeenInTheReadBackPixels)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCurrent(32, 32);
    canvas->Set_BackgroundColor(Color(255, 0, 0, 255));
    OpenGL::RendererWindow& window = *Renderer().RendererWindows[0];
    // A draw surface with a depth buffer, so depth reads back too.
    window.SurfaceDraw = OpenGL::Surface::Func__New2(32, 32);
    struct Case {
        const char* name;
        GUI::Enum_CanvasClearing clearing;
        bool rightEye;
        std::vector<uint8_t> colour;
        float depth;
    };
    // Red is the canvas's background and shows that the pass cleared the colour. Green is what the
    // loop fills in beforehand and shows that it did not. In the same way a depth of 1.0 means
    // cleared and 0.25 means kept.
    const std::vector<uint8_t> red { 255, 0, 0, 255 };
    const std::vector<uint8_t> green { 0, 255, 0, 255 };
    const Case cases[] = {
        { "ColorDepth", GUI::Enum_CanvasClearing::E_ColorDepth, false, red, 1.0f },
        { "Color", GUI::Enum_CanvasClearing::E_Color, false, red, 0.25f },
        { "Depth keeps the previous colour", GUI::Enum_CanvasClearing::E_Depth, false, green, 1.0f },
        { "None", GUI::Enum_CanvasClearing::E_None, false, green, 0.25f },
        { "the emulated right eye", GUI::Enum_CanvasClearing::E_ColorDepth, true, green, 0.25f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(window.SurfaceDraw->Framebuffer));
        // glClear respects the scissor box. A box left from the pass before could keep this fill
        // from covering the surface.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 1, 0, 1);
        glClearDepth(0.25);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        canvas->Clearing = c.clearing;
        // With emulated VR the second eye, index 1, shares the target with the first. Clearing is
        // left out for it even with ColorDepth, since it would wipe what the first eye drew.
        Renderer().CurrentVREmulated = c.rightEye;
        Renderer().CurrentVREyeIndex = c.rightEye ? 1 : 0;
        // The recording handler draws nothing, so the pixel and the depth read below show the
        // clearing and nothing else.
        Renderer().Func_Render(canvas, int32_t(Phase::E_Draw));
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, window.SurfaceDraw->Framebuffer);
        EXPECT_EQ(PixelAt(16, 16), c.colour);
        EXPECT_FLOAT_EQ(DepthAt(16, 16), c.depth);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A script can set the current window, so a pass for another canvas is an Error and is left out; the run goes on.
TEST_F(GLFrameFixture, APassOfAnotherCanvasThanTheCurrentWindowsIsAnErrorAndLeftOut)
{
    ShowCurrent();
    QEN::LogCapture capture;
    // The new canvas is not shown, so the current window still belongs to the one from ShowCurrent
    // and the two do not match.
    Renderer().Func_Render(GLCanvas("Stranger", 10, 10), int32_t(Phase::E_Draw));
    EXPECT_TRUE(
        capture.Contains(Enum_LogLevel::E_Error, "Failed assertion: m_CurrentRenderWindow->Get_Canvas() == Canvas"))
        << capture.Text();
    EXPECT_EQ(capture.Count(), 1u) << capture.Text();
}

TEST_F(GLFrameFixture, PrepareResetsTheTwoDimensionalState)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCurrent(200, 100);
    // Func_Prepare is called here outside a pass, so the sizes that a pass would have set are
    // given by hand.
    Renderer().CurrentCanvasSize = Root::Vector2(200, 100);
    Renderer().CurrentRenderViewport = Rect(0, 0, 200, 100);
    // Each piece of state is first set to the opposite of what is expected: depth test on, a depth
    // function other than GL_LEQUAL, a view matrix that is not the identity. CurrentDepth is set
    // along with the GL switch because it mirrors it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    Renderer().CurrentDepth = true;
    Renderer().Set_MatrixView(Matrix4x4::CreateTranslation(Root::Vector3(1, 2, 3)));
    Renderer().CurrentPhase = Phase::E_Draw;
    Renderer().Func_Prepare();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(Renderer().CurrentDepth);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    EXPECT_EQ(GLRect(GL_VIEWPORT), std::vector<GLint>({ 0, 0, 200, 100 }));
    EXPECT_TRUE(Renderer().MatrixView.IsIdentity());
    EXPECT_TRUE(Renderer().MatrixWorld.IsIdentity());
    // One unit is one pixel of the canvas, and z runs from ViewportMinZ to ViewportMaxZ.
    EXPECT_TRUE(Renderer().MatrixProjection == Matrix4x4::CreateOrthoRect(Rect(0, 0, 200, 100), 1.0f, 10000.0f));
    // The same call with the other phase: the state is the same two-dimensional one except that
    // blending is off, so that identifying colours reach the image unmixed.
    Renderer().CurrentPhase = Phase::E_HitTest;
    Renderer().Func_Prepare();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// ---- Matrices, viewport and the stored form ----

TEST_F(GLFrameFixture, SettersMarkTheirCachedProductsAndReadsRecomputeOnce)
{
    OpenGL::Renderer& renderer = Renderer();
    const Matrix4x4 some = Matrix4x4::CreateTranslation(Root::Vector3(1, 2, 3));
    // The lambdas capture nothing and so convert to plain function pointers. The four booleans are
    // the dirty flags expected after the setter has run.
    struct Case {
        const char* name;
        void (*set)(OpenGL::Renderer&, const Matrix4x4&);
        bool mvp, mv, nmv, nv;
    };
    const Case cases[] = {
        { "World", [](OpenGL::Renderer& r, const Matrix4x4& m) { r.Set_MatrixWorld(m); }, true, true, true, false },
        { "View", [](OpenGL::Renderer& r, const Matrix4x4& m) { r.Set_MatrixView(m); }, true, true, false, true },
        { "Projection", [](OpenGL::Renderer& r, const Matrix4x4& m) { r.Set_MatrixProjection(m); }, true, true, false,
            false },
        { "MVP", [](OpenGL::Renderer& r, const Matrix4x4& m) { r.Set_MatrixMVP(m); }, false, false, false, false },
        { "MV", [](OpenGL::Renderer& r, const Matrix4x4& m) { r.Set_MatrixMV(m); }, false, false, false, false },
        { "NMV", [](OpenGL::Renderer& r, const Matrix4x4& m) { r.Set_MatrixNMV(m); }, false, false, false, false },
        { "NV", [](OpenGL::Renderer& r, const Matrix4x4& m) { r.Set_MatrixNV(m); }, false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All flags start clean, so a flag found set was set by this setter.
        renderer.MatrixDirtyMVP = renderer.MatrixDirtyMV = renderer.MatrixDirtyNMV = renderer.MatrixDirtyNV = false;
        c.set(renderer, some);
        EXPECT_EQ(renderer.MatrixDirtyMVP, c.mvp);
        // World and view both feed MV and MVP. NMV comes from the world matrix alone and NV from
        // the view matrix alone, so each of those two leaves the other's normal matrix clean.
        // Storing a product directly marks nothing.
        EXPECT_EQ(renderer.MatrixDirtyMV, c.mv);
        EXPECT_EQ(renderer.MatrixDirtyNMV, c.nmv);
        EXPECT_EQ(renderer.MatrixDirtyNV, c.nv);
    }

    // The inverse of the world matrix, transposed, checked by the product with the world matrix.
    const Matrix4x4 world = Matrix4x4::Multiply(
        Matrix4x4::CreateScaling(Root::Vector3(2, 4, 8)), Matrix4x4::CreateTranslation(Root::Vector3(5, -3, 1)));
    // The scaling of 2, 4 and 8 is uneven on purpose: its inverse is 0.5, 0.25 and 0.125, so a
    // matrix that was merely copied or transposed would fail the product below.
    renderer.Set_MatrixWorld(world);
    const Matrix4x4 normal = renderer.Get_MatrixNMV();
    EXPECT_FALSE(renderer.MatrixDirtyNMV);
    // Transposing the normal matrix once more leaves the plain inverse, and world times its
    // inverse is the identity.
    EXPECT_TRUE(Matrix4x4::Multiply(world, normal.Transposed()).IsIdentity());
    // A second read takes the cache: a value stored into it is what comes back.
    renderer.Set_MatrixNMV(some);
    EXPECT_TRUE(renderer.Get_MatrixNMV() == some);
    // Setting the same world matrix again still marks the cache, which drops the stored value and
    // brings back the computed one.
    renderer.Set_MatrixWorld(world);
    EXPECT_TRUE(renderer.Get_MatrixNMV() == normal);

    // MVP takes MV as stored while MV is clean, and World x View once MV is dirty.
    const Matrix4x4 view = Matrix4x4::CreateTranslation(Root::Vector3(0, 0, 10));
    const Matrix4x4 projection = Matrix4x4::CreateScaling(Root::Vector3(3, 3, 3));
    renderer.Set_MatrixView(view);
    renderer.Set_MatrixProjection(projection);
    // Reading once brings the products up to date, so the flags set by the setters above do not
    // disturb the next steps.
    renderer.Get_MatrixMVP();
    renderer.Set_MatrixMV(some);
    // Storing MV does not mark MVP. The flag is set by hand, or the read would return the old
    // product.
    renderer.MatrixDirtyMVP = true;
    EXPECT_TRUE(renderer.Get_MatrixMVP() == Matrix4x4::Multiply(some, projection));
    renderer.MatrixDirtyMVP = true;
    // With MV dirty, the matrix stored in it is thrown away and computed again from world and
    // view.
    renderer.MatrixDirtyMV = true;
    EXPECT_TRUE(renderer.Get_MatrixMVP() == Matrix4x4::Multiply(Matrix4x4::Multiply(world, view), projection));
    EXPECT_TRUE(renderer.Get_MatrixNV() == view.Inverted());
    const Root::MatrixProjectionInfo info = renderer.Get_ProjectionInfo();
    EXPECT_TRUE(info.Matrix == renderer.MatrixMVP);
}

TEST_F(GLFrameFixture, TheViewportIsPlacedInsideTheRenderViewportFromTheBottom)
{
    ShowCurrent();
    OpenGL::Renderer& renderer = Renderer();
    // The canvas is 800 by 600 but is rendered into the right half of the target, as for one eye
    // of a pair. Widths are therefore halved (400 / 800) and heights kept (600 / 600).
    renderer.CurrentCanvasSize = Root::Vector2(800, 600);
    renderer.CurrentRenderViewport = Rect(400, 0, 400, 600);
    glEnable(GL_SCISSOR_TEST);
    struct Case {
        Rect viewport;
        std::vector<GLint> expected;
    };
    // GL counts y from the bottom. For Rect(0, 0, 400, 300) x is 400 + 0 * 0.5 = 400, the width
    // 400 * 0.5 = 200, and y is 600 - (0 + 300) = 300. For Rect(400, 300, 400, 300) x is 400 + 200
    // = 600 and y is 600 - 600 = 0.
    const Case cases[] = {
        { Rect(0, 0, 800, 600), { 400, 0, 400, 600 } },
        { Rect(0, 0, 400, 300), { 400, 300, 200, 300 } },
        { Rect(400, 300, 400, 300), { 600, 0, 200, 300 } },
    };
    for (const Case& c : cases) {
        renderer.Set_Viewport(c.viewport);
        EXPECT_EQ(renderer.Viewport, c.viewport);
        EXPECT_EQ(GLRect(GL_VIEWPORT), c.expected);
        // The scissor box follows the viewport, so clearing stays within the same rectangle too.
        EXPECT_EQ(GLRect(GL_SCISSOR_BOX), c.expected);
    }
    // Values a script gives that no pixel count holds: NaN is 0 pixels, the rest the nearest limit, and OpenGL takes
    // them without an error.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    // Only the scissor box is compared here, because GL silently limits a viewport's size to what
    // the implementation supports. In the second row y is 600 minus a huge height, which ends at
    // INT32_MIN.
    const struct {
        Rect viewport;
        std::vector<GLint> scissor;
    } extremes[] = {
        { Rect(nan, nan, nan, nan), { 0, 0, 0, 0 } },
        { Rect(0, 0, huge, huge), { 400, INT32_MIN, INT32_MAX, INT32_MAX } },
        { Rect(huge, 0, 800, 600), { INT32_MAX, 0, 400, 600 } },
    };
    for (const auto& c : extremes) {
        renderer.Set_Viewport(c.viewport);
        EXPECT_EQ(GLRect(GL_SCISSOR_BOX), c.scissor);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // Before any canvas size is known the rectangle is only stored.
    renderer.CurrentCanvasSize = Root::Vector2(0, 600);
    renderer.Set_Viewport(Rect(1, 2, 3, 4));
    EXPECT_EQ(renderer.Viewport, Rect(1, 2, 3, 4));
    EXPECT_EQ(GLRect(GL_SCISSOR_BOX), extremes[2].scissor);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLFrameFixture, TheStoredFormRoundTripsAndAppliesOnlyWhatDiffers)
{
    ShowCurrent();
    OpenGL::Renderer& renderer = Renderer();
    // Canvas and render viewport are equal, so the mapping is one to one and only y is turned
    // over.
    renderer.CurrentCanvasSize = Root::Vector2(100, 100);
    renderer.CurrentRenderViewport = Rect(0, 0, 100, 100);
    renderer.Set_Viewport(Rect(10, 20, 30, 40));
    renderer.ViewportMinZ = 2;
    renderer.ViewportMaxZ = 500;
    renderer.CurrentPhase = Phase::E_HitTest;
    renderer.Set_MatrixWorld(Matrix4x4::CreateTranslation(Root::Vector3(7, 8, 9)));
    renderer.GlobalShaderDefinesChanged = true;

    QEN::SerialXMLWrite writer;
    renderer.Serialize(&writer);
    String xml;
    writer.Print(xml);
    const QENTest::TempFolder folder;
    const String path = folder.File("renderer-stored.xml");
    {
        std::ofstream file(path);
        file << xml;
    }
    // An outside parser checks that the text is well-formed XML. With --noout it prints nothing
    // unless it has a complaint.
    EXPECT_EQ(FrameShell("xmllint --noout " + path), "") << xml;
    // The phase is stored by name, not by number. xmllint ends its answer with a line break.
    EXPECT_EQ(FrameShell("xmllint --xpath 'string(//@CurrentPhase)' " + path), "HitTest\n") << xml;
    EXPECT_EQ(FrameShell("xmllint --xpath 'string(//Viewport/@Width)' " + path), "30\n") << xml;

    String binary;
    QEN::SerialBinaryWrite binaryWriter(&binary);
    renderer.Serialize(&binaryWriter);

    // Both forms read into a fresh renderer give the values back, the matrix through its setter.
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form == 0 ? "XML" : "binary");
        QEN::StrongPtr<OpenGL::Renderer> read = OpenGL::Renderer::Func__New();
        // Cleared first, so that finding it set after the read proves the world matrix went
        // through its setter and not straight into the field.
        read->MatrixDirtyNMV = false;
        if (form == 0) {
            QEN::SerialXMLRead reader;
            reader.Parse(xml);
            read->Serialize(&reader);
        } else {
            // The reader takes a pointer to a string it may change, so it gets a copy and the
            // original stays whole.
            String data = binary;
            QEN::SerialBinaryRead reader(&data);
            read->Serialize(&reader);
        }
        EXPECT_EQ(read->CurrentPhase, Phase::E_HitTest);
        EXPECT_EQ(read->Viewport, Rect(10, 20, 30, 40));
        EXPECT_EQ(read->ViewportMinZ, 2.0f);
        EXPECT_EQ(read->ViewportMaxZ, 500.0f);
        EXPECT_TRUE(read->MatrixWorld == renderer.MatrixWorld);
        EXPECT_TRUE(read->MatrixDirtyNMV);
        EXPECT_TRUE(read->GlobalShaderDefinesChanged);
    }

    // A stored viewport equal to the current one leaves GL alone; another one is applied.
    glViewport(1, 2, 3, 4);
    {
        QEN::SerialXMLRead reader;
        reader.Parse(xml);
        renderer.Serialize(&reader);
    }
    // The viewport was set behind the renderer's back. Had the setter run, these four numbers
    // would have been replaced.
    EXPECT_EQ(GLRect(GL_VIEWPORT), std::vector<GLint>({ 1, 2, 3, 4 }));
    // Written to the field directly, which changes no GL state but makes the stored value differ.
    // Reading then applies it: y becomes 100 - (20 + 40) = 40.
    renderer.Viewport = Rect(0, 0, 1, 1);
    {
        QEN::SerialXMLRead reader;
        reader.Parse(xml);
        renderer.Serialize(&reader);
    }
    EXPECT_EQ(GLRect(GL_VIEWPORT), std::vector<GLint>({ 10, 40, 30, 40 }));
}

TEST_F(GLFrameFixture, CopiesCompareEveryFieldAndAHitTestColourNeedsResults)
{
    QEN::StrongPtr<OpenGL::Renderer> copy = QEN::StaticCast<OpenGL::Renderer>(Renderer().AbstractClone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(*copy == Renderer());
    // A single changed field must be enough to make the two unequal.
    copy->CurrentVRScale = 99;
    EXPECT_TRUE(*copy != Renderer());
    // Overwrite takes over the fields of the other renderer, the changed one included.
    copy->Overwrite(GUI::ActiveRenderer);
    EXPECT_TRUE(*copy == Renderer());
    copy = nullptr;

    QEN::LogCapture capture;
    Renderer().CurrentHitTestColor = Color(1, 2, 3, 255);
    // No current window: warned black, not a stop.
    EXPECT_EQ(Renderer().Get_CurrentHitTestColor(), Color(0, 0, 0, 255));
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Warning, "No hit-test color provided!")) << capture.Text();
    ShowCurrent();
    // There is a current window now, but it has no results, so the colour set above belongs to
    // nothing and black is returned again.
    EXPECT_EQ(Renderer().Get_CurrentHitTestColor(), Color(0, 0, 0, 255));
    Renderer().RendererWindows[0]->HitTestResults.push_back(OpenGL::HitTestResult());
    // With one result in the window's list the colour is passed through as it was set.
    EXPECT_EQ(Renderer().Get_CurrentHitTestColor(), Color(1, 2, 3, 255));
}

// ---- Surfaces ----

TEST_F(GLFrameFixture, ASurfaceWithoutImageHasRenderbuffersOfItsSizeAndRestoresTheBindings)
{
    ShowCurrent();
    // Creating a surface binds objects of its own. With bindings other than 0 in place beforehand,
    // putting them back can be told apart from merely unbinding.
    GLuint outerFramebuffer = 0;
    GLuint outerRenderbuffer = 0;
    glGenFramebuffers(1, &outerFramebuffer);
    glGenRenderbuffers(1, &outerRenderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, outerFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, outerRenderbuffer);

    QEN::StrongPtr<OpenGL::Surface> surface = OpenGL::Surface::Func__New2(256, 128);
    EXPECT_NE(surface->Framebuffer, 0);
    EXPECT_NE(surface->RenderbufferColor, 0);
    EXPECT_NE(surface->RenderbufferDepth, 0);
    EXPECT_EQ(surface->Width, 256);
    EXPECT_EQ(surface->Height, 128);
    // Without an image there is no texture, so the weak pointer leads to nothing.
    EXPECT_FALSE(surface->RFTexture.lock());
    GLint value = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(GLuint(value), outerFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &value);
    EXPECT_EQ(GLuint(value), outerRenderbuffer);

    struct Case {
        int32_t name;
        GLint format;
    };
    // A format of 0 marks the depth buffer. Its exact format is left to the driver, so the test
    // asks only that it has some depth bits.
    for (const Case& c : { Case { surface->RenderbufferColor, GL_RGBA8 }, Case { surface->RenderbufferDepth, 0 } }) {
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(c.name));
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &value);
        EXPECT_EQ(value, 256);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &value);
        EXPECT_EQ(value, 128);
        if (c.format) {
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &value);
            EXPECT_EQ(value, c.format);
        } else {
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &value);
            EXPECT_GT(value, 0);
        }
    }
    // Both are unbound before they are deleted, so the test leaves GL with its default bindings.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &outerRenderbuffer);
    glDeleteFramebuffers(1, &outerFramebuffer);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLFrameFixture, ASurfaceOnAnImageAttachesItsTexture)
{
    ShowCurrent();
    QEN::StrongPtr<Root::Image> colour
        = OpenGL::Func_CreateTexture(100, 50, int32_t(OpenGL::Enum_Format::E_RGBA), true, Color(1, 2, 3, 4));
    ASSERT_TRUE(colour);
    auto* texture = dynamic_cast<OpenGL::RFTexture*>(colour->Get_RFTexture().lock().Ptr());
    ASSERT_TRUE(texture);
    QEN::StrongPtr<OpenGL::Surface> surface = OpenGL::Surface::Func__New2(256, 128, colour);
    EXPECT_EQ(surface->RenderbufferColor, 0);
    EXPECT_NE(surface->RenderbufferDepth, 0);
    // The size comes from the image, 100 by 50, and not from the 256 by 128 that was asked for.
    // The depth renderbuffer, checked further down, does have the requested width.
    EXPECT_EQ(surface->Width, 100);
    EXPECT_EQ(surface->Height, 50);
    EXPECT_EQ(surface->RFTexture.lock().Ptr(), texture);
    GLint value = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(surface->Framebuffer));
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &value);
    // GL itself reports which object is attached, so this shows a real attachment and not just
    // matching fields.
    EXPECT_EQ(value, texture->Handle);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(surface->RenderbufferDepth));
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &value);
    EXPECT_EQ(value, 256);

    QEN::StrongPtr<Root::Image> depth
        = OpenGL::Func_CreateTexture(64, 64, int32_t(OpenGL::Enum_Format::E_DEPTH_COMPONENT));
    ASSERT_TRUE(depth);
    QEN::StrongPtr<OpenGL::Surface> shadow = OpenGL::Surface::Func__New2(64, 64, depth);
    // A depth texture takes the place of the depth renderbuffer, and no colour is stored at all.
    EXPECT_EQ(shadow->RenderbufferColor, 0);
    EXPECT_EQ(shadow->RenderbufferDepth, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(shadow->Framebuffer));
    glGetIntegerv(GL_DRAW_BUFFER0, &value);
    // A framebuffer without a colour attachment needs its draw buffer set to GL_NONE, since
    // desktop GL could otherwise treat it as incomplete.
    EXPECT_EQ(value, GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Making it current expires the image's other formats: its texture is about to change.
    Renderer().Set_CurrentSurface(surface);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, surface->Framebuffer);
    // An empty pointer means no surface, and drawing goes back to the window.
    Renderer().Set_CurrentSurface(QEN::WeakPtr<OpenGL::Surface>());
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLFrameFixture, AQueuedErrorIsAWarningNamingTheFirstGuardedCall)
{
    ShowCurrent();
    // No program in use: GL_INVALID_OPERATION.
    glUseProgram(0);
    // The error is left in GL's queue on purpose. It is found by the first guarded call in the
    // surface's constructor, which is why the message names a call that did nothing wrong.
    glUniform1f(0, 1.0f);
    QEN::LogCapture capture;
    QEN::StrongPtr<OpenGL::Surface> surface = OpenGL::Surface::Func__New2(16, 16);
    // An error from earlier does not stop the surface from being made.
    EXPECT_NE(surface->Framebuffer, 0);
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Warning,
        "OpenGL Previous Error #502: glGetIntegerv(GL_FRAMEBUFFER_BINDING, (GLint*)&oldFramebuffer)"))
        << capture.Text();
    // The error is reported once. Reading it took it out of the queue, so the guarded calls after
    // it find nothing.
    EXPECT_EQ(capture.Count(), 1u) << capture.Text();
}

TEST_F(GLFrameFixture, OnlyTheSurfaceThatMadeItsObjectsDeletesThem)
{
    ShowCurrent();
    QEN::StrongPtr<OpenGL::Surface> made = OpenGL::Surface::Func__New2(32, 32);
    // Copied out, because the names are still needed for questions to GL after the surface is
    // gone.
    const auto framebuffer = GLuint(made->Framebuffer);
    const auto colour = GLuint(made->RenderbufferColor);

    // A clone and a surface read from the stored form name the same objects and delete none of them.
    QEN::StrongPtr<QEN::Abstract> clone = made->AbstractClone();
    String xml;
    {
        // The writer holds the object it walks.
        QEN::SerialXMLWrite writer;
        made->Serialize(&writer);
        writer.Print(xml);
    }
    QEN::StrongPtr<OpenGL::Surface> stored = OpenGL::Surface::Func__New();
    {
        QEN::SerialXMLRead reader;
        reader.Parse(xml);
        // Reading fills in the names of existing objects but creates none, so this surface does
        // not own what it names.
        stored->Serialize(&reader);
    }
    EXPECT_EQ(stored->Framebuffer, made->Framebuffer);
    // And one whose names a script invented.
    QEN::StrongPtr<OpenGL::Surface> invented = OpenGL::Surface::Func__New();
    // These numbers were not handed out by GL in this test. Deleting by field value alone would
    // reach for objects that the surface has nothing to do with.
    invented->Framebuffer = 987654;
    invented->RenderbufferDepth = 987655;
    // Begins before the three are released, so an attempt to delete would be seen in the log as
    // well as in GL.
    QEN::LogCapture capture;
    clone = nullptr;
    stored = nullptr;
    invented = nullptr;
    EXPECT_TRUE(glIsFramebuffer(framebuffer));
    EXPECT_TRUE(glIsRenderbuffer(colour));
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();

    // The maker deletes them; being bound, the binding becomes 0.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The last reference goes, and the destructor deletes the objects. The context must still be
    // current at this point.
    made = nullptr;
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsRenderbuffer(colour));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Debug, "Deleting framebuffer " + std::to_string(framebuffer)))
        << capture.Text();
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Debug, "Deleting color renderbuffer " + std::to_string(colour)))
        << capture.Text();

    // Another surface's destruction leaves the binding as it was.
    QEN::StrongPtr<OpenGL::Surface> kept = OpenGL::Surface::Func__New2(8, 8);
    QEN::StrongPtr<OpenGL::Surface> dropped = OpenGL::Surface::Func__New2(8, 8);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(kept->Framebuffer));
    // Here the deleted framebuffer is not the bound one, so GL has no reason to reset the binding
    // and the destructor must not do so either.
    dropped = nullptr;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, kept->Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// ---- Bindings that depart from plain field access ----

TEST_F(GLFrameFixture, RendererAndWindowBindingsCallTheirSettersWhereTheyMust)
{
    ShowCurrent();
    struct Case {
        const char* chunk;
        const char* expected;
    };
    // The chunks run in order on the same renderer, so what one stores is there for the next. A
    // few results need working out: 0.5 becomes 0 because the number is cut to an integer before
    // it is tested, an empty Canvas pointer is still a userdata and not nil, and -65536 is opaque
    // red, 0xFFFF0000, read as a signed 32-bit number.
    const Case cases[] = {
        // Plain stores: the phase as an unsigned 32-bit value, booleans as 0 and 1.
        { "local r = GUI.ActiveRenderer r.CurrentPhase = -1 return r.CurrentPhase", "4294967295" },
        { "local r = GUI.ActiveRenderer r.MatrixDirtyNV = 2 return r.MatrixDirtyNV", "1" },
        { "local r = GUI.ActiveRenderer r.MatrixDirtyNV = 0.5 return r.MatrixDirtyNV", "0" },
        // The world matrix's setter marks the normal matrix; a stored product marks nothing.
        { "local r = GUI.ActiveRenderer r.MatrixDirtyNMV = 0 r.MatrixWorld = Root.Matrix4x4() return r.MatrixDirtyNMV",
            "1" },
        { "local r = GUI.ActiveRenderer r.MatrixDirtyMVP = 0 r.MatrixMV = Root.Matrix4x4() return r.MatrixDirtyMVP",
            "0" },
        // The viewport's setter applies it at once.
        { "local r = GUI.ActiveRenderer r.CurrentCanvasSize = Root.Vector2(100, 100) "
          "r.CurrentRenderViewport = Root.Rect(0, 0, 100, 100) r.Viewport = Root.Rect(0, 0, 50, 50) return 'set'",
            "set" },
        { "local w = OpenGL.RendererWindow() w.HitTested = 2 return w.HitTested", "1" },
        { "local w = OpenGL.RendererWindow() return type(w.Canvas) .. ' ' .. tostring(w.Canvas == nil)",
            "userdata false" },
        { "return OpenGL.HitTestResult(OpenGL.Surface._New(), 2, Root.Color(255, 0, 0, 255)).Color", "-65536" },
        { "local s = OpenGL.Surface._New() s.Width = 5 return s.Framebuffer .. ' ' .. s.Width", "0 5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(Eval(c.chunk), c.expected);
    }
    // The chunk that set the viewport could return only a word, so its effect is read from GL
    // here: y is 100 - (0 + 50) = 50. None of the later chunks touches the viewport.
    EXPECT_EQ(GLRect(GL_VIEWPORT), std::vector<GLint>({ 0, 50, 50, 50 }));
}
