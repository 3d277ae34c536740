// The Lua scripter: the state with its globals, the variables of a run and running a script's chunk.
#include "Engine/Lua/LuaScripter.h"

#include "API/Root/script/InstanceModel.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/ScriptRunner.h"
#include "Engine/NamedObjects.h"

#include <algorithm>
#include <any>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace QEN {

namespace {

using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Variant;

int Panic(lua_State*)
{
    LogAt(Root::Enum_LogLevel::E_Fatal, "Fatal Lua error.");
    FatalExit();
}

String KeyName(lua_State* state, int index)
{
    return LuaUnescapeKeyword(LuaToString(state, index));
}

// The global of a function of App or Root that has not been published yet: published now (a read) or given up for
// the value written, as the global published with the tree would have been.
bool PendingGlobal(lua_State* state, bool publish)
{
    LuaScripter* scripter = LuaScripter::Of(state);
    return scripter && scripter->PublishPendingGlobal(state, 2, publish);
}

// The globals' own look-up: a name no global holds is one of the engine's variables.
int ReadGlobal(lua_State* state)
{
    if (PendingGlobal(state, true))
        return 1;
    return LuaAccessVariable(
        state, nullptr, nullptr, uint32_t(Enum_APINodeGeneratedFlags::E_getter), KeyName(state, 2));
}

int WriteGlobal(lua_State* state)
{
    if (LuaScripter* scripter = LuaScripter::Of(state))
        scripter->GlobalsChanged();
    if (PendingGlobal(state, false)) {
        lua_settop(state, 3);
        lua_rawset(state, 1);
        return 0;
    }
    return LuaAccessVariable(
        state, nullptr, nullptr, uint32_t(Enum_APINodeGeneratedFlags::E_setter), KeyName(state, 2));
}

template <class Body> int RunBody(lua_State* state)
{
    const auto* body = static_cast<const Body*>(lua_touserdata(state, 1));
    lua_remove(state, 1);
    (*body)(state);
    return 0;
}

// Runs native work that may raise a Lua error outside any script; the error is logged, never fatal.
// The top arguments values are handed to the body (and taken off the stack). The body is called through a
// function of its own type rather than a std::function, which would allocate for most captures on every call.
template <class Body> bool Protected(lua_State* state, const Body& body, int arguments = 0)
{
    const int first = lua_gettop(state) - arguments + 1;
    lua_pushcfunction(state, LuaEntry<RunBody<Body>>);
    lua_pushlightuserdata(state, const_cast<Body*>(&body));
    lua_rotate(state, first, 2);
    if (LuaProtectedCall(state, arguments + 1, 0, 0) == LUA_OK)
        return true;
    String text = lua_type(state, -1) == LUA_TSTRING ? LuaToString(state, -1) : String("Unknown error.");
    lua_pop(state, 1);
    LogError("Lua error: " + text);
    return false;
}

bool Quitting()
{
    return gEngine && gEngine->mQuitting;
}

// Counts a run for as long as it lasts.
struct NestedRun {
    explicit NestedRun(int& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~NestedRun() { --m_depth; }
    NestedRun(const NestedRun&) = delete;
    NestedRun& operator=(const NestedRun&) = delete;
    int& m_depth;
};

// Runs that native code starts inside a run (an event a script's call raises) nest beyond the scripts' own bound by
// at most this many before a run fails by itself.
constexpr int kNestedRunsBeyondScripts = 16;

// The compiled chunks kept by text: past this many, those no run holds go.
constexpr size_t kMostKeptChunks = 1024;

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

void GuardDebugLibrary(lua_State* state)
{
    if (lua_getglobal(state, "debug") == LUA_TTABLE) {
        lua_pushcfunction(state, LuaEntry<SetUpvalueOfLuaFunction>);
        lua_setfield(state, -2, "setupvalue");
        lua_pushcfunction(state, LuaEntry<SetUserValueOfOtherUserdata>);
        lua_setfield(state, -2, "setuservalue");
    }
    lua_pop(state, 1);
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
    if (failed && Quitting())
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
    const int results = LuaResumeCoroutine(state, coroutine, lua_gettop(state) - 1);
    if (results < 0) {
        lua_pushboolean(state, 0);
        lua_insert(state, -2);
        if (Quitting())
            return lua_error(state);
        ForgetCaughtFailure(state);
        return 2;
    }
    // Only a light userdata alone can be a pause: the common results are looked at no further.
    if (results == 1 && lua_type(state, -1) == LUA_TLIGHTUSERDATA)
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
    if (results == 1 && lua_type(state, -1) == LUA_TLIGHTUSERDATA)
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
// its error is logged as the player's Error: the script goes on.

int RunScriptCollector(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    if (LuaProtectedCall(state, lua_gettop(state) - 1, 0, 0) == LUA_OK)
        return 0;
    const String text = lua_type(state, -1) == LUA_TSTRING ? LuaToString(state, -1) : String("no message");
    lua_pop(state, 1);
    LogError("Lua error: error in __gc metamethod (" + text + ")");
    return 0;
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

void GuardScriptCollectors(lua_State* state)
{
    lua_pushcfunction(state, LuaEntry<SetMetatable>);
    lua_setglobal(state, "setmetatable");
    if (lua_getglobal(state, "debug") == LUA_TTABLE) {
        lua_pushcfunction(state, LuaEntry<SetAnyMetatable>);
        lua_setfield(state, -2, "setmetatable");
    }
    lua_pop(state, 1);
}

void PassPausesThroughProtectedCalls(lua_State* state)
{
    lua_pushcfunction(state, LuaEntry<ProtectedCall>);
    lua_setglobal(state, "pcall");
    lua_pushcfunction(state, LuaEntry<ProtectedCallWithHandler>);
    lua_setglobal(state, "xpcall");
    if (lua_getglobal(state, "coroutine") == LUA_TTABLE) {
        lua_pushcfunction(state, LuaApiOnly<ResumeCoroutine>);
        lua_setfield(state, -2, "resume");
        lua_pushcfunction(state, LuaEntry<WrapCoroutine>);
        lua_setfield(state, -2, "wrap");
        lua_getfield(state, -1, "running");
        lua_pushcclosure(state, LuaEntry<RunningCoroutine>, 1);
        lua_setfield(state, -2, "running");
        lua_pushcfunction(state, LuaEntry<CoroutineIsYieldable>);
        lua_setfield(state, -2, "isyieldable");
        lua_getfield(state, -1, "status");
        lua_pushcclosure(state, LuaEntry<CoroutineStatus>, 1);
        lua_setfield(state, -2, "status");
        lua_pushcfunction(state, LuaApiOnly<YieldCoroutine>);
        lua_setfield(state, -2, "yield");
    }
    lua_pop(state, 1);
    if (lua_getglobal(state, "debug") == LUA_TTABLE) {
        lua_pushcfunction(state, LuaEntry<LuaSetScriptHook>);
        lua_setfield(state, -2, "sethook");
        lua_pushcfunction(state, LuaEntry<LuaGetScriptHook>);
        lua_setfield(state, -2, "gethook");
    }
    lua_pop(state, 1);
    if (lua_getglobal(state, "os") == LUA_TTABLE) {
        lua_pushcfunction(state, LuaEntry<ExitPlayer>);
        lua_setfield(state, -2, "exit");
    }
    lua_pop(state, 1);
}

} // namespace

LuaScripter::LuaScripter()
{
    LuaKeepReserve();
    mLuaState = lua_newstate(LuaScripterAllocate, nullptr);
    lua_State* state = mLuaState;
    // Every thread made later copies it.
    LuaScripter* self = this;
    std::memcpy(lua_getextraspace(state), &self, sizeof(self));
    // The globals hold the libraries and the API's names; with room for four times as many, a script's own names
    // seldom share a chain with them, whatever the string seed.
    lua_createtable(state, 0, 512);
    lua_rawseti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    luaL_openlibs(state);
    GuardDebugLibrary(state);
    PassPausesThroughProtectedCalls(state);
    GuardScriptCollectors(state);
    lua_atpanic(state, Panic);
    // Handles typed only as Abstract (null among them) compare by object like any class's handles, so that an
    // empty handle of any class equals null; like them, they release their object when collected. Their metatables
    // are named "null", as scripts write it: an object of no class is seldom handed out.
    const StrongPtr<Root::APINode> abstractNode = LuaAbstractType();
    luaL_newmetatable(state, "Class__StrongPtr__Abstract");
    lua_pushcfunction(state, LuaEntry<LuaObjectIdentity>);
    lua_setfield(state, -2, "__eq");
    lua_pushcfunction(state, LuaFinalizer<LuaCollectStrong>);
    lua_setfield(state, -2, "__gc");
    if (abstractNode)
        LuaRememberClassMetatable(state, -1, kLuaStrongPtrPrefix, *abstractNode);
    lua_pop(state, 1);
    luaL_newmetatable(state, "Class__WeakPtr__Abstract");
    lua_pushcfunction(state, LuaEntry<LuaObjectIdentity>);
    lua_setfield(state, -2, "__eq");
    lua_pushcfunction(state, LuaFinalizer<LuaCollectWeak>);
    lua_setfield(state, -2, "__gc");
    if (abstractNode)
        LuaRememberClassMetatable(state, -1, kLuaWeakPtrPrefix, *abstractNode);
    lua_pop(state, 1);
    lua_pushglobaltable(state);
    lua_pushliteral(state, "null");
    StrongPtr<Root::APINode> abstractType = LuaAbstractType();
    if (abstractType)
        LuaPushStrongPtr(state, nullptr, abstractType.Ptr());
    else
        lua_pushnil(state);
    lua_rawset(state, -3);
    lua_pushliteral(state, "_QEN_ARRAY_MERGE");
    lua_pushcfunction(state, LuaEntry<LuaArrayMerge>);
    lua_rawset(state, -3);
    lua_pushliteral(state, "_QEN_ARRAY_MID");
    lua_pushcfunction(state, LuaEntry<LuaArrayMid>);
    lua_rawset(state, -3);
    lua_pushliteral(state, "_QEN_TONUMBER");
    lua_pushcfunction(state, LuaEntry<LuaToNumberGlobal>);
    lua_rawset(state, -3);
    lua_pushliteral(state, "_QEN_FUNCTIONS");
    lua_newtable(state);
    lua_rawset(state, -3);
    lua_newtable(state);
    lua_pushcfunction(state, LuaEntry<ReadGlobal>);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, LuaEntry<WriteGlobal>);
    lua_setfield(state, -2, "__newindex");
    lua_setmetatable(state, -2);
    lua_pop(state, 1);
    InstallPublishing();
}

LuaScripter::~LuaScripter()
{
    m_stateAlive.reset();
    StopPublishing();
    lua_close(mLuaState);
    mLuaState = nullptr;
}

String LuaScripter::ToScriptIdentifier(const String& name) const
{
    return LuaEscapeKeyword(name);
}

String LuaScripter::FromScriptIdentifier(const String& name) const
{
    return LuaUnescapeKeyword(name);
}

namespace {

void DefineInState(lua_State* state, const String& name, Variant& value, bool quiet)
{
    if (LuaScripter* scripter = LuaScripter::Of(state))
        scripter->GlobalsChanged();
    lua_pushglobaltable(state);
    // The name is made into a Lua string once: the conflict's look-up and the store use the same one.
    LuaPushString(state, name);
    lua_pushvalue(state, -1);
    const bool present = lua_rawget(state, -3) != LUA_TNIL;
    lua_pop(state, 1);
    if (present && !quiet)
        LogWarning("Variable name conflict: " + name);
    // A value without type or flags would be pushed as nil, and a nil the globals do not hold is not stored (below).
    if (!present && value.Flags == 0 && value.TypeURI.empty() && !value.Type.PtrIfAlive()) {
        lua_pop(state, 2);
        return;
    }
    const uint32_t flags = value.Get_Flags();
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_array)) {
        // The script works on the live array.
        StrongPtr<Root::APINode> variantType = LuaVariantType();
        LuaPushCPtr(state, &value, variantType.Ptr());
    } else if (Root::HasFlag(flags, Enum_APINodeFlags::E_cpointer)) {
        lua_pop(state, 2);
        return;
    } else {
        LuaPushValue(state, value);
    }
    // A nil stored under a name the globals do not hold would only add a dead key to the table.
    if (present || !lua_isnil(state, -1)) {
        lua_rawset(state, -3);
        lua_pop(state, 1);
    } else {
        lua_pop(state, 3);
    }
}

void UndefineInState(lua_State* state, const String& name, bool copyBack, Variant& value)
{
    lua_pushglobaltable(state);
    LuaPushString(state, name);
    if (copyBack) {
        lua_pushvalue(state, -1);
        const int kind = lua_rawget(state, -3);
        const uint32_t flags = value.Get_Flags();
        const bool view
            = Root::HasFlag(flags, Enum_APINodeFlags::E_cpointer) || Root::HasFlag(flags, Enum_APINodeFlags::E_array);
        if (!view || kind == LUA_TTABLE)
            LuaPullVariant(state, value);
        lua_pop(state, 1);
    }
    // Only a name the globals hold is cleared (see DefineInState).
    lua_pushvalue(state, -1);
    if (lua_rawget(state, -3) != LUA_TNIL) {
        lua_pop(state, 1);
        lua_pushnil(state);
        lua_rawset(state, -3);
    } else {
        lua_pop(state, 2);
    }
    lua_pop(state, 1);
}

// ---- A run's variables ----
// The arguments, "this", "owner", the typed locals and the named objects of a run that its text names are upvalues of
// the function the run calls (LuaChunk): found before the globals and whatever a script sets on them, kept by the
// functions the run made, and left as they are by other runs. Its _ENV is the globals table, as in lua5.3.

// A value of a run's own: a structure or an array is copied for Lua to own, so that it outlives the context.
bool PushRunValue(lua_State* state, const Variant& value)
{
    const uint32_t flags = value.Get_Flags();
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_array)) {
        // A variant Lua owns, with the array methods of its class; where the state knows no such class (an engine
        // without the API), the array's elements as a table.
        StrongPtr<Root::APINode> variantType = LuaVariantType();
        const bool known = variantType && LuaPushClassMetatable(state, kLuaNewCPtrPrefix, *variantType) == LUA_TTABLE;
        if (variantType)
            lua_pop(state, 1);
        if (!known) {
            LuaPushValueCopy(state, value);
            return true;
        }
        LuaPushNewCPtr(state, variantType->CopyStructure(const_cast<Variant*>(&value)), variantType.Ptr());
        return true;
    }
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_cpointer))
        return false;
    if (value.Flags == 0 && value.TypeURI.empty() && !value.Type.PtrIfAlive())
        return false;
    LuaPushValueCopy(state, value);
    if (!lua_isnil(state, -1))
        return true;
    lua_pop(state, 1);
    return false;
}

