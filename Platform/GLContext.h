// The one OpenGL context of the process, and the surfaces it is made current on: one per canvas window, or a 1 by 1
// off-screen surface for a canvas that has no window. Everything runs on the user-interface thread.
#pragma once

#include <string>

namespace Platform {

class GLSurface;

// The window-system binding of the shared context. GLX presents a software-rendered frame through shared memory
// (MIT-SHM), where EGL's X11 software path writes the whole image through the display connection on every swap;
// EGL stays for displays without a GLX 3.2 core context, and for callers that ask for it.
enum class GLBinding { NoContext, EGL, GLX };

// What the surface that may make the shared context asks of it: any binding (GLX where the display offers a 3.1
// core context through it, EGL otherwise), or EGL.
enum class GLBindingNeed { Any, EGL };

// Makes a surface on an X window of the display (an X11 Display*), creating the display connection, the config and
// the shared context first when there is none yet. A window of 0 gets a 1 by 1 off-screen surface. On failure the
// result is null and the error names the step; a context made by a failed call is deleted again, so the next call
// starts afresh. createdContext tells whether this call made the shared context. The need counts only when this
// call makes the shared context; later surfaces take the binding it has.
GLSurface* GLCreateSurface(void* xDisplay, unsigned long xWindow, bool debugContext, GLBindingNeed need,
    bool* createdContext, std::string* error);

// Makes the shared context current on the surface; false when the binding refused.
bool GLMakeCurrent(GLSurface* surface);
// Presents the surface's back buffer.
void GLSwapBuffers(GLSurface* surface);
// Leaves no context current.
void GLReleaseCurrent();
// The surface must not be current any more (GLReleaseCurrent first).
void GLDestroySurface(GLSurface* surface);
// Deletes the shared context; the next surface makes a new one.
void GLDeleteSharedContext();
bool GLHasSharedContext();
// The binding of the shared context; NoContext while there is none.
GLBinding GLSharedBinding();

// Whether a present leaves the back buffer as it was: a GLX config whose swap copies (GLX_OML_swap_method). Without
// that promise the back buffer's content after a swap is undefined.
bool GLSwapKeepsBackBuffer();

// The X window a surface was made on; 0 for an off-screen one.
unsigned long GLSurfaceWindow(const GLSurface* surface);

// The EGL display and config, for a graphics binding; null while there is no shared context or it is a GLX one.
void* GLDisplayHandle();
void* GLConfigHandle();
// The shared context (an EGL or a GLX one, by the binding); null while there is none.
void* GLContextHandle();

// What a VR runtime renders into the shared context with, by its binding. EGL: the EGL display, config and context.
// GLX: the X display, the FB config with its visual, the context, and a 1 by 1 off-screen drawable made for the
// runtime, which lives as long as the context (a runtime makes the context current on it for its own work, and a
// canvas's surfaces come and go). Everything is null or 0 while there is no shared context.
struct GLRuntimeHandles {
    GLBinding Binding = GLBinding::NoContext;
    void* Display = nullptr;
    void* Config = nullptr;
    void* Context = nullptr;
    unsigned long Drawable = 0;
    unsigned long VisualID = 0;
};
GLRuntimeHandles GLRuntimeBinding();

// Whether the shared context is current, as this layer made it; GL may be called only then. Nothing else in the
// process makes contexts current.
bool GLIsCurrent();
// The GL version of the current context as major * 10 + minor; 0 without one.
int GLCurrentVersion();
// Whether the current context offers a GL extension.
bool GLHasExtension(const char* name);

} // namespace Platform
