// The OpenXR back-end over the system's loader with the test runtime behind XR_RUNTIME_JSON and the core
// validation layer enabled, in a pbuffer GL context of either binding, plus the loader without any runtime.
#include "API/OpenGL/GLWindowContext.h"
#include "API/OpenGL/OpenXRBackendInternal.h"
#include "Base/LogCapture.h"
#include "Platform/GLContext.h"
#include "TestPaths.h"
#include "fake-openxr/FakeOpenXRControl.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using OpenGL::GLGraphicsBinding;
using OpenGL::OpenXRBackend;
using OpenGL::VRFrameResult;
using OpenGL::VRPose;
using OpenGL::VRResult;

// The test display, without Xlib's header and its macros.
extern "C" {
// C linkage makes the linker resolve this by name alone to Xlib's function. The display comes back
// as an untyped pointer, which is how the GL and OpenXR code under test takes it.
void* XOpenDisplay(const char* name);
}

namespace {

// The system's core validation layer (1.0.20) does not know the EGL binding as a next structure of the session's
// create info and refuses the session: it checks the calls up to the session.
void EnableValidation()
{
    // The loader reads this variable when an instance is created, so a test has to call this
    // before Initialize. TearDown removes it again, which keeps the layer out of the tests that
    // don't ask for it.
    setenv("XR_ENABLE_API_LAYERS", "XR_APILAYER_LUNARG_core_validation", 1);
}

// One connection for the whole run: the EGL display made on it outlives each test's shared context.
void* TestDisplay()
{
    // The static keeps a failed connection too: if the first call gets null, each later test sees
    // null and skips without trying again.
    static void* display = XOpenDisplay(nullptr);
    return display;
}

// These two texts have to match the player's warning, and differ only in the binding they name.
// ARuntimeRefusingTheContextsBindingFailsWithOneWarning picks one by its parameter.
constexpr const char* kGLXRefused
    = "VR is off: the OpenXR runtime does not render into an OpenGL context made through GLX.";
constexpr const char* kEGLRefused
    = "VR is off: the OpenXR runtime does not render into an OpenGL context made through EGL.";

// The shared context is made first, of the binding the test asks for (GLX, as the display offers it to every
// window, unless EGL is asked for); the window contexts then take the binding it has, as a canvas after another does.
class OpenXRFixture : public ::testing::Test {
protected:
    // A skip or a failed assertion here returns before the later members are set, and GoogleTest
    // still runs TearDown, so that has to cope with null members.
    void SetUp() override
    {
        m_display = TestDisplay();
        if (!m_display)
            GTEST_SKIP() << "no display";
        // The loader finds its runtime through this variable, so it is set before any back-end is
        // initialised. Tests that need a missing runtime unset it again themselves.
        setenv("XR_RUNTIME_JSON", (QENTest::ProgramFolder() + "/fake-openxr/runtime.json").c_str(), 1);
        // A value inherited from the shell that started the run must not leak into the tests.
        unsetenv("FAKE_XR_BINDINGS");
        // The test runtime's script and record outlive a single test. Without this, counts such as
        // SessionsCreated would carry over from the test before.
        FakeXRReset();
        std::string error;
        // Need() is virtual and chooses the binding. The call works because SetUp runs on the
        // complete object; from the fixture's constructor it would reach the base version and
        // ignore the derived fixtures.
        m_shared = Platform::GLCreateSurface(m_display, 0, false, Need(), nullptr, &error);
        ASSERT_NE(m_shared, nullptr) << error;
        // Starting at -1 makes a constructor that never writes its result fail the check below.
        int32_t result = -1;
        // A window context that wants VR, with no back-end of its own.
        m_context = std::make_unique<OpenGL::GLWindowContext>(m_display, 0, true, &result, false, false, false, 1, "");
        ASSERT_EQ(result, 0);
    }
    // The order runs from user to provider: the back-end works with the handles of the window
    // context's binding, so it goes first, and the shared context goes last. The surface is
    // released from the thread before it is destroyed.
    void TearDown() override
    {
        m_backend.reset();
        m_context.reset();
        if (m_shared) {
            Platform::GLReleaseCurrent();
            Platform::GLDestroySurface(m_shared);
        }
        OpenGL::DeleteSharedGLContext();
        unsetenv("XR_RUNTIME_JSON");
        unsetenv("XR_ENABLE_API_LAYERS");
    }
    // The derived fixtures override this to choose the binding. Any ends up as GLX on the test
    // display, which the parameterised tests assert before relying on it.
    virtual Platform::GLBindingNeed Need() const { return Platform::GLBindingNeed::Any; }

