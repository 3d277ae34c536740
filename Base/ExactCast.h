// dynamic_cast with a quick answer for an object of exactly the target class: the common case of the tree walks,
// where the run-time type search costs more than the work around it.
#pragma once

#include <type_traits>
#include <typeinfo>

namespace QEN {

template <class To, class From> To* ExactOrDynamicCast(From* object)
{
    static_assert(std::is_polymorphic_v<From>);
    if (!object)
        return nullptr;
    if (typeid(*object) == typeid(std::remove_cv_t<To>))
        return static_cast<To*>(object);
    return dynamic_cast<To*>(object);
}

} // namespace QEN
