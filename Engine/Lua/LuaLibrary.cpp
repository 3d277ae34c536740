// The functions of Lua's libraries the engine replaces, in one table a library, registered in one place: a pause
// passes through the script's protected calls and coroutines, the collectors and upvalues the engine trusts are
// guarded, os.exit quits the player, raw reads and walks see the engine's tables whole, and tostring writes an integer
// without the printf family.
#include "Engine/Lua/LuaLibrary.h"

#include "API/Root/system/RunFunctions.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/ScriptRunner.h"

#include <charconv>
#include <iterator>

namespace QEN {

bool LuaPlayerQuitting()
{
    return gEngine && gEngine->mQuitting;
}

namespace {

// debug.setupvalue, refusing C functions: the engine's C functions trust their upvalues (the member they stand for,
// the class's members, the variant an array method works on).
int SetUpvalueOfLuaFunction(lua_State* state)
{
    luaL_checkany(state, 3);
    const auto index = static_cast<int>(luaL_checkinteger(state, 2));
    luaL_checktype(state, 1, LUA_TFUNCTION);
    luaL_argcheck(state, !lua_iscfunction(state, 1), 1, "the upvalues of a C function cannot be changed");
    lua_settop(state, 3);
    const char* name = lua_setupvalue(state, 1, index);
    if (!name)
        return 0;
    lua_pushstring(state, name);
    return 1;
}

// debug.setuservalue, refusing the engine's own userdata: a borrowed value's user value keeps alive the object it
// points into, and the members by key address keep their keys and closures in theirs.
int SetUserValueOfOtherUserdata(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TUSERDATA);
    luaL_checkany(state, 2);
    void* memory = nullptr;
    const uint64_t word = LuaEngineUserdataWord(state, 1, memory);
    luaL_argcheck(state, word == 0 || word > uint64_t(LuaUserdataKind::Last), 1,
        "the user value of an engine value cannot be changed");
    lua_settop(state, 2);
    lua_setuservalue(state, 1);
    return 1;
}

// ---- The script's own protected calls and coroutines ----
// A pause suspends the script's coroutine, through pcall, xpcall and the coroutines the script made: the script's code
// never sees it as an error.

ScriptContext* PausingContext(lua_State* state)
{
    ScriptContext* context = LuaRunningContext(state);
    return context && context->mPause ? context : nullptr;
}

// An error a protected call caught is the script's to handle: a failure below that was logged already is no
// longer the run's.
void ForgetCaughtFailure(lua_State* state)
{
    if (ScriptContext* context = LuaRunningContext(state)) {
        context->mReportedBelow = false;
        context->mOverflow = false;
    }
}

int FinishProtectedCall(lua_State* state, int status, lua_KContext extra)
{
    const bool failed = status != LUA_OK && status != LUA_YIELD;
    // The player quits (os.exit): nothing of the script runs on.
    if (failed && LuaPlayerQuitting())
        lua_error(state);
    if (failed) {
        ForgetCaughtFailure(state);
        lua_pushboolean(state, 0);
        lua_pushvalue(state, -2);
        return 2;
    }
    return lua_gettop(state) - int(extra);
}

int ProtectedCall(lua_State* state)
{
    luaL_checkany(state, 1);
    lua_pushboolean(state, 1);
    lua_insert(state, 1);
    // A yield in the call passes this frame, which owns nothing; the continuation goes on after it.
    const bool outer = LuaEnterLua();
    const int status
        = lua_pcallk(state, lua_gettop(state) - 2, LUA_MULTRET, 0, 0, LuaContinuation<FinishProtectedCall>);
    LuaLeaveLua(outer);
    return FinishProtectedCall(state, status, 0);
}

int ProtectedCallWithHandler(lua_State* state)
{
    const int count = lua_gettop(state);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    lua_pushboolean(state, 1);
    lua_pushvalue(state, 1);
    lua_rotate(state, 3, 2);
    const bool outer = LuaEnterLua();
    const int status = lua_pcallk(state, count - 2, LUA_MULTRET, 2, 2, LuaContinuation<FinishProtectedCall>);
    LuaLeaveLua(outer);
    return FinishProtectedCall(state, status, 2);
}

int ResumeCoroutine(lua_State* state);

// The engine goes on with the run: the coroutine at 1 is the run's again.
int ResumeCoroutineAgain(lua_State* state, int, intptr_t)
{
    LuaHoldCoroutine(state, 1, false);
    return ResumeCoroutine(state);
}

// After a coroutine's resume left its results on top: a pause the coroutine yielded is yielded on from this thread
// with the stack cut to keep values, and Again resumes the coroutine on the way back. Until then the pause holds
// the coroutine (at index): no other script resumes it. Called by the stand-ins as their last step, from their own
// frame (which owns nothing, as the base library's): it yields or raises there, or gives back results when the values
// are no pause.
template <LuaContinuationFunction Again>
[[gnu::noinline]] int PassPauseYield(lua_State* state, int results, int keep, int coroutine)
{
    ScriptContext* context = LuaIsPauseYield(state, results) ? PausingContext(state) : nullptr;
    if (!context)
        return results;
    if (context->mInChunk <= 0 || !lua_isyieldable(state)) {
        context->mPause = false;
        lua_pushliteral(state, "attempt to yield across a C-call boundary");
        return lua_error(state);
    }
    LuaHoldCoroutine(state, coroutine, true);
    // The marker on top is the pause's yield, passed on alone (the resume left room for one value more).
    lua_pushvalue(state, -1);
    lua_replace(state, keep + 1);
    lua_settop(state, keep + 1);
    return lua_yieldk(state, 1, 0, LuaContinuation<Again>);
}

// A coroutine an engine pause holds is not suspended for the scripts: it goes on with the run the pause ends.
constexpr const char* kHeldCoroutine = "cannot resume non-suspended coroutine";

// coroutine.resume, as the base library's, with a pause passed on from the resuming thread. It and the other stand-ins
// on a coroutine's every step (wrap's function and yield) use Lua's API alone, as the library's own do.
int ResumeCoroutine(lua_State* state)
{
    lua_State* coroutine = lua_tothread(state, 1);
    luaL_argcheck(state, coroutine, 1, "thread expected");
    if (LuaIsHeldCoroutine(state, 1)) {
        lua_pushboolean(state, 0);
        lua_pushstring(state, kHeldCoroutine);
        return 2;
    }
    // The coroutine stays at 1 for a resume after a pause it yields on.
    const uint32_t pauses = tLuaFrames.pauseYields;
    const int results = LuaResumeCoroutine(state, coroutine, lua_gettop(state) - 1);
    if (results < 0) {
        lua_pushboolean(state, 0);
        lua_insert(state, -2);
        if (LuaPlayerQuitting())
            return lua_error(state);
        ForgetCaughtFailure(state);
        return 2;
    }
    // Only a light userdata alone can be a pause, yielded by a resume that asked for one: the common results are looked
    // at no further.
    if (results == 1 && tLuaFrames.pauseYields != pauses && lua_type(state, -1) == LUA_TLIGHTUSERDATA)
        PassPauseYield<ResumeCoroutineAgain>(state, results, 1, 1);
    lua_pushboolean(state, 1);
    lua_replace(state, 1);
    return results + 1;
}

int CallWrapped(lua_State* state);

int CallWrappedAgain(lua_State* state, int, intptr_t)
{
    LuaHoldCoroutine(state, lua_upvalueindex(1), false);
    return CallWrapped(state);
}

// A function coroutine.wrap made: the coroutine (upvalue 1) resumed here, its errors raised as the library's wrap
// raises them, with the pauses passed as coroutine.resume passes them.
int CallWrapped(lua_State* state)
{
    lua_State* coroutine = lua_tothread(state, lua_upvalueindex(1));
    const uint32_t pauses = tLuaFrames.pauseYields;
    int results = -1;
    if (LuaIsHeldCoroutine(state, lua_upvalueindex(1)))
        lua_pushstring(state, kHeldCoroutine);
    else
        results = LuaResumeCoroutine(state, coroutine, lua_gettop(state));
    if (results < 0) {
        if (lua_type(state, -1) == LUA_TSTRING) {
            luaL_where(state, 1);
            lua_insert(state, -2);
            lua_concat(state, 2);
        }
        return lua_error(state);
    }
    if (results == 1 && tLuaFrames.pauseYields != pauses && lua_type(state, -1) == LUA_TLIGHTUSERDATA)
        return PassPauseYield<CallWrappedAgain>(state, results, 0, lua_upvalueindex(1));
    return results;
}

int WrapCoroutine(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TFUNCTION);
    lua_State* coroutine = lua_newthread(state);
    lua_pushvalue(state, 1);
    lua_xmove(state, coroutine, 1);
    lua_pushcclosure(state, LuaApiOnly<CallWrapped>, 1);
    return 1;
}