    // Makes a fresh, uninitialised back-end with the window context's handles. The new object is
    // built before the assignment destroys the old one, so a test that makes a second back-end
    // resets m_backend first when the old teardown must be over by then. References returned
    // earlier dangle after this call.
    OpenXRBackend& Backend()
    {
        m_backend = std::make_unique<OpenXRBackend>();
        m_backend->SetGraphicsBinding(m_context->GetBinding());
        return *m_backend;
    }

    // Initialised, with the READY event handled so the session runs.
    OpenXRBackend& Running()
    {
        OpenXRBackend& backend = Backend();
        // EXPECT is used in this method because GoogleTest's ASSERT macros return without a value
        // and so can't be used in a function that returns one.
        const VRResult result = backend.Initialize(1, "VR test");
        EXPECT_TRUE(result.Success) << result.Code;
        // One poll is enough: by default the test runtime queues READY when the session is
        // created, and a poll handles one state change. Input is not part of this promise; tests
        // that read it poll once more.
        EXPECT_TRUE(backend.PollEvents().Success);
        EXPECT_TRUE(backend.IsActive());
        return backend;
    }

    // Refers to the runtime's live state, so a test can change it after Running() and the next
    // call into the runtime follows the change.
    FakeXR::Script& Script() { return *FakeXRScript(); }
    FakeXR::Record& Record() { return *FakeXRRecord(); }

    // Borrowed from TestDisplay(), so the fixture doesn't close it.
    void* m_display = nullptr;
    // Owned by the fixture and freed by hand in TearDown. It stays null if SetUp skipped or failed
    // first.
    Platform::GLSurface* m_shared = nullptr;
    std::unique_ptr<OpenGL::GLWindowContext> m_context;
    std::unique_ptr<OpenXRBackend> m_backend;
};

class OpenXREGLFixture : public OpenXRFixture {
protected:
    Platform::GLBindingNeed Need() const override { return Platform::GLBindingNeed::EGL; }
};

class OpenXRBindingFixture : public OpenXRFixture, public ::testing::WithParamInterface<Platform::GLBindingNeed> {
protected:
    Platform::GLBindingNeed Need() const override { return GetParam(); }
};

// Adds each comparison as 0 or 1. Entries of other levels, errors included, don't count.
size_t CountWarnings(const QEN::LogCapture& capture)
{
    size_t count = 0;
    for (const QEN::LogRecord& entry : capture.Entries())
        count += entry.level == QEN::LogLevel::E_Warning;
    return count;
}

} // namespace

TEST_F(OpenXRFixture, TheExtensionsFollowWhatTheRuntimeOffersAndJointsNeedHandTracking)
{
    {
        OpenXRBackend& backend = Running();
        EXPECT_EQ(
            Record().EnabledExtensions, (std::vector<std::string> { "XR_EXT_hand_tracking", "XR_KHR_opengl_enable" }));
        EXPECT_TRUE(backend.IsHandTrackingSupported());
        EXPECT_EQ(Record().HandTrackersCreated, 2);
        EXPECT_EQ(backend.GetLeftHandJoints().size(), 26u);
        // The joints are located when they are asked for, so this takes effect without another
        // poll.
        Script().UntrackedJoints = { 0, 5, 25 };
        const std::vector<VRPose> joints = backend.GetRightHandJoints();
        // Untracked joints are left out and not replaced by a placeholder: 26 - 3 = 23. An index
        // into the result is therefore not a joint number. The runtime puts the joint's number in
        // x: with 0 and 5 gone the list starts 1, 2, 3, 4, 6, so entry 0 holds 1 and entry 4 holds
        // 6.
        ASSERT_EQ(joints.size(), 23u);
        EXPECT_EQ(joints[0].Position[0], 1.0f);
        EXPECT_EQ(joints[4].Position[0], 6.0f);
    }
    // The block above ends the life of the first reference. The old back-end is then torn down
    // before the reset, so its last calls don't end up in the new record.
    m_backend.reset();
    FakeXRReset();
    Script().OfferHandTracking = false;
    OpenXRBackend& backend = Running();
    EXPECT_EQ(Record().EnabledExtensions, (std::vector<std::string> { "XR_KHR_opengl_enable" }));
    EXPECT_FALSE(backend.IsHandTrackingSupported());
    EXPECT_EQ(Record().HandTrackersCreated, 0);
    // Without the extension the joint calls give an empty list instead of failing, so callers need
    // no check of their own.
    EXPECT_TRUE(backend.GetLeftHandJoints().empty());
    EXPECT_TRUE(backend.GetRightHandJoints().empty());
}

