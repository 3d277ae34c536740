// The renderer's VR steps in the frame tick under the test display: the emulated eyes side by side on the window
// with DebugVR, and the real eye passes, hand poses and head joint over a back-end put in the window context.
#include "API/GUI/Canvas.h"
#include "API/GUI/Config.h"
#include "API/GUI/Container.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/GLWindowContext.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/OpenGL/Surface.h"
#include "API/OpenGL/VRBackend.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Engine/Engine.h"
#include "Engine/FrameTick.h"
#include "GUI/GUIHandles.gen.h"
#include "OpenGLTestTree.h"
#include "Platform/GLContext.h"
#include "TestPaths.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using Root::Color;
using Root::Enum_LogLevel;
using Root::Matrix4x4;
using Root::Rect;
using Toolkit::Testing::Settle;
using Phase = OpenGL::Renderer::Enum_RenderPhase;

namespace {

// One millisecond in the nanoseconds the tick clock counts in, so TickAfter(10) moves the clock by
// 10,000,000.
constexpr int64_t kFrameMs = 1000000;

// Time stands still unless a test moves it. Sleep adds the requested time instead of blocking, so
// code that waits for a later moment gets there at once and the tests take the same path on a slow
// machine.
class HandClock : public QEN::TickClock {
public:
    int64_t Now() override { return now; }
    void Sleep(int64_t nanoseconds) override { now += nanoseconds; }
    int64_t now = 1000 * kFrameMs;
};

// What a native Draw handler saw, one entry per call.
struct DrawCall {
    // The fields hold the renderer's state as it was during the call. Reading it after the tick
    // would not do, as the passes of one frame overwrite each other's values.
    Phase phase;
    float drawInterval;
    const QEN::Abstract* canvas;
    const QEN::Abstract* context;
    Rect area;
    // Asked from GL itself, not from the renderer; 0 is the window's own framebuffer.
    GLint framebuffer;
    bool vrEnabled;
    bool vrEmulated;
    int32_t eye;
    Rect fov;
    Rect renderViewport;
    // Both pixels are filled only by an eye's Draw pass and stay empty for the shadow map and
    // normal passes.
    std::vector<uint8_t> leftPixel;
    std::vector<uint8_t> rightPixel;
};
// Global because the Draw handler is a plain function pointer without a user argument. Tests empty
// it right before the tick whose calls they count.
std::vector<DrawCall> g_drawCalls;
// Does not own the config. SetUp points it at the current test's config so that a test can change
// VRSupport before its window is built.
OpenGL::Config* g_glConfig = nullptr;

// The cast is unchecked: it holds only while the active GUI renderer is the OpenGL one.
OpenGL::Renderer& ActiveGL()
{
    return *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
}

// Runs once per render phase and pass. It first copies the state the renderer set up for this
// call, then paints and samples the window if the call is an eye's Draw pass.
void RecordDraw(const QEN::StrongPtr<Root::Instance>&, const QEN::StrongPtr<QEN::Abstract>& canvas,
    const QEN::StrongPtr<QEN::Abstract>& context, const Rect& area)
{
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    auto* target = static_cast<GUI::Canvas*>(canvas.Ptr());
    OpenGL::Renderer& gl = ActiveGL();
    // The initialiser goes by position, so its values must keep the order of DrawCall's fields;
    // the two empty braces at the end are the pixels.
    DrawCall call { gl.CurrentPhase, target->DrawInterval, canvas.Ptr(), context.Ptr(), area, framebuffer,
        gl.CurrentVREnabled, gl.CurrentVREmulated, gl.CurrentVREyeIndex, gl.CurrentVREyeFOV, gl.CurrentRenderViewport,
        {}, {} };
    if (gl.CurrentPhase == Phase::E_Draw && gl.CurrentVREnabled) {
        // Each eye clears its own viewport (the scissor follows it) in its own colour.
        glEnable(GL_SCISSOR_TEST);
        if (gl.CurrentVREyeIndex == 0)
            glClearColor(1, 0, 0, 1);
        else
            glClearColor(0, 0, 1, 1);
        // glClear ignores the viewport and obeys only the scissor. Without the scissor test the
        // right eye's clear would turn the left half blue as well.
        glClear(GL_COLOR_BUFFER_BIT);
        call.leftPixel.resize(4);
        call.rightPixel.resize(4);
        // On the 200 by 100 canvas x 40 lies in the left eye's half (0 to 99) and x 160 in the
        // right eye's (100 to 199). During the left eye's pass the right half is not drawn yet, so
        // the tests look at the right pixel only after the second eye.
        glReadPixels(40, 50, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, call.leftPixel.data());
        glReadPixels(160, 50, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, call.rightPixel.data());
    }
    g_drawCalls.push_back(call);
}

// Builds a whole engine, project and OpenGL plugin for each test and takes them down again. Much
// of that state is global, so whatever SetUp or a test changes has to be put back in TearDown or
// it leaks into the next test.
class GLVRFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument 0 keeps a value that is already in the environment, so a run can
        // choose its own. Both are set before the toolkit starts, ahead of any GL context.
        setenv("MESA_SHADER_CACHE_DIR", (QENTest::ProgramFolder() + "/mesa-shader-cache").c_str(), 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Skipping returns from SetUp here, with nothing below built. TearDown still runs, which
        // is why it checks gAPI first.
        if (!Toolkit::gui_gtk_backend::start())
            GTEST_SKIP() << "no display";
        Root::gSystemLogOptions = Root::SystemLogOptions();
        QENTest::RegisterRootGUIAndOpenGL();
        m_engine = std::make_unique<QEN::Engine>();
        // The global is a bare pointer into m_engine; TearDown clears it before the engine is
        // deleted.
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        // Tick entries run once the application has started.
        m_engine->mAppStarted = true;

        QEN::StrongPtr<OpenGL::Config> glConfig = OpenGL::Config::Func__New();
        // No runtime is contacted unless a test puts its own back-end in.
        glConfig->VRSupport = OpenGL::Enum_VRSystem(0);
        g_glConfig = glConfig.Ptr();
        project = QENTest::StartGLTestProject(glConfig);
        // The previous clock is kept so TearDown can put it back: m_clock dies with the fixture.
        m_previousClock = QEN::SetTickClock(&m_clock);
        // Each fixture's clock begins again at 1000 ms, so the tick must not keep times it noted
        // under an earlier test's clock.
        QEN::GetFrameTickState() = QEN::FrameTickState();
        OpenGL::Func_PluginInit();
        g_drawCalls.clear();
    }

