// The handle as a T when its object is one, else an empty handle.
#pragma once

#include "Base/Ptr.h"

namespace OpenGL {

template <class T, class U> QEN::StrongPtr<T> GLCast(const QEN::StrongPtr<U>& handle)
{
    return dynamic_cast<T*>(handle.Ptr()) ? QEN::StaticCast<T>(handle) : QEN::StrongPtr<T>();
}

} // namespace OpenGL
