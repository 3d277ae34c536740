// The shared context over libepoxy on the X display the toolkit uses: one config, one 3.1 core context and a surface
// per window, through GLX or EGL (the binding is chosen when the context is made).
#include "Platform/GLContext.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <cstring>
#include <vector>

namespace Platform {

class GLSurface {
public:
    EGLSurface eglSurface = EGL_NO_SURFACE;
    // The window itself, or the off-screen buffer.
    GLXDrawable glxDrawable = 0;
    bool glxOffscreen = false;
    unsigned long window = 0;
};

namespace {

GLBinding g_binding = GLBinding::NoContext;
void* g_nativeDisplay = nullptr;
// The surface this layer last made current. The bindings' own queries of the current context are calls into the
// dispatch library that check for a fork each time (a system call), and every GL call of the module asks.
GLSurface* g_current = nullptr;

EGLDisplay g_eglDisplay = EGL_NO_DISPLAY;
void* g_eglNativeDisplay = nullptr;
EGLConfig g_eglConfig = nullptr;
EGLContext g_eglContext = EGL_NO_CONTEXT;

GLXFBConfig g_glxConfig = nullptr;
GLXContext g_glxContext = nullptr;
// Whether the config's swap copies the back buffer to the window, keeping it.
bool g_glxSwapCopies = false;
// The off-screen drawable handed to a VR runtime; made on the first request, deleted with the context.
GLXPbuffer g_glxRuntimeDrawable = 0;

Display* XDisplayOf(void* display)
{
    return static_cast<Display*>(display);
}

VisualID WindowVisual(void* xDisplay, unsigned long xWindow)
{
    XWindowAttributes attributes {};
    if (!xWindow || !xDisplay || !XGetWindowAttributes(XDisplayOf(xDisplay), xWindow, &attributes)
        || !attributes.visual)
        return 0;
    return XVisualIDFromVisual(attributes.visual);
}

// GLX reports a refused request as an X error, which the toolkit's own handler would treat as fatal; while a trap
// lives, errors of the display are only noted. The first sync hands errors of earlier requests to that handler; a
// trap around a present skips it (one round trip a frame less), so such errors are only noted too. The last sync is
// left out when nothing is left unanswered.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display, bool handOnEarlier = true)
        : m_display(display)
    {
        if (handOnEarlier)
            XSync(m_display, False);
        s_failed = false;
        m_previous = XSetErrorHandler(&XErrorTrap::Note);
    }
    ~XErrorTrap()
    {
        // When every request sent so far has been answered (a present through shared memory ends in the binding's
        // own sync), their errors have all been read under this trap: another round trip would find none.
        if (LastKnownRequestProcessed(m_display) + 1 != NextRequest(m_display))
            XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    bool Failed()
    {
        XSync(m_display, False);
        return s_failed;
    }

private:
    static int Note(Display*, XErrorEvent*)
    {
        s_failed = true;
        return 0;
    }
    static inline bool s_failed = false;
    Display* m_display;
    XErrorHandler m_previous = nullptr;
};

// ---- EGL ----

bool OpenEGLDisplay(void* xDisplay)
{
    if (g_eglDisplay != EGL_NO_DISPLAY && g_eglNativeDisplay == xDisplay)
        return true;
    EGLDisplay display = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(xDisplay));
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return false;
    g_eglDisplay = display;
    g_eglNativeDisplay = xDisplay;
    return true;
}

// RGB 8-8-8 with a 16-bit depth buffer and no stencil, for windows and off-screen surfaces; among those, the one
// whose visual is the window's, so that the surface fits the canvas window GDK made.
EGLConfig ChooseEGLConfig(void* xDisplay, unsigned long xWindow)
{
    const EGLint attributes[]
        = { EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 16, EGL_STENCIL_SIZE, 0,
              EGL_SURFACE_TYPE, EGL_WINDOW_BIT | EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE };
    EGLint count = 0;
    if (!eglChooseConfig(g_eglDisplay, attributes, nullptr, 0, &count) || count <= 0)
        return nullptr;
    std::vector<EGLConfig> configs(size_t(count), nullptr);
    if (!eglChooseConfig(g_eglDisplay, attributes, configs.data(), count, &count) || count <= 0)
        return nullptr;
    const VisualID visual = WindowVisual(xDisplay, xWindow);
    for (EGLint i = 0; i < count; ++i) {
        EGLint id = 0;
        EGLint stencil = 0;
        eglGetConfigAttrib(g_eglDisplay, configs[size_t(i)], EGL_NATIVE_VISUAL_ID, &id);
        eglGetConfigAttrib(g_eglDisplay, configs[size_t(i)], EGL_STENCIL_SIZE, &stencil);
        if (stencil == 0 && (visual == 0 || VisualID(id) == visual))
            return configs[size_t(i)];
    }
    return configs[0];
}

bool CreateEGLContext(void* xDisplay, unsigned long xWindow, bool debugContext, std::string* error)
{
    if (!OpenEGLDisplay(xDisplay)) {
        *error = "no EGL display";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = "EGL offers no desktop OpenGL";
        return false;
    }
    g_eglConfig = ChooseEGLConfig(xDisplay, xWindow);
    if (!g_eglConfig) {
        *error = "no EGL config for RGB 8-8-8 with depth 16";
        return false;
    }
    if (epoxy_has_egl_extension(g_eglDisplay, "EGL_KHR_create_context")) {
        const EGLint attributes[] = { EGL_CONTEXT_MAJOR_VERSION_KHR, 3, EGL_CONTEXT_MINOR_VERSION_KHR, 1,
            EGL_CONTEXT_FLAGS_KHR, debugContext ? EGL_CONTEXT_OPENGL_DEBUG_BIT_KHR : 0,
            EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR, EGL_NONE };
        g_eglContext = eglCreateContext(g_eglDisplay, g_eglConfig, EGL_NO_CONTEXT, attributes);
    } else {
        // Without the extension the driver's own context stays, whatever version it has.
        g_eglContext = eglCreateContext(g_eglDisplay, g_eglConfig, EGL_NO_CONTEXT, nullptr);
    }
    if (g_eglContext == EGL_NO_CONTEXT) {
        g_eglConfig = nullptr;
        *error = "no OpenGL 3.1 context";
        return false;
    }
    return true;
}

bool CreateEGLSurface(GLSurface& surface)
{
    if (surface.window) {
        surface.eglSurface = eglCreateWindowSurface(
            g_eglDisplay, g_eglConfig, static_cast<EGLNativeWindowType>(surface.window), nullptr);
    } else {
        const EGLint attributes[] = { EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE };
        surface.eglSurface = eglCreatePbufferSurface(g_eglDisplay, g_eglConfig, attributes);
    }
    return surface.eglSurface != EGL_NO_SURFACE;
}

// ---- GLX ----

int ConfigAttribute(Display* display, GLXFBConfig config, int attribute)
{
    int value = 0;
    glXGetFBConfigAttrib(display, config, attribute, &value);
    return value;
}

// A renderer without acceleration presents by copying the back buffer whatever the config says; its configs that
// say so cost nothing more and promise the kept buffer.
bool PrefersCopySwap(Display* display)
{
    const int screen = DefaultScreen(display);
    if (!epoxy_has_glx_extension(display, screen, "GLX_OML_swap_method")
        || !epoxy_has_glx_extension(display, screen, "GLX_MESA_query_renderer"))
        return false;
    unsigned int accelerated = 1;
    return glXQueryRendererIntegerMESA(display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated)
        && accelerated == 0;
}

// The same choice as for EGL: RGB 8-8-8, depth 16, no stencil, double-buffered, for windows and off-screen buffers.
// GLX lists the deepest depth buffers first; the shallowest of at least 16 bits is taken, as EGL's order gives, since
// every frame clears it. A config of the window's own visual comes first. GDK gives its windows the visual it
// prefers for GL, which has no depth buffer; a config of another visual of the window's depth is taken then, with
// the drawable's depth buffer the driver's own (a driver that refuses the pair fails the first making current, and
// EGL is tried instead). Between otherwise equal configs of a software renderer, one whose swap copies comes first.
GLXFBConfig ChooseGLXConfig(Display* display, unsigned long xWindow)
{
    const bool preferCopy = PrefersCopySwap(display);
    const int attributes[] = { GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT | GLX_PBUFFER_BIT,
        GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16,
        GLX_STENCIL_SIZE, 0, GLX_DOUBLEBUFFER, True, None };
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (!configs)
        return nullptr;
    XWindowAttributes window {};
    const bool hasWindow = xWindow && XGetWindowAttributes(display, xWindow, &window) && window.visual;
    const VisualID visual = hasWindow ? XVisualIDFromVisual(window.visual) : 0;
    // Ranks: 0 the window's visual without stencil, 1 with stencil, 2 the window's depth without stencil, 3 with.
    GLXFBConfig best = nullptr;
    int bestRank = 4;
    int bestDepth = 0;
    bool bestCopies = false;
    for (int i = 0; i < count; ++i) {
        const int id = ConfigAttribute(display, configs[i], GLX_VISUAL_ID);
        const int stencil = ConfigAttribute(display, configs[i], GLX_STENCIL_SIZE);
        const int depth = ConfigAttribute(display, configs[i], GLX_DEPTH_SIZE);
        const bool copies
            = preferCopy && ConfigAttribute(display, configs[i], GLX_SWAP_METHOD_OML) == GLX_SWAP_COPY_OML;
        if (id == 0)
            continue;
        int rank = 4;
        if (!hasWindow || VisualID(id) == visual) {
            rank = stencil == 0 ? 0 : 1;
        } else if (XVisualInfo* info = glXGetVisualFromFBConfig(display, configs[i])) {
            if (info->depth == window.depth && info->c_class == window.visual->c_class)
                rank = stencil == 0 ? 2 : 3;
            XFree(info);
        }
        const bool equal = rank == bestRank && rank < 4 && depth == bestDepth;
        if (rank < bestRank || (rank == bestRank && rank < 4 && depth < bestDepth)
            || (equal && copies && !bestCopies)) {
            best = configs[i];
            bestRank = rank;
            bestDepth = depth;
            bestCopies = copies;
        }
    }
    XFree(configs);
    return best;
}

// A direct 3.1 core context, or nothing: an indirect one would send every call through the display connection.
bool CreateGLXContext(void* xDisplay, unsigned long xWindow, bool debugContext)
{
    Display* display = XDisplayOf(xDisplay);
    int errorBase = 0;
    int eventBase = 0;
    if (!glXQueryExtension(display, &errorBase, &eventBase)
        || !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_ARB_create_context_profile"))
        return false;
    XErrorTrap trap(display);
    g_glxConfig = ChooseGLXConfig(display, xWindow);
    if (!g_glxConfig)
        return false;
    // Profiles begin with 3.2: a 3.1 request would be answered with a compatibility context.
    const int attributes[] = { GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2,
        GLX_CONTEXT_FLAGS_ARB, debugContext ? GLX_CONTEXT_DEBUG_BIT_ARB : 0, GLX_CONTEXT_PROFILE_MASK_ARB,
        GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None };
    g_glxContext = glXCreateContextAttribsARB(display, g_glxConfig, nullptr, True, attributes);
    if (trap.Failed() || !g_glxContext || !glXIsDirect(display, g_glxContext)) {
        if (g_glxContext)
            glXDestroyContext(display, g_glxContext);
        g_glxContext = nullptr;
        g_glxConfig = nullptr;
        return false;
    }
    g_glxSwapCopies = epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_OML_swap_method")
        && ConfigAttribute(display, g_glxConfig, GLX_SWAP_METHOD_OML) == GLX_SWAP_COPY_OML;
    return true;
}

bool CreateGLXSurface(GLSurface& surface)
{
    Display* display = XDisplayOf(g_nativeDisplay);
    if (surface.window) {
        surface.glxDrawable = surface.window;
        return true;
    }
    XErrorTrap trap(display);
    const int attributes[] = { GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None };
    surface.glxDrawable = glXCreatePbuffer(display, g_glxConfig, attributes);
    surface.glxOffscreen = true;
    if (trap.Failed() && surface.glxDrawable) {
        glXDestroyPbuffer(display, surface.glxDrawable);
        surface.glxDrawable = 0;
    }
    return surface.glxDrawable != 0;
}

void DestroyGLXSurface(GLSurface& surface)
{
    if (surface.glxOffscreen && surface.glxDrawable) {
        XErrorTrap trap(XDisplayOf(g_nativeDisplay));
        glXDestroyPbuffer(XDisplayOf(g_nativeDisplay), surface.glxDrawable);
    }
    surface.glxDrawable = 0;
}

bool CreateContext(void* xDisplay, unsigned long xWindow, bool debugContext, GLBindingNeed need, std::string* error)
{
    if (need == GLBindingNeed::Any && CreateGLXContext(xDisplay, xWindow, debugContext)) {
        g_binding = GLBinding::GLX;
        return true;
    }
    if (!CreateEGLContext(xDisplay, xWindow, debugContext, error))
        return false;
    g_binding = GLBinding::EGL;
    return true;
}

// A surface of the shared context on the window (or off-screen), made current; null with the error set.
GLSurface* MakeCurrentSurface(unsigned long xWindow, std::string* error)
{
    auto* surface = new GLSurface();
    surface->window = xWindow;
    const bool made = g_binding == GLBinding::GLX ? CreateGLXSurface(*surface) : CreateEGLSurface(*surface);
    if (!made) {
        *error = xWindow ? "no surface for the window" : "no off-screen surface";
        delete surface;
        return nullptr;
    }
    if (!GLMakeCurrent(surface)) {
        *error = "the context cannot be made current";
        GLDestroySurface(surface);
        return nullptr;
    }
    return surface;
}

} // namespace

GLSurface* GLCreateSurface(void* xDisplay, unsigned long xWindow, bool debugContext, GLBindingNeed need,
    bool* createdContext, std::string* error)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    if (createdContext)
        *createdContext = false;
    if (!xDisplay) {
        *error = "no X display";
        return nullptr;
    }
    if (g_binding != GLBinding::NoContext && g_nativeDisplay != xDisplay) {
        *error = "the shared context belongs to another display";
        return nullptr;
    }
    bool created = false;
    if (g_binding == GLBinding::NoContext) {
        if (!CreateContext(xDisplay, xWindow, debugContext, need, error))
            return nullptr;
        g_nativeDisplay = xDisplay;
        created = true;
    }
    GLSurface* surface = MakeCurrentSurface(xWindow, error);
    // A GLX context that its first window refuses gives way to an EGL one.
    if (!surface && created && g_binding == GLBinding::GLX) {
        GLDeleteSharedContext();
        if (!CreateContext(xDisplay, xWindow, debugContext, GLBindingNeed::EGL, error))
            return nullptr;
        g_nativeDisplay = xDisplay;
        surface = MakeCurrentSurface(xWindow, error);
    }
    if (!surface) {
        if (created)
            GLDeleteSharedContext();
        return nullptr;
    }
    // The renderer paces its frames itself.
    if (g_binding == GLBinding::EGL) {
        eglSwapInterval(g_eglDisplay, 0);
    } else if (xWindow) {
        Display* display = XDisplayOf(g_nativeDisplay);
        if (epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_EXT_swap_control"))
            glXSwapIntervalEXT(display, surface->glxDrawable, 0);
        else if (epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_swap_control"))
            glXSwapIntervalMESA(0);
    }
    if (createdContext)
        *createdContext = created;
    return surface;
}

bool GLMakeCurrent(GLSurface* surface)
{
    if (!surface || g_binding == GLBinding::NoContext)
        return false;
    if (surface == g_current)
        return true;
    bool made = false;
    if (g_binding == GLBinding::EGL) {
        made = eglMakeCurrent(g_eglDisplay, surface->eglSurface, surface->eglSurface, g_eglContext) == EGL_TRUE;
    } else {
        XErrorTrap trap(XDisplayOf(g_nativeDisplay));
        made = glXMakeContextCurrent(
            XDisplayOf(g_nativeDisplay), surface->glxDrawable, surface->glxDrawable, g_glxContext);
        made = made && !trap.Failed();
    }
    if (made) {
        g_current = surface;
    } else {
        // A refused call leaves the earlier binding current, or none: the binding says which.
        const bool any = g_binding == GLBinding::EGL ? eglGetCurrentContext() != EGL_NO_CONTEXT
                                                     : glXGetCurrentContext() != nullptr;
        if (!any)
            g_current = nullptr;
    }
    return made;
}

void GLSwapBuffers(GLSurface* surface)
{
    if (!surface)
        return;
    if (g_binding == GLBinding::EGL && surface->eglSurface != EGL_NO_SURFACE) {
        eglSwapBuffers(g_eglDisplay, surface->eglSurface);
    } else if (g_binding == GLBinding::GLX && surface->glxDrawable) {
        // The window may have gone before its surface: the refused present is only noted.
        XErrorTrap trap(XDisplayOf(g_nativeDisplay), false);
        glXSwapBuffers(XDisplayOf(g_nativeDisplay), surface->glxDrawable);
    }
}

void GLReleaseCurrent()
{
    if (g_binding == GLBinding::GLX) {
        if (glXGetCurrentContext())
            glXMakeContextCurrent(XDisplayOf(g_nativeDisplay), None, None, nullptr);
    } else if (g_eglDisplay != EGL_NO_DISPLAY) {
        eglMakeCurrent(g_eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    g_current = nullptr;
}

void GLDestroySurface(GLSurface* surface)
{
    if (!surface)
        return;
    if (surface == g_current)
        GLReleaseCurrent();
    if (surface->eglSurface != EGL_NO_SURFACE)
        eglDestroySurface(g_eglDisplay, surface->eglSurface);
    if (surface->glxDrawable)
        DestroyGLXSurface(*surface);
    delete surface;
}

void GLDeleteSharedContext()
{
    if (g_binding == GLBinding::NoContext)
        return;
    GLReleaseCurrent();
    if (g_binding == GLBinding::GLX) {
        if (g_glxRuntimeDrawable) {
            XErrorTrap trap(XDisplayOf(g_nativeDisplay));
            glXDestroyPbuffer(XDisplayOf(g_nativeDisplay), g_glxRuntimeDrawable);
            g_glxRuntimeDrawable = 0;
        }
        glXDestroyContext(XDisplayOf(g_nativeDisplay), g_glxContext);
        g_glxContext = nullptr;
        g_glxConfig = nullptr;
        g_glxSwapCopies = false;
    } else {
        eglDestroyContext(g_eglDisplay, g_eglContext);
        g_eglContext = EGL_NO_CONTEXT;
        g_eglConfig = nullptr;
    }
    g_binding = GLBinding::NoContext;
    g_nativeDisplay = nullptr;
}

bool GLHasSharedContext()
{
    return g_binding != GLBinding::NoContext;
}

GLBinding GLSharedBinding()
{
    return g_binding;
}

bool GLSwapKeepsBackBuffer()
{
    return g_binding == GLBinding::GLX && g_glxSwapCopies;
}

unsigned long GLSurfaceWindow(const GLSurface* surface)
{
    return surface ? surface->window : 0;
}

void* GLDisplayHandle()
{
    return g_binding == GLBinding::EGL ? g_eglDisplay : nullptr;
}

void* GLConfigHandle()
{
    return g_binding == GLBinding::EGL ? g_eglConfig : nullptr;
}

void* GLContextHandle()
{
    if (g_binding == GLBinding::GLX)
        return g_glxContext;
    return g_binding == GLBinding::EGL ? g_eglContext : nullptr;
}

GLRuntimeHandles GLRuntimeBinding()
{
    GLRuntimeHandles handles;
    handles.Binding = g_binding;
    if (g_binding == GLBinding::EGL) {
        handles.Display = g_eglDisplay;
        handles.Config = g_eglConfig;
        handles.Context = g_eglContext;
    } else if (g_binding == GLBinding::GLX) {
        Display* display = XDisplayOf(g_nativeDisplay);
        if (!g_glxRuntimeDrawable) {
            XErrorTrap trap(display);
            const int attributes[] = { GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None };
            g_glxRuntimeDrawable = glXCreatePbuffer(display, g_glxConfig, attributes);
            if (trap.Failed() && g_glxRuntimeDrawable) {
                glXDestroyPbuffer(display, g_glxRuntimeDrawable);
                g_glxRuntimeDrawable = 0;
            }
        }
        int visual = 0;
        glXGetFBConfigAttrib(display, g_glxConfig, GLX_VISUAL_ID, &visual);
        handles.Display = display;
        handles.Config = g_glxConfig;
        handles.Context = g_glxContext;
        handles.Drawable = g_glxRuntimeDrawable;
        handles.VisualID = static_cast<unsigned long>(visual);
    }
    return handles;
}

bool GLIsCurrent()
{
    return g_current != nullptr;
}

int GLCurrentVersion()
{
    if (!GLIsCurrent())
        return 0;
    return epoxy_gl_version();
}

bool GLHasExtension(const char* name)
{
    if (!GLIsCurrent() || !name)
        return false;
    return epoxy_has_gl_extension(name);
}

} // namespace Platform