    void TearDown() override
    {
        if (!QEN::gAPI)
            return;
        // The windows go first, while the engine, the project and the OpenGL plugin they were made
        // with are still there.
        for (QEN::StrongPtr<GUI::Window>& shown : windows)
            shown->Func_Destroy();
        windows.clear();
        GUI::Windows.clear();
        OpenGL::Func_PluginTerminate();
        // One more GUI tick and a settle let pending work of the destroyed windows run before the
        // clock, ticks and project are taken away.
        GUI::Func_Tick();
        Settle();
        QEN::SetTickClock(m_previousClock);
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        Root::SystemInfo::GetTicks().clear();
        Root::SystemInfo::Set_AppProject(nullptr);
        project = nullptr;
        // From here on nothing may reach the engine through the global; the type data and the
        // shared API tree are released after it.
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::gSystemLogOptions = Root::SystemLogOptions();
        // These are statics that outlive the fixture, so they are set back by hand for the next
        // test.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
        Root::SystemInfo::TickInterval = 0.0;
        // Drops the factory a test may have installed, so that later windows do not get its
        // back-end.
        OpenGL::GLWindowContext::SetBackendFactory(nullptr);
    }

    OpenGL::Renderer& Renderer() { return ActiveGL(); }

    // A canvas drawn by OpenGL whose Draw event is the recording native handler.
    static QEN::StrongPtr<GUI::Canvas> GLCanvas(const String& name, float width, float height)
    {
        QEN::StrongPtr<GUI::Canvas> canvas = GUI::Canvas::Func__New();
        canvas->Name = name;
        canvas->Renderer = GUI::Canvas::Enum_CanvasRenderer::E_OpenGL;
        canvas->Set_Size(Root::Vector2(width, height));
        // The script has an empty text; what runs on Draw is the native function put into it on
        // the next line.
        canvas->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal), nullptr, "");
        canvas->evt_Draw->m_DrawFunction = &RecordDraw;
        return canvas;
    }

    // Puts the canvases in one container and shows them in a 600 by 400 window. The canvases may
    // already draw while the window settles, so callers clear g_drawCalls afterwards.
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
        window->Func_Show();
        Settle(10);
        // Keeps the window alive until TearDown destroys it.
        windows.push_back(window);
        return window;
    }

    // One frame of the frame tick, this long after the previous one.
    void TickAfter(int64_t milliseconds)
    {
        // The clock moves before the tick, so the tick sees the full interval as elapsed.
        m_clock.now += milliseconds * kFrameMs;
        Root::SystemInfo::Tick();
    }

    HandClock m_clock;
    QEN::TickClock* m_previousClock = nullptr;
    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> project;
    std::vector<QEN::StrongPtr<GUI::Window>> windows;
};

