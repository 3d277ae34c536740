// The VR layer without a canvas: the window context's choice, retry rule and forwarding over fake back-ends, the
// shared input queries, the OpenVR back-end over a fake runtime, and the OpenXR back-end over the system's loader
// with the test runtime (and the core validation layer) in a pbuffer GL context.
#include "API/OpenGL/VRBackend.h"
#include "API/OpenGL/GLWindowContext.h"
#include "API/OpenGL/OpenVRBackend.h"
#include "API/OpenGL/OpenXRBackendInternal.h"
#include "Platform/GLContext.h"
#include "fake-openxr/FakeOpenXRControl.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

using OpenGL::GLWindowContext;
using OpenGL::VRBackend;
using OpenGL::VRFrameResult;
using OpenGL::VRPose;
using OpenGL::VRResult;

// The system's OpenXR loader keeps a few objects of each instance for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by name when a program is built with it. Leaks whose
    // stack passes through a module of this name are dropped from its report, and leaks elsewhere
    // still count.
    return "leak:libopenxr_loader\n";
}

// The test display, without Xlib's header and its macros.
extern "C" {
// Declared by hand with a void pointer in place of the Display type, which links because C linkage
// carries no types. Xlib's headers define Success as a macro, which would clash with the member
// VRResult has of that name.
void* XOpenDisplay(const char* name);
}

namespace {

// A back-end that answers from its fields and counts its calls.
class ScriptedBackend : public VRBackend {
public:
    bool GetPose(int32_t hand, VRPose& pose) override
    {
        if (hand != 0)
            return false;
        pose.Position[0] = 1.0f;
        return true;
    }
    VRResult Initialize(int32_t origin, const String& name) override
    {
        ++initializes;
        lastOrigin = origin;
        m_applicationName = name;
        return VRResult::Of(available ? 0 : -2);
    }
    void Shutdown(bool) override { ++shutdowns; }
    VRResult Restart() override
    {
        ++restarts;
        // A failed restart leaves the wish for another one standing, so the window context tries
        // again after its next wait; a success clears it.
        needsRestart = !available;
        return VRResult::Of(available ? 0 : -2);
    }
    VRFrameResult BeginFrame() override { return { VRResult::Of(0), true }; }
    void BeginEye(int32_t eye, OpenGL::VREyeView& view) override { view.Viewport[2] = 100 + eye; }
    // The answers below carry different numbers, 7 for EndEye, 8 for SubmitFrame and 3 for
    // PollEvents, so a test can tell from a code which call the window context passed on.
    VRResult EndEye(int32_t) override { return VRResult::Of(7); }
    VRResult SubmitFrame() override { return VRResult::Of(8); }
    VRResult PollEvents() override
    {
        ++polls;
        return VRResult::Of(3);
    }
    bool NeedsRestart() override { return needsRestart; }
    uint32_t GetCurrentFramebuffer() override { return 42; }
    VRResult GetStatus() override { return { -2, false, "status text" }; }
    bool IsActive() override { return active; }
    std::vector<VRPose> GetLeftHandJoints() override { return std::vector<VRPose>(2); }
    std::vector<VRPose> GetRightHandJoints() override { return std::vector<VRPose>(3); }

    void SetInput(int32_t hand, int32_t button, bool value) { m_buttons[hand][button] = value; }
    void SetAxis(int32_t hand, int32_t axis, float value) { m_axes[hand][axis] = value; }

