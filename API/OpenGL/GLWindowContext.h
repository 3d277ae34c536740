// GLWindowContext: the OpenGL side of one render window: the shared context made current on the canvas's X window
// (or on a 1 by 1 off-screen surface for a canvas without one), and the window's virtual-reality back-end slots.
#pragma once

#include "Base/String.h"

#include <cstdint>
#include <functional>

namespace Platform {
class GLSurface;
} // namespace Platform

namespace OpenGL {

class VRBackend;

// What a VR runtime needs to render into the shared context: the EGL display, config and context.
struct GLGraphicsBinding {
    void* Display = nullptr;
    void* Config = nullptr;
    void* Context = nullptr;
};

// What the window context tells the frame about VR: whether a runtime is active, and whether it wants a frame.
struct GLVRStatus {
    bool Success = false;
};
struct GLVRFrame {
    bool Render = true;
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
    // False when there is no surface or EGL refused.
    bool MakeCurrent();
    // Back-ends first, then no context current, then the surface.
    void Release();
    void SwapAndSubmit();

    // The X window the context was made on; 0 for an off-screen surface.
    unsigned long getWindowHandle() const { return m_window; }
    const GLGraphicsBinding& GetBinding() const { return m_binding; }
    bool IsVREnabled() const { return m_vrEnabled; }
    bool AllowsOpenXR() const { return m_allowOpenXR; }
    bool AllowsOpenVR() const { return m_allowOpenVR; }

    // VR forwarding: without a back-end there is nothing to drive, and each answers as "no VR".
    VRBackend* GetCurrentBackend() const { return m_current; }
    uint32_t GetCurrentFramebuffer() const { return 0; }
    void PollEvents(double) { }
    GLVRStatus GetStatus() const { return { m_current != nullptr }; }
    // Services the runtime with the time since the canvas's previous frame.
    void Update(double seconds) { PollEvents(seconds); }
    // With VR on, only a running runtime asks for frames; with it off every frame is wanted.
    GLVRFrame BeginFrame() const { return { !m_vrEnabled || m_current != nullptr }; }

    // Window contexts alive in the process; the shared context is deleted only when none is left.
    static int32_t LiveCount();

private:
    GLGraphicsBinding m_binding;
    Platform::GLSurface* m_surface = nullptr;
    // OpenXR first, then OpenVR: the search order. Filled by the VR back-ends when they exist.
    VRBackend* m_backends[2] = { nullptr, nullptr };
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
