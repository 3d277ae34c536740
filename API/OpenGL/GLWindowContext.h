// GLWindowContext: the OpenGL side of one render window: the shared context made current on the canvas's X window
// (or on a 1 by 1 off-screen surface for a canvas without one), and the window's virtual-reality back-end slots.
#pragma once

#include "API/OpenGL/VRRecords.h"
#include "Base/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Platform {
class GLSurface;
} // namespace Platform

namespace OpenGL {

class VRBackend;

// What a VR runtime needs to render into the shared context, by the context's binding: EGL's display, config and
// context; or GLX's X display, FB config with its visual, context, and an off-screen drawable kept for the runtime.
struct GLGraphicsBinding {
    enum class Kind { None, EGL, GLX };
    Kind Binding = Kind::None;
    void* Display = nullptr;
    void* Config = nullptr;
    void* Context = nullptr;
    unsigned long Drawable = 0;
    unsigned long VisualID = 0;
};

class GLWindowContext {
public:
    // Asks for the X display and window of the canvas; false while it has none yet.
    using WindowQuery = std::function<bool(void** display, unsigned long* window)>;

    // Makes the context current on the window; the result slot gets 0 on success, else a non-zero code. A failed
    // context is complete all the same: Release undoes what was made.
    GLWindowContext(void* xDisplay, unsigned long window, bool vrEnabled, int32_t* result, bool allowOpenVR,
        bool allowOpenXR, bool debugContext, int32_t trackingOrigin, const String& applicationName);
    ~GLWindowContext();
    GLWindowContext(const GLWindowContext&) = delete;
    GLWindowContext& operator=(const GLWindowContext&) = delete;

    int32_t Initialize(void* xDisplay, unsigned long window, bool vrEnabled, bool debugContext, int32_t trackingOrigin,
        const String& applicationName);
    // A canvas whose window is not realized yet starts on an off-screen surface; once the query gives a window,
    // making the context current moves it onto a surface of that window.
    void SetWindowQuery(WindowQuery query) { m_query = std::move(query); }
    // False when there is no surface or the binding refused.
    bool MakeCurrent();
    // Back-ends first, then no context current, then the surface.
    void Release();

    // A number of its own for each surface the context is made on: a new surface has buffers of its own.
    uint64_t SurfaceSerial() const { return m_surfaceSerial; }
    // The X window the context was made on; 0 for an off-screen surface.
    unsigned long getWindowHandle() const { return m_window; }
    const GLGraphicsBinding& GetBinding() const { return m_binding; }
    bool IsVREnabled() const { return m_vrEnabled; }
    bool AllowsOpenXR() const { return m_allowOpenXR; }
    bool AllowsOpenVR() const { return m_allowOpenVR; }

    // ---- VR forwarding (GLWindowContextVR.cpp) ----
    // Makes the back-ends a window may use; tests put fakes in their place. OpenXR is kind 0, OpenVR kind 1.
    using BackendFactory = std::function<std::unique_ptr<VRBackend>(int32_t kind)>;
    static void SetBackendFactory(BackendFactory factory);
    VRBackend* GetCurrentBackend() const { return m_current; }
    VRBackend* GetBackend(int32_t index) const { return index == 0 || index == 1 ? m_backends[index].get() : nullptr; }
    VRResult GetStatus() const;
    bool GetPose(int32_t hand, VRPose& pose) const;
    VRFrameResult BeginFrame() const;
    VREyeView BeginEye(int32_t eye) const;
    VRResult EndEye(int32_t eye) const;
    // Swaps the window's buffers, then hands the eye images to the runtime.
    VRResult SwapAndSubmit();
    uint32_t GetCurrentFramebuffer() const;
    bool GetButton(int32_t hand, int32_t button) const;
    float GetAxis(int32_t hand, int32_t axis) const;
    std::vector<VRPose> GetLeftHandJoints() const;
    std::vector<VRPose> GetRightHandJoints() const;
    // Services the runtime once per drawn frame with the seconds since the canvas's previous frame, and retries a
    // missing or lost runtime every 5 seconds of them.
    VRResult PollEvents(double seconds);
    VRResult Update(double seconds);

    // Window contexts alive in the process; the shared context is deleted only when none is left.
    static int32_t LiveCount();

private:
    void CreateBackends(bool vrEnabled, int32_t trackingOrigin, const String& applicationName);
    void ReleaseBackends();

    GLGraphicsBinding m_binding;
    Platform::GLSurface* m_surface = nullptr;
    uint64_t m_surfaceSerial = 0;
    // OpenXR first, then OpenVR: the search order.
    std::unique_ptr<VRBackend> m_backends[2];
    // Frame time since the last retry of a missing or lost runtime.
    double m_retrySeconds = 0.0;
    unsigned long m_window = 0;
    WindowQuery m_query;
    bool m_debugContext = false;
    bool m_vrEnabled = false;
    bool m_allowOpenXR = false;
    bool m_allowOpenVR = false;
    VRBackend* m_current = nullptr;
};

// Deletes the shared context; the next window makes a new one.
void DeleteSharedGLContext();

} // namespace OpenGL