// A runtime that wants every frame: fixed eye poses and fields of view, a tracked left hand only.
class EyeBackend : public OpenGL::VRBackend {
public:
    // Returning false for any hand but 0 stands for an untracked hand; the pose is then left
    // untouched.
    bool GetPose(int32_t hand, OpenGL::VRPose& pose) override
    {
        if (hand != 0)
            return false;
        pose = {};
        // Every axis has its own value, so a swapped axis or a wrong sign shows in the result. The
        // squared length is 0.95, not 1, so the exact comparison in the test would also notice a
        // normalisation.
        pose.Orientation[0] = 0.1f;
        pose.Orientation[1] = 0.2f;
        pose.Orientation[2] = 0.3f;
        pose.Orientation[3] = 0.9f;
        pose.Position[0] = 1.0f;
        pose.Position[1] = 2.0f;
        pose.Position[2] = 3.0f;
        return true;
    }
    OpenGL::VRResult Initialize(int32_t, const String&) override { return OpenGL::VRResult::Of(0); }
    void Shutdown(bool) override { }
    OpenGL::VRResult Restart() override { return OpenGL::VRResult::Of(0); }
    OpenGL::VRFrameResult BeginFrame() override { return { OpenGL::VRResult::Of(0), true }; }
    void BeginEye(int32_t eye, OpenGL::VREyeView& view) override
    {
        // Eye 0 gets x 0 and eye 1 gets x 100. The renderer has no other word of this viewport
        // than GL's own state.
        glViewport(eye * 100, 0, 100, 100);
        // The eyes are not placed evenly around 0: their middle is x 0.1, so a head position that
        // was merely left at the origin would fail the test.
        view.Position[0] = eye == 0 ? -0.1f : 0.3f;
        view.Position[1] = 1.5f;
        // Only w is written; the other components stay as the caller passed them.
        view.Orientation[3] = 1.0f;
        view.FieldOfView[0] = -0.5f;
        // Gives 0.25 for the left eye and 0.5 for the right, so the test can tell whose field of
        // view it got.
        view.FieldOfView[1] = 0.25f * float(eye + 1);
        view.FieldOfView[2] = 0.75f;
        view.FieldOfView[3] = -0.625f;
        ++eyes;
    }
    OpenGL::VRResult EndEye(int32_t) override { return OpenGL::VRResult::Of(0); }
    OpenGL::VRResult SubmitFrame() override
    {
        ++submits;
        return OpenGL::VRResult::Of(0);
    }
    OpenGL::VRResult PollEvents() override { return OpenGL::VRResult::Of(0); }
    bool NeedsRestart() override { return false; }
    uint32_t GetCurrentFramebuffer() override { return 0; }
    OpenGL::VRResult GetStatus() override { return OpenGL::VRResult::Of(0); }
    bool IsActive() override { return true; }
    std::vector<OpenGL::VRPose> GetLeftHandJoints() override { return {}; }
    std::vector<OpenGL::VRPose> GetRightHandJoints() override { return {}; }

    int eyes = 0;
    int submits = 0;
};

// Does not own the back-end: the factory hands ownership on, so the pointer is good only as long
// as the window context keeps it.
EyeBackend* g_eyeBackend = nullptr;

