// The script-engine services the log and the frame tick use. The defaults work on the Lua engine;
// tests put their own in place.
#include "Engine/EngineHooks.h"

#include "Engine/Engine.h"
#include "Engine/LuaInternal.h"
#include "Engine/LuaScripter.h"
#include "Engine/PropertyInterpolation.h"
#include "Engine/ScriptRunner.h"

namespace QEN {

namespace {

constexpr int kHooksLua = 3;

void CollectLuaGarbage(Engine& engine)
{
    // The collection may run __gc handlers that look at the current engine.
    Engine* previous = gEngine;
    gEngine = &engine;
    auto& scripter = static_cast<LuaScripter&>(engine.GetScripter(kHooksLua));
    if (lua_State* state = scripter.GetState())
        LuaCollectGarbage(state);
    gEngine = previous;
}

bool AppStarted(const Engine& engine)
{
    return engine.mAppStarted;
}

void MarkQuitting(Engine& engine)
{
    engine.mQuitting = true;
    LuaStopRunsForQuit(engine.mContext);
}

EngineHooks DefaultHooks()
{
    EngineHooks hooks;
    hooks.CollectGarbage = &CollectLuaGarbage;
    hooks.IsStarted = &AppStarted;
    hooks.Abort = &MarkQuitting;
    hooks.AdvanceInterpolations = &AdvancePropertyInterpolations;
    return hooks;
}

EngineHooks g_hooks = DefaultHooks();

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
