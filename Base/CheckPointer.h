// The null-pointer guard: every dereference of a handle goes through CheckPointer.
#pragma once

#include "Base/Ptr.h"

#include <type_traits>

namespace QEN {

class TypeNode;

// Logs the null handle at level Fatal, naming the type node when it is alive, and stops the process.
[[noreturn]] void ReportNullPointer(const WeakPtr<TypeNode>* typeNode);

// The type node of the API tree that names T in messages.
template <class T> struct TypeNodeOf {
    static const WeakPtr<TypeNode>* Get() { return &T::sType; }
};
// The node class of the type tree lives above Base, which tells the guard where the node class's own type node is.
template <> struct TypeNodeOf<TypeNode> {
    static const WeakPtr<TypeNode>* Get();
};

template <class T> T* CheckPointer(const StrongPtr<T>& handle)
{
    if (T* object = handle.Ptr())
        return object;
    ReportNullPointer(TypeNodeOf<std::remove_cv_t<T>>::Get());
}

// The returned pointer holds no reference: the object lives only while another strong handle keeps it.
template <class T> T* CheckPointer(const WeakPtr<T>& handle)
{
    T* object = handle.lock().Ptr();
    if (object)
        return object;
    ReportNullPointer(TypeNodeOf<std::remove_cv_t<T>>::Get());
}

} // namespace QEN
