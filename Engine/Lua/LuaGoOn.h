// A waiting run's resume, inlined where the engine resumes its runs: every resume passes here, and a frame fewer
// between the engine and Lua is a return fewer for the yield's longjmp to leave unpredicted.
#pragma once

#include "API/Root/log/SystemLogOptions.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaResume.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/ScriptRunner.h"

#include <lua.h>

namespace QEN {

// The thread the context's run holds, found through the registry from the given thread when the run keeps no pointer.
lua_State* LuaRunThread(lua_State* running, const ScriptContext& context);
// What a resume that did not pause again in the run's own thread leaves: the run's stop as RunLuaChunk takes it.
void LuaTakeStopOfResume(lua_State* state, ScriptContext& context, int status, int results);

namespace LuaGoOnDetail {

// Counts a run in the scripter's depth for as long as it lasts.
struct CountedRun {
    explicit CountedRun(int& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~CountedRun() { --m_depth; }
    CountedRun(const CountedRun&) = delete;
    CountedRun& operator=(const CountedRun&) = delete;
    int& m_depth;
};

// Counts the context's run as under way for as long as it lives: a pause then suspends it.
struct InChunkNow {
    explicit InChunkNow(ScriptContext& context)
        : m_context(context)
    {
        ++m_context.mInChunk;
    }
    ~InChunkNow() { --m_context.mInChunk; }
    InChunkNow(const InChunkNow&) = delete;
    InChunkNow& operator=(const InChunkNow&) = delete;
    ScriptContext& m_context;
};

// The run goes on in its paused thread; false, having done nothing, where RunLuaChunk must take it.
[[gnu::always_inline]] inline bool GoOnInThread(lua_State* state, ScriptContext& context)
{
    if (context.mChildContext || Root::gSystemLogOptions.LogScriptExecution) [[unlikely]]
        return false;
    // PausedThread, for a run that holds its thread: no look-up through the registry.
    const LuaLocalValues* kept = context.mChunkThread.get();
    if (!kept || kept->m_stateAlive.expired()) [[unlikely]]
        return false;
    lua_State* thread = kept->m_thread ? kept->m_thread : LuaRunThread(state, context);
    if (!thread || lua_status(thread) != LUA_YIELD || lua_gethook(thread)) [[unlikely]]
        return false;
    const int base = lua_gettop(state);
    context.mLines = &context.mChunk->Lines();
    context.mResuming = false;
    // Resume's work for a run that goes on with nothing and needs no hook.
    int status;
    {
        const InChunkNow running(context);
        status = LuaResumeThread(thread, state, 0);
    }
    const int results = lua_gettop(thread);
    // Paused again in the thread the run still holds: what TakeStop would find, without asking again.
    if (status == LUA_YIELD && context.mPause && context.mChunkThread.get() == kept && kept->m_thread == thread
        && !kept->m_stateAlive.expired() && LuaIsPauseYield(thread, results)) [[likely]] {
        lua_settop(thread, 0);
    } else {
        LuaTakeStopOfResume(state, context, status, results);
    }
    lua_settop(state, base);
    return true;
}

} // namespace LuaGoOnDetail

// LuaGoOnAlone (ScriptRunner.h), inlined where the engine resumes its runs.
[[gnu::always_inline]] inline bool LuaGoOnAloneInline(
    lua_State* state, ScriptContext& context, int& runDepth, int mostDepth)
{
    using namespace LuaGoOnDetail;
    void* outerData = nullptr;
    const lua_Alloc allocator = lua_getallocf(state, &outerData);
    const auto* outer = static_cast<const ScriptContext*>(outerData);
    // What a full run does besides going on with the chunk is left to it: hidden globals, the bound on nesting, a
    // quit.
    if (!context.mResuming || !context.mChunk || context.HidesGlobals() || (outer && outer->HidesGlobals())
        || runDepth >= mostDepth || (gEngine && gEngine->mQuitting)) [[unlikely]]
        return false;
    lua_setallocf(state, allocator, &context);
    context.mOverflow = false;
    context.mReportedBelow = false;
    {
        const CountedRun counted(runDepth);
        if (!GoOnInThread(state, context))
            RunLuaChunk(state, context, context.mChunk);
    }
    // Nothing sets the state's allocator but the running context's changes.
    lua_setallocf(state, allocator, const_cast<ScriptContext*>(outer));
    return true;
}

[[gnu::always_inline]] inline bool LuaScripter::GoOnAloneInline(ScriptContext& context)
{
    return LuaGoOnAloneInline(mLuaState, context, m_runDepth, kMostNestedRuns + kNestedRunsBeyondScripts);
}

} // namespace QEN
