// EGL over libepoxy on the X display the toolkit uses: one config, one shared 3.1 core context, a surface per window.
#include "Platform/GLContext.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <vector>

namespace Platform {

class GLSurface {
public:
    EGLSurface surface = EGL_NO_SURFACE;
    unsigned long window = 0;
};

namespace {

EGLDisplay g_glDisplay = EGL_NO_DISPLAY;
void* g_glNativeDisplay = nullptr;
EGLConfig g_glConfig = nullptr;
EGLContext g_glContext = EGL_NO_CONTEXT;

bool OpenDisplay(void* xDisplay, std::string* error)
{
    if (g_glDisplay != EGL_NO_DISPLAY && g_glNativeDisplay == xDisplay)
        return true;
    EGLDisplay display = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(xDisplay));
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        *error = "no EGL display";
        return false;
    }
    g_glDisplay = display;
    g_glNativeDisplay = xDisplay;
    return true;
}

// RGB 8-8-8 with a 16-bit depth buffer and no stencil, for windows and off-screen surfaces; among those, the one
// whose visual is the window's, so that the surface fits the canvas window GDK made.
EGLConfig ChooseConfig(void* xDisplay, unsigned long xWindow)
{
    const EGLint attributes[] = { EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 16,
        EGL_STENCIL_SIZE, 0, EGL_SURFACE_TYPE, EGL_WINDOW_BIT | EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_NONE };
    EGLint count = 0;
    if (!eglChooseConfig(g_glDisplay, attributes, nullptr, 0, &count) || count <= 0)
        return nullptr;
    std::vector<EGLConfig> configs(size_t(count), nullptr);
    if (!eglChooseConfig(g_glDisplay, attributes, configs.data(), count, &count) || count <= 0)
        return nullptr;
    VisualID visual = 0;
    if (xWindow && xDisplay) {
        XWindowAttributes windowAttributes {};
        if (XGetWindowAttributes(static_cast<Display*>(xDisplay), xWindow, &windowAttributes) && windowAttributes.visual)
            visual = XVisualIDFromVisual(windowAttributes.visual);
    }
    for (EGLint i = 0; i < count; ++i) {
        EGLint id = 0;
        EGLint stencil = 0;
        eglGetConfigAttrib(g_glDisplay, configs[size_t(i)], EGL_NATIVE_VISUAL_ID, &id);
        eglGetConfigAttrib(g_glDisplay, configs[size_t(i)], EGL_STENCIL_SIZE, &stencil);
        if (stencil == 0 && (visual == 0 || VisualID(id) == visual))
            return configs[size_t(i)];
    }
    return configs[0];
}

EGLContext CreateContext(bool debugContext)
{
    if (epoxy_has_egl_extension(g_glDisplay, "EGL_KHR_create_context")) {
        const EGLint attributes[] = { EGL_CONTEXT_MAJOR_VERSION_KHR, 3, EGL_CONTEXT_MINOR_VERSION_KHR, 1,
            EGL_CONTEXT_FLAGS_KHR, debugContext ? EGL_CONTEXT_OPENGL_DEBUG_BIT_KHR : 0,
            EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR, EGL_NONE };
        return eglCreateContext(g_glDisplay, g_glConfig, EGL_NO_CONTEXT, attributes);
    }
    // Without the extension the driver's own context stays, whatever version it has.
    return eglCreateContext(g_glDisplay, g_glConfig, EGL_NO_CONTEXT, nullptr);
}

} // namespace