// A script runs in a thread of its own, which the script's own code sees as the main thread, as lua5.3 runs the same
// text: coroutine.running, coroutine.isyieldable, coroutine.status and coroutine.yield answer so.
int RunningCoroutine(lua_State* state)
{
    if (!LuaIsChunkThread(state)) {
        lua_pushvalue(state, lua_upvalueindex(1));
        const bool outer = LuaEnterLua();
        lua_call(state, 0, LUA_MULTRET);
        LuaLeaveLua(outer);
        return lua_gettop(state);
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_pushboolean(state, 1);
    return 2;
}

int CoroutineIsYieldable(lua_State* state)
{
    lua_pushboolean(state, lua_isyieldable(state) && !LuaIsChunkThread(state));
    return 1;
}

int CoroutineStatus(lua_State* state)
{
    lua_State* thread = lua_tothread(state, 1);
    if (thread && LuaIsHeldCoroutine(state, 1)) {
        lua_pushliteral(state, "normal");
        return 1;
    }
    if (thread && LuaIsChunkThread(state)) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
        const bool main = lua_tothread(state, -1) == thread;
        lua_pop(state, 1);
        if (main) {
            lua_pushliteral(state, "running");
            return 1;
        }
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    const bool outer = LuaEnterLua();
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    LuaLeaveLua(outer);
    return lua_gettop(state);
}

// The yield is Lua's own, from a frame that owns nothing: no throw on the way.
int YieldCoroutine(lua_State* state)
{
    if (LuaIsChunkThread(state)) {
        lua_pushliteral(state, "attempt to yield from outside a coroutine");
        return lua_error(state);
    }
    return lua_yield(state, lua_gettop(state));
}

// os.exit ends the player as Root.Quit does, with its own closing lines and exit code: the script ends here.
int ExitPlayer(lua_State* state)
{
    Root::Func_Quit();
    if (gEngine)
        gEngine->mQuitting = true;
    lua_pushliteral(state, "Quitting application.");
    return lua_error(state);
}

// ---- Collectors a script sets ----
// Lua raises a failing "__gc" handler's error from whichever allocation ran the collection, and that may be an
// engine frame's, which the error must not cross. So a script's handler runs under a protected call of its own, and
// its error is logged as the player's Error: the script goes on. A collection the script asked for with
// collectgarbage raises the first such error from that call, as lua5.3 does; the others are logged.

// collectgarbage calls under way, and the first handler's error of the innermost one while it runs.
int g_askedCollections = 0;
bool g_collectorFailed = false;
String g_collectorError;

int RunScriptCollector(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    if (LuaProtectedCall(state, lua_gettop(state) - 1, 0, 0) == LUA_OK)
        return 0;
    const String text = lua_type(state, -1) == LUA_TSTRING ? LuaToString(state, -1) : String("no message");
    lua_pop(state, 1);
    if (g_askedCollections > 0 && !g_collectorFailed) {
        g_collectorFailed = true;
        g_collectorError = text;
        return 0;
    }
    LogError("Lua error: error in __gc metamethod (" + text + ")");
    return 0;
}

// collectgarbage as the base library's (its upvalue), raising the first failing handler's error of the collection.
int CollectGarbage(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    const bool outerFailed = g_collectorFailed;
    const String outerError = std::move(g_collectorError);
    g_collectorFailed = false;
    ++g_askedCollections;
    const int status = LuaProtectedCall(state, lua_gettop(state) - 1, LUA_MULTRET, 0);
    --g_askedCollections;
    const bool failed = g_collectorFailed;
    String error = std::move(g_collectorError);
    g_collectorFailed = outerFailed;
    g_collectorError = outerError;
    if (status != LUA_OK)
        LuaThrowTop();
    if (failed) {
        LuaPushString(state, "error in __gc metamethod (" + error + ")");
        LuaThrowTop();
    }
    return lua_gettop(state);
}

// Lua marks an object for collection by its metatable's "__gc" when it is set, and calls the field's value then: the
// handler is replaced by its guard after the metatable is set. C handlers (the libraries', the engine's, a guard)
// are kept.
void GuardCollector(lua_State* state, int metatable)
{
    if (lua_type(state, metatable) != LUA_TTABLE)
        return;
    lua_pushliteral(state, "__gc");
    if (lua_rawget(state, metatable) == LUA_TNIL || lua_iscfunction(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    lua_pushcclosure(state, LuaFinalizer<RunScriptCollector>, 1);
    lua_pushliteral(state, "__gc");
    lua_insert(state, -2);
    lua_rawset(state, metatable);
}

// The common part of setmetatable and debug.setmetatable once their own checks passed: the metatable at 2 (nil or a
// table) is set on the value at 1, its collector guarded, and the value is the one result.
int SetGuardedMetatable(lua_State* state)
{
    lua_settop(state, 2);
    // What a table of the engine's waits to publish its metatable's handlers would have published.
    if (lua_type(state, 1) == LUA_TTABLE)
        LuaPublishWholeTable(state, 1);
    lua_pushvalue(state, 2);
    lua_setmetatable(state, 1);
    GuardCollector(state, 2);
    lua_settop(state, 1);
    return 1;
}

// setmetatable and debug.setmetatable, as the libraries' do, with the collector guarded.
int SetMetatable(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const int type = lua_type(state, 2);
    luaL_argcheck(state, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
    if (luaL_getmetafield(state, 1, "__metatable") != LUA_TNIL)
        return luaL_error(state, "cannot change a protected metatable");
    return SetGuardedMetatable(state);
}

int SetAnyMetatable(lua_State* state)
{
    const int type = lua_type(state, 2);
    luaL_argcheck(state, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
    return SetGuardedMetatable(state);
}

// ---- The tables ----

// A replacement that calls on the function the library table holds under wraps (the library's own, or one replaced
// above it) keeps that function as its one upvalue.
struct WrappingFunction {
    const char* name;
    const char* wraps;
    lua_CFunction function;
};

// tostring as Lua's library has it, but an integer, where numbers have no metatable, is written by to_chars: a
// script that shows a count each frame would otherwise spend most of the call in snprintf. Lua writes integers as
// "%lld" does, which to_chars gives digit for digit.
int ToString(lua_State* state)
{
    // An integer is an argument: only other values need the check for a missing one.
    if (lua_isinteger(state, 1)) {
        if (!lua_getmetatable(state, 1)) {
            char text[24];
            const std::to_chars_result written
                = std::to_chars(std::begin(text), std::end(text), lua_tointeger(state, 1));
            lua_pushlstring(state, text, size_t(written.ptr - text));
            return 1;
        }
        lua_pop(state, 1);
    } else {
        luaL_checkany(state, 1);
    }
    luaL_tolstring(state, 1, nullptr);
    return 1;
}

const luaL_Reg kBaseFunctions[] = {
    { "pcall", LuaEntry<ProtectedCall> },
    { "xpcall", LuaEntry<ProtectedCallWithHandler> },
    { "setmetatable", LuaEntry<SetMetatable> },
    { "next", LuaApiOnly<LuaWholeNext> },
    { "rawget", LuaApiOnly<LuaWholeRawGet> },
    { "rawset", LuaApiOnly<LuaWholeRawSet> },
    { "tostring", LuaApiOnly<ToString> },
    { nullptr, nullptr },
};
const WrappingFunction kBaseWrappers[] = {
    { "pairs", "next", LuaApiOnly<LuaWholePairs> },
    { "collectgarbage", "collectgarbage", LuaEntry<CollectGarbage> },
    { nullptr, nullptr, nullptr },
};

const luaL_Reg kCoroutineFunctions[] = {
    { "resume", LuaApiOnly<ResumeCoroutine> },
    { "wrap", LuaEntry<WrapCoroutine> },
    { "isyieldable", LuaEntry<CoroutineIsYieldable> },
    { "yield", LuaApiOnly<YieldCoroutine> },
    { nullptr, nullptr },
};
const WrappingFunction kCoroutineWrappers[] = {
    { "running", "running", LuaEntry<RunningCoroutine> },
    { "status", "status", LuaEntry<CoroutineStatus> },
    { nullptr, nullptr, nullptr },
};

const luaL_Reg kDebugFunctions[] = {
    { "setupvalue", LuaEntry<SetUpvalueOfLuaFunction> },
    { "setuservalue", LuaEntry<SetUserValueOfOtherUserdata> },
    { "setmetatable", LuaEntry<SetAnyMetatable> },
    { "sethook", LuaEntry<LuaSetScriptHook> },
    { "gethook", LuaEntry<LuaGetScriptHook> },
    { nullptr, nullptr },
};

const luaL_Reg kOsFunctions[] = {
    { "exit", LuaEntry<ExitPlayer> },
    { nullptr, nullptr },
};

struct ReplacedLibrary {
    // nullptr: the global table.
    const char* name;
    const luaL_Reg* functions;
    const WrappingFunction* wrappers;
};

const ReplacedLibrary kReplacedLibraries[] = {
    { nullptr, kBaseFunctions, kBaseWrappers },
    { "coroutine", kCoroutineFunctions, kCoroutineWrappers },
    { "debug", kDebugFunctions, nullptr },
    { "os", kOsFunctions, nullptr },
};

} // namespace

void LuaReplaceLibraryFunctions(lua_State* state)
{
    for (const ReplacedLibrary& library : kReplacedLibraries) {
        if (!library.name)
            lua_pushglobaltable(state);
        else if (lua_getglobal(state, library.name) != LUA_TTABLE) {
            lua_pop(state, 1);
            continue;
        }
        luaL_setfuncs(state, library.functions, 0);
        for (const WrappingFunction* wrapper = library.wrappers; wrapper && wrapper->name; ++wrapper) {
            lua_getfield(state, -1, wrapper->wraps);
            lua_pushcclosure(state, wrapper->function, 1);
            lua_setfield(state, -2, wrapper->name);
        }
        lua_pop(state, 1);
    }
}

} // namespace QEN
