// The Lua scripter: the state with its globals, publishing variables and running the lines of a script.
#include "Engine/LuaScripter.h"

#include "API/Root/script/InstanceModel.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/Engine.h"
#include "Engine/LuaInternal.h"
#include "Engine/NamedObjects.h"
#include "Engine/ScriptContext.h"
#include "Engine/ScriptRunner.h"

#include <algorithm>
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
    // Inside a row the runner takes the error as the row's failure.
    if (LuaPanicGuardArmed())
        LuaPanicReturn();
    LogAt(Root::Enum_LogLevel::E_Fatal, "Fatal Lua error.");
    FatalExit();
}

String KeyName(lua_State* state, int index)
{
    return LuaUnescapeKeyword(LuaToString(state, index));
}

// A `local` of the running script lives only in the globals table, nil included: it never falls through
// to the engine's variables, so a value set to nil reads as nil and not as the value it was published with.
bool IsScriptLocal(lua_State* state, const String& name)
{
    const ScriptContext* context = LuaRunningContext(state);
    return context && FindStringIndex(context->mScriptLocals, name) >= 0;
}

// The global of a function of App or Root that has not been published yet: published now (a read) or given up for
// the value written, as the global published with the tree would have been.
bool PendingGlobal(lua_State* state, bool publish)
{
    if (lua_type(state, 2) != LUA_TSTRING)
        return false;
    LuaScripter* scripter = LuaScripter::Of(state);
    size_t length = 0;
    const char* name = lua_tolstring(state, 2, &length);
    return scripter && scripter->PublishPendingGlobal(state, name, length, publish);
}

void PublishInState(lua_State* state, ScriptContext& context, const String& name, Variant& value);
bool PublishWaiting(lua_State* state, const char* name, size_t length);
void PublishAllWaiting(lua_State* state);

// PublishWaiting for the string key at index key: true when a variable of that name was waiting.
bool PublishWaitingAt(lua_State* state, int key)
{
    if (lua_type(state, key) != LUA_TSTRING)
        return false;
    size_t length = 0;
    const char* name = lua_tolstring(state, key, &length);
    return PublishWaiting(state, name, length);
}

// A named object of the running context not used before becomes the run's variable now, as it would have been from
// the run's start: true when it did.
bool BindNamedObject(lua_State* state, const String& name)
{
    ScriptContext* context = LuaRunningContext(state);
    if (!context || !context->mNamed || FindStringIndex(context->mScriptLocals, name) >= 0
        || !context->BindNamedObject(name))
        return false;
    PublishInState(state, *context, name, context->Local(name));
    return true;
}

int ReadGlobal(lua_State* state)
{
    // A variable of the run read first: from here on it is the global it would have been from the run's start.
    if (PublishWaitingAt(state, 2)) {
        lua_settop(state, 2);
        lua_pushvalue(state, 2);
        if (lua_rawget(state, 1) != LUA_TNIL)
            return 1;
        lua_settop(state, 2);
    }
    const String name = KeyName(state, 2);
    if (IsScriptLocal(state, name)) {
        lua_pushnil(state);
        return 1;
    }
    if (BindNamedObject(state, name)) {
        lua_settop(state, 2);
        lua_rawget(state, 1);
        return 1;
    }
    if (PendingGlobal(state, true))
        return 1;
    return LuaAccessVariable(state, nullptr, nullptr, uint32_t(Enum_APINodeGeneratedFlags::E_getter), name);
}

int WriteGlobal(lua_State* state)
{
    // A variable of the run written first: as a global from the run's start it takes the value without a look-up.
    if (PublishWaitingAt(state, 2)) {
        lua_settop(state, 3);
        lua_pushvalue(state, 2);
        if (lua_rawget(state, 1) != LUA_TNIL) {
            lua_settop(state, 3);
            lua_rawset(state, 1);
            return 0;
        }
        lua_settop(state, 3);
    }
    if (LuaScripter* scripter = LuaScripter::Of(state))
        scripter->GlobalsChanged();
    // The assignment goes to the named object's variable, which the run's end withdraws.
    if (lua_type(state, 2) == LUA_TSTRING && BindNamedObject(state, KeyName(state, 2))) {
        lua_settop(state, 3);
        lua_rawset(state, 1);
        return 0;
    }
    if (PendingGlobal(state, false)) {
        lua_settop(state, 3);
        lua_rawset(state, 1);
        return 0;
    }
    if (IsScriptLocal(state, KeyName(state, 2))) {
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
    lua_pushcfunction(state, RunBody<Body>);
    lua_pushlightuserdata(state, const_cast<Body*>(&body));
    lua_rotate(state, first, 2);
    if (lua_pcall(state, arguments + 1, 0, 0) == LUA_OK)
        return true;
    String text = lua_type(state, -1) == LUA_TSTRING ? LuaToString(state, -1) : String("Unknown error.");
    lua_pop(state, 1);
    LogError("Lua error: " + text);
    return false;
}

// Lua names a row after its own text: "[string "<text>"]:<line>: <message>" keeps only the message.
String StripChunkName(const String& text)
{
    if (text.rfind("[string ", 0) != 0)
        return text;
    const size_t quote = text.find("\"]:");
    if (quote == String::npos)
        return text;
    const size_t colon = text.find(':', quote + 3);
    if (colon == String::npos)
        return text;
    return text.substr(std::min(colon + 2, text.size()));
}

// Copies the named fields of the table at index from into the table at index to (both absolute), without metamethods.
void CopyFields(lua_State* state, int from, int to, const StringArray& names)
{
    for (const String& name : names) {
        LuaPushString(state, name);
        lua_pushvalue(state, -1);
        lua_rawget(state, from);
        lua_rawset(state, to);
    }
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
        lua_pushcfunction(state, SetUpvalueOfLuaFunction);
        lua_setfield(state, -2, "setupvalue");
        lua_pushcfunction(state, SetUserValueOfOtherUserdata);
        lua_setfield(state, -2, "setuservalue");
    }
    lua_pop(state, 1);
}

