// GLWindowContext: the window's VR back-ends, the choice of the current one, the retry of a missing or lost runtime
// and the forwarding of the renderer's per-frame calls, with neutral answers while VR is off.
#include "API/OpenGL/GLWindowContext.h"

#include "API/OpenGL/OpenVRBackend.h"
#include "API/OpenGL/OpenXRBackend.h"
#include "API/OpenGL/VRBackend.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

namespace OpenGL {

namespace {

// Seconds of drawn frame time between two attempts to reach a runtime.
constexpr double kVRRetrySeconds = 5.0;

std::unique_ptr<VRBackend> MakeProductionBackend(int32_t kind)
{
    // The kind is also the slot index in m_backends, so this order must match the search order of
    // the slots.
    if (kind == 0)
        return CreateOpenXRBackend();
    return CreateOpenVRBackend(CreateSystemOpenVRRuntime());
}

GLWindowContext::BackendFactory& WindowBackendFactory()
{
    // Built on first use, so it can be set at any time during start-up. While it is empty,
    // CreateBackends makes the production back-ends.
    static GLWindowContext::BackendFactory factory;
    return factory;
}

// The code tells kinds of success apart: PollEvents returns 1 while it waits for the next retry
// and 0 otherwise.
VRResult VRSuccess(int32_t code = 0)
{
    return { code, true, {} };
}

} // namespace

void GLWindowContext::SetBackendFactory(BackendFactory factory)
{
    // Takes effect for windows made afterwards, since the factory is read only in CreateBackends;
    // an empty function brings the production back-ends back.
    WindowBackendFactory() = std::move(factory);
}

// Works in three passes: make the allowed back-ends, give each the graphics binding, then
// initialize them in order until one succeeds. The binding has to come before Initialize.
void GLWindowContext::CreateBackends(bool vrEnabled, int32_t trackingOrigin, const String& applicationName)
{
    const BackendFactory& factory = WindowBackendFactory();
    const bool allowed[2] = { m_allowOpenXR, m_allowOpenVR };
    for (int32_t kind = 0; kind < 2; ++kind) {
        if (allowed[kind])
            m_backends[kind] = factory ? factory(kind) : MakeProductionBackend(kind);
    }
    // The context is current here: the runtimes render into it.
    for (std::unique_ptr<VRBackend>& backend : m_backends) {
        if (backend)
            backend->SetGraphicsBinding(m_binding);
    }
    // With VR off the back-ends exist but stay uninitialized, so GetStatus can still ask them
    // while m_current remains null.
    if (!vrEnabled)
        return;
    for (std::unique_ptr<VRBackend>& backend : m_backends) {
        // The first success ends the search, so OpenVR is not initialized once OpenXR has
        // answered. A back-end that failed keeps its slot, and PollEvents tries it again later.
        if (backend && backend->Initialize(trackingOrigin, applicationName).Success) {
            m_current = backend.get();
            break;
        }
    }
}

void GLWindowContext::ReleaseBackends()
{
    // m_current points into m_backends without owning anything, so it is cleared before the slots
    // are emptied.
    m_current = nullptr;
    bool any = false;
    for (const std::unique_ptr<VRBackend>& backend : m_backends)
        any = any || backend;
    // A second call, such as the destructor's after an explicit Release, finds the slots empty and
    // leaves the current context alone.
    if (!any)
        return;
    // The back-ends delete their GL objects in the shared context, current on any window's surface; only a window
    // that used VR may have made some.
    if (m_vrEnabled && m_surface && !Platform::GLIsCurrent())
        Platform::GLMakeCurrent(m_surface);
    for (std::unique_ptr<VRBackend>& backend : m_backends) {
        if (backend)
            backend->Shutdown(true);
        backend.reset();
    }
}

VRResult GLWindowContext::GetStatus() const
{
    // An active back-end counts as success whatever its own status says. With none chosen, the
    // first filled slot speaks for the window, OpenXR before OpenVR.
    if (m_current)
        return m_current->IsActive() ? VRSuccess() : m_current->GetStatus();
    for (const std::unique_ptr<VRBackend>& backend : m_backends) {
        if (backend)
            return backend->GetStatus();
    }
    return {};
}

bool GLWindowContext::GetPose(int32_t hand, VRPose& pose) const
{
    // When VR is off or no back-end is chosen, the pose is not written, so the caller may use it
    // only after a true result.
    return m_vrEnabled && m_current && m_current->GetPose(hand, pose);
}

VRFrameResult GLWindowContext::BeginFrame() const
{
    // VR off answers success and true, but VR on without a back-end answers false, so the two
    // cases stay distinct for the caller.
    if (!m_vrEnabled)
        return { VRSuccess(), true };
    if (!m_current)
        return { {}, false };
    return m_current->BeginFrame();
}

VREyeView GLWindowContext::BeginEye(int32_t eye) const
{
    VREyeView view;
    if (m_vrEnabled && m_current)
        m_current->BeginEye(eye, view);
    return view;
}

VRResult GLWindowContext::EndEye(int32_t eye) const
{
    // An eye of -1, or VR being off, leaves the bound framebuffer untouched.
    if (eye == -1 || !m_vrEnabled)
        return VRSuccess();
    // The eye's framebuffer is unbound before the back-end finishes the eye, so later drawing does
    // not land in its image.
    if (Platform::GLIsCurrent())
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return m_current ? m_current->EndEye(eye) : VRSuccess();
}

VRResult GLWindowContext::SwapAndSubmit()
{
    if (m_surface)
        Platform::GLSwapBuffers(m_surface);
    if (m_vrEnabled && m_current)
        return m_current->SubmitFrame();
    return VRSuccess();
}

uint32_t GLWindowContext::GetCurrentFramebuffer() const
{
    return m_vrEnabled && m_current ? m_current->GetCurrentFramebuffer() : 0;
}

bool GLWindowContext::GetButton(int32_t hand, int32_t button) const
{
    return m_vrEnabled && m_current && m_current->GetButton(hand, button);
}

float GLWindowContext::GetAxis(int32_t hand, int32_t axis) const
{
    return m_vrEnabled && m_current ? m_current->GetAxis(hand, axis) : 0.0f;
}

std::vector<VRPose> GLWindowContext::GetLeftHandJoints() const
{
    return m_vrEnabled && m_current ? m_current->GetLeftHandJoints() : std::vector<VRPose>();
}

std::vector<VRPose> GLWindowContext::GetRightHandJoints() const
{
    return m_vrEnabled && m_current ? m_current->GetRightHandJoints() : std::vector<VRPose>();
}

VRResult GLWindowContext::PollEvents(double seconds)
{
    if (!m_vrEnabled)
        return VRSuccess();
    // A working back-end is polled on every call, and the retry clock stands still meanwhile.
    if (m_current && !m_current->NeedsRestart())
        return m_current->PollEvents();
    // With frames of 0.5 seconds the first nine calls return code 1, and the tenth reaches 5.0 and
    // tries again. The clock is reset before the attempt, so a failure also waits the full time.
    m_retrySeconds += seconds;
    if (m_retrySeconds < kVRRetrySeconds)
        return VRSuccess(1);
    m_retrySeconds = 0.0;
    // A lost runtime is restarted in its own back-end, with no switch to the other one. On failure
    // m_current stays set, so the next attempt goes to the same back-end.
    if (m_current) {
        VRResult restarted = m_current->Restart();
        if (!restarted.Success)
            return restarted;
        return m_current->PollEvents();
    }
    // No back-end was ever chosen, so every filled slot gets a try in search order and the first
    // that starts becomes current.
    for (std::unique_ptr<VRBackend>& backend : m_backends) {
        if (backend && backend->Restart().Success) {
            m_current = backend.get();
            return m_current->PollEvents();
        }
    }
    return VRSuccess();
}

VRResult GLWindowContext::Update(double seconds)
{
    // The same work as PollEvents under a second name; calling both in one frame would count that
    // frame's seconds twice towards the retry.
    return PollEvents(seconds);
}

} // namespace OpenGL