    bool available = false;
    bool needsRestart = false;
    bool active = true;
    int initializes = 0;
    int restarts = 0;
    int polls = 0;
    int shutdowns = 0;
    int32_t lastOrigin = -1;
};

// The fakes a window context made, by kind.
std::map<int32_t, ScriptedBackend*> g_made;
// Read when a fake is made, so a test fills it before it creates a context. A kind without an
// entry starts unavailable. Kind 0 is the OpenXR back-end and kind 1 the OpenVR one.
std::map<int32_t, bool> g_availableAtStart;

class VRContextFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static void* display = XOpenDisplay(nullptr);
        m_display = display;
        if (!m_display)
            GTEST_SKIP() << "no display";
        g_made.clear();
        g_availableAtStart.clear();
    }
    void TearDown() override
    {
        // The contexts own the back-ends and go first, while the shared GL context still exists;
        // that one is deleted last.
        m_contexts.clear();
        GLWindowContext::SetBackendFactory(nullptr);
        OpenGL::DeleteSharedGLContext();
    }

    void UseFakes()
    {
        // The window context takes ownership of each fake and g_made keeps a plain pointer, valid
        // as long as that context lives. A second context replaces the entries of the first.
        GLWindowContext::SetBackendFactory([](int32_t kind) {
            auto backend = std::make_unique<ScriptedBackend>();
            backend->available = g_availableAtStart[kind];
            g_made[kind] = backend.get();
            return std::unique_ptr<VRBackend>(std::move(backend));
        });
    }

    // Support is a set of two bits: 3 allows both back-ends and 0 none. The 1 passed before the
    // name reaches the back-end as its origin. The result starts at -1, so the constructor has to
    // write 0 itself.
    GLWindowContext& Context(bool vrEnabled, uint32_t support, const String& name = "VR test")
    {
        int32_t result = -1;
        m_contexts.push_back(std::make_unique<GLWindowContext>(
            m_display, 0, vrEnabled, &result, (support & 2) != 0, (support & 1) != 0, false, 1, name));
        EXPECT_EQ(result, 0);
        return *m_contexts.back();
    }

    void* m_display = nullptr;
    std::vector<std::unique_ptr<GLWindowContext>> m_contexts;
};

} // namespace

// ---- Choice, retry rule and forwarding ----

TEST_F(VRContextFixture, TheRetryRuleWaitsFiveSecondsOfFrameTimeThenTriesEveryBackEndOnce)
{
    UseFakes();
    GLWindowContext& context = Context(true, 3);
    ASSERT_EQ(context.GetCurrentBackend(), nullptr);
    EXPECT_EQ(g_made[0]->initializes, 1);
    EXPECT_EQ(g_made[1]->initializes, 1);
    EXPECT_EQ(g_made[0]->lastOrigin, 1);
    EXPECT_EQ(g_made[0]->GetApplicationName(), "VR test");
    struct Step {
        double seconds;
        int32_t code;
        int restarts;
    };
    // Code 1 means still waiting and 0 an attempt that found nothing. The restart counts hold
    // still during the wait and go up by one on both fakes when the sum reaches 5 seconds.
    const Step steps[] = {
        { 2.0, 1, 0 }, { 2.9, 1, 0 }, { 0.1, 0, 1 }, // 5.0 in sum: one attempt, none succeeds
        { 4.9, 1, 1 }, { 0.2, 0, 2 }, // the sum starts again from 0
        { 5.0, 0, 3 }, // a single step of exactly 5.0
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seconds);
        const VRResult result = context.PollEvents(step.seconds);
        EXPECT_EQ(result.Code, step.code);
        EXPECT_TRUE(result.Success);
        EXPECT_EQ(g_made[0]->restarts, step.restarts);
        EXPECT_EQ(g_made[1]->restarts, step.restarts);
    }
    // Without a current back-end the status is the first back-end's, and a frame is not wanted.
    EXPECT_EQ(context.GetStatus().Text, "status text");
    EXPECT_FALSE(context.BeginFrame().ShouldRender);
    EXPECT_FALSE(context.BeginFrame().Result.Success);

    // OpenVR comes up: it becomes current on the next attempt and is polled at once.
    g_made[1]->available = true;
    // OpenXR is tried first and fails, which brings its count to 4, then OpenVR starts. The 3 is
    // the answer of its own PollEvents in the same call.
    const VRResult result = context.PollEvents(5.0);
    EXPECT_EQ(result.Code, 3);
    EXPECT_EQ(context.GetCurrentBackend(), g_made[1]);
    EXPECT_EQ(g_made[0]->restarts, 4);
    // Once chosen it stays, even when OpenXR could now start.
    g_made[0]->available = true;
    EXPECT_EQ(context.PollEvents(0.01).Code, 3);
    EXPECT_EQ(context.GetCurrentBackend(), g_made[1]);
}

