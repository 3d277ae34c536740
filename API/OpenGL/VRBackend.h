// VRBackend: what the GL window context asks of a virtual-reality runtime, with the records that cross it and the
// state every back-end shares. Units are the runtime's: metres, radians, right-handed, y up.
#pragma once

#include "API/OpenGL/GLWindowContext.h"
#include "API/OpenGL/VRRecords.h"
#include "Base/String.h"

#include <cstdint>
#include <vector>

namespace OpenGL {

constexpr int32_t kVRNotSetUp = -6;
constexpr int32_t kVRButtonCount = 5;
constexpr int32_t kVRAxisCount = 4;

class VRBackend {
public:
    VRBackend() = default;
    virtual ~VRBackend() = default;
    VRBackend(const VRBackend&) = delete;
    VRBackend& operator=(const VRBackend&) = delete;

    // False leaves the pose as it was: the hand has no tracked pose.
    virtual bool GetPose(int32_t hand, VRPose& pose) = 0;
    virtual VRResult Initialize(int32_t trackingOrigin, const String& applicationName) = 0;
    // False keeps what lets Initialize run again; true (the window closes) releases everything.
    virtual void Shutdown(bool destroyInstance) = 0;
    virtual VRResult Restart() = 0;
    virtual VRFrameResult BeginFrame() = 0;
    virtual void BeginEye(int32_t eye, VREyeView& view) = 0;
    virtual VRResult EndEye(int32_t eye) = 0;
    virtual VRResult SubmitFrame() = 0;
    virtual VRResult PollEvents() = 0;
    virtual bool NeedsRestart() = 0;
    virtual uint32_t GetCurrentFramebuffer() = 0;
    virtual VRResult GetStatus() = 0;
    virtual bool IsActive() = 0;
    virtual std::vector<VRPose> GetLeftHandJoints() = 0;
    virtual std::vector<VRPose> GetRightHandJoints() = 0;

    void SetGraphicsBinding(const GLGraphicsBinding& binding) { m_binding = binding; }
    // Buttons A, B, X, Y, thumbstick click; axes trigger, squeeze, thumbstick x, y; hand 0 is the left one.
    bool GetButton(int32_t hand, int32_t button) const;
    float GetAxis(int32_t hand, int32_t axis) const;
    bool IsHandTrackingSupported() const { return m_handTrackingSupported; }
    int32_t IsHandActive(int32_t hand) const { return hand == 0 || hand == 1 ? m_handActive[hand] : 0; }
    const String& GetApplicationName() const { return m_applicationName; }

protected:
    String m_applicationName;
    int32_t m_trackingOrigin = 0;
    bool m_needsRestart = false;
    bool m_handTrackingSupported = false;
    GLGraphicsBinding m_binding;
    uint64_t m_actionSet = 0;
    // hand_pose, a, b, x, y, thumbstick click, trigger, squeeze, thumbstick x, thumbstick y.
    uint64_t m_actions[10] = {};
    uint64_t m_handPaths[2] = {};
    uint64_t m_handSpaces[2] = {};
    int32_t m_handActive[2] = {};
    bool m_buttons[2][kVRButtonCount] = {};
    float m_axes[2][kVRAxisCount] = {};
};

} // namespace OpenGL