// Scaling floats such as 0.1 and 0.3 by 100 leaves rounding errors, so these positions are
// compared with a tolerance instead of exactly.
void ExpectNearVector(const Root::Vector3& actual, const Root::Vector3& expected)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-4f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-4f);
}

} // namespace

TEST_F(GLVRFixture, DebugVRDrawsTheEmulatedEyesSideBySideWithoutANormalPass)
{
    Root::gSystemLogOptions.DebugVR = true;
    QEN::StrongPtr<GUI::Canvas> canvas = GLCanvas("Eyes", 200, 100);
    canvas->VREnabled = true;
    // A limit this high keeps the 10 ms step from being held back, whether or not the window is
    // active.
    canvas->FramerateMaximum = 1000;
    canvas->FramerateMaximumInactive = 1000;
    Renderer().CurrentVROffset = Root::Vector3(1, 2, 3);
    Show({ canvas });
    // Forgets what was drawn while the window came up, so the counts below belong to one tick.
    g_drawCalls.clear();
    TickAfter(10);
    // One shadow map call and one Draw call per eye; a normal pass would make it four.
    ASSERT_EQ(g_drawCalls.size(), 3u);
    EXPECT_EQ(g_drawCalls[0].phase, Phase::E_ShadowMap);
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye);
        // Entry 0 is the shadow map, so eye 0 is entry 1 and eye 1 is entry 2.
        const DrawCall& call = g_drawCalls[size_t(eye + 1)];
        EXPECT_EQ(call.phase, Phase::E_Draw);
        EXPECT_TRUE(call.vrEnabled);
        EXPECT_TRUE(call.vrEmulated);
        EXPECT_EQ(call.eye, eye);
        EXPECT_EQ(call.renderViewport, Rect(eye == 0 ? 0.0f : 100.0f, 0, 100, 100));
        EXPECT_EQ(call.framebuffer, 0);
    }
    // The right eye's pass does not clear: both halves are on the window.
    const std::vector<uint8_t> red { 255, 0, 0, 255 };
    const std::vector<uint8_t> blue { 0, 0, 255, 255 };
    EXPECT_EQ(g_drawCalls[1].leftPixel, red);
    EXPECT_EQ(g_drawCalls[2].leftPixel, red);
    EXPECT_EQ(g_drawCalls[2].rightPixel, blue);
    const Rect& leftFov = g_drawCalls[1].fov;
    // The angles are in radians: 52 degrees outwards and 45 inwards, mirrored between the eyes,
    // with 48 up and 50 down.
    EXPECT_FLOAT_EQ(leftFov.Get_Left(), -0.9075712f);
    const Rect& rightFov = g_drawCalls[2].fov;
    EXPECT_FLOAT_EQ(rightFov.Get_Left(), -0.7853982f);
    EXPECT_FLOAT_EQ(rightFov.Get_Right(), 0.9075712f);
    EXPECT_FLOAT_EQ(rightFov.Y, 0.8377581f);
    EXPECT_FLOAT_EQ(rightFov.Get_Bottom(), -0.8726646f);
    // Y holds the upper angle and the bottom is below it, so the height is -0.8726646 - 0.8377581,
    // about -1.71.
    EXPECT_LT(rightFov.Height, 0.0f);
    EXPECT_TRUE(canvas->VRActive);
    EXPECT_TRUE(canvas->VREmulated);
    // The enabled flag is cleared once the eyes are drawn, while the emulated flag lasts until a
    // frame without emulation, as checked at the end of this test.
    EXPECT_FALSE(Renderer().CurrentVREnabled);
    EXPECT_TRUE(Renderer().CurrentVREmulated);
    // No runtime position: every eye sits at the offset, and so does the head.
    ASSERT_EQ(Renderer().CurrentVRPositions.size(), 5u);
    EXPECT_EQ(Renderer().CurrentVRPositions[0], Root::Vector3(1, 2, 3));
    EXPECT_EQ(Renderer().CurrentVREyePosition, Root::Vector3(1, 2, 3));

    // Without DebugVR the next frame is a normal pass again.
    Root::gSystemLogOptions.DebugVR = false;
    g_drawCalls.clear();
    TickAfter(10);
    // The shadow map and one normal Draw pass.
    ASSERT_EQ(g_drawCalls.size(), 2u);
    EXPECT_FALSE(g_drawCalls[1].vrEnabled);
    EXPECT_FALSE(Renderer().CurrentVREmulated);
}

