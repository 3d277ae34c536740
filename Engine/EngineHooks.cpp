// The script-engine services the log and the frame tick use. The defaults work on the Lua engine;
// tests put their own in place.
#include "Engine/EngineHooks.h"

#include "Engine/Engine.h"
#include "Engine/FrameTick.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/ScriptRunner.h"
#include "Engine/PropertyInterpolation.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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

// ---- Collection in spare time ----
// A full collection traverses everything the state holds, so with many paused runs (each a coroutine with its stack)
// a full collection in each frame's spare time would keep the process collecting at high frame rates. The spare time
// does the collector's work for what the scripts allocated since the last step instead (more where they allocate little
// a second: LuaTakeCollectorBytes), paced as Lua paces its own steps: it goes on with the cycle in progress and starts
// one where the debt it adds takes the heap past Lua's threshold; a finalizer the cycle reaches runs here, between
// frames. A frame that leaves no time to spare takes the same step, and so does the collection forced once a second of
// frame time.

int StepFor(lua_State* state)
{
    const auto kilobytes = static_cast<int>(reinterpret_cast<intptr_t>(lua_touserdata(state, 1)));
    lua_gc(state, LUA_GCSTEP, kilobytes);
    return 0;
}

void CollectInSpareTime(Engine& engine, int64_t, bool)
{
    auto& scripter = static_cast<LuaScripter&>(engine.GetScripter(kHooksLua));
    lua_State* state = scripter.GetState();
    if (!state)
        return;
    const size_t kilobytes = LuaTakeCollectorBytes() >> 10;
    if (kilobytes == 0)
        return;
    // The collection may run __gc handlers that look at the current engine; what a finalizer raises is dropped, as in
    // a full collection.
    Engine* previous = gEngine;
    gEngine = &engine;
    lua_pushcfunction(state, LuaEntry<StepFor>);
    lua_pushlightuserdata(state,
        reinterpret_cast<void*>(static_cast<intptr_t>(std::min<size_t>(kilobytes, std::numeric_limits<int>::max()))));
    if (LuaProtectedCall(state, 1, 0, 0) != LUA_OK)
        lua_pop(state, 1);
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
    hooks.CollectInSpareTime = &CollectInSpareTime;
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