TEST_F(VRContextFixture, AChosenBackEndThatNeedsARestartIsRestartedAfterFiveSeconds)
{
    UseFakes();
    g_availableAtStart[0] = true;
    g_availableAtStart[1] = true;
    GLWindowContext& context = Context(true, 3);
    ASSERT_EQ(context.GetCurrentBackend(), g_made[0]);
    // OpenXR first: OpenVR is never started.
    EXPECT_EQ(g_made[1]->initializes, 0);
    ScriptedBackend& backend = *g_made[0];
    backend.needsRestart = true;
    EXPECT_EQ(context.PollEvents(4.0).Code, 1);
    EXPECT_EQ(backend.restarts, 0);
    backend.available = false;
    // 4 and 1 make 5 seconds, so the restart is tried. Its own failure code -2 comes back here,
    // unlike the search without a current back-end, which answers 0.
    EXPECT_EQ(context.PollEvents(1.0).Code, -2);
    EXPECT_EQ(backend.restarts, 1);
    backend.available = true;
    EXPECT_EQ(context.PollEvents(5.0).Code, 3);
    EXPECT_EQ(backend.restarts, 2);
    EXPECT_EQ(context.PollEvents(0.0).Code, 3);
}

TEST_F(VRContextFixture, ForwardingAnswersNeutrallyWithoutVRAndCallsTheCurrentBackEndWithIt)
{
    UseFakes();
    g_availableAtStart[1] = true;
    GLWindowContext& off = Context(false, 3);
    EXPECT_EQ(g_made[0]->initializes + g_made[1]->initializes, 0);
    VRPose pose;
    EXPECT_FALSE(off.GetPose(0, pose));
    // With VR off a frame is wanted, since the window draws as usual; with VR on but no current
    // back-end it is refused.
    EXPECT_TRUE(off.BeginFrame().ShouldRender);
    EXPECT_TRUE(off.BeginFrame().Result.Success);
    EXPECT_EQ(off.BeginEye(0).Viewport[2], 0);
    EXPECT_TRUE(off.EndEye(0).Success);
    EXPECT_EQ(off.SwapAndSubmit().Code, 0);
    EXPECT_EQ(off.GetCurrentFramebuffer(), 0u);
    EXPECT_EQ(off.PollEvents(10.0).Code, 0);
    EXPECT_TRUE(off.GetLeftHandJoints().empty());

    GLWindowContext& on = Context(true, 3);
    // g_made now holds the fakes of this second context. Kind 0 has no entry in the start table,
    // so the choice falls to kind 1.
    ASSERT_EQ(on.GetCurrentBackend(), g_made[1]);
    // An active back-end is not asked for its status: the fake would have answered with Success
    // false.
    EXPECT_TRUE(on.GetStatus().Success);
    g_made[1]->active = false;
    EXPECT_EQ(on.GetStatus().Text, "status text");
    EXPECT_TRUE(on.GetPose(0, pose));
    EXPECT_EQ(pose.Position[0], 1.0f);
    EXPECT_FALSE(on.GetPose(1, pose));
    EXPECT_EQ(on.BeginEye(1).Viewport[2], 101);
    EXPECT_EQ(on.EndEye(1).Code, 7);
    // An eye of -1 stops at the window context; had it been passed on, the code would be 7.
    EXPECT_EQ(on.EndEye(-1).Code, 0);
    EXPECT_EQ(on.SwapAndSubmit().Code, 8);
    EXPECT_EQ(on.GetCurrentFramebuffer(), 42u);
    EXPECT_EQ(on.GetLeftHandJoints().size(), 2u);
    EXPECT_EQ(on.GetRightHandJoints().size(), 3u);
}

