// The script call of a class's "_Copy": a new object copied from the source (the object itself when no source is
// given), made the way the class's copy function makes one, and handed to the script as its own handle.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/Ptr.h"
#include "Engine/GlueLua.h"

#include <type_traits>
#include <typeinfo>

namespace QEN::Glue {

// An object of exactly the class is copy-constructed; one of a derived class is made by its own type node's creator
// and then takes the source's members through its virtual Overwrite, so the copy is of the source's class and not a
// slice. No source handle, or no way to make the derived class: no copy.
template <class C> StrongPtr<C> CopyObject(const C& source)
{
    if constexpr (!std::is_abstract_v<C> && LooseCopy::kPossible<C>) {
        if (typeid(source) == typeid(C))
            return NewPtr<C>(source);
    }
    const StrongPtr<Abstract> held = source.Abstract::GetThis().lock();
    const StrongPtr<Root::APINode> type = Root::NodeOf(source.GetType(true));
    if (!held || !type || !type->Get_NewFunction())
        return {};
    StrongPtr<Abstract> made = type->Get_NewFunction()();
    if (!made || !dynamic_cast<C*>(made.Ptr()))
        return {};
    made->Overwrite(held);
    return StaticCast<C>(made);
}

// The copy's adaptor: called on the object, with or without the source the description declares.
struct CopyAdaptor {
    template <class C> static auto Call(C* self) { return CopyOf(*self); }
    template <class C, class S> static auto Call(C* self, S&& source) { return CopyOf(SourceOr(*self, source)); }

private:
    template <class C> static auto CopyOf(const C& source)
    {
        if constexpr (AbstractClass<C>)
            return CopyObject(source);
        else
            return C(source);
    }
    // A source handle left nil names the object itself.
    template <class C, class S> static const C& SourceOr(const C& self, const S& source)
    {
        if constexpr (requires { static_cast<bool>(source), *source; })
            return source ? static_cast<const C&>(*source) : self;
        else
            return static_cast<const C&>(source);
    }
};

} // namespace QEN::Glue
