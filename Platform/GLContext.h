// The one OpenGL context of the process over EGL, and the surfaces it is made current on: one per canvas window,
// or a 1 by 1 off-screen surface for a canvas that has no window. Everything runs on the user-interface thread.
#pragma once

#include <string>

namespace Platform {

class GLSurface;

// Makes a surface on an X window of the display (an X11 Display*), creating the display connection, the config and
// the shared context first when there is none yet. A window of 0 gets a 1 by 1 off-screen surface. On failure the
// result is null and the error names the step; a context made by a failed call is deleted again, so the next call
// starts afresh. createdContext tells whether this call made the shared context.
GLSurface* GLCreateSurface(void* xDisplay, unsigned long xWindow, bool debugContext, bool* createdContext,
    std::string* error);

// Makes the shared context current on the surface; false when EGL refused.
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

// The X window a surface was made on; 0 for an off-screen one.
unsigned long GLSurfaceWindow(const GLSurface* surface);

// The EGL display, config and context, for a graphics binding; null while there is no shared context.
void* GLDisplayHandle();
void* GLConfigHandle();
void* GLContextHandle();

// Whether a context is current on this thread; GL may be called only then.
bool GLIsCurrent();
// The GL version of the current context as major * 10 + minor; 0 without one.
int GLCurrentVersion();
// Whether the current context offers a GL extension.
bool GLHasExtension(const char* name);

} // namespace Platform