TEST_F(VRContextFixture, NoBackEndAllowedGivesAFalseStatusAndEmptyAttempts)
{
    UseFakes();
    GLWindowContext& context = Context(true, 0);
    EXPECT_TRUE(g_made.empty());
    const VRResult status = context.GetStatus();
    EXPECT_EQ(status.Code, 0);
    EXPECT_FALSE(status.Success);
    EXPECT_FALSE(context.BeginFrame().ShouldRender);
    EXPECT_EQ(context.PollEvents(1.0).Code, 1);
    EXPECT_EQ(context.PollEvents(4.0).Code, 0);
    EXPECT_FALSE(context.GetButton(0, 0));
    EXPECT_EQ(context.GetAxis(0, 0), 0.0f);
}

TEST(VRBackendInput, ButtonsAndAxesAreReadByFlatIndexWithinRange)
{
    ScriptedBackend backend;
    for (int32_t hand = 0; hand < 2; ++hand) {
        // Button values follow the flat index hand * 5 + button, pressed where it is odd; axis
        // values are hand * 4 + axis plus 0.5.
        for (int32_t index = 0; index < 5; ++index)
            backend.SetInput(hand, index, (hand * 5 + index) % 2 == 1);
        for (int32_t index = 0; index < 4; ++index)
            backend.SetAxis(hand, index, float(hand * 4 + index) + 0.5f);
    }
    struct ButtonCase {
        int32_t hand, button;
        bool expected;
    };
    // The range check is on the flat index and not on the button: (0, 7) is flat 7, which is
    // button 2 of hand 1 and pressed, while (1, 5) is flat 10, one past the end, and gives false.
    const ButtonCase buttons[] = { { 1, 4, true }, { 0, 1, true }, { 0, 0, false }, { 0, 7, true }, { 1, 5, false },
        { 2, 0, false }, { -1, 0, false }, { 0, -1, false } };
    for (const ButtonCase& c : buttons)
        EXPECT_EQ(backend.GetButton(c.hand, c.button), c.expected) << c.hand << "," << c.button;
    struct AxisCase {
        int32_t hand, axis;
        float expected;
    };
    // The same with four axes to a hand: (0, 5) reads axis 1 of hand 1, which holds 5.5, and (2,
    // 0) is flat 8, past the end, and gives 0.
    const AxisCase axes[] = { { 1, 3, 7.5f }, { 0, 0, 0.5f }, { 0, 5, 5.5f }, { 2, 0, 0.0f }, { 0, -1, 0.0f } };
    for (const AxisCase& c : axes)
        EXPECT_EQ(backend.GetAxis(c.hand, c.axis), c.expected) << c.hand << "," << c.axis;
}

// ---- OpenVR ----

