// The installed API-tree services of the serializers.
#include "Base/SerialHooks.h"

namespace QEN {

namespace {

SerialHooks g_hooks;

} // namespace

const SerialHooks& GetSerialHooks()
{
    return g_hooks;
}

SerialHooks SetSerialHooks(const SerialHooks& hooks)
{
    SerialHooks previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

} // namespace QEN
