// The machinery every Game class is made and registered with: creation through Func__New, record creation, and the
// rows of the module's type table.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/CheckPointer.h"
#include "Engine/ApiBuilder.h"

namespace Game {

// The body of a class's Func__New: the object is owned and knows itself before Constructor and PostInit run, so
// both can hand out GetThis(). Copies made by AbstractClone never come through here.
template <class T> QEN::StrongPtr<T> NewObject()
{
    QEN::StrongPtr<T> mWeakThis = QEN::NewPtr<T>();
    QEN::CheckPointer(mWeakThis)->Constructor();
    QEN::CheckPointer(mWeakThis)->PostInit();
    return mWeakThis;
}

// The type node's creator of a class made through Func__New.
template <class T> QEN::StrongPtr<QEN::Abstract> NewAbstract()
{
    return T::Func__New();
}

// One row of the type table: the dotted type name and how its class binds to it.
struct TypeRow {
    const char* name;
    void (*bind)(const char* name);
};

// Object classes: the node's copy, equality and serialization callbacks, then the creator once the node is found.
template <class T> void BindCreatable(const char* name)
{
    QEN::gAPI->RegisterType<T>(name);
    if (QEN::StrongPtr<Root::APINode> node = Root::NodeOf(T::sType))
        node->Set_NewFunction(&NewAbstract<T>);
}

// Record types and the abstract classes: the callbacks only; records are made by a plain default construction.
template <class T> void BindPlain(const char* name)
{
    QEN::gAPI->RegisterType<T>(name);
}

// Binds each row in order; a missing node logs "Could not register type." and the list goes on.
void BindTypeRows(const TypeRow* rows, size_t count);

// Stores a resource class's URI look-up in its type node, or reports a type the registration did not bind.
void RegisterResourceURI(const QEN::WeakPtr<QEN::TypeNode>& type, Root::APINode::FindURIFunctionType findURI);

} // namespace Game
