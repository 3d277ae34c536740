// OpenVRBackend: two 4-sample eye targets resolved into plain textures for the compositor, device poses and
// controller state from the runtime, and skeletal bones of both hands.
#include "API/OpenGL/OpenVRBackend.h"

#include "Platform/GLContext.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>

namespace OpenGL {

namespace {

// Drives a headset through the runtime interface and draws into GL targets of its own. Initialize
// starts the runtime and builds one target per eye; a frame is then BeginFrame, BeginEye and
// EndEye for both eyes, and SubmitFrame. The order matters: BeginFrame stores the head pose that
// BeginEye reads, and EndEye fills the texture that SubmitFrame hands over. m_up records that the
// runtime was started and gates the frame, event and bone calls. The target and eye calls need a
// current GL context. With this system's own runtime, Initialize ends in an error and the gated
// calls do nothing.
constexpr const char* kOpenVRMissingText = "OpenVR is not available on this system";
constexpr int32_t kOpenVRInitInstallationNotFound = 100;
constexpr int32_t kOpenVRClassController = 2;
constexpr int32_t kOpenVRRoleLeftHand = 1;
constexpr int32_t kOpenVRRoleRightHand = 2;
constexpr int32_t kOpenVRPropAxis0Type = 3002;
constexpr int32_t kOpenVRAxisJoystick = 2;
constexpr int32_t kOpenVRAxisTrigger = 3;
constexpr uint32_t kOpenVRRightHandBones = 31;

// No runtime is installed: start-up fails with the runtime's "installation not found" error.
class SystemOpenVRRuntime : public OpenVRRuntime {
public:
    // The false result keeps m_up unset in the back-end, so the neutral answers below are mere
    // placeholders for a runtime that never starts.
    bool Init(int32_t* error) override
    {
        *error = kOpenVRInitInstallationNotFound;
        return false;
    }
    void Shutdown() override { }
    String GetInitErrorDescription(int32_t) override { return kOpenVRMissingText; }
    bool HasCompositor() override { return false; }
    void GetRecommendedRenderTargetSize(uint32_t* width, uint32_t* height) override { *width = *height = 0; }
    void GetProjectionRaw(int32_t, float* left, float* right, float* top, float* bottom) override
    {
        *left = *right = *top = *bottom = 0.0f;
    }
    OpenVRMatrix34 GetEyeToHeadTransform(int32_t) override { return {}; }
    int32_t GetTrackedDeviceClass(uint32_t) override { return 0; }
    int32_t GetControllerRoleForTrackedDeviceIndex(uint32_t) override { return 0; }
    int32_t GetInt32TrackedDeviceProperty(uint32_t, int32_t) override { return 0; }
    bool PollNextEvent() override { return false; }
    bool GetControllerState(uint32_t, OpenVRControllerState*) override { return false; }
    void WaitGetPoses(OpenVRDevicePose* poses, uint32_t count) override
    {
        // Default poses have PoseIsValid false, so a caller sees no devices instead of stale array
        // content.
        for (uint32_t index = 0; index < count; ++index)
            poses[index] = {};
    }
    void Submit(int32_t, uint32_t) override { }
    // The input calls report success as 0, so 1 makes callers give up before they use the
    // untouched output.
    int32_t GetInputSourceHandle(const char*, uint64_t*) override { return 1; }
    int32_t UpdateActionState() override { return 1; }
    int32_t GetBoneCount(uint64_t, uint32_t*) override { return 1; }
    int32_t GetSkeletalBoneData(uint64_t, OpenVRBoneTransform*, uint32_t) override { return 1; }
};

// Maps a device class to one letter for the pose summary, for example 2, a controller, to 'C'. A
// class outside 0 to 4 gives '?'. The result is never the null character, which UpdatePoses relies
// on as its mark for "not asked yet".
char OpenVRClassCharacter(int32_t deviceClass)
{
    static const char characters[] = { 'I', 'H', 'C', 'G', 'T' };
    return deviceClass >= 0 && deviceClass < 5 ? characters[deviceClass] : '?';
}

} // namespace

std::unique_ptr<OpenVRRuntime> CreateSystemOpenVRRuntime()
{
    return std::make_unique<SystemOpenVRRuntime>();
}

// Takes over the runtime, which then lives as long as the back-end.
std::unique_ptr<VRBackend> CreateOpenVRBackend(std::unique_ptr<OpenVRRuntime> runtime)
{
    return std::make_unique<OpenVRBackend>(std::move(runtime));
}

// Splits a rigid transform into a position, the fourth column, and a unit quaternion stored as x,
// y, z, w. The rotation part must be orthonormal, as nothing is normalized here. Four branches
// compute the same rotation, each dividing by a component that is large enough in its case.
void MatrixToPose(const OpenVRMatrix34& matrix, VRPose& pose)
{
    const auto& m = matrix.m;
    pose.Position[0] = m[0][3];
    pose.Position[1] = m[1][3];
    pose.Position[2] = m[2][3];
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // For a rotation, trace + 1 equals 4w², so a positive trace keeps w well away from zero. Here
    // s is 1 / (4w). The identity has trace 3, which gives s = 0.5 / 2 = 0.25, w = 1 and x = y = z
    // = 0.
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        w = 0.25f / s;
        x = (m[2][1] - m[1][2]) * s;
        y = (m[0][2] - m[2][0]) * s;
        z = (m[1][0] - m[0][1]) * s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        // With w possibly zero, the largest diagonal element picks the divisor, and s is now 4x. A
        // half turn about X has the diagonal 1, -1, -1: s = 2 * sqrt(4) = 4, so x = 1 and w = 0.
        const float s = 2.0f * std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
        w = (m[2][1] - m[1][2]) / s;
        x = 0.25f * s;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        // The same with y as the largest of the three, so s is 4y.
        const float s = 2.0f * std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);
        w = (m[0][2] - m[2][0]) / s;
        x = (m[0][1] + m[1][0]) / s;
        y = 0.25f * s;
        z = (m[1][2] + m[2][1]) / s;
    } else {
        // The remaining case divides by 4z; ties on the diagonal can also end here.
        const float s = 2.0f * std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);
        w = (m[1][0] - m[0][1]) / s;
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        z = 0.25f * s;
    }
    pose.Orientation[0] = x;
    pose.Orientation[1] = y;
    pose.Orientation[2] = z;
    pose.Orientation[3] = w;
}