// Named objects the script's text names become variables of the run before it starts: one named like a global takes
// its place. Where the text could not be read, every named object does.
void BindNamedObjects(ScriptContext& context, const LuaChunk& chunk)
{
    NamedObjects& named = *context.mNamed;
    if (!chunk.NamesKnown()) {
        const Array<String> names = named.Names();
        for (const String& name : names)
            context.BindNamedObject(name);
        return;
    }
    Variant found;
    for (const String& name : chunk.Names()) {
        if (named.FindIndexed(name, found))
            context.BindNamedObject(name);
    }
}

struct FunctionRun {
    LuaScripter& scripter;
    ScriptContext& context;
    const LuaChunk& chunk;
};

// A run's variable named like a global takes the global's place in the run: said once per name, since a handler that
// runs every frame would say it every frame.
void NoteConflict(lua_State* state, LuaScripter& scripter, int globals, const String& name, const Variant& value)
{
    if (scripter.Conflicted(name))
        return;
    LuaPushString(state, name);
    const bool present = lua_rawget(state, globals) != LUA_TNIL;
    lua_pop(state, 1);
    if (!present || !PushRunValue(state, value))
        return;
    lua_pop(state, 1);
    if (scripter.FirstConflict(name))
        LogWarning("Variable name conflict: " + name);
}

