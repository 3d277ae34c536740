// OpenVRBackend: the VR back-end over an OpenVR runtime, reached through the narrow runtime interface below, which
// holds exactly the runtime calls the back-end makes. This system offers no OpenVR runtime: its only implementation
// reports the runtime missing, so the window context treats it like an absent headset.
#pragma once

#include "API/OpenGL/VRBackend.h"

#include <memory>

namespace OpenGL {

// Row-major rotation and translation.
struct OpenVRMatrix34 {
    float m[3][4] = {};
};

struct OpenVRDevicePose {
    OpenVRMatrix34 DeviceToAbsoluteTracking;
    bool PoseIsValid = false;
};

struct OpenVRControllerState {
    uint64_t ButtonPressed = 0;
    float Axis[5][2] = {};
};

// A bone: position as a homogeneous 4-vector, orientation as quaternion w, x, y, z.
struct OpenVRBoneTransform {
    float Position[4] = {};
    float Orientation[4] = {};
};

constexpr uint32_t kOpenVRMaxDevices = 64;

class OpenVRRuntime {
public:
    virtual ~OpenVRRuntime() = default;
    // Starts a scene application; false with the runtime's error code when it cannot.
    virtual bool Init(int32_t* error) = 0;
    virtual void Shutdown() = 0;
    virtual String GetInitErrorDescription(int32_t error) = 0;
    virtual bool HasCompositor() = 0;
    virtual void GetRecommendedRenderTargetSize(uint32_t* width, uint32_t* height) = 0;
    virtual void GetProjectionRaw(int32_t eye, float* left, float* right, float* top, float* bottom) = 0;
    virtual OpenVRMatrix34 GetEyeToHeadTransform(int32_t eye) = 0;
    virtual int32_t GetTrackedDeviceClass(uint32_t device) = 0;
    virtual int32_t GetControllerRoleForTrackedDeviceIndex(uint32_t device) = 0;
    virtual int32_t GetInt32TrackedDeviceProperty(uint32_t device, int32_t property) = 0;
    // False once no event is left.
    virtual bool PollNextEvent() = 0;
    virtual bool GetControllerState(uint32_t device, OpenVRControllerState* state) = 0;
    virtual void WaitGetPoses(OpenVRDevicePose* poses, uint32_t count) = 0;
    virtual void Submit(int32_t eye, uint32_t texture) = 0;
    // The input calls answer 0 for success, like the runtime's input errors.
    virtual int32_t GetInputSourceHandle(const char* path, uint64_t* handle) = 0;
    virtual int32_t UpdateActionState() = 0;
    virtual int32_t GetBoneCount(uint64_t handle, uint32_t* count) = 0;
    virtual int32_t GetSkeletalBoneData(uint64_t handle, OpenVRBoneTransform* bones, uint32_t count) = 0;
};

// The runtime of this system: none is installed.
std::unique_ptr<OpenVRRuntime> CreateSystemOpenVRRuntime();
std::unique_ptr<VRBackend> CreateOpenVRBackend(std::unique_ptr<OpenVRRuntime> runtime);

void MatrixToPose(const OpenVRMatrix34& matrix, VRPose& pose);

class OpenVRBackend : public VRBackend {
public:
    explicit OpenVRBackend(std::unique_ptr<OpenVRRuntime> runtime);
    ~OpenVRBackend() override;

    bool GetPose(int32_t hand, VRPose& pose) override;
    VRResult Initialize(int32_t trackingOrigin, const String& applicationName) override;
    void Shutdown(bool destroyInstance) override;
    VRResult Restart() override;
    VRFrameResult BeginFrame() override;
    void BeginEye(int32_t eye, VREyeView& view) override;
    VRResult EndEye(int32_t eye) override;
    VRResult SubmitFrame() override;
    VRResult PollEvents() override;
    bool NeedsRestart() override { return !m_up; }
    uint32_t GetCurrentFramebuffer() override { return m_currentFramebuffer; }
    VRResult GetStatus() override { return m_status; }
    bool IsActive() override { return m_up; }
    std::vector<VRPose> GetLeftHandJoints() override;
    std::vector<VRPose> GetRightHandJoints() override;

    const String& GetPoseClasses() const { return m_poseClasses; }
    int32_t GetValidPoseCount() const { return m_validPoseCount; }
    uint32_t GetControllerDevice(int32_t hand) const { return hand == 0 ? m_leftDevice : m_rightDevice; }
    const VRPose& GetHeadPose() const { return m_headPose; }

    // Depth renderbuffer, multisample render texture and framebuffer, resolve texture and framebuffer.
    struct EyeTarget {
        uint32_t DepthBuffer = 0;
        uint32_t RenderTexture = 0;
        uint32_t RenderFramebuffer = 0;
        uint32_t ResolveTexture = 0;
        uint32_t ResolveFramebuffer = 0;
    };
    const EyeTarget& GetEyeTarget(int32_t eye) const { return m_eyes[eye == 0 ? 0 : 1]; }

private:
    bool CreateEyeTarget(uint32_t width, uint32_t height, EyeTarget& target);
    void UpdatePoses();
    std::vector<VRPose> ReadBones(const char* path, bool askCount);

    std::unique_ptr<OpenVRRuntime> m_runtime;
    // Stands for the runtime's system interface: set while the runtime is up.
    bool m_up = false;
    uint32_t m_renderWidth = 0;
    uint32_t m_renderHeight = 0;
    uint32_t m_currentFramebuffer = 0;
    VRResult m_status;
    int32_t m_viewport[4] = {};
    OpenVRDevicePose m_renderPoses[kOpenVRMaxDevices];
    int32_t m_validPoseCount = 0;
    String m_poseClasses;
    char m_deviceClassChars[kOpenVRMaxDevices] = {};
    OpenVRMatrix34 m_deviceMatrices[kOpenVRMaxDevices];
    OpenVRMatrix34 m_headMatrix;
    VRPose m_headPose;
    bool m_headPoseValid = false;
    uint32_t m_leftDevice = 0;
    uint32_t m_rightDevice = 0;
    EyeTarget m_eyes[2];
};

} // namespace OpenGL
