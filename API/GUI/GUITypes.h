// The machinery the GUI module's type rows bind its classes with: creatable classes get their creator, records none.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"

namespace GUI {

template <class T> QEN::StrongPtr<QEN::Abstract> NewAs()
{
    return T::Func__New();
}

// Creatable classes also get their creator, once their node is found.
template <class T> void BindCreatable(const char* name)
{
    QEN::gAPI->RegisterType<T>(name);
    if (QEN::StrongPtr<Root::APINode> node = T::sType.lock())
        node->Set_NewFunction(&NewAs<T>);
}

template <class T> void BindPlain(const char* name)
{
    QEN::gAPI->RegisterType<T>(name);
}

// One row per class, generated from the description in its order.
struct TypeRow {
    const char* name;
    void (*bind)(const char* name);
};

} // namespace GUI