// Pushes what the run keeps and the function it calls (the run at 1).
int PushRunFunction(lua_State* state)
{
    auto& run = *static_cast<FunctionRun*>(lua_touserdata(state, 1));
    ScriptContext& context = run.context;
    if (context.mNamed)
        BindNamedObjects(context, run.chunk);
    lua_pushglobaltable(state);
    const int globals = lua_gettop(state);
    std::vector<std::pair<const String*, const Variant*>> bound;
    for (auto& entry : context.mLocals.mValues) {
        const auto* value = std::any_cast<Variant>(&entry.second);
        const String& name = entry.first;
        if (!value || name == "_Delays")
            continue;
        NoteConflict(state, run.scripter, globals, name, *value);
        if (run.chunk.CanBind(name))
            bound.emplace_back(&name, value);
    }
    std::sort(bound.begin(), bound.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    if (bound.size() > LuaChunk::kMostBoundNames)
        bound.resize(LuaChunk::kMostBoundNames);
    std::vector<const String*> names;
    names.reserve(bound.size());
    lua_checkstack(state, int(bound.size()) + 8);
    for (const auto& [name, value] : bound) {
        if (PushRunValue(state, *value))
            names.push_back(name);
    }
    run.chunk.PushRunFunction(state, names);
    return 2;
}

// What a script's chunk is called in Lua's messages.
String ScriptName(const ScriptContext& context)
{
    if (context.mNode)
        return context.mNode->GetURI();
    if (context.mPath)
        return JoinStrings(*context.mPath, ".");
    return String();
}

} // namespace

