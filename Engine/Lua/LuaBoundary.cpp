#include "Engine/Lua/LuaBoundary.h"

#include "Engine/Lua/LuaInternal.h"
#include "Engine/StopRequest.h"

#include <exception>
#include <new>

namespace QEN {

namespace {

enum ExitKind { kRaise, kYield, kMemory };

// The text of a native failure as Lua's own errors read, the script's position first.
void PushFailure(lua_State* state, const char* what)
{
    luaL_where(state, 1);
    lua_pushstring(state, what);
    lua_concat(state, 2);
}

} // namespace

int LuaTakeThrown(lua_State* state, LuaEntryExit& exit) noexcept
{
    exit = { kRaise, 0, 0, nullptr };
    try {
        throw;
    } catch (const LuaRaised&) {
    } catch (const LuaYieldRequest& request) {
        exit = { kYield, request.results, request.context, request.again };
    } catch (const std::bad_alloc&) {
        exit.kind = kMemory;
    } catch (const std::exception& error) {
        PushFailure(state, error.what());
    } catch (...) {
        PushFailure(state, "Unknown native failure.");
    }
    return -1;
}

namespace {

// Yields the marker asked for from the entry's frame. Without a continuation the resume's values become the entry's
// results and nothing reads the frame again: what the call was given and left goes first, so that a run that waits
// (for thousands of frames, beside thousands of others) keeps none of it alive, such as a delay's time value.
int YieldMarker(lua_State* state, const LuaFrames& asked)
{
    if (!asked.yieldAgain)
        lua_settop(state, 0);
    lua_pushlightuserdata(state, const_cast<void*>(asked.yieldMarker));
    if (asked.yieldAgain)
        return lua_yieldk(state, 1, asked.yieldContext, asked.yieldAgain);
    return lua_yield(state, 1);
}

} // namespace

int LuaYieldAsked(lua_State* state)
{
    LuaFrames& asked = tLuaFrames;
    asked.yieldAsked = false;
    return YieldMarker(state, asked);
}

int LuaLeaveEntry(lua_State* state, const LuaEntryExit& exit, int results)
{
    LuaFrames& asked = tLuaFrames;
    // A yield asked for goes with a failure or a shortage that came after it; else the entry makes it.
    if (asked.yieldAsked) {
        asked.yieldAsked = false;
        if (results >= 0 && !asked.shortage)
            return YieldMarker(state, asked);
    }
    if (results < 0 && exit.kind == kYield) {
        if (exit.again)
            return lua_yieldk(state, exit.results, exit.context, exit.again);
        return lua_yield(state, exit.results);
    }
    if (results < 0 && exit.kind == kRaise)
        return lua_error(state);
    // A shortage: Lua's own memory error, made by refusing the allocations of one more table (Lua collects once and
    // asks again before it raises). The text of another allocator's state may run short itself, as Lua's.
    LuaFrames& frames = tLuaFrames;
    const bool outer = frames.native;
    frames.native = false;
    if (lua_getallocf(state, nullptr) == LuaScripterAllocate) {
        frames.shortage = false;
        frames.refuse = 2;
        lua_createtable(state, 0, 0);
        frames.refuse = 0;
    }
    lua_pushliteral(state, "not enough memory");
    frames.shortage = false;
    frames.native = outer;
    return lua_error(state);
}

int LuaProtectedCall(lua_State* state, int arguments, int results, int handler)
{
    const bool outer = LuaEnterLua();
    const int status = lua_pcall(state, arguments, results, handler);
    LuaLeaveLua(outer);
    return status;
}

// Starts a page: where it fell against Lua's core, which is laid out first, moved a coroutine's resume by a twentieth
// with every change to the code laid out before it.
[[gnu::aligned(4096)]] int LuaResumeCoroutine(lua_State* state, lua_State* coroutine, int count)
{
    if (!lua_checkstack(coroutine, count)) {
        lua_pushliteral(state, "too many arguments to resume");
        return -1;
    }
    if (lua_status(coroutine) == LUA_OK && lua_gettop(coroutine) == 0) {
        lua_pushliteral(state, "cannot resume dead coroutine");
        return -1;
    }
    lua_xmove(state, coroutine, count);
    int status;
    {
        const LuaThreadRun running(coroutine);
        const bool outer = LuaEnterLua();
        status = lua_resume(coroutine, state, count);
        LuaLeaveLua(outer);
    }
    if (status != LUA_OK && status != LUA_YIELD) {
        lua_xmove(coroutine, state, 1);
        return -1;
    }
    const int results = lua_gettop(coroutine);
    if (!lua_checkstack(state, results + 1)) {
        lua_pop(coroutine, results);
        lua_pushliteral(state, "too many results to resume");
        return -1;
    }
    lua_xmove(coroutine, state, results);
    return results;
}

void LuaCallRaising(lua_State* state, int arguments, int results)
{
    if (LuaProtectedCall(state, arguments, results, 0) != LUA_OK)
        LuaThrowTop();
}

namespace {

int Length(lua_State* state)
{
    lua_len(state, 1);
    return 1;
}

int Text(lua_State* state)
{
    luaL_tolstring(state, 1, nullptr);
    return 1;
}

int Collect(lua_State* state)
{
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}

} // namespace

void LuaCollectGarbage(lua_State* state)
{
    // Lua raises a collection's errors (memory running out in a finalizer) from its finalizer step: engine code asks
    // for one under a protected call, and what it raises is dropped.
    lua_pushcfunction(state, LuaEntry<Collect>);
    if (LuaProtectedCall(state, 0, 0, 0) != LUA_OK)
        lua_pop(state, 1);
}

void LuaLengthRaising(lua_State* state, int index)
{
    index = lua_absindex(state, index);
    lua_pushcfunction(state, LuaEntry<Length>);
    lua_pushvalue(state, index);
    LuaCallRaising(state, 1, 1);
}

void LuaToTextRaising(lua_State* state, int index)
{
    index = lua_absindex(state, index);
    lua_pushcfunction(state, LuaEntry<Text>);
    lua_pushvalue(state, index);
    LuaCallRaising(state, 1, 1);
}

} // namespace QEN
