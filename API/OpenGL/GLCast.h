// The handle as a T when its object is one, else an empty handle.
#pragma once

#include "Base/Ptr.h"

#include <typeinfo>

namespace OpenGL {

class Renderer;

// dynamic_cast<T*> for an object mostly of exactly the class T: the address of its type's record is compared first (a
// class has one, made beside its virtual table), and the full cast, which walks the class tree, made only when it
// differs.
template <class T, class U> T* FastCast(U* object)
{
    if (object && &typeid(*object) == &typeid(T))
        return static_cast<T*>(object);
    return dynamic_cast<T*>(object);
}

template <class T, class U> QEN::StrongPtr<T> GLCast(const QEN::StrongPtr<U>& handle)
{
    return FastCast<T>(handle.Ptr()) ? QEN::StaticCast<T>(handle) : QEN::StrongPtr<T>();
}

// The active renderer (GUI.ActiveRenderer) as an OpenGL renderer, or null. The cast is made once for each renderer
// that becomes the active one: the drawing of every object asks for it several times. The pointer holds no reference.
Renderer* ActiveGLRenderer();
// The same where drawing needs one: none is reported as a null pointer.
Renderer& CheckedActiveGLRenderer();

} // namespace OpenGL