namespace {

OpenGL::OpenVRMatrix34 RotationMatrix(int axis, double degrees, float x, float y, float z)
{
    const double c = std::cos(degrees * M_PI / 180.0);
    const double s = std::sin(degrees * M_PI / 180.0);
    double r[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    // The two axes after the given one, in a circle, span the plane of the turn. For axis 2 they
    // are 0 and 1, which gives the usual matrix with cos and -sin in its first row.
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    r[a][a] = c;
    r[a][b] = -s;
    r[b][a] = s;
    r[b][b] = c;
    OpenGL::OpenVRMatrix34 m;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.m[row][column] = float(r[row][column]);
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

class FakeOpenVRRuntime : public OpenGL::OpenVRRuntime {
public:
    bool Init(int32_t* error) override
    {
        *error = up ? 0 : 108;
        return up;
    }
    void Shutdown() override { }
    String GetInitErrorDescription(int32_t error) override { return "no headset (" + std::to_string(error) + ")"; }
    bool HasCompositor() override { return true; }
    void GetRecommendedRenderTargetSize(uint32_t* width, uint32_t* height) override
    {
        *width = 32;
        *height = 16;
    }
    // The four edges are tangents of the view's half angles; 1 is 45 degrees, which the test
    // expects as 0.7853982 radians.
    void GetProjectionRaw(int32_t, float* left, float* right, float* top, float* bottom) override
    {
        *left = -1.0f;
        *right = 1.0f;
        *top = -1.0f;
        *bottom = 1.0f;
    }
    OpenGL::OpenVRMatrix34 GetEyeToHeadTransform(int32_t eye) override
    {
        return RotationMatrix(0, 0, eye == 0 ? -0.03f : 0.03f, 0, 0);
    }
    int32_t GetTrackedDeviceClass(uint32_t device) override { return classes[device]; }
    int32_t GetControllerRoleForTrackedDeviceIndex(uint32_t device) override { return roles[device]; }
    // Property 3002 is the first of five in a row, one for each entry of axisTypes; other
    // properties would index outside the array.
    int32_t GetInt32TrackedDeviceProperty(uint32_t, int32_t property) override { return axisTypes[property - 3002]; }
    bool PollNextEvent() override { return false; }
    bool GetControllerState(uint32_t, OpenGL::OpenVRControllerState* state) override
    {
        *state = controller;
        return true;
    }
    void WaitGetPoses(OpenGL::OpenVRDevicePose* poses, uint32_t count) override
    {
        for (uint32_t index = 0; index < count; ++index)
            poses[index] = this->poses[index];
    }
    void Submit(int32_t eye, uint32_t texture) override { submitted.push_back({ eye, texture }); }
    int32_t GetInputSourceHandle(const char*, uint64_t* handle) override
    {
        *handle = 5;
        return 0;
    }
    int32_t UpdateActionState() override { return 0; }
    int32_t GetBoneCount(uint64_t, uint32_t* count) override
    {
        *count = 3;
        return 0;
    }
    int32_t GetSkeletalBoneData(uint64_t, OpenGL::OpenVRBoneTransform* bones, uint32_t count) override
    {
        boneRequests.push_back(count);
        // The fourth position number is 2, so a caller has to divide by it: bone 2 has (4, 4, 6,
        // 2), which is the point (2, 2, 3).
        for (uint32_t index = 0; index < count; ++index)
            bones[index] = { { float(index) * 2, 4, 6, 2 }, { 1, 0.5f, 0.25f, 0.125f } };
        return 0;
    }

    bool up = true;
    std::map<uint32_t, int32_t> classes;
    std::map<uint32_t, int32_t> roles;
    int32_t axisTypes[5] = { 2, 3, 1, 0, 0 };
    OpenGL::OpenVRControllerState controller;
    OpenGL::OpenVRDevicePose poses[64];
    std::vector<std::pair<int32_t, uint32_t>> submitted;
    std::vector<uint32_t> boneRequests;
};

} // namespace

TEST(VROpenVR, MatrixToPoseMatchesTheAxisAngleQuaternionsInEachBranch)
{
    // Quaternions (x, y, z, w) from the axis and half angle, worked out independently in Python.
    struct Case {
        int axis;
        double degrees;
        float expected[4];
    };
    // The branch depends on the trace, 1 + 2 cos(angle): at 30 degrees it is 2.73, at 170 degrees
    // -0.97, where the largest diagonal entry belongs to the axis of rotation. The values are sin
    // and cos of the half angle, for 170 degrees sin 85 = 0.9961947 and cos 85 = 0.0871557.
    const Case cases[] = {
        { 2, 30, { 0.0f, 0.0f, 0.2588190f, 0.9659258f } }, // positive trace
        { 0, 170, { 0.9961947f, 0.0f, 0.0f, 0.0871557f } }, // x dominates
        { 1, 170, { 0.0f, 0.9961947f, 0.0f, 0.0871557f } }, // y dominates
        { 2, 170, { 0.0f, 0.0f, 0.9961947f, 0.0871557f } }, // z dominates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees + c.axis * 1000);
        VRPose pose;
        OpenGL::MatrixToPose(RotationMatrix(c.axis, c.degrees, 1.5f, -2.0f, 3.0f), pose);
        for (int index = 0; index < 4; ++index)
            EXPECT_NEAR(pose.Orientation[index], c.expected[index], 1e-5f) << index;
        EXPECT_EQ(pose.Position[0], 1.5f);
        EXPECT_EQ(pose.Position[1], -2.0f);
        EXPECT_EQ(pose.Position[2], 3.0f);
    }
}

TEST(VROpenVR, TheSystemRuntimeIsMissingAndFramesReportVRNotSetUp)
{
    std::unique_ptr<VRBackend> backend = OpenGL::CreateOpenVRBackend(OpenGL::CreateSystemOpenVRRuntime());
    const VRResult result = backend->Initialize(1, "App");
    // The code is 0 even though the start failed, so a caller must look at Success.
    EXPECT_EQ(result.Code, 0);
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.Text, "Unable to init VR runtime: OpenVR is not available on this system");
    EXPECT_EQ(backend->GetStatus().Text, result.Text);
    EXPECT_TRUE(backend->NeedsRestart());
    EXPECT_FALSE(backend->IsActive());
    const VRFrameResult frame = backend->BeginFrame();
    EXPECT_EQ(frame.Result.Text, "VR not setup");
    EXPECT_FALSE(frame.Result.Success);
    EXPECT_FALSE(frame.ShouldRender);
    EXPECT_FALSE(backend->Restart().Success);
    EXPECT_TRUE(backend->GetRightHandJoints().empty());
}

TEST_F(VRContextFixture, OpenVRPosesControllersEyesAndBonesThroughAFakeRuntime)
{
    // Made for its GL context: the back-end below creates its framebuffers in it. VR is off and no
    // back-end is allowed, so the window context itself stays out of the way.
    Context(false, 0);
    auto runtime = std::make_unique<FakeOpenVRRuntime>();
    // Taken before the runtime is moved into the back-end, which then owns it; the reference holds
    // as long as the back-end lives.
    FakeOpenVRRuntime& fake = *runtime;
    OpenGL::OpenVRBackend backend(std::move(runtime));
    fake.up = false;
    EXPECT_EQ(backend.Initialize(1, "App").Text, "Unable to init VR runtime: no headset (108)");
    fake.up = true;
    ASSERT_TRUE(backend.Initialize(1, "App").Success);

    // Head, a controller seen first without a role, the left controller, a tracker; device 3 is not valid.
    fake.classes = { { 0, 1 }, { 1, 2 }, { 2, 2 }, { 4, 3 } };
    fake.roles = { { 1, 0 }, { 2, 1 } };
    for (uint32_t device : { 0u, 1u, 2u, 4u }) {
        fake.poses[device].PoseIsValid = true;
        // The x position is the device number, so a pose read later shows which device it came
        // from: hand 0 gives 2.
        fake.poses[device].DeviceToAbsoluteTracking = RotationMatrix(2, 30, float(device), 0, 0);
    }
    fake.controller.ButtonPressed = (1ull << 7) | (1ull << 32);
    fake.controller.Axis[0][0] = 0.25f;
    fake.controller.Axis[0][1] = -0.5f;
    fake.controller.Axis[1][0] = 0.75f;
    const VRFrameResult frame = backend.BeginFrame();
    EXPECT_TRUE(frame.ShouldRender);
    EXPECT_EQ(backend.GetPoseClasses(), "HCCG");
    EXPECT_EQ(backend.GetValidPoseCount(), 4);
    // Device 2 has role 1 and becomes hand 0. Hand 1 got nothing, as device 1 had role 0, and its
    // 0 means no controller.
    EXPECT_EQ(backend.GetControllerDevice(0), 2u);
    EXPECT_EQ(backend.GetControllerDevice(1), 0u);
    EXPECT_EQ(backend.IsHandActive(0), 1);
    EXPECT_EQ(backend.IsHandActive(1), 0);
    // A and X share a bit, B and Y another.
    EXPECT_TRUE(backend.GetButton(0, 0));
    EXPECT_FALSE(backend.GetButton(0, 1));
    EXPECT_TRUE(backend.GetButton(0, 2));
    EXPECT_TRUE(backend.GetButton(0, 4));
    // The input axes are sorted by axisTypes: the first runtime axis supplies numbers 2 and 3, and
    // the second supplies number 0.
    EXPECT_EQ(backend.GetAxis(0, 0), 0.75f);
    EXPECT_EQ(backend.GetAxis(0, 1), 0.0f);
    EXPECT_EQ(backend.GetAxis(0, 2), 0.25f);
    EXPECT_EQ(backend.GetAxis(0, 3), -0.5f);
    VRPose pose;
    EXPECT_TRUE(backend.GetPose(0, pose));
    EXPECT_EQ(pose.Position[0], 2.0f);
    EXPECT_FALSE(backend.GetPose(1, pose));

    // A role learnt later does not move a controller already classed.
    fake.roles[1] = 2;
    backend.BeginFrame();
    EXPECT_EQ(backend.GetControllerDevice(1), 0u);

    // Eyes: 4-sample targets resolved into the textures the compositor gets.
    OpenGL::VREyeView view;
    backend.BeginEye(0, view);
    EXPECT_EQ(backend.GetCurrentFramebuffer(), backend.GetEyeTarget(0).RenderFramebuffer);
    EXPECT_NEAR(view.FieldOfView[0], -0.7853982f, 1e-6f);
    EXPECT_NEAR(view.FieldOfView[2], 0.7853982f, 1e-6f);
    EXPECT_NEAR(view.Position[0], -0.03f, 1e-6f);
    EXPECT_EQ(view.Viewport[2], 32);
    EXPECT_EQ(view.Viewport[3], 16);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(backend.EndEye(0).Success);
    EXPECT_EQ(backend.GetCurrentFramebuffer(), 0u);
    // glReadPixels cannot read a multisampled framebuffer, so the green is looked for in the
    // resolve target, where EndEye has to have copied it.
    glBindFramebuffer(GL_FRAMEBUFFER, backend.GetEyeTarget(0).ResolveFramebuffer);
    uint8_t pixel[4] = {};
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[0], 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    backend.SubmitFrame();
    ASSERT_EQ(fake.submitted.size(), 2u);
    EXPECT_EQ(fake.submitted[0].second, backend.GetEyeTarget(0).ResolveTexture);
    EXPECT_EQ(fake.submitted[1].second, backend.GetEyeTarget(1).ResolveTexture);

    // Bones: the left hand asks the count, the right always 31; positions divided by w, quaternion reordered.
    const std::vector<VRPose> left = backend.GetLeftHandJoints();
    const std::vector<VRPose> right = backend.GetRightHandJoints();
    EXPECT_EQ(left.size(), 3u);
    EXPECT_EQ(right.size(), 31u);
    ASSERT_EQ(fake.boneRequests, (std::vector<uint32_t> { 3, 31 }));
    // Bone 2 arrives as x 4 and w 2, giving 2. The runtime's quaternion has w first, (1, 0.5,
    // 0.25, 0.125), while a pose keeps it last, so index 0 is 0.5 and index 3 is 1.
    EXPECT_EQ(left[2].Position[0], 2.0f);
    EXPECT_EQ(left[2].Position[1], 2.0f);
    EXPECT_EQ(left[2].Orientation[0], 0.5f);
    EXPECT_EQ(left[2].Orientation[3], 1.0f);
    // One check at the end covers the GL calls of the whole test, as an error stays pending until
    // it is read.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    backend.Shutdown(true);
    EXPECT_FALSE(backend.IsActive());
}