// ---- The engine's pause through the scripts' own protected calls ----
// A pause stops the row, whichever protected call of the row it happens in: the row's code never takes it for an
// error. A pause already pending before the call only passes when the call failed with the resource wait's text.

constexpr const char* kResourceWait = "Waiting on resource.";

ScriptContext* PausingContext(lua_State* state)
{
    ScriptContext* context = LuaRunningContext(state);
    return context && context->mPause ? context : nullptr;
}

bool PassesPause(lua_State* state, bool pendingBefore, bool failed)
{
    if (!PausingContext(state))
        return false;
    if (!pendingBefore)
        return true;
    if (!failed || lua_type(state, -1) != LUA_TSTRING)
        return false;
    return LuaToString(state, -1) == kResourceWait;
}

// Raises the pause on from the protected call: the error value when the call failed, else a text of its own.
[[noreturn]] void RaisePause(lua_State* state, bool failed);

} // namespace

void LuaRaisePause(lua_State* state)
{
    RaisePause(state, false);
}

namespace {

void RaisePause(lua_State* state, bool failed)
{
    ScriptContext* context = PausingContext(state);
    // A delayed call made inside the protected call is taken up by running the row again: its copy made when the
    // child paused is the one that resumes.
    if (context && context->mChildContext && context->mChildContext->mPause && context->mLatestCopy)
        context->mLatestCopy->mRunRowAgain = true;
    if (!failed)
        lua_pushliteral(state, "Script paused.");
    lua_error(state);
    std::abort();
}

// The continuation context keeps the results' base and whether a pause was pending before the call.
lua_KContext PackedCall(int extra, bool pendingBefore)
{
    return lua_KContext(extra) * 2 + (pendingBefore ? 1 : 0);
}

// An error a protected call caught is the script's to handle: a failure below that was logged already is no
// longer the row's.
void ForgetCaughtFailure(lua_State* state)
{
    if (ScriptContext* context = LuaRunningContext(state)) {
        context->mReportedBelow = false;
        context->mOverflow = false;
    }
}

int FinishProtectedCall(lua_State* state, int status, lua_KContext packed)
{
    const bool failed = status != LUA_OK && status != LUA_YIELD;
    if (PassesPause(state, (packed & 1) != 0, failed))
        RaisePause(state, failed);
    // The player quits (os.exit): nothing of the script runs on.
    if (failed && Quitting())
        lua_error(state);
    if (failed)
        ForgetCaughtFailure(state);
    if (failed) {
        lua_pushboolean(state, 0);
        lua_pushvalue(state, -2);
        return 2;
    }
    return lua_gettop(state) - int(packed / 2);
}

int ProtectedCall(lua_State* state)
{
    luaL_checkany(state, 1);
    const lua_KContext packed = PackedCall(0, PausingContext(state) != nullptr);
    lua_pushboolean(state, 1);
    lua_insert(state, 1);
    const int status = lua_pcallk(state, lua_gettop(state) - 2, LUA_MULTRET, 0, packed, FinishProtectedCall);
    return FinishProtectedCall(state, status, packed);
}

// The message handler of xpcall: a pause reaches the script's handler neither as an error.
int HandleUnlessPaused(lua_State* state)
{
    if (PausingContext(state) && !lua_toboolean(state, lua_upvalueindex(2)))
        return 1;
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

int ProtectedCallWithHandler(lua_State* state)
{
    const int count = lua_gettop(state);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    const bool pendingBefore = PausingContext(state) != nullptr;
    lua_pushvalue(state, 2);
    lua_pushboolean(state, pendingBefore);
    lua_pushcclosure(state, HandleUnlessPaused, 2);
    lua_replace(state, 2);
    lua_pushboolean(state, 1);
    lua_pushvalue(state, 1);
    lua_rotate(state, 3, 2);
    const lua_KContext packed = PackedCall(2, pendingBefore);
    const int status = lua_pcallk(state, count - 2, LUA_MULTRET, 2, packed, FinishProtectedCall);
    return FinishProtectedCall(state, status, packed);
}

// After a coroutine's resume left (ok, values...) from index first: a pause the coroutine yielded is yielded on from
// this thread when a gathered chunk can be suspended, and again(state) resumes the coroutine on the way back;
// elsewhere the pause is raised, and the row runs again.
void PassPauseYield(lua_State* state, int first, int (*again)(lua_State*, int, intptr_t))
{
    const ScriptContext* context = PausingContext(state);
    const int results = lua_gettop(state) - first;
    if (!context || !lua_toboolean(state, first) || !LuaIsPauseYield(state, results))
        return;
    if (context->mInChunk > 0 && lua_isyieldable(state)) {
        lua_settop(state, first - 1);
        LuaYieldPause(state, again, 0);
    }
    RaisePause(state, false);
}

int ResumeCoroutine(lua_State* state);

int ResumeCoroutineAgain(lua_State* state, int, intptr_t)
{
    return ResumeCoroutine(state);
}

// coroutine.resume: the library's own function (the upvalue), with the pause raised on in the resuming thread.
int ResumeCoroutine(lua_State* state)
{
    const bool pendingBefore = PausingContext(state) != nullptr;
    // The coroutine stays at 1 for a resume after a pause it yields on.
    lua_pushvalue(state, 1);
    lua_insert(state, 1);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 2);
    lua_call(state, lua_gettop(state) - 2, LUA_MULTRET);
    PassPauseYield(state, 2, ResumeCoroutineAgain);
    lua_remove(state, 1);
    const bool failed = !lua_toboolean(state, 1);
    if (failed)
        lua_settop(state, 2);
    if (PassesPause(state, pendingBefore, failed))
        RaisePause(state, failed);
    if (failed && Quitting())
        lua_error(state);
    if (failed)
        ForgetCaughtFailure(state);
    return lua_gettop(state);
}

int CallWrapped(lua_State* state);

int CallWrappedAgain(lua_State* state, int, intptr_t)
{
    return CallWrapped(state);
}

// A function coroutine.wrap made: the coroutine (upvalue 1) resumed by the library's resume (upvalue 2), its errors
// raised as the library's wrap raises them, with the pauses passed as coroutine.resume passes them.
int CallWrapped(lua_State* state)
{
    const bool pendingBefore = PausingContext(state) != nullptr;
    lua_pushvalue(state, lua_upvalueindex(2));
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_rotate(state, 1, 2);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    PassPauseYield(state, 1, CallWrappedAgain);
    const bool failed = !lua_toboolean(state, 1);
    if (failed)
        lua_settop(state, 2);
    if (PassesPause(state, pendingBefore, failed))
        RaisePause(state, failed);
    if (failed) {
        if (lua_type(state, -1) == LUA_TSTRING) {
            luaL_where(state, 1);
            lua_insert(state, -2);
            lua_concat(state, 2);
        }
        lua_error(state);
    }
    lua_remove(state, 1);
    return lua_gettop(state);
}

int WrapCoroutine(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TFUNCTION);
    lua_State* coroutine = lua_newthread(state);
    lua_pushvalue(state, 1);
    lua_xmove(state, coroutine, 1);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_pushcclosure(state, CallWrapped, 2);
    return 1;
}

