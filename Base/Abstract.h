// QEN::Abstract, the base of every engine object, and the factory that makes and destroys them.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"

#include <memory>
#include <new>
#include <type_traits>

namespace QEN {

class Abstract;
class TypeNode;
class InstanceMeta;
class Serial;

template <class T, class... Args> StrongPtr<T> NewPtr(Args&&... args);
template <class T> void DeletePtr(T* object);
struct LooseCopy;

// Friends and type of an engine class; put at the top of every class derived from Abstract.
#define QEN_OBJECT(ClassName)                                                                                          \
    template <class QenT, class... QenArgs> friend ::QEN::StrongPtr<QenT>(::QEN::NewPtr)(QenArgs && ...);              \
    template <class QenT> friend void(::QEN::DeletePtr)(QenT*);                                                        \
    friend struct ::QEN::LooseCopy;                                                                                    \
                                                                                                                       \
public:                                                                                                                \
    static inline ::QEN::WeakPtr<::QEN::TypeNode> sType;                                                               \
    const ::QEN::WeakPtr<::QEN::TypeNode>& GetType(bool baseType = false) const override                               \
    {                                                                                                                  \
        return ResolveType(sType, baseType);                                                                           \
    }                                                                                                                  \
    ::QEN::WeakPtr<ClassName> GetThis() const                                                                          \
    {                                                                                                                  \
        return ::QEN::WeakPtr<ClassName>(::QEN::StaticCast<ClassName>(::QEN::Abstract::GetThis().lock()));             \
    }                                                                                                                  \
                                                                                                                       \
private:

class Abstract {
    template <class T, class... Args> friend StrongPtr<T> NewPtr(Args&&... args);
    template <class T> friend void DeletePtr(T* object);

public:
    static inline WeakPtr<TypeNode> sType;

    virtual ~Abstract();
    // The class's type node, or the script-defined class of this instance unless baseType is set.
    virtual const WeakPtr<TypeNode>& GetType(bool baseType = false) const;
    virtual void Serialize(Serial* serial);
    virtual StrongPtr<Abstract> AbstractClone() const;
    virtual void Overwrite(StrongPtr<Abstract> other);
    virtual void CopyEvents();
    virtual String GetURI() const;

    void Constructor() { }
    void PostInit();
    WeakPtr<Abstract> GetThis() const { return mWeakThis; }
    // The weak self handle itself, for a check or a compare that needs no copy (a copy costs two atomic counts).
    const WeakPtr<Abstract>& ThisHandle() const { return mWeakThis; }

    // Compares this object's instance values with the other's.
    bool MatchEntries(const Abstract& other) const;

    // The deep part of a clone: events, instance values, parent links, object resource.
    static void CloneObject(Abstract* copy, const Abstract& source);

    // Objects a clone copies outside CloneObject (a node's default object) are one level of the clone depth while
    // it runs: past the bound, with CloneObject's warning, the clone leaves them shared.
    class CloneLevel {
    public:
        explicit CloneLevel(const Abstract& copy);
        ~CloneLevel();
        CloneLevel(const CloneLevel&) = delete;
        CloneLevel& operator=(const CloneLevel&) = delete;
        bool TooDeep() const { return m_tooDeep; }

    private:
        bool m_tooDeep;
    };

    // Per-instance metadata; null until something needs it.
    std::unique_ptr<InstanceMeta> mMeta;

    static void* operator new(size_t) = delete;
    static void* operator new[](size_t) = delete;

protected:
    Abstract();
    Abstract(const Abstract& other);
    Abstract& operator=(const Abstract& other);

    const WeakPtr<TypeNode>& ResolveType(const WeakPtr<TypeNode>& classType, bool baseType) const;

    // Copy, CloneObject, PostInit: the clone of a class T.
    template <class T> static StrongPtr<Abstract> CloneAs(const T& source)
    {
        StrongPtr<T> copy = NewPtr<T>(source);
        CloneObject(copy.Ptr(), source);
        copy.Ptr()->PostInit();
        return copy;
    }

    // The generated overwrite: assigns the other object, as a T, onto this one.
    template <class T> static void OverwriteAs(T& self, const StrongPtr<Abstract>& other)
    {
        self = *static_cast<const T*>(CheckPointer(other));
    }

private:
    WeakPtr<Abstract> mWeakThis;
};

namespace detail {

template <class T> void DeleteErased(void* object)
{
    DeletePtr(static_cast<T*>(object));
}

} // namespace detail

// Makes a T on the heap, owned by a new strong handle, and gives it its weak self pointer. The object lives in its
// handle block: one allocation for both.
template <class T, class... Args> StrongPtr<T> NewPtr(Args&&... args)
{
    auto* block = new PtrBlockInPlace<T>();
    T* object = nullptr;
    try {
        object = ::new (block->Storage()) T(std::forward<Args>(args)...);
    } catch (...) {
        block->Discard();
        throw;
    }
    StrongPtr<T> handle(block, object, std::false_type {});
    if constexpr (std::is_base_of_v<Abstract, T>)
        static_cast<Abstract*>(object)->mWeakThis = handle;
    return handle;
}

// Copies outside any handle, for the copy hook of a class's type node: no Constructor or PostInit runs and the weak
// self pointer stays empty. Whoever gets one owns it and frees it through Free; no handle or script may take it.
struct LooseCopy {
    template <class T> static constexpr bool kPossible = requires(const T& source)
    {
        ::new T(source);
        ::new T();
    };
    template <class T> static T* Make(const T* source) { return source ? ::new T(*source) : ::new T(); }
    template <class T> static void Free(T* object) { ::delete object; }
};

// Runs the object's virtual destructor; its memory is the handle block's, which NewPtr made it in.
template <class T> void DeletePtr(T* object)
{
    if (!object)
        return;
    object->~T();
}

} // namespace QEN