// Whichever binding the first canvas gave the shared context, the session renders into it: GLX through the OpenGL
// extension's Xlib binding, EGL through the EGL extension.
TEST_P(OpenXRBindingFixture, TheSessionRendersIntoTheSharedContextThroughTheBindingOfItsKind)
{
    // The parameter Any stands for GLX here; the next assertion stops the test if the display gave
    // something else.
    const bool glx = GetParam() == Platform::GLBindingNeed::Any;
    ASSERT_EQ(Platform::GLSharedBinding(), glx ? Platform::GLBinding::GLX : Platform::GLBinding::EGL);
    const GLGraphicsBinding& binding = m_context->GetBinding();
    EXPECT_EQ(binding.Binding, glx ? GLGraphicsBinding::Kind::GLX : GLGraphicsBinding::Kind::EGL);
    if (glx)
        EnableValidation();
    OpenXRBackend& backend = Running();
    // The whole list is compared, order included: EGL adds its extension after the OpenGL one and
    // doesn't replace it.
    std::vector<std::string> extensions = { "XR_EXT_hand_tracking", "XR_KHR_opengl_enable" };
    if (!glx)
        extensions.push_back("XR_MNDX_egl_enable");
    EXPECT_EQ(Record().EnabledExtensions, extensions);
    EXPECT_EQ(Record().SessionsCreated, 1);
    EXPECT_EQ(Record().SawXlibBinding, glx);
    EXPECT_EQ(Record().SawEGLBinding, !glx);
    if (glx) {
        // The runtime must receive the very handles the shared and window contexts use, not merely
        // valid ones.
        EXPECT_EQ(Record().XlibDisplay, m_display);
        EXPECT_EQ(Record().XlibContext, binding.Context);
        EXPECT_EQ(Record().XlibDrawable, binding.Drawable);
        EXPECT_TRUE(Record().XlibContextCurrent);
    } else {
        EXPECT_EQ(Record().EGLContext, binding.Context);
        EXPECT_EQ(Record().EGLDisplay, binding.Display);
    }
    // The runtime's images, made in the context, take each eye's drawing.
    ASSERT_TRUE(backend.BeginFrame().ShouldRender);
    for (int32_t eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye);
        OpenGL::VREyeView view;
        // BeginEye leaves the eye's framebuffer bound, which is why the plain GL calls below draw
        // into and read from the runtime's image.
        backend.BeginEye(eye, view);
        EXPECT_NE(view.ColorTexture, 0u);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // Red carries the eye's number, so eye 0 reads back 0 and eye 1 reads back 255. Green is
        // 255 for both, which tells a cleared image from an untouched black one.
        glClearColor(float(eye), 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], eye == 0 ? 0 : 255);
        EXPECT_EQ(pixel[1], 255);
        EXPECT_TRUE(backend.EndEye(eye).Success);
    }
    EXPECT_TRUE(backend.SubmitFrame().Success);
    ASSERT_EQ(Record().EndedFrames.size(), 1u);
    // The pair is the number of layers and the number of views: one projection layer with a view
    // for each eye.
    EXPECT_EQ(Record().EndedFrames[0], std::make_pair(1u, 2u));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The generator gives the runs readable names; otherwise they would be numbered, and Any would not
// show that it means GLX.
INSTANTIATE_TEST_SUITE_P(Bindings, OpenXRBindingFixture,
    ::testing::Values(Platform::GLBindingNeed::Any, Platform::GLBindingNeed::EGL),
    [](const ::testing::TestParamInfo<Platform::GLBindingNeed>& info) {
        return info.param == Platform::GLBindingNeed::Any ? std::string("GLX") : std::string("EGL");
    });

