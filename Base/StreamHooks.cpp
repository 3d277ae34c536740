// The installed stream hooks.
#include "Base/StreamHooks.h"

namespace QEN {

namespace {

StreamHooks& Hooks()
{
    static StreamHooks hooks;
    return hooks;
}

} // namespace

const StreamHooks& GetStreamHooks()
{
    return Hooks();
}

StreamHooks SetStreamHooks(const StreamHooks& hooks)
{
    StreamHooks previous = Hooks();
    Hooks() = hooks;
    return previous;
}

} // namespace QEN