OpenVRBackend::OpenVRBackend(std::unique_ptr<OpenVRRuntime> runtime)
    : m_runtime(std::move(runtime))
{
}

OpenVRBackend::~OpenVRBackend()
{
    // The call resolves to this class's own Shutdown, even for a derived object. It runs while
    // m_runtime still exists, and does nothing if the back-end is already down.
    Shutdown(true);
}

// ---- Bringing the runtime up ----

VRResult OpenVRBackend::Initialize(int32_t trackingOrigin, const String& applicationName)
{
    // Both arguments are kept because Restart passes them in again.
    m_trackingOrigin = trackingOrigin;
    m_applicationName = applicationName;
    m_status = { 0, false, {} };
    int32_t error = 0;
    if (!m_runtime->Init(&error)) {
        m_up = false;
        // The description is cut like the runtime's fixed-size message buffer.
        m_status.SetError("Unable to init VR runtime: " + m_runtime->GetInitErrorDescription(error).substr(0, 1023));
        return m_status;
    }
    // Set before the compositor check, so that a later Shutdown still closes the started runtime
    // when that check fails.
    m_up = true;
    if (!m_runtime->HasCompositor()) {
        m_status.SetError("Compositor initialization failed.");
        return m_status;
    }
    m_runtime->GetRecommendedRenderTargetSize(&m_renderWidth, &m_renderHeight);
    CreateEyeTarget(m_renderWidth, m_renderHeight, m_eyes[0]);
    CreateEyeTarget(m_renderWidth, m_renderHeight, m_eyes[1]);
    m_viewport[0] = 0;
    m_viewport[1] = 0;
    // The viewport covers the whole target; BeginEye copies it into the view.
    m_viewport[2] = int32_t(m_renderWidth);
    m_viewport[3] = int32_t(m_renderHeight);
    m_status.Success = true;
    return m_status;
}