// A gathered chunk runs in a thread of its own, which the script's own code sees as the main thread, as lua5.3 runs
// the same text: coroutine.running, coroutine.isyieldable and coroutine.status answer so.
int RunningCoroutine(lua_State* state)
{
    if (!LuaIsChunkThread(state)) {
        lua_pushvalue(state, lua_upvalueindex(1));
        lua_call(state, 0, LUA_MULTRET);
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
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// os.exit ends the player as Root.Quit does, with its own closing lines and exit code: the row ends here.
int ExitPlayer(lua_State* state)
{
    Root::Func_Quit();
    if (gEngine)
        gEngine->mQuitting = true;
    lua_pushliteral(state, "Quitting application.");
    return lua_error(state);
}

void PassPausesThroughProtectedCalls(lua_State* state)
{
    lua_pushcfunction(state, ProtectedCall);
    lua_setglobal(state, "pcall");
    lua_pushcfunction(state, ProtectedCallWithHandler);
    lua_setglobal(state, "xpcall");
    if (lua_getglobal(state, "coroutine") == LUA_TTABLE) {
        lua_getfield(state, -1, "resume");
        lua_pushvalue(state, -1);
        lua_pushcclosure(state, ResumeCoroutine, 1);
        lua_setfield(state, -3, "resume");
        lua_pushcclosure(state, WrapCoroutine, 1);
        lua_setfield(state, -2, "wrap");
        lua_getfield(state, -1, "running");
        lua_pushcclosure(state, RunningCoroutine, 1);
        lua_setfield(state, -2, "running");
        lua_pushcfunction(state, CoroutineIsYieldable);
        lua_setfield(state, -2, "isyieldable");
        lua_getfield(state, -1, "status");
        lua_pushcclosure(state, CoroutineStatus, 1);
        lua_setfield(state, -2, "status");
    }
    lua_pop(state, 1);
    if (lua_getglobal(state, "os") == LUA_TTABLE) {
        lua_pushcfunction(state, ExitPlayer);
        lua_setfield(state, -2, "exit");
    }
    lua_pop(state, 1);
}

bool IsGlobalsTable(lua_State* state, int index)
{
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    const bool globals = lua_rawequal(state, index, -1) != 0;
    lua_pop(state, 1);
    return globals;
}

// Calls the base function this one stands in for (upvalue 1) with the arguments as given.
int CallStoodFor(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// rawset: a raw write to the globals under a variable's name replaces the variable's value there.
int RawSetSeeingRun(lua_State* state)
{
    if (lua_type(state, 1) == LUA_TTABLE && IsGlobalsTable(state, 1))
        PublishWaitingAt(state, 2);
    return CallStoodFor(state);
}

// rawget, called often enough that it does the work of the one it stands in for itself: a table of the engine's is
// made whole first, and a raw read of the globals by a variable's name finds the variable there.
int RawGetSeeingRun(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    luaL_checkany(state, 2);
    lua_settop(state, 2);
    if (lua_getmetatable(state, 1)) {
        lua_pop(state, 1);
        if (LuaScripter* scripter = LuaScripter::Of(state))
            scripter->PublishWhole(state, 1);
    }
    if (IsGlobalsTable(state, 1))
        PublishWaitingAt(state, 2);
    lua_rawget(state, 1);
    return 1;
}

// next, doing the work of the one it stands in for itself as rawget does: a walk of the globals meets every variable
// of the run.
int NextSeeingRun(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    if (lua_getmetatable(state, 1)) {
        lua_pop(state, 1);
        if (LuaScripter* scripter = LuaScripter::Of(state))
            scripter->PublishWhole(state, 1);
    }
    if (IsGlobalsTable(state, 1))
        PublishAllWaiting(state);
    lua_settop(state, 2);
    if (lua_next(state, 1))
        return 2;
    lua_pushnil(state);
    return 1;
}

// pairs, around the one it stands in for (upvalue 1): the walk it starts meets every variable of the run, and the
// iterator it hands out is the global next, as the base library's is (upvalue 2 is the next it stood for).
int PairsSeeingRun(lua_State* state)
{
    if (lua_type(state, 1) == LUA_TTABLE && IsGlobalsTable(state, 1))
        PublishAllWaiting(state);
    const int results = CallStoodFor(state);
    if (results >= 1 && lua_rawequal(state, 1, lua_upvalueindex(2))) {
        lua_pushcfunction(state, NextSeeingRun);
        lua_replace(state, 1);
    }
    return results;
}

void WrapGlobalFunction(lua_State* state, const char* name, lua_CFunction wrapper)
{
    lua_pushglobaltable(state);
    lua_getfield(state, -1, name);
    lua_pushcclosure(state, wrapper, 1);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
}

} // namespace

LuaScripter::LuaScripter()
{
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
    lua_atpanic(state, Panic);
    // Handles typed only as Abstract (null among them) compare by object like any class's handles, so that an
    // empty handle of any class equals null; like them, they release their object when collected.
    const StrongPtr<Root::APINode> abstractNode = LuaAbstractType();
    luaL_newmetatable(state, "Class__StrongPtr__Abstract");
    lua_pushcfunction(state, LuaObjectIdentity);
    lua_setfield(state, -2, "__eq");
    lua_pushcfunction(state, LuaCollectStrong);
    lua_setfield(state, -2, "__gc");
    if (abstractNode)
        LuaRememberClassMetatable(state, -1, kLuaStrongPtrPrefix, *abstractNode);
    lua_pop(state, 1);
    luaL_newmetatable(state, "Class__WeakPtr__Abstract");
    lua_pushcfunction(state, LuaObjectIdentity);
    lua_setfield(state, -2, "__eq");
    lua_pushcfunction(state, LuaCollectWeak);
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
    lua_pushcfunction(state, LuaArrayMerge);
    lua_rawset(state, -3);
    lua_pushliteral(state, "_QEN_ARRAY_MID");
    lua_pushcfunction(state, LuaArrayMid);
    lua_rawset(state, -3);
    lua_pushliteral(state, "_QEN_TONUMBER");
    lua_pushcfunction(state, LuaToNumberGlobal);
    lua_rawset(state, -3);
    lua_pushliteral(state, "_QEN_FUNCTIONS");
    lua_newtable(state);
    lua_rawset(state, -3);
    lua_newtable(state);
    lua_pushcfunction(state, ReadGlobal);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, WriteGlobal);
    lua_setfield(state, -2, "__newindex");
    lua_setmetatable(state, -2);
    lua_pop(state, 1);
    InstallPublishing();
    lua_pushcfunction(state, RawGetSeeingRun);
    lua_setglobal(state, "rawget");
    WrapGlobalFunction(state, "rawset", RawSetSeeingRun);
    lua_pushglobaltable(state);
    lua_getfield(state, -1, "pairs");
    lua_getfield(state, -2, "next");
    lua_pushcclosure(state, PairsSeeingRun, 2);
    lua_setfield(state, -2, "pairs");
    lua_pushcfunction(state, NextSeeingRun);
    lua_setfield(state, -2, "next");
    lua_pop(state, 1);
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
    PublishWaiting(state, name.data(), name.size());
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
    // A nil stored under a name the globals do not hold would only add a dead key to the table, which later stores
    // of other names then rehash: a run's locals start as nil.
    if (present || !lua_isnil(state, -1)) {
        lua_rawset(state, -3);
        lua_pop(state, 1);
    } else {
        lua_pop(state, 3);
    }
}

void UndefineInState(lua_State* state, const String& name, bool copyBack, Variant& value)
{
    PublishWaiting(state, name.data(), name.size());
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

// ---- Run variables: the globals they stand in for ----
// A run's variable named like a global takes its place while the run is published; the global's value is kept in the
// run's table of shadowed globals and put back when the run is withdrawn.

// Pushes the run's table of shadowed globals, made first when make is set; pushes nothing (false) without one.
bool PushShadowed(lua_State* state, ScriptContext& context, bool make)
{
    const LuaLocalValues* kept = context.mShadowed.get();
    if (kept && kept->m_state == state) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, kept->m_reference);
        return true;
    }
    if (!make)
        return false;
    LuaScripter* scripter = LuaScripter::Of(state);
    if (!scripter)
        return false;
    lua_newtable(state);
    lua_pushvalue(state, -1);
    const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
    context.mShadowed = std::make_shared<LuaLocalValues>(state, scripter->StateAlive(), reference);
    return true;
}