void LuaScripter::DefineVariable(const String& name, bool, Variant& value, bool quiet)
{
    Protected(mLuaState, [&](lua_State* state) { DefineInState(state, name, value, quiet); });
}

void LuaScripter::UndefineVariable(const String& name, bool, bool copyBack, Variant& value)
{
    Protected(mLuaState, [&](lua_State* state) { UndefineInState(state, name, copyBack, value); });
}

LuaLocalValues::LuaLocalValues(lua_State* state, std::weak_ptr<const bool> stateAlive, int reference)
    : m_state(state)
    , m_main(state)
    , m_stateAlive(std::move(stateAlive))
    , m_reference(reference)
{
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    if (lua_State* main = lua_tothread(state, -1))
        m_main = main;
    lua_pop(state, 1);
}

LuaLocalValues::~LuaLocalValues()
{
    if (m_stateAlive.lock())
        luaL_unref(m_main, LUA_REGISTRYINDEX, m_reference);
}

std::shared_ptr<const LuaChunk> LuaScripter::ChunkFor(const String& code, const String& name)
{
    String key = name;
    key += '\0';
    key += code;
    if (const auto found = m_chunks.find(key); found != m_chunks.end())
        return found->second;
    if (m_chunks.size() >= kMostKeptChunks)
        std::erase_if(m_chunks, [](const auto& entry) { return entry.second.use_count() == 1; });
    std::shared_ptr<const LuaChunk> chunk;
    Protected(
        mLuaState, [&](lua_State* state) { chunk = std::make_shared<LuaChunk>(state, m_stateAlive, code, name); });
    if (chunk)
        m_chunks.emplace(std::move(key), chunk);
    return chunk;
}