// A runtime that cannot render into the context's binding: Initialize fails with the runtime's own result, and the
// player says once why VR stays off, however often the window context retries.
TEST_P(OpenXRBindingFixture, ARuntimeRefusingTheContextsBindingFailsWithOneWarning)
{
    // The two refusals come at different steps. GLX keeps its extension and has the session
    // refused, while EGL lacks the extension altogether, hence the two result codes expected
    // below.
    const bool glx = GetParam() == Platform::GLBindingNeed::Any;
    if (glx)
        Script().AcceptXlib = false;
    else
        Script().OfferEGL = false;
    QEN::LogCapture capture;
    OpenXRBackend& backend = Backend();
    const VRResult result = backend.Initialize(1, "VR test");
    EXPECT_EQ(result.Code, glx ? XR_ERROR_GRAPHICS_DEVICE_INVALID : XR_ERROR_EXTENSION_NOT_PRESENT);
    EXPECT_FALSE(result.Success);
    EXPECT_TRUE(backend.NeedsRestart());
    EXPECT_EQ(Record().SessionsCreated, 0);
    // Together with Initialize this makes three failed attempts, against which exactly one warning
    // is counted at the end.
    EXPECT_FALSE(backend.Restart().Success);
    EXPECT_FALSE(backend.Restart().Success);
    EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Warning, glx ? kGLXRefused : kEGLRefused)) << capture.Text();
    EXPECT_EQ(CountWarnings(capture), 1u) << capture.Text();
}

// A runtime that takes the binding says nothing, and neither does a missing runtime (its retries are silent).
TEST_F(OpenXRFixture, AnAcceptedBindingOrAMissingRuntimeLogsNoWarning)
{
    QEN::LogCapture capture;
    // The context is GLX, so a runtime that refuses only EGL must neither stop the session nor
    // cause a warning.
    Script().AcceptEGL = false;
    Running();
    // The working back-end is taken down while the variable still names its runtime; only then is
    // the runtime taken away.
    m_backend.reset();
    unsetenv("XR_RUNTIME_JSON");
    EXPECT_FALSE(Backend().Initialize(1, "VR test").Success);
    EXPECT_EQ(CountWarnings(capture), 0u) << capture.Text();
}

TEST_F(OpenXREGLFixture, ARuntimeWithoutEGLFailsInitializeWithItsOwnResult)
{
    // Validation can stay on with EGL here because the missing extension ends Initialize before a
    // session's create info is passed.
    EnableValidation();
    Script().OfferEGL = false;
    const VRResult result = Backend().Initialize(1, "VR test");
    EXPECT_EQ(result.Code, XR_ERROR_EXTENSION_NOT_PRESENT);
    EXPECT_FALSE(result.Success);
    EXPECT_TRUE(m_backend->NeedsRestart());
    EXPECT_EQ(m_backend->GetStatus().Code, XR_ERROR_EXTENSION_NOT_PRESENT);
}