// Builds a pair of framebuffers: one with four samples per pixel to draw into, and one with a
// plain texture that receives the averaged picture. Both have the same size, which a multisample
// resolve requires.
bool OpenVRBackend::CreateEyeTarget(uint32_t width, uint32_t height, EyeTarget& target)
{
    const auto w = GLsizei(width);
    const auto h = GLsizei(height);
    glGenFramebuffers(1, &target.RenderFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.RenderFramebuffer);
    glGenRenderbuffers(1, &target.DepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, target.DepthBuffer);
    // The sample count must match that of the colour texture below, or the framebuffer is
    // incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.DepthBuffer);
    glGenTextures(1, &target.RenderTexture);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, target.RenderTexture);
    // Fixed sample locations (GL_TRUE) are required here because the framebuffer mixes a texture
    // with a renderbuffer.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_RGBA8, w, h, GL_TRUE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, target.RenderTexture, 0);

    glGenFramebuffers(1, &target.ResolveFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.ResolveFramebuffer);
    glGenTextures(1, &target.ResolveTexture);
    glBindTexture(GL_TEXTURE_2D, target.ResolveTexture);
    // GL's default minifying filter expects mipmaps. With linear filtering and a maximum level of
    // 0, the single level makes a complete texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.ResolveTexture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

VRResult OpenVRBackend::Restart()
{
    // The runtime is started afresh: the same steps as the first start.
    Shutdown(false);
    return Initialize(m_trackingOrigin, m_applicationName);
}

// Closes the runtime and frees the eye targets. The flag makes no difference here: Restart and the
// destructor get the same work done. A second call returns at once.
void OpenVRBackend::Shutdown(bool)
{
    if (!m_up)
        return;
    m_runtime->Shutdown();
    m_up = false;
    // Deleting GL objects needs a current context. Without one the names are just forgotten, so
    // that they can't be deleted later in a context where they mean something else.
    const bool canCallGL = Platform::GLIsCurrent();
    for (EyeTarget& eye : m_eyes) {
        if (!canCallGL) {
            eye = {};
            continue;
        }
        // GL ignores the name 0 in deletions, so this also works when start-up stopped before the
        // targets were built.
        glDeleteRenderbuffers(1, &eye.DepthBuffer);
        glDeleteTextures(1, &eye.RenderTexture);
        glDeleteFramebuffers(1, &eye.RenderFramebuffer);
        glDeleteTextures(1, &eye.ResolveTexture);
        glDeleteFramebuffers(1, &eye.ResolveFramebuffer);
        eye = {};
    }
}

// ---- Frames ----

VRFrameResult OpenVRBackend::BeginFrame()
{
    VRFrameResult frame;
    if (!m_up) {
        frame.Result.SetError("VR not setup");
        return frame;
    }
    UpdatePoses();
    frame.Result.Success = true;
    frame.ShouldRender = true;
    return frame;
}

