// The native operations an object operation of the description stands for: the generated glue checks that each
// exists, and registers no caller for it.
#pragma once

#include <concepts>
#include <type_traits>

namespace QEN::Glue {

namespace OperationDetail {

// Engine objects keep their copy and move constructors protected (only their makers and derived classes copy them):
// a class derived from one has an implicit copy or move constructor exactly when the base's is there to call.
template <class C> struct Derived : C {
};

template <class C, template <class> class Trait> consteval bool ForClassOrDerived()
{
    if constexpr (Trait<C>::value)
        return true;
    else if constexpr (std::is_class_v<C> && !std::is_final_v<C>)
        return Trait<Derived<C>>::value;
    else
        return false;
}

} // namespace OperationDetail

template <class C>
inline constexpr bool kCopyConstructible = OperationDetail::ForClassOrDerived<C, std::is_copy_constructible>();
template <class C>
inline constexpr bool kMoveConstructible = OperationDetail::ForClassOrDerived<C, std::is_move_constructible>();
template <class C> inline constexpr bool kEqualityComparable = requires(const C& a, const C& b)
{
    {
        a == b
        } -> std::convertible_to<bool>;
};

} // namespace QEN::Glue