// With the globals at index globals and the name at key (pushed once for this and the caller's own set): the name's
// raw global, if any, is kept before a variable of the run takes its place, with the warning the first time in the run.
void TakeGlobalsPlaceAt(lua_State* state, ScriptContext& context, int globals, int key, const String& name)
{
    lua_pushvalue(state, key);
    if (lua_rawget(state, globals) == LUA_TNIL) {
        lua_pop(state, 1);
        return;
    }
    PushShadowed(state, context, true);
    lua_pushvalue(state, key);
    const bool kept = lua_rawget(state, -2) != LUA_TNIL;
    lua_pop(state, 1);
    lua_pushvalue(state, key);
    lua_pushvalue(state, -3);
    lua_rawset(state, -3);
    lua_pop(state, 2);
    // Said once per name: a handler that runs every frame would say it every frame.
    LuaScripter* scripter = LuaScripter::Of(state);
    if (!kept && (!scripter || scripter->FirstConflict(name)))
        LogWarning("Variable name conflict: " + name);
}

// With the globals at index globals: the name's global as it was before the run took its place, or nil.
void GiveGlobalsPlaceBack(lua_State* state, ScriptContext& context, int globals, const String& name)
{
    LuaPushString(state, name);
    if (PushShadowed(state, context, false)) {
        lua_pushvalue(state, -2);
        lua_rawget(state, -2);
        lua_remove(state, -2);
    } else {
        lua_pushnil(state);
    }
    if (lua_isnil(state, -1)) {
        // Only a name the globals hold is cleared: a dead key is no use to the table.
        lua_pushvalue(state, -2);
        if (lua_rawget(state, globals) == LUA_TNIL) {
            lua_pop(state, 3);
            return;
        }
        lua_pop(state, 1);
    }
    lua_rawset(state, globals);
}

