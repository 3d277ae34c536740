// GLWindowContext over the platform's shared context (GLX or EGL).
#include "API/OpenGL/GLWindowContext.h"

#include "API/OpenGL/VRBackend.h"
#include "Base/Log.h"
#include "Platform/GLContext.h"
#include "Toolkit/Gtk/GtkBackend.h"

namespace OpenGL {

namespace {

int32_t g_liveWindowContexts = 0;

uint64_t NextSurfaceSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

// Every window takes the binding the display presents best through: a VR runtime renders into a GLX context as well
// as into an EGL one, so the first canvas's choice holds for the VR canvases after it.
constexpr Platform::GLBindingNeed kBindingNeed = Platform::GLBindingNeed::Any;

GLGraphicsBinding RuntimeBinding()
{
    const Platform::GLRuntimeHandles handles = Platform::GLRuntimeBinding();
    GLGraphicsBinding binding;
    if (handles.Binding == Platform::GLBinding::EGL)
        binding.Binding = GLGraphicsBinding::Kind::EGL;
    else if (handles.Binding == Platform::GLBinding::GLX)
        binding.Binding = GLGraphicsBinding::Kind::GLX;
    binding.Display = handles.Display;
    binding.Config = handles.Config;
    binding.Context = handles.Context;
    binding.Drawable = handles.Drawable;
    binding.VisualID = handles.VisualID;
    return binding;
}

} // namespace

int32_t GLWindowContext::LiveCount()
{
    return g_liveWindowContexts;
}

GLWindowContext::GLWindowContext(void* xDisplay, unsigned long window, bool vrEnabled, int32_t* result,
    bool allowOpenVR, bool allowOpenXR, bool debugContext, int32_t trackingOrigin, const String& applicationName)
    : m_allowOpenXR(allowOpenXR)
    , m_allowOpenVR(allowOpenVR)
{
    ++g_liveWindowContexts;
    const int32_t code = Initialize(xDisplay, window, vrEnabled, debugContext, trackingOrigin, applicationName);
    if (result)
        *result = code;
}

GLWindowContext::~GLWindowContext()
{
    --g_liveWindowContexts;
    Release();
}

int32_t GLWindowContext::Initialize(void* xDisplay, unsigned long window, bool vrEnabled, bool debugContext,
    int32_t trackingOrigin, const String& applicationName)
{
    m_window = window;
    m_vrEnabled = vrEnabled;
    m_debugContext = debugContext;
    bool created = false;
    String error;
    // The toolkit may still be loading the driver; GLX is used on one thread at a time.
    Toolkit::gui_gtk_backend::wait_gl_driver();
    m_surface = Platform::GLCreateSurface(xDisplay, window, debugContext, kBindingNeed, &created, &error);
    m_surfaceSerial = NextSurfaceSerial();
    if (!m_surface) {
        QEN::LogVerbose("OpenGL context: " + error + ".");
        return 1;
    }
    // The loader step: the context is current and offers GL 3.1 or later.
    if (Platform::GLCurrentVersion() < 31) {
        QEN::LogVerbose("OpenGL context: the driver offers no OpenGL 3.1.");
        Platform::GLReleaseCurrent();
        Platform::GLDestroySurface(m_surface);
        m_surface = nullptr;
        if (created)
            Platform::GLDeleteSharedContext();
        return 2;
    }
    m_binding = RuntimeBinding();
    CreateBackends(vrEnabled, trackingOrigin, applicationName);
    return 0;
}

bool GLWindowContext::MakeCurrent()
{
    if (m_surface && m_window == 0 && m_query) {
        void* display = nullptr;
        unsigned long window = 0;
        if (m_query(&display, &window) && window != 0) {
            String error;
            Platform::GLSurface* surface
                = Platform::GLCreateSurface(display, window, m_debugContext, kBindingNeed, nullptr, &error);
            if (surface) {
                Platform::GLDestroySurface(m_surface);
                m_surface = surface;
                m_surfaceSerial = NextSurfaceSerial();
                m_window = window;
                m_query = nullptr;
            }
        }
    }
    return m_surface && Platform::GLMakeCurrent(m_surface);
}

void GLWindowContext::Release()
{
    ReleaseBackends();
    Platform::GLReleaseCurrent();
    if (m_surface) {
        Platform::GLDestroySurface(m_surface);
        m_surface = nullptr;
    }
}

void DeleteSharedGLContext()
{
    Platform::GLDeleteSharedContext();
}

} // namespace OpenGL
