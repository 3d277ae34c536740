// Type binding of Script, ScriptNode, ScriptNodeProxy, ScriptEvaluation and the two node records.
#include "API/Root/script/ScriptTypes.h"

#include "API/Root/script/Script.h"
#include "API/Root/script/ScriptConnection.h"
#include "API/Root/script/ScriptEvaluation.h"
#include "API/Root/script/ScriptNode.h"
#include "API/Root/script/ScriptNodeEntry.h"
#include "API/Root/script/ScriptNodeProxy.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/tree/TypeBinding.h"

namespace Root {

namespace {

template <class T> bool EqualAs(const void* a, const void* b)
{
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

template <class T> void SerializeAs(void* object, QEN::Serial* serial)
{
    static_cast<T*>(object)->Serialize(serial);
}

template <class T> QEN::StrongPtr<QEN::Abstract> NewAs()
{
    return T::Func__New();
}

template <class T> void BindClass(const char* uri)
{
    QEN::StrongPtr<APINode> node = detail::BindTypeNode<T>(uri);
    if (!node)
        return;
    node->Set_NewFunction(&NewAs<T>);
    node->Set_EqualFunction(&EqualAs<T>);
    node->Set_SerializeFunction(&SerializeAs<T>);
}

template <class T> void BindRecord(const char* uri)
{
    QEN::StrongPtr<APINode> node = detail::FindTypeNode(uri);
    if (!node)
        return;
    node->Set_EqualFunction(&EqualAs<T>);
    node->Set_SerializeFunction(&SerializeAs<T>);
    node->Set_CopyFunction(
        [](const void* source) -> void* { return source ? new T(*static_cast<const T*>(source)) : new T(); });
    node->Set_ReleaseFunction([](void* block) { delete static_cast<T*>(block); });
}

} // namespace

void RegisterScriptTypes()
{
    BindClass<Script>("Root.Script");
    BindClass<ScriptNode>("Root.ScriptNode");
    BindClass<ScriptNodeProxy>("Root.ScriptNodeProxy");
    BindClass<ScriptEvaluation>("Root.ScriptEvaluation");
    BindRecord<ScriptNodeEntry>("Root.ScriptNodeEntry");
    BindRecord<ScriptConnection>("Root.ScriptConnection");
}

} // namespace Root