// Each case starts from the working binding and spoils one part of it, while the context handle
// itself stays valid. A context alone is therefore not enough for a session.
TEST_F(OpenXRFixture, AContextWithoutTheHandlesOfItsBindingMakesNoSession)
{
    struct Case {
        const char* what;
        GLGraphicsBinding::Kind kind;
        bool display;
        bool drawable;
    };
    const Case cases[] = {
        { "no binding, a context alone", GLGraphicsBinding::Kind::None, true, true },
        { "GLX without a drawable", GLGraphicsBinding::Kind::GLX, true, false },
        { "GLX without a display", GLGraphicsBinding::Kind::GLX, false, true },
        { "EGL without a display", GLGraphicsBinding::Kind::EGL, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeXRReset();
        GLGraphicsBinding binding = m_context->GetBinding();
        binding.Binding = c.kind;
        if (!c.display)
            binding.Display = nullptr;
        if (!c.drawable)
            binding.Drawable = 0;
        m_backend = std::make_unique<OpenXRBackend>();
        m_backend->SetGraphicsBinding(binding);
        const VRResult result = m_backend->Initialize(1, "VR test");
        EXPECT_EQ(result.Code, XR_ERROR_GRAPHICS_DEVICE_INVALID);
        EXPECT_FALSE(result.Success);
        EXPECT_EQ(Record().SessionsCreated, 0);
        // With neither binding seen by the runtime, the error is shown to come from the back-end's
        // own check, before the runtime is asked for a session.
        EXPECT_FALSE(Record().SawEGLBinding);
        EXPECT_FALSE(Record().SawXlibBinding);
    }
}

TEST_F(OpenXRFixture, ARefusedProfileFailsInitializeAndStopsTheLaterSuggestions)
{
    Script().RefusedProfile = "/interaction_profiles/htc/vive_controller";
    const VRResult result = Backend().Initialize(1, "VR test");
    EXPECT_EQ(result.Code, XR_ERROR_PATH_UNSUPPORTED);
    // The refused profile is third in the order and is not recorded, so two entries show both that
    // the earlier suggestions went through and that nothing followed the refusal.
    EXPECT_EQ(Record().SuggestedProfiles,
        (std::vector<std::string> {
            "/interaction_profiles/khr/simple_controller", "/interaction_profiles/oculus/touch_controller" }));
    // SuggestedBindings runs parallel to SuggestedProfiles, so 1 is the touch controller and 0 the
    // simple one. An entry is the action's name, a space and the input path. The fixed positions
    // checked here shift if a binding is inserted before them.
    ASSERT_EQ(Record().SuggestedBindings.size(), 2u);
    EXPECT_EQ(Record().SuggestedBindings[1].size(), 16u);
    EXPECT_EQ(Record().SuggestedBindings[1][2], "a_button /user/hand/right/input/a/click");
    EXPECT_EQ(Record().SuggestedBindings[0][1], "hand_pose /user/hand/right/input/grip/pose");
}

TEST_F(OpenXRFixture, AllFiveProfilesAreSuggestedAndTheIndexControllerHasNoXOrY)
{
    Running();
    ASSERT_EQ(Record().SuggestedProfiles.size(), 5u);
    EXPECT_EQ(Record().SuggestedProfiles[4], "/interaction_profiles/microsoft/motion_controller");
    // Entry 3 belongs to the fourth suggested profile, the index controller.
    const std::vector<std::string>& index = Record().SuggestedBindings[3];
    EXPECT_EQ(index.size(), 16u);
    for (const std::string& binding : index)
        EXPECT_EQ(binding.find("x_button"), std::string::npos) << binding;
    EXPECT_EQ(index[4], "a_button /user/hand/left/input/a/click");
    // The fields are name, shown name, action type and number of subaction paths. The types are
    // OpenXR's: 1 is boolean, 2 is float, 4 is a pose. The order matters to callers of GetButton
    // and GetAxis: among the buttons y_button has index 3, among the floats thumbstick_y has index
    // 3.
    EXPECT_EQ(Record().Actions,
        (std::vector<std::string> { "hand_pose/Hand Pose/4/2", "a_button/A Button/1/2", "b_button/B Button/1/2",
            "x_button/X Button/1/2", "y_button/Y Button/1/2", "thumbstick_button/Thumbstick Button/1/2",
            "trigger/Trigger/2/2", "squeeze/Squeeze/2/2", "thumbstick_x/ThumbstickX/2/2",
            "thumbstick_y/ThumbstickY/2/2" }));
}

TEST_F(OpenXRFixture, TheRuntimesOrderOfFormatsDecides)
{
    struct Case {
        std::vector<int64_t> formats;
        int64_t chosen;
    };
    // The first format in the runtime's list that the back-end accepts wins. The sRGB format is
    // passed over although it comes first, RGBA16F beats RGBA8 when listed before it, and a list
    // with nothing acceptable gives 0.
    const Case cases[] = {
        { { 0x8C43 /* GL_SRGB8_ALPHA8 */, GL_RGBA8, GL_RGBA16F }, GL_RGBA8 },
        { { GL_RGBA16F, GL_RGBA8 }, GL_RGBA16F },
        { { 0x8C43 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        m_backend.reset();
        FakeXRReset();
        Script().Formats = c.formats;
        // The result is left unchecked because the cases differ only in the format; the record
        // then holds one entry for each eye's swapchain.
        Backend().Initialize(1, "VR test");
        EXPECT_EQ(m_backend->GetColorFormat(), c.chosen);
        EXPECT_EQ(Record().SwapchainFormats, (std::vector<int64_t> { c.chosen, c.chosen }));
    }
}

TEST_F(OpenXRFixture, AFrameDrawsBothEyesIntoTheSwapchainImagesAndEndsWithOneProjectionLayer)
{
    OpenXRBackend& backend = Running();
    const VRFrameResult frame = backend.BeginFrame();
    ASSERT_TRUE(frame.Result.Success);
    ASSERT_TRUE(frame.ShouldRender);
    for (int32_t eye = 0; eye < 2; ++eye) {
        OpenGL::VREyeView view;
        backend.BeginEye(eye, view);
        EXPECT_TRUE(view.Result.Success);
        EXPECT_NE(view.ColorTexture, 0u);
        EXPECT_EQ(view.Viewport[2], 64);
        EXPECT_EQ(view.Viewport[3], 48);
        // The runtime places the eyes 0.06 apart around the origin, so swapped eyes would show as
        // a wrong sign.
        EXPECT_FLOAT_EQ(view.Position[0], eye == 0 ? -0.03f : 0.03f);
        EXPECT_FLOAT_EQ(view.FieldOfView[0], -0.8f);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), backend.GetCurrentFramebuffer());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        GLint depthType = 0;
        glGetFramebufferAttachmentParameteriv(
            GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
        // The depth attachment has to be a texture; a renderbuffer would also make the framebuffer
        // complete, so the check above doesn't cover this.
        EXPECT_EQ(depthType, GL_TEXTURE);
        EXPECT_TRUE(backend.EndEye(eye).Success);
    }
    EXPECT_TRUE(backend.SubmitFrame().Success);
    ASSERT_EQ(Record().EndedFrames.size(), 1u);
    EXPECT_EQ(Record().EndedFrames[0], std::make_pair(1u, 2u));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenXRFixture, APositionWithoutOrientationGivesNoViewsAndAFrameWithoutLayers)
{
    OpenXRBackend& backend = Running();
    // A view needs both a valid position and a valid orientation. One alone is no error, so the
    // result stays a success and only ShouldRender turns false.
    Script().ViewStateFlags = XR_VIEW_STATE_POSITION_VALID_BIT;
    const VRFrameResult frame = backend.BeginFrame();
    EXPECT_TRUE(frame.Result.Success);
    EXPECT_FALSE(frame.ShouldRender);
    // OpenXR wants each begun frame ended, even with nothing drawn. SubmitFrame therefore still
    // runs and ends it with no layers and no views.
    EXPECT_TRUE(backend.SubmitFrame().Success);
    ASSERT_EQ(Record().EndedFrames.size(), 1u);
    EXPECT_EQ(Record().EndedFrames[0], std::make_pair(0u, 0u));

    // Views that cannot be located: the failure is reported and nothing is drawn or submitted.
    Script().ViewStateFlags = 0xF;
    Script().LocateViewsResult = XR_ERROR_TIME_INVALID;
    const VRFrameResult failed = backend.BeginFrame();
    EXPECT_EQ(failed.Result.Code, XR_ERROR_TIME_INVALID);
    EXPECT_FALSE(failed.ShouldRender);
    EXPECT_TRUE(backend.SubmitFrame().Success);
    ASSERT_EQ(Record().EndedFrames.size(), 2u);
    EXPECT_EQ(Record().EndedFrames[1], std::make_pair(0u, 0u));
}

TEST_F(OpenXRFixture, EachPollHandlesOneStateChangeAndSyncsInputOnlyOnceTheQueueIsEmpty)
{
    // Holds back the READY event, so the session exists but has not begun and the test can queue
    // the states itself.
    Script().ReadyOnCreate = false;
    OpenXRBackend& backend = Backend();
    ASSERT_TRUE(backend.Initialize(1, "VR test").Success);
    EXPECT_FALSE(backend.IsActive());
    EXPECT_EQ(backend.BeginFrame().Result.Code, -6);
    // Both events are queued before the first poll, which handles READY and must leave STOPPING
    // for the second.
    FakeXRQueueState(XR_SESSION_STATE_READY);
    FakeXRQueueState(XR_SESSION_STATE_STOPPING);
    Script().ActionStates["a_button /user/hand/left"] = { true, 1.0f };
    Script().ActionStates["hand_pose /user/hand/left"] = { true, 0.0f };
    EXPECT_TRUE(backend.PollEvents().Success);
    EXPECT_TRUE(backend.IsActive());
    EXPECT_EQ(Record().SessionsBegun, 1);
    // The STOPPING event was still queued: no input yet.
    EXPECT_FALSE(backend.GetButton(0, 0));
    // This poll handles STOPPING and ends the session, so the SubmitFrame after it has to fail.
    EXPECT_TRUE(backend.PollEvents().Success);
    EXPECT_FALSE(backend.IsActive());
    EXPECT_EQ(Record().SessionsEnded, 1);
    EXPECT_EQ(backend.SubmitFrame().Success, false);
    // Loss pending asks for a restart, exiting withdraws it.
    FakeXRQueueState(XR_SESSION_STATE_LOSS_PENDING);
    backend.PollEvents();
    EXPECT_TRUE(backend.NeedsRestart());
    FakeXRQueueState(XR_SESSION_STATE_EXITING);
    backend.PollEvents();
    EXPECT_FALSE(backend.NeedsRestart());
}

TEST_F(OpenXRFixture, ButtonsAxesAndHandPosesComeFromTheActionStates)
{
    OpenXRBackend& backend = Running();
    // A key is the action and the hand; the pair is whether the action is active and its value.
    // Actions not named here read as released.
    Script().ActionStates = {
        { "a_button /user/hand/right", { true, 1.0f } },
        { "b_button /user/hand/right", { false, 1.0f } },
        { "y_button /user/hand/left", { true, 1.0f } },
        { "trigger /user/hand/left", { true, 0.75f } },
        { "thumbstick_y /user/hand/right", { true, -0.5f } },
        { "squeeze /user/hand/right", { false, 0.9f } },
        { "hand_pose /user/hand/right", { true, 0.0f } },
    };
    // The poll in Running() was spent on READY. This one finds the queue empty and so syncs the
    // input.
    EXPECT_TRUE(backend.PollEvents().Success);
    EXPECT_TRUE(backend.GetButton(1, 0));
    // An inactive action reads as released or zero whatever value it carries: b_button has 1.0 and
    // gives false, and squeeze has 0.9 and gives 0.0 further down.
    EXPECT_FALSE(backend.GetButton(1, 1));
    EXPECT_TRUE(backend.GetButton(0, 3));
    EXPECT_FALSE(backend.GetButton(0, 0));
    EXPECT_EQ(backend.GetAxis(0, 0), 0.75f);
    EXPECT_EQ(backend.GetAxis(1, 3), -0.5f);
    EXPECT_EQ(backend.GetAxis(1, 1), 0.0f);
    EXPECT_EQ(backend.IsHandActive(0), 0);
    EXPECT_EQ(backend.IsHandActive(1), 1);

    struct Case {
        XrSpaceLocationFlags flags;
        XrResult result;
        bool written;
    };
    // A pose needs both valid bits and exactly XR_SUCCESS. XR_SESSION_LOSS_PENDING is a positive
    // code that OpenXR counts as success, so a test for mere non-failure would let the last case
    // through.
    const Case cases[] = {
        { 0xF, XR_SUCCESS, true },
        { XR_SPACE_LOCATION_ORIENTATION_VALID_BIT, XR_SUCCESS, false },
        { XR_SPACE_LOCATION_POSITION_VALID_BIT, XR_SUCCESS, false },
        { 0xF, XR_SESSION_LOSS_PENDING, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Script().HandLocationFlags = c.flags;
        Script().LocateSpaceResult = c.result;
        VRPose pose;
        // A marker the runtime never returns: if GetPose gives false, the caller's pose must be
        // left as it was, so 9.0 stays. Otherwise the runtime's 1.2 replaces it.
        pose.Position[1] = 9.0f;
        EXPECT_EQ(backend.GetPose(1, pose), c.written);
        EXPECT_FLOAT_EQ(pose.Position[1], c.written ? 1.2f : 9.0f);
    }
}

TEST_F(OpenXRFixture, ALongNameIsCutToTheFieldWithItsTerminatorAtACharacterBoundary)
{
    struct Case {
        std::string name;
        std::string expected;
    };
    const std::string ascii(200, 'n');
    // Two-byte characters: 127 bytes would split the 64th, so 126 are kept.
    std::string twoByte;
    for (int index = 0; index < 100; ++index)
        twoByte += "\xC3\xA9";
    // The field has 128 bytes, one of them for the terminator, so 200 letters are cut to 127. An
    // empty name becomes a single space, because OpenXR doesn't accept an empty application name.
    const Case cases[] = {
        { ascii, ascii.substr(0, 127) },
        { twoByte, twoByte.substr(0, 126) },
        { "", " " },
        { "Short", "Short" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.size());
        m_backend.reset();
        FakeXRReset();
        EnableValidation();
        Backend().Initialize(1, c.name);
        const std::string& field = Record().ApplicationNameField;
        // The record keeps the whole field with its padding. The c_str() below then reads up to
        // the first zero byte, so a missing terminator would show as 128 characters.
        ASSERT_EQ(field.size(), 128u);
        EXPECT_EQ(std::string(field.c_str()), c.expected);
        EXPECT_EQ(m_backend->GetApplicationName(), c.expected);
    }
}

TEST_F(OpenXRFixture, InstanceLossRestartsThroughTheWindowContextAfterFiveSecondsOfFrames)
{
    int32_t result = -1;
    // Unlike the fixture's window context, this one has a back-end of its own, so the restart is
    // driven by its PollEvents and the frame times passed in.
    OpenGL::GLWindowContext context(m_display, 0, true, &result, false, true, false, 1, "Lossy");
    ASSERT_EQ(result, 0);
    ASSERT_NE(context.GetCurrentBackend(), nullptr);
    EXPECT_TRUE(context.PollEvents(0.01).Success);
    EXPECT_TRUE(context.GetStatus().Success);
    EXPECT_TRUE(context.BeginFrame().ShouldRender);
    EXPECT_TRUE(context.SwapAndSubmit().Success);
    FakeXRQueueInstanceLoss();
    // This poll takes in the loss. The next one brings the wait to about four seconds, which is
    // too short, so it reports 1 and no second session is made.
    context.PollEvents(0.01);
    EXPECT_EQ(context.PollEvents(4.0).Code, 1);
    EXPECT_EQ(Record().SessionsCreated, 1);
    // The restart keeps the instance and builds a new session, which the runtime announces READY.
    EXPECT_TRUE(context.PollEvents(1.0).Success);
    EXPECT_EQ(Record().SessionsCreated, 2);
    EXPECT_EQ(Record().InstancesCreated, 1);
    EXPECT_TRUE(context.GetCurrentBackend()->IsActive());
    EXPECT_FALSE(context.GetCurrentBackend()->NeedsRestart());
}

TEST_F(OpenXRFixture, NamedReferenceSpacesAndTheirPoses)
{
    const XrReferenceSpaceCreateInfo rotated = OpenXRBackend::GetReferenceSpaceCreateInfo("stageleftrotated");
    EXPECT_EQ(rotated.referenceSpaceType, XR_REFERENCE_SPACE_TYPE_STAGE);
    // A turn around the y axis has the sine of half its angle as the quaternion's y, so 0.5233
    // means a turn of about 1.047 radians, or 60 degrees.
    EXPECT_FLOAT_EQ(rotated.poseInReferenceSpace.orientation.y, std::sin(0.5233333706855774f));
    EXPECT_FLOAT_EQ(rotated.poseInReferenceSpace.position.y, 0.5f);
    EXPECT_EQ(OpenXRBackend::GetReferenceSpaceCreateInfo("ViewFront").poseInReferenceSpace.position.z, -2.0f);
    EXPECT_THROW(OpenXRBackend::GetReferenceSpaceCreateInfo("Ceiling"), std::invalid_argument);
    OpenXRBackend& backend = Backend();
    // The lookups above are static and need no back-end, but creating the spaces needs a session,
    // so before Initialize this returns an error.
    EXPECT_EQ(backend.CreateNamedReferenceSpaces(), XrResult(-6));
    backend.Initialize(1, "VR test");
    EXPECT_EQ(backend.CreateNamedReferenceSpaces(), XR_SUCCESS);
    EXPECT_EQ(backend.GetNamedSpaceCount(), 7u);
}

TEST_F(OpenXRFixture, WithoutARuntimeInitializeFailsAndTheWindowContextWaits)
{
    unsetenv("XR_RUNTIME_JSON");
    const VRResult result = Backend().Initialize(1, "VR test");
    EXPECT_FALSE(result.Success);
    EXPECT_LT(result.Code, 0);
    int32_t created = -1;
    OpenGL::GLWindowContext context(m_display, 0, true, &created, true, true, false, 1, "No runtime");
    // A missing runtime is no failure of the window context: it is created without a back-end and
    // can still be polled and asked for frames.
    EXPECT_EQ(created, 0);
    EXPECT_EQ(context.GetCurrentBackend(), nullptr);
    EXPECT_FALSE(context.BeginFrame().ShouldRender);
    // Five seconds are enough to reach a retry. It finds no runtime either, and the context still
    // reports 0 instead of an error.
    EXPECT_EQ(context.PollEvents(5.0).Code, 0);
    EXPECT_EQ(Record().InstancesCreated, 0);
}
