// The shapes a module's generated type rows bind their classes with: creatable classes get their creator, records
// and abstract classes none. A module takes these names into its namespace, where its generated rows use them.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"

#include <cstddef>

namespace QEN {

template <class T> StrongPtr<Abstract> NewAsAbstract()
{
    return T::Func__New();
}

// The node's copy, equality and serialization callbacks, then the creator once the node is found.
template <class T> void BindCreatable(const char* name)
{
    gAPI->RegisterType<T>(name);
    if (StrongPtr<Root::APINode> node = Root::NodeOf(T::sType))
        node->Set_NewFunction(&NewAsAbstract<T>);
}

template <class T> void BindPlain(const char* name)
{
    gAPI->RegisterType<T>(name);
}

// One row per class, generated from the description in its order.
struct TypeRow {
    const char* name;
    void (*bind)(const char* name);
};

inline void BindTypeRows(const TypeRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        rows[i].bind(rows[i].name);
}

} // namespace QEN
