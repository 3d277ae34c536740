// The handle as a T when its object is one, else an empty handle.
#pragma once

#include "Base/Ptr.h"

namespace OpenGL {

class Renderer;

template <class T, class U> QEN::StrongPtr<T> GLCast(const QEN::StrongPtr<U>& handle)
{
    return dynamic_cast<T*>(handle.Ptr()) ? QEN::StaticCast<T>(handle) : QEN::StrongPtr<T>();
}

// The active renderer (GUI.ActiveRenderer) as an OpenGL renderer, or null. The cast is made once for each renderer
// that becomes the active one: the drawing of every object asks for it several times. The pointer holds no reference.
Renderer* ActiveGLRenderer();
// The same where drawing needs one: none is reported as a null pointer.
Renderer& CheckedActiveGLRenderer();

} // namespace OpenGL
