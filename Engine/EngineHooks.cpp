// The script-engine services the log and the frame tick use, as installed by the engine.
#include "Engine/EngineHooks.h"

#include "Engine/Engine.h"

namespace QEN {

namespace {

EngineHooks g_hooks;

} // namespace

const EngineHooks& GetEngineHooks()
{
    return g_hooks;
}

EngineHooks SetEngineHooks(const EngineHooks& hooks)
{
    EngineHooks previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

void AbortRunningEngine()
{
    if (gEngine && g_hooks.Abort)
        g_hooks.Abort(*gEngine);
}

bool IsEngineStarted(const Engine* engine)
{
    return !engine || !g_hooks.IsStarted || g_hooks.IsStarted(*engine);
}

} // namespace QEN