// Publishes one variant variable of the run, as DefineInState does, in the place of a global of its name.
void PublishInState(lua_State* state, ScriptContext& context, const String& name, Variant& value)
{
    const uint32_t flags = value.Get_Flags();
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_cpointer) && !Root::HasFlag(flags, Enum_APINodeFlags::E_array))
        return;
    lua_pushglobaltable(state);
    const int globals = lua_gettop(state);
    LuaPushString(state, name);
    TakeGlobalsPlaceAt(state, context, globals, globals + 1, name);
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_array)) {
        // The script works on the live array.
        StrongPtr<Root::APINode> variantType = LuaVariantType();
        LuaPushCPtr(state, &value, variantType.Ptr());
    } else if (value.Flags == 0 && value.TypeURI.empty() && !value.Type.PtrIfAlive()) {
        lua_pushnil(state);
    } else {
        LuaPushValue(state, value);
    }
    if (lua_isnil(state, -1)) {
        lua_pushvalue(state, -2);
        const bool present = lua_rawget(state, globals) != LUA_TNIL;
        lua_pop(state, 1);
        if (!present) {
            lua_settop(state, globals - 1);
            return;
        }
    }
    lua_rawset(state, globals);
    lua_pop(state, 1);
}

bool PublishWaiting(lua_State* state, const char* name, size_t length)
{
    ScriptContext* context = LuaRunningContext(state);
    if (!context || context->mUnpublished.empty())
        return false;
    Array<String>& waiting = context->mUnpublished;
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if (it->size() != length || std::memcmp(it->data(), name, length) != 0)
            continue;
        // Off the list first: the publication may raise.
        const String key = std::move(*it);
        waiting.erase(it);
        if (auto* value = const_cast<Variant*>(context->FindOwnLocal(key)))
            PublishInState(state, *context, key, *value);
        return true;
    }
    return false;
}