TEST_F(GLVRFixture, ARuntimeFrameDrawsBothEyesThenTheNormalPassAndConvertsPoses)
{
    // Built before the window, which makes its back-ends through the factory.
    g_glConfig->VRSupport = OpenGL::Enum_VRSystem(1);
    OpenGL::GLWindowContext::SetBackendFactory([](int32_t) {
        auto backend = std::make_unique<EyeBackend>();
        // The bare pointer is taken before the move, which leaves the local empty.
        g_eyeBackend = backend.get();
        return std::unique_ptr<OpenGL::VRBackend>(std::move(backend));
    });
    QEN::StrongPtr<GUI::Canvas> canvas = GLCanvas("Headset", 200, 100);
    canvas->VREnabled = true;
    canvas->FramerateMaximum = 1000;
    canvas->FramerateMaximumInactive = 1000;
    Renderer().CurrentVRScale = 100.0f;
    Renderer().CurrentVROffset = Root::Vector3(0, 0, 10);
    Show({ canvas });
    ASSERT_NE(g_eyeBackend, nullptr);
    g_drawCalls.clear();
    TickAfter(10);
    // The shadow map, two eyes and the normal pass, in that order.
    ASSERT_EQ(g_drawCalls.size(), 4u);
    EXPECT_EQ(g_drawCalls[1].eye, 0);
    EXPECT_TRUE(g_drawCalls[1].vrEnabled);
    EXPECT_FALSE(g_drawCalls[1].vrEmulated);
    // The viewport the eye bound is read back from GL.
    EXPECT_EQ(g_drawCalls[1].renderViewport, Rect(0, 0, 100, 100));
    EXPECT_EQ(g_drawCalls[2].renderViewport, Rect(100, 0, 100, 100));
    EXPECT_FLOAT_EQ(g_drawCalls[2].fov.Get_Right(), 0.5f);
    EXPECT_FLOAT_EQ(g_drawCalls[2].fov.Get_Bottom(), -0.625f);
    // The normal pass follows the real one.
    EXPECT_FALSE(g_drawCalls[3].vrEnabled);
    EXPECT_EQ(g_drawCalls[3].renderViewport, Rect(0, 0, 200, 100));
    // Counted since the back-end was made, not since the tick, so this also shows that no runtime
    // frame ran while the window was being shown.
    EXPECT_EQ(g_eyeBackend->eyes, 2);
    EXPECT_EQ(g_eyeBackend->submits, 1);

    OpenGL::Renderer& gl = Renderer();
    ASSERT_EQ(gl.CurrentVRPositions.size(), 5u);
    // (1, 2, 3) in the runtime's space: (-3, 1, 2) scaled by 100, plus the offset.
    EXPECT_EQ(gl.CurrentVRPositions[3], Root::Vector3(-300, 100, 210));
    // The runtime's (x, y, z, w) becomes (z, -x, -y, w): 0.1, 0.2, 0.3, 0.9 turns into 0.3, -0.1,
    // -0.2, 0.9. The offset and scale do not touch it.
    EXPECT_EQ(gl.CurrentVROrientations[3], Root::Vector4(0.3f, -0.1f, -0.2f, 0.9f));
    // The right hand is not tracked: its entry is left as it was.
    EXPECT_EQ(gl.CurrentVRPositions[4], Root::Vector3());
    // Eyes at (-0.1, 1.5, 0) and (0.3, 1.5, 0): engine (0, -10, 150) and (0, 30, 150) from the offset.
    ExpectNearVector(gl.CurrentVRPositions[1], Root::Vector3(0, -10, 160));
    ExpectNearVector(gl.CurrentVRPositions[2], Root::Vector3(0, 30, 160));
    // The head is the middle of the eyes: (-10 + 30) / 2 gives 10.
    ExpectNearVector(gl.CurrentVRPositions[0], Root::Vector3(0, 10, 160));
    EXPECT_EQ(gl.CurrentVROrientations[0], Root::Vector4(0, 0, 0, 1));
}