// Reads the poses of all devices, then the head from device 0, then the state of the two hand
// controllers. Classes and roles come first because they tell which devices are the hands.
void OpenVRBackend::UpdatePoses()
{
    m_runtime->WaitGetPoses(m_renderPoses, kOpenVRMaxDevices);
    m_validPoseCount = 0;
    m_poseClasses.clear();
    for (uint32_t device = 0; device < kOpenVRMaxDevices; ++device) {
        if (!m_renderPoses[device].PoseIsValid)
            continue;
        ++m_validPoseCount;
        // Copied for valid poses only, so a device that loses tracking keeps its last known
        // matrix.
        m_deviceMatrices[device] = m_renderPoses[device].DeviceToAbsoluteTracking;
        // The class is asked once, at the device's first valid pose; 0 marks a device not asked so
        // far. The hand role is read in the same step.
        if (m_deviceClassChars[device] == 0) {
            const int32_t deviceClass = m_runtime->GetTrackedDeviceClass(device);
            m_deviceClassChars[device] = OpenVRClassCharacter(deviceClass);
            if (deviceClass == kOpenVRClassController) {
                const int32_t role = m_runtime->GetControllerRoleForTrackedDeviceIndex(device);
                if (role == kOpenVRRoleLeftHand)
                    m_leftDevice = device;
                else if (role == kOpenVRRoleRightHand)
                    m_rightDevice = device;
            }
        }
        // One letter per valid device in index order: a headset and two controllers give "HCC" and
        // a count of 3.
        m_poseClasses += m_deviceClassChars[device];
    }
    m_headPoseValid = m_renderPoses[0].PoseIsValid;
    if (m_headPoseValid) {
        m_headMatrix = m_deviceMatrices[0];
        MatrixToPose(m_headMatrix, m_headPose);
    }

    // Activity is decided anew each frame. Buttons and axes of a hand skipped below keep their old
    // values, so this flag tells whether they are current.
    m_handActive[0] = 0;
    m_handActive[1] = 0;
    const uint32_t devices[2] = { m_leftDevice, m_rightDevice };
    for (int hand = 0; hand < 2; ++hand) {
        const uint32_t device = devices[hand];
        OpenVRControllerState state;
        // Device 0 is the head, so the index 0 can stand for "no controller found".
        if (device == 0 || !m_renderPoses[device].PoseIsValid || !m_runtime->GetControllerState(device, &state))
            continue;
        m_handActive[hand] = 1;
        // A pressed button is one bit of the 64-bit mask. With 130 = 128 + 2, bits 7 and 1 are
        // set, so entries 0 to 3 all become true.
        const bool buttonA = (state.ButtonPressed >> 7) & 1;
        const bool menu = (state.ButtonPressed >> 1) & 1;
        m_buttons[hand][0] = buttonA;
        m_buttons[hand][1] = menu;
        m_buttons[hand][2] = buttonA;
        m_buttons[hand][3] = menu;
        m_buttons[hand][4] = (state.ButtonPressed >> 32) & 1;
        for (int32_t slot = 0; slot < 5; ++slot) {
            // The axis types are consecutive properties, one per slot: slot 3 asks for 3002 + 3 =
            // 3005. Asking for the type avoids assuming which slot holds the stick or the trigger.
            const int32_t type = m_runtime->GetInt32TrackedDeviceProperty(device, kOpenVRPropAxis0Type + slot);
            if (type == kOpenVRAxisJoystick) {
                m_axes[hand][2] = state.Axis[slot][0];
                m_axes[hand][3] = state.Axis[slot][1];
            } else if (type == kOpenVRAxisTrigger) {
                m_axes[hand][0] = state.Axis[slot][0];
            }
        }
    }
}

// Binds the eye's multisample target and fills in the view from the head pose of the last
// UpdatePoses. An index other than 0 or 1 leaves the binding, pose and field of view alone and
// gets only the viewport.
void OpenVRBackend::BeginEye(int32_t eye, VREyeView& view)
{
    if (eye == 0 || eye == 1) {
        const EyeTarget& target = m_eyes[eye];
        m_currentFramebuffer = target.RenderFramebuffer;
        glBindFramebuffer(GL_FRAMEBUFFER, m_currentFramebuffer);
        view.ColorTexture = target.RenderTexture;
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
        m_runtime->GetProjectionRaw(eye, &left, &right, &top, &bottom);
        // The raw projection values are tangents of the half angles, so the arctangent gives
        // radians: -1 becomes about -0.785. The view's order is left, right, bottom, top.
        view.FieldOfView[0] = std::atan(left);
        view.FieldOfView[1] = std::atan(right);
        view.FieldOfView[2] = std::atan(bottom);
        view.FieldOfView[3] = std::atan(top);
        VRPose eyePose;
        MatrixToPose(m_runtime->GetEyeToHeadTransform(eye), eyePose);
        for (int index = 0; index < 4; ++index)
            view.Orientation[index] = m_headPose.Orientation[index];
        for (int index = 0; index < 3; ++index)
            view.Position[index] = m_headPose.Position[index] + eyePose.Position[index];
    }
    glViewport(0, 0, GLsizei(m_renderWidth), GLsizei(m_renderHeight));
    for (int index = 0; index < 4; ++index)
        view.Viewport[index] = m_viewport[index];
}