// Every variable of the running context that waits, in its order.
void PublishAllWaiting(lua_State* state)
{
    ScriptContext* context = LuaRunningContext(state);
    if (!context || context->mUnpublished.empty())
        return;
    const Array<String> waiting = std::move(context->mUnpublished);
    context->mUnpublished.clear();
    for (const String& name : waiting)
        if (auto* value = const_cast<Variant*>(context->FindOwnLocal(name)))
            PublishInState(state, *context, name, *value);
}

// A named object not used yet holds no global's place: it is no variable of the run until its first use.
bool IsVariantLocal(const ScriptContext& context, const String& name)
{
    return context.FindOwnLocal(name) != nullptr;
}

// Runs first(entry) for each entry of one range and then second(entry) for each of another, in as few protected calls
// as it takes (one when nothing fails): a step that fails has its error logged and is left out, and the steps after
// it still run. A protected call that cannot start at all (the C stack is at Lua's limit) ends the walk.
template <class Iterator, class Step, class OtherIterator, class OtherStep>
void ProtectedSteps(lua_State* state, Iterator next, Iterator end, const Step& first, OtherIterator otherNext,
    OtherIterator otherEnd, const OtherStep& second)
{
    while (next != end || otherNext != otherEnd) {
        bool started = false;
        const bool done = Protected(state, [&](lua_State* inner) {
            started = true;
            for (; next != end; ++next)
                first(inner, *next);
            for (; otherNext != otherEnd; ++otherNext)
                second(inner, *otherNext);
        });
        if (done || !started)
            return;
        if (next != end)
            ++next;
        else
            ++otherNext;
    }
}

} // namespace

void LuaDeclareRunLocal(lua_State* state, ScriptContext& context, const String& name, int valueIndex)
{
    valueIndex = lua_absindex(state, valueIndex);
    lua_pushglobaltable(state);
    const int globals = lua_gettop(state);
    LuaPushString(state, name);
    if (FindStringIndex(context.mScriptLocals, name) < 0) {
        // A variable of the run's own (an argument redeclared) holds the place already, or takes it now when it
        // waited for its first use.
        if (IsVariantLocal(context, name))
            PublishWaiting(state, name.data(), name.size());
        else
            TakeGlobalsPlaceAt(state, context, globals, globals + 1, name);
        context.mScriptLocals.push_back(name);
    }
    lua_pushvalue(state, valueIndex);
    if (lua_isnil(state, -1)) {
        lua_pushvalue(state, -2);
        const bool present = lua_rawget(state, globals) != LUA_TNIL;
        lua_pop(state, 1);
        if (!present) {
            lua_settop(state, globals - 1);
            return;
        }
    }
    lua_rawset(state, globals);
    lua_pop(state, 1);
}

void LuaScripter::DefineVariable(const String& name, bool, Variant& value, bool quiet)
{
    Protected(mLuaState, [&](lua_State* state) { DefineInState(state, name, value, quiet); });
}

void LuaScripter::UndefineVariable(const String& name, bool, bool copyBack, Variant& value)
{
    Protected(mLuaState, [&](lua_State* state) { UndefineInState(state, name, copyBack, value); });
}

void LuaScripter::WithdrawVariables(ScriptContext& context, bool copyBack)
{
    if (copyBack)
        KeepScriptLocals(context);
    // Withdrawing writes only into the values: the table of locals keeps its entries and their order meanwhile.
    auto& values = context.mLocals.mValues;
    const Array<String>& waiting = context.mUnpublished;
    const auto withdrawValue = [&](lua_State* state, auto& entry) {
        auto* value = std::any_cast<Variant>(&entry.second);
        if (!value)
            return;
        const String& name = entry.first;
        // Never among the globals: its value is the variant's as it was.
        if (!waiting.empty() && FindStringIndex(waiting, name) >= 0)
            return;
        // A `local` of the script is kept as its Lua value, not read into a variant.
        const bool copy = copyBack && name != "this" && name != "owner" && name != "_Delays"
            && FindStringIndex(context.mScriptLocals, name) < 0;
        lua_pushglobaltable(state);
        const int globals = lua_gettop(state);
        if (copy) {
            LuaPushString(state, name);
            const int kind = lua_rawget(state, globals);
            const uint32_t flags = value->Get_Flags();
            const bool view = Root::HasFlag(flags, Enum_APINodeFlags::E_cpointer)
                || Root::HasFlag(flags, Enum_APINodeFlags::E_array);
            if (!view || kind == LUA_TTABLE)
                LuaPullVariant(state, *value);
            lua_settop(state, globals);
        }
        GiveGlobalsPlaceBack(state, context, globals, name);
        lua_settop(state, globals - 1);
    };
    const auto withdrawLocal = [&](lua_State* state, const String& name) {
        if (IsVariantLocal(context, name))
            return;
        lua_pushglobaltable(state);
        GiveGlobalsPlaceBack(state, context, lua_gettop(state), name);
        lua_pop(state, 1);
    };
    auto& names = context.mScriptLocals;
    ProtectedSteps(mLuaState, values.begin(), values.end(), withdrawValue, names.begin(), names.end(), withdrawLocal);
    context.mUnpublished.clear();
}