GLSurface* GLCreateSurface(
    void* xDisplay, unsigned long xWindow, bool debugContext, bool* createdContext, std::string* error)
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
    if (g_glContext != EGL_NO_CONTEXT && g_glNativeDisplay != xDisplay) {
        *error = "the shared context belongs to another display";
        return nullptr;
    }
    if (!OpenDisplay(xDisplay, error))
        return nullptr;
    bool created = false;
    if (g_glContext == EGL_NO_CONTEXT) {
        if (!eglBindAPI(EGL_OPENGL_API)) {
            *error = "EGL offers no desktop OpenGL";
            return nullptr;
        }
        g_glConfig = ChooseConfig(xDisplay, xWindow);
        if (!g_glConfig) {
            *error = "no EGL config for RGB 8-8-8 with depth 16";
            return nullptr;
        }
        g_glContext = CreateContext(debugContext);
        if (g_glContext == EGL_NO_CONTEXT) {
            *error = "no OpenGL 3.1 context";
            return nullptr;
        }
        created = true;
    }
    auto* surface = new GLSurface();
    surface->window = xWindow;
    if (xWindow) {
        surface->surface
            = eglCreateWindowSurface(g_glDisplay, g_glConfig, static_cast<EGLNativeWindowType>(xWindow), nullptr);
    } else {
        const EGLint attributes[] = { EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE };
        surface->surface = eglCreatePbufferSurface(g_glDisplay, g_glConfig, attributes);
    }
    if (surface->surface == EGL_NO_SURFACE) {
        *error = xWindow ? "no EGL surface for the window" : "no off-screen EGL surface";
        delete surface;
        if (created)
            GLDeleteSharedContext();
        return nullptr;
    }
    if (!GLMakeCurrent(surface)) {
        *error = "the context cannot be made current";
        GLDestroySurface(surface);
        if (created)
            GLDeleteSharedContext();
        return nullptr;
    }
    // The renderer paces its frames itself.
    eglSwapInterval(g_glDisplay, 0);
    if (createdContext)
        *createdContext = created;
    return surface;
}

bool GLMakeCurrent(GLSurface* surface)
{
    if (!surface || g_glContext == EGL_NO_CONTEXT)
        return false;
    return eglMakeCurrent(g_glDisplay, surface->surface, surface->surface, g_glContext) == EGL_TRUE;
}

void GLSwapBuffers(GLSurface* surface)
{
    if (surface && surface->surface != EGL_NO_SURFACE)
        eglSwapBuffers(g_glDisplay, surface->surface);
}

void GLReleaseCurrent()
{
    if (g_glDisplay != EGL_NO_DISPLAY)
        eglMakeCurrent(g_glDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void GLDestroySurface(GLSurface* surface)
{
    if (!surface)
        return;
    if (surface->surface != EGL_NO_SURFACE) {
        if (eglGetCurrentSurface(EGL_DRAW) == surface->surface)
            GLReleaseCurrent();
        eglDestroySurface(g_glDisplay, surface->surface);
    }
    delete surface;
}

void GLDeleteSharedContext()
{
    if (g_glContext == EGL_NO_CONTEXT)
        return;
    GLReleaseCurrent();
    eglDestroyContext(g_glDisplay, g_glContext);
    g_glContext = EGL_NO_CONTEXT;
    g_glConfig = nullptr;
}

bool GLHasSharedContext()
{
    return g_glContext != EGL_NO_CONTEXT;
}

unsigned long GLSurfaceWindow(const GLSurface* surface)
{
    return surface ? surface->window : 0;
}

void* GLDisplayHandle()
{
    return g_glContext != EGL_NO_CONTEXT ? g_glDisplay : nullptr;
}

void* GLConfigHandle()
{
    return g_glContext != EGL_NO_CONTEXT ? g_glConfig : nullptr;
}

void* GLContextHandle()
{
    return g_glContext != EGL_NO_CONTEXT ? g_glContext : nullptr;
}

bool GLIsCurrent()
{
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

int GLCurrentVersion()
{
    if (eglGetCurrentContext() == EGL_NO_CONTEXT)
        return 0;
    return epoxy_gl_version();
}

bool GLHasExtension(const char* name)
{
    if (eglGetCurrentContext() == EGL_NO_CONTEXT || !name)
        return false;
    return epoxy_has_gl_extension(name);
}

} // namespace Platform
