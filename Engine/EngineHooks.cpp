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
// a full collection in every frame's spare time would take longer than the frame. The collector's own cycle goes on in
// the spare time instead, up to the frame's end; a new cycle starts once memory has grown since the last one ended: at
// once while a whole cycle fits in the spare time (a small state's finalizers then run between frames, as with a full
// collection), else once it has grown by an eighth. The collection forced once a second of frame time goes on for at
// least a frame interval of its own.

constexpr int64_t kForcedStepsNanoseconds = 1000 * 1000;

struct SpareCollection {
    const lua_State* state = nullptr;
    bool inCycle = false;
    size_t bytesAtEnd = 0;
    int64_t cycleCost = 0;
    int64_t lastCycleCost = 0;
};

SpareCollection g_spare;

size_t BytesInUse(lua_State* state)
{
    return size_t(lua_gc(state, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(state, LUA_GCCOUNTB, 0));
}

struct CollectionSteps {
    int64_t deadline;
    bool ended;
};

int StepUntil(lua_State* state)
{
    auto& steps = *static_cast<CollectionSteps*>(lua_touserdata(state, 1));
    TickClock& clock = GetTickClock();
    do
        steps.ended = lua_gc(state, LUA_GCSTEP, 0) != 0;
    while (!steps.ended && clock.Now() < steps.deadline);
    return 0;
}

void CollectInSpareTime(Engine& engine, int64_t deadline, bool forced)
{
    auto& scripter = static_cast<LuaScripter&>(engine.GetScripter(kHooksLua));
    lua_State* state = scripter.GetState();
    if (!state)
        return;
    if (g_spare.state != state)
        g_spare = { state, false, 0, 0, 0 };
    TickClock& clock = GetTickClock();
    const int64_t start = clock.Now();
    if (!g_spare.inCycle) {
        const size_t bytes = BytesInUse(state);
        const size_t grown = bytes > g_spare.bytesAtEnd ? bytes - g_spare.bytesAtEnd : 0;
        const bool fits = g_spare.lastCycleCost <= deadline - start;
        if (grown == 0 || (!forced && !fits && grown < g_spare.bytesAtEnd / 8))
            return;
        g_spare.inCycle = true;
        g_spare.cycleCost = 0;
    }
    // The collection may run __gc handlers that look at the current engine; what a finalizer step raises is dropped,
    // as in a full collection.
    Engine* previous = gEngine;
    gEngine = &engine;
    CollectionSteps steps { forced ? std::max(deadline, start + kForcedStepsNanoseconds) : deadline, false };
    lua_pushcfunction(state, LuaEntry<StepUntil>);
    lua_pushlightuserdata(state, &steps);
    if (LuaProtectedCall(state, 1, 0, 0) != LUA_OK)
        lua_pop(state, 1);
    gEngine = previous;
    g_spare.cycleCost += clock.Now() - start;
    if (steps.ended) {
        g_spare.inCycle = false;
        g_spare.lastCycleCost = g_spare.cycleCost;
        g_spare.bytesAtEnd = BytesInUse(state);
    }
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