void LuaScripter::KeepScriptLocals(ScriptContext& context)
{
    context.mLuaLocals.reset();
    if (context.mScriptLocals.empty())
        return;
    Protected(mLuaState, [&](lua_State* state) {
        lua_createtable(state, 0, static_cast<int>(context.mScriptLocals.size()));
        lua_pushglobaltable(state);
        CopyFields(state, lua_gettop(state), lua_gettop(state) - 1, context.mScriptLocals);
        lua_pop(state, 1);
        const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
        context.mLuaLocals = std::make_shared<LuaLocalValues>(state, m_stateAlive, reference);
    });
}

void LuaScripter::PublishVariables(ScriptContext& context)
{
    auto& values = context.mLocals.mValues;
    context.mUnpublished.clear();
    context.mUnpublished.reserve(values.size());
    const auto publishValue = [&](lua_State* state, auto& entry) {
        auto* value = std::any_cast<Variant>(&entry.second);
        if (!value)
            return;
        const String& name = entry.first;
        // A variable takes a global's place now, with its warning, and one that a `local` of the run holds gets that
        // local's value below; any other waits for its first use.
        if (FindStringIndex(context.mScriptLocals, name) < 0) {
            lua_pushglobaltable(state);
            LuaPushString(state, name);
            const bool present = lua_rawget(state, -2) != LUA_TNIL;
            lua_pop(state, 2);
            if (!present) {
                context.mUnpublished.push_back(name);
                return;
            }
        }
        PublishInState(state, context, name, *value);
    };
    // The run's `local`s come back with the Lua values they had when the run was withdrawn.
    const LuaLocalValues* kept = context.mLuaLocals.get();
    const auto publishLocal = [&](lua_State* state, const String& name) {
        if (IsVariantLocal(context, name)) {
            if (kept && kept->m_state == state) {
                lua_pushglobaltable(state);
                LuaPushString(state, name);
                lua_rawgeti(state, LUA_REGISTRYINDEX, kept->m_reference);
                lua_pushvalue(state, -2);
                lua_rawget(state, -2);
                lua_remove(state, -2);
                lua_rawset(state, -3);
                lua_pop(state, 1);
            }
            return;
        }
        lua_pushglobaltable(state);
        const int globals = lua_gettop(state);
        LuaPushString(state, name);
        TakeGlobalsPlaceAt(state, context, globals, globals + 1, name);
        if (kept && kept->m_state == state) {
            lua_rawgeti(state, LUA_REGISTRYINDEX, kept->m_reference);
            lua_pushvalue(state, -2);
            lua_rawget(state, -2);
            lua_remove(state, -2);
        } else {
            lua_pushnil(state);
        }
        if (lua_isnil(state, -1)) {
            lua_pushvalue(state, -2);
            const bool present = lua_rawget(state, globals) != LUA_TNIL;
            lua_pop(state, 1);
            if (!present) {
                lua_settop(state, globals - 1);
                return;
            }
        }
        lua_rawset(state, globals);
        lua_pop(state, 1);
    };
    auto& names = context.mScriptLocals;
    ProtectedSteps(mLuaState, values.begin(), values.end(), publishValue, names.begin(), names.end(), publishLocal);
}