VRResult OpenVRBackend::EndEye(int32_t eye)
{
    m_currentFramebuffer = 0;
    // Another eye has no targets to resolve.
    if (eye == 0 || eye == 1) {
        // The blit from the multisample framebuffer to the plain one averages the samples. Only
        // colour is copied, as the resolve framebuffer has no depth buffer.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_eyes[eye].RenderFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_eyes[eye].ResolveFramebuffer);
        const auto w = GLint(m_renderWidth);
        const auto h = GLint(m_renderHeight);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }
    return { 0, true, {} };
}

VRResult OpenVRBackend::SubmitFrame()
{
    if (m_up) {
        // The compositor gets the resolved textures, so EndEye must have run for both eyes.
        m_runtime->Submit(0, m_eyes[0].ResolveTexture);
        m_runtime->Submit(1, m_eyes[1].ResolveTexture);
    }
    return { 0, true, {} };
}

VRResult OpenVRBackend::PollEvents()
{
    if (m_up) {
        // Events are drained and dropped; this keeps the queue from growing.
        while (m_runtime->PollNextEvent()) { }
        m_runtime->UpdateActionState();
    }
    return { 0, true, {} };
}

// Gives the controller's pose from the last UpdatePoses that saw it valid. It returns false and
// leaves the pose untouched for another hand index or while no controller is known for that hand.
bool OpenVRBackend::GetPose(int32_t hand, VRPose& pose)
{
    if (hand != 0 && hand != 1)
        return false;
    const uint32_t device = hand == 0 ? m_leftDevice : m_rightDevice;
    if (device == 0)
        return false;
    MatrixToPose(m_deviceMatrices[device], pose);
    return true;
}

// Looks up the input source, settles the bone count and converts the bones to poses. A runtime
// that is down or a failing call gives an empty list, never a partial one.
std::vector<VRPose> OpenVRBackend::ReadBones(const char* path, bool askCount)
{
    std::vector<VRPose> joints;
    if (!m_up)
        return joints;
    uint64_t handle = 0;
    if (m_runtime->GetInputSourceHandle(path, &handle) != 0)
        return joints;
    // This count stands unless the caller asks the runtime, which then overwrites it.
    uint32_t count = kOpenVRRightHandBones;
    if (askCount && m_runtime->GetBoneCount(handle, &count) != 0)
        return joints;
    std::vector<OpenVRBoneTransform> bones(count);
    if (m_runtime->GetSkeletalBoneData(handle, bones.data(), count) != 0)
        return joints;
    for (const OpenVRBoneTransform& bone : bones) {
        VRPose pose;
        // The runtime stores the quaternion as w, x, y, z and VRPose as x, y, z, w, so w moves
        // from the first place to the last.
        pose.Orientation[0] = bone.Orientation[1];
        pose.Orientation[1] = bone.Orientation[2];
        pose.Orientation[2] = bone.Orientation[3];
        pose.Orientation[3] = bone.Orientation[0];
        // Dividing by the fourth component turns the homogeneous position into a plain one: (0.2,
        // 0.4, 0.6, 2) becomes (0.1, 0.2, 0.3).
        for (int index = 0; index < 3; ++index)
            pose.Position[index] = bone.Position[index] / bone.Position[3];
        joints.push_back(pose);
    }
    return joints;
}

std::vector<VRPose> OpenVRBackend::GetLeftHandJoints()
{
    return ReadBones("/user/hand/left", true);
}

// Unlike the left hand, this one reads the fixed count of 31 bones without asking the runtime.
std::vector<VRPose> OpenVRBackend::GetRightHandJoints()
{
    return ReadBones("/user/hand/right", false);
}

} // namespace OpenGL