void LuaScripter::Run(ScriptContext& context, const Array<String>& lines)
{
    Array<String> unused;
    RunSource(context, JoinStrings(lines, "\n"), unused);
}

void LuaScripter::RunSource(ScriptContext& context, const String& code, Array<String>&)
{
    lua_State* state = mLuaState;
    ScriptContext* outer = LuaRunningContext(state);
    LuaSetRunningContext(state, &context);
    // Only the run's end sets its value: a resumed run has none yet.
    if (!context.mResuming)
        context.mReturn = Variant();
    context.mOverflow = false;
    context.mReportedBelow = false;
    // A chain of runs deeper than the bound fails here, before the C stack is at risk; its caller sees the failure
    // as Lua's own overflow.
    const NestedRun nested(m_runDepth);
    if (m_runDepth > kMostNestedRuns + kNestedRunsBeyondScripts) {
        context.mFailed = true;
        context.mOverflow = true;
        context.mPause = false;
        LogError("Lua error: stack overflow");
    } else if (!Quitting()) {
        std::shared_ptr<const LuaChunk> chunk
            = context.mResuming && context.mChunk ? context.mChunk : ChunkFor(code, ScriptName(context));
        if (!chunk) {
            context.mFailed = true;
            context.mPause = false;
        } else if (context.mResuming) {
            RunLuaChunk(state, context, chunk);
        } else {
            FunctionRun run { *this, context, *chunk };
            lua_pushcfunction(state, LuaEntry<PushRunFunction>);
            lua_pushlightuserdata(state, &run);
            if (LuaProtectedCall(state, 1, 2, 0) == LUA_OK) {
                RunLuaChunk(state, context, chunk);
            } else {
                const String text
                    = lua_type(state, -1) == LUA_TSTRING ? LuaToString(state, -1) : String("Unknown error.");
                lua_pop(state, 1);
                context.mFailed = true;
                LogError("Lua error: " + text);
            }
        }
    }
    LuaSetRunningContext(state, outer);
}

// ---- Running context ----

ScriptContext* LuaRunningContext(lua_State* state)
{
    void* data = nullptr;
    lua_getallocf(state, &data);
    return static_cast<ScriptContext*>(data);
}

void LuaSetRunningContext(lua_State* state, ScriptContext* context)
{
    lua_Alloc allocator = lua_getallocf(state, nullptr);
    lua_setallocf(state, allocator, context);
}

} // namespace QEN