void LuaScripter::BindShadowingObjects(ScriptContext& context)
{
    NamedObjects& named = *context.mNamed;
    const uint64_t build = named.Build();
    if (m_shadowing.size() >= m_shadowingSweepAt) {
        for (auto it = m_shadowing.begin(); it != m_shadowing.end();)
            it = it->second.index.expired() ? m_shadowing.erase(it) : std::next(it);
        m_shadowingSweepAt = std::max<size_t>(64, m_shadowing.size() * 2);
    }
    Shadowing& shadowing = m_shadowing[&named];
    if (shadowing.index.lock() != context.mNamed || shadowing.build != build
        || shadowing.generation != m_globalsGeneration) {
        shadowing.index = context.mNamed;
        shadowing.build = build;
        shadowing.generation = m_globalsGeneration;
        shadowing.names.clear();
        Protected(mLuaState, [&](lua_State* state) {
            lua_pushglobaltable(state);
            for (const String& name : named.Names()) {
                LuaPushString(state, name);
                if (lua_rawget(state, -2) != LUA_TNIL)
                    shadowing.names.push_back(name);
                lua_pop(state, 1);
            }
            lua_pop(state, 1);
        });
    }
    for (const String& name : shadowing.names)
        context.BindNamedObject(name);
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

namespace {

// What a rewrite's error calls the script.
String ScriptName(const ScriptContext& context)
{
    if (context.mNode)
        return context.mNode->GetURI();
    if (context.mPath)
        return JoinStrings(*context.mPath, ".");
    return String();
}

} // namespace

const ResumableProgram& LuaScripter::ProgramFor(
    const Array<String>& lines, ResumableProgram& scratch, const String& name, bool resuming)
{
    const String text = JoinStrings(lines, "\n");
    auto found = m_programs.find(text);
    if (found != m_programs.end()) {
        // An invalid program's errors are logged on every run, but not again when a paused run goes on.
        if (!found->second.mValid && !resuming)
            scratch = ResumableProgram(lines, name);
        return found->second;
    }
    // References into the map stay valid when a nested run adds to it.
    return m_programs.emplace(text, ResumableProgram(lines, name)).first->second;
}

void LuaScripter::Run(ScriptContext& context, const Array<String>& lines)
{
    ResumableProgram scratch;
    RunProgram(context, lines, ProgramFor(lines, scratch, ScriptName(context), context.mResuming));
}

void LuaScripter::RunSource(ScriptContext& context, const String& code, Array<String>& holder)
{
    const auto found = m_sources.find(code);
    if (found != m_sources.end()) {
        // An invalid program's errors are logged on every run, but not again when a paused run goes on.
        if (!found->second.program.mValid && !context.mResuming)
            ResumableProgram(found->second.lines, ScriptName(context));
        RunProgram(context, found->second.lines, found->second.program);
        return;
    }
    Array<String> lines = SplitString(code, "\n");
    if (lines.empty())
        return;
    ResumableProgram program(lines, ScriptName(context));
    SourceProgram& kept = m_sources.emplace(code, SourceProgram { std::move(lines), std::move(program) }).first->second;
    RunProgram(context, kept.lines, kept.program);
}

void LuaScripter::RunProgram(ScriptContext& context, const Array<String>& lines, const ResumableProgram& program)
{
    lua_State* state = mLuaState;
    ScriptContext* outer = LuaRunningContext(state);
    LuaSetRunningContext(state, &context);
    if (outer)
        WithdrawVariables(*outer, true);
    context.mLines = &lines;
    context.mReturn = Variant();
    if (lua_getglobal(state, "_QEN_FUNCTIONS") == LUA_TNIL)
        FailAssertion("lua_getglobal(mLuaState, \"_QEN_FUNCTIONS\")");
    const int height = lua_gettop(state);
    const int base = height - 1;
    if (!context.mResuming) {
        // A `local`'s name becomes a variable of the run when its row declares it, after its value is computed.
        context.mScriptLocals.clear();
        // Room for the names the program's local rows declare, up to a few: one allocation, not one per growth.
        context.mScriptLocals.reserve(std::min<size_t>(program.mRowNames.size(), 16));
        context.mLuaLocals.reset();
        context.mShadowed.reset();
        context.mChunkThread.reset();
        context.mChunkRow = -1;
    }
    context.mOverflow = false;
    context.mReportedBelow = false;
    if (!context.mResuming && context.mNamed)
        BindShadowingObjects(context);
    PublishVariables(context);

    // A chain of runs deeper than the bound fails here, before the C stack is at risk; its caller's row sees the
    // failure as Lua's own overflow.
    const NestedRun nested(m_runDepth);
    const bool tooDeep = m_runDepth > kMostNestedRuns + kNestedRunsBeyondScripts;
    if (tooDeep) {
        context.mFailed = true;
        context.mOverflow = true;
        LogError("Lua error: stack overflow");
    }
    // The programs here are the scripter's own, kept unchanged in its maps while the state lives.
    const bool ran = !tooDeep && !Quitting() && RunResumableProgram(state, context, program, true);
    if (ran && context.mFailed) {
        String message = lua_type(state, -1) == LUA_TSTRING ? LuaToString(state, -1) : String("Unknown error.");
        if (message.find("stack overflow") != String::npos)
            context.mOverflow = true;
        if (!context.mReportedBelow)
            LogError("Lua error: " + StripChunkName(message));
    } else if (ran) {
        if (lua_gettop(state) == height + 1) {
            if (!Quitting())
                Protected(
                    state,
                    [&](lua_State* inner) {
                        // The value was moved into this call as its only argument.
                        StrongPtr<Root::APINode> type = context.mNode ? context.mNode->Get_Type().lock() : nullptr;
                        if (context.mTypedReturn && type && !type->Is(Root::Enum_APINodeType::E_unresolved)) {
                            Variant result = Variant::VariantOfType("", type, uint32_t(context.mNode->Flags));
                            LuaPullVariant(inner, result);
                            context.mReturn = result;
                        } else {
                            context.mReturn = LuaReadVariant(inner, -1);
                        }
                    },
                    1);
            else
                lua_pop(state, 1);
        }
        if (lua_gettop(state) != height)
            LogError("Lua stack error.");
    }
    lua_settop(state, base);
    WithdrawVariables(context, context.mPause);
    if (outer)
        PublishVariables(*outer);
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
