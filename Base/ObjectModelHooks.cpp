// The installed services of the layers above the object model.
#include "Base/ObjectModelHooks.h"

#include "Base/CheckPointer.h"

namespace QEN {

namespace {

ObjectModelHooks g_hooks;

} // namespace

const ObjectModelHooks& GetObjectModelHooks()
{
    return g_hooks;
}

ObjectModelHooks SetObjectModelHooks(const ObjectModelHooks& hooks)
{
    ObjectModelHooks previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

const WeakPtr<TypeNode>* TypeNodeOf<TypeNode>::Get()
{
    return g_hooks.APINodeType;
}

} // namespace QEN
