// The script runner: a script's chunk runs in a coroutine of its own, which a pause suspends and a resume goes on with.
#include "Engine/Lua/ScriptRunner.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaGoOn.h"
#include "Engine/Lua/LuaGuard.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaSource.h"
#include "Engine/Lua/ReferenceNames.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/WaitingRuns.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

namespace QEN {

namespace {

// What a pause yields: no script can make a light userdata of this address.
const char kPauseYield = 0;
// What a resume hands a caller whose called function failed past the bound on nesting: its call fails there.
const char kOverflowMark = 0;
// The registry's set of the threads scripts run in, with weak keys.
const char kChunkThreads = 0;
// The registry's function that makes a new upvalue holding its argument.
const char kUpvalueMaker = 0;
// Finished runs' threads kept for runs to come: a storm of handlers that wait ends thousands of runs a frame, and a
// thread made again costs its state, its stack and the collector's work on both. As many are kept as the most runs
// that waited at once, up to the larger bound.
constexpr size_t kMostIdleThreads = 4096;
constexpr size_t kMostIdleThreadsForWaits = 32768;
// The stack slots an idle thread keeps room for, within the stack a new thread has: enough that the collector keeps
// the stack as a run left it.
constexpr int kIdleStackHeld = 30;
// A chunk keeps this many functions for runs to come; more overlapping runs load their own.
constexpr lua_Integer kMostIdleFunctions = 4;
// The frames looked through for the script's own line: a pause is asked for a frame or two below it.
constexpr int kMostLineLevels = 256;

bool Quitting()
{
    return gEngine && gEngine->mQuitting;
}

int WriteDump(lua_State*, const void* data, size_t size, void* target)
{
    static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
    return 0;
}

struct DumpReader {
    const std::string& dump;
    bool given = false;
};

const char* ReadDump(lua_State*, void* data, size_t* size)
{
    auto& reader = *static_cast<DumpReader*>(data);
    if (reader.given) {
        *size = 0;
        return nullptr;
    }
    reader.given = true;
    *size = reader.dump.size();
    return reader.dump.data();
}

// A scripter's thread is marked by the low bit of the word its extra space holds (the scripter, copied from the main
// thread), which a check reads without a table look-up.
bool HoldsScripterWord(lua_State* state)
{
    return lua_getallocf(state, nullptr) == LuaScripterAllocate;
}

// Adds the thread on top of the stack to the set.
void MarkChunkThread(lua_State* state)
{
    if (HoldsScripterWord(state)) {
        uintptr_t word = 0;
        void* space = lua_getextraspace(lua_tothread(state, -1));
        std::memcpy(&word, space, sizeof(word));
        word |= 1;
        std::memcpy(space, &word, sizeof(word));
        return;
    }
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kChunkThreads) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_createtable(state, 0, 1);
        lua_pushliteral(state, "k");
        lua_setfield(state, -2, "__mode");
        lua_setmetatable(state, -2);
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &kChunkThreads);
    }
    lua_pushvalue(state, -2);
    lua_pushboolean(state, 1);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

// From this many idle threads the next ones are asked for ahead.
constexpr size_t kIdleReadAheadFrom = 2048;

// Where an idle thread's state says its stack and the record of its first call are, read for the read-ahead alone:
// Lua 5.3's thread state on a 64-bit system. The state of an idle thread names its own base call as the current one,
// which tells the layout is that one; any other, nothing is asked for. A wrong line asked for costs only the asking.
constexpr size_t kStateCurrentCall = 32;
constexpr size_t kStateStack = 56;
constexpr size_t kStateBaseCall = 96;
// The base call's link to the next call's record, kept from the thread's last run.
constexpr size_t kStateNextCall = kStateBaseCall + 24;
// What a run's first calls write: the slots at the stack's start and the two lines a call's record may span.
constexpr size_t kRunStartSlotLines = 4;
constexpr size_t kCallRecordLines = 2;

void PrefetchIdleCalls(lua_State* thread)
{
    const char* state = reinterpret_cast<const char*>(thread);
    const char* current = nullptr;
    std::memcpy(&current, state + kStateCurrentCall, sizeof(current));
    if (current != state + kStateBaseCall)
        return;
    const char* stack = nullptr;
    const char* next = nullptr;
    std::memcpy(&stack, state + kStateStack, sizeof(stack));
    std::memcpy(&next, state + kStateNextCall, sizeof(next));
    for (size_t line = 0; stack && line < kRunStartSlotLines; ++line)
        __builtin_prefetch(stack + 64 * line, 1);
    for (size_t line = 0; next && line < kCallRecordLines; ++line)
        __builtin_prefetch(next + 64 * line, 1);
}

// The thread a new run starts in: an idle one, or a new one. The context keeps it.
lua_State* TakeThread(lua_State* state, ScriptContext& context)
{
    LuaScripter* scripter = LuaScripter::Of(state);
    if (scripter && !scripter->IdleChunkThreads().empty()) {
        std::vector<std::shared_ptr<LuaLocalValues>>& idle = scripter->IdleChunkThreads();
        context.mChunkThread = std::move(idle.back());
        idle.pop_back();
        // Where so many are idle that they have left the cache, the next runs' threads are asked for ahead, a step
        // a take: the record of the third one on; the thread of the second, whose record the last take asked for (its
        // four lines all: a resume reads its hook two lines past the start); and, for the next one, whose thread the
        // last take asked for, the stack slots and the call record its run's first calls write.
        if (idle.size() >= kIdleReadAheadFrom) {
            if (lua_State* next = idle.back()->m_thread)
                PrefetchIdleCalls(next);
            if (lua_State* second = idle[idle.size() - 2]->m_thread) {
                const char* thread = static_cast<const char*>(lua_getextraspace(second));
                for (int line = 0; line < 4; ++line)
                    __builtin_prefetch(thread + 64 * line);
            }
            __builtin_prefetch(idle[idle.size() - 3].get());
        }
        return context.mChunkThread->m_thread;
    }
    lua_State* thread = lua_newthread(state);
    MarkChunkThread(state);
    const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
    context.mChunkThread = std::make_shared<LuaLocalValues>(
        state, scripter ? scripter->StateAlive() : std::weak_ptr<const bool>(), reference);
    context.mChunkThread->m_thread = thread;
    return thread;
}

// The thread the context's run holds, whatever it stopped with; found through the registry from the given thread.
lua_State* RunThread(lua_State* running, const ScriptContext& context)
{
    const LuaLocalValues* kept = context.mChunkThread.get();
    if (!kept || kept->m_stateAlive.expired())
        return nullptr;
    if (kept->m_thread)
        return kept->m_thread;
    if (!lua_checkstack(running, 1))
        return nullptr;
    lua_rawgeti(running, LUA_REGISTRYINDEX, kept->m_reference);
    lua_State* thread = lua_tothread(running, -1);
    lua_pop(running, 1);
    return thread;
}

// The thread the context's run paused in; null when there is none to go on with.
lua_State* PausedThread(lua_State* state, const ScriptContext& context)
{
    lua_State* thread = RunThread(state, context);
    return thread && lua_status(thread) == LUA_YIELD ? thread : nullptr;
}

void DropScriptHook(lua_State* thread);

// A finished run's thread serves the next run, unless a copy of the context still holds it.
void GiveBackThread(lua_State* state, ScriptContext& context, lua_State* thread)
{
    LuaScripter* scripter = LuaScripter::Of(state);
    if (scripter && state == scripter->GetState() && context.mChunkThread.use_count() == 1
        && lua_status(thread) == LUA_OK && lua_gettop(thread) == 0
        && scripter->IdleChunkThreads().size()
            < std::clamp(GetWaitingRuns().MostCount(), kMostIdleThreads, kMostIdleThreadsForWaits)) {
        DropScriptHook(thread);
        // The collector cuts a thread's stack to what its frames may use: an idle thread's would be cut at every
        // cycle and grown again by its next run. Asking for room sets the frame's top, which stays.
        lua_checkstack(thread, kIdleStackHeld);
        scripter->IdleChunkThreads().push_back(std::move(context.mChunkThread));
    }
    context.mChunkThread.reset();
}

// The line of the chunk that the thread's innermost frame of the chunk stands at, 0-based; -1 when none is found.
// Native code asks from level 1: its own C function is the innermost frame.
int32_t ChunkLine(lua_State* thread, const LuaChunk& chunk, int first = 0)
{
    lua_Debug frame;
    for (int level = first; level < kMostLineLevels && lua_getstack(thread, level, &frame); ++level) {
        if (!lua_getinfo(thread, "Sl", &frame) || frame.currentline <= 0 || !frame.source)
            continue;
        if (chunk.ChunkName() == frame.source)
            return int32_t(frame.currentline - 1);
    }
    return -1;
}

// The level of the frame that called the native code running now.
constexpr int kFromCaller = 1;

void NoteLine(ScriptContext& context, lua_State* thread, int first = 0)
{
    if (!context.mChunk)
        return;
    int32_t line = thread ? ChunkLine(thread, *context.mChunk, first) : -1;
    // Logged while a run this one called goes on or ends (a project function that paused, its return taken up): the
    // chunk stands at the call, in its own run's thread. With no Lua running the state's main thread is free to ask.
    if (line < 0) {
        const LuaLocalValues* kept = context.mChunkThread.get();
        lua_State* asking = thread ? thread : kept ? kept->m_main : nullptr;
        lua_State* own = asking ? RunThread(asking, context) : nullptr;
        if (own && own != thread)
            line = ChunkLine(own, *context.mChunk);
    }
    if (line >= 0)
        context.mLine = line;
    else if (context.mLine == ScriptContext::kLineWherePaused)
        context.mLine = 0;
}

String NodeSuffix(const ScriptContext& context)
{
    return context.mNode ? ":" + context.mNode->GetURI() : String();
}

// Each line the script comes to, while the log options ask for the script's execution.
void TraceLine(lua_State* state, lua_Debug* frame)
{
    if (frame->event != LUA_HOOKLINE)
        return;
    ScriptContext* context = LuaRunningContext(state);
    if (!context || !context->mChunk || !lua_getinfo(state, "S", frame) || !frame->source
        || context->mChunk->ChunkName() != frame->source)
        return;
    const Array<String>& lines = context->mChunk->Lines();
    const int32_t line = int32_t(frame->currentline - 1);
    if (line < 0 || size_t(line) >= lines.size())
        return;
    context->mLine = line;
    const String& text = lines[size_t(line)];
    if (text.find_first_not_of(" \t\r\f\v") == String::npos)
        return;
    LogDebug("Lua [" + std::to_string(context->Depth()) + NodeSuffix(*context) + "] line " + std::to_string(line + 1)
        + ": " + lines[size_t(line)]);
}

// The trace as Lua calls it: an entry whose failure to log is no failure of the script.
void TraceLineEntry(lua_State* state, lua_Debug* frame)
{
    const bool outer = LuaEnterNative();
    try {
        TraceLine(state, frame);
    } catch (...) {
    }
    LuaLeaveLua(outer);
}

// ---- Hooks: a script's own beside the trace ----
// Lua keeps one hook a thread. The stand-ins of debug.sethook and debug.gethook keep the hook a script sets in a table
// of the registry (weak keys: thread -> { function, mask, count }) and give the thread the engine's hook, which calls
// the script's as the debug library calls one, and traces each line while the log options ask for the script's
// execution. A pause and its resume leave both as they are.

// The registry's table of the hooks scripts set, and whether a state has made one yet: until then a thread's end
// looks for no entry of it.
const char kScriptHooks = 0;
bool g_scriptHooksMade = false;

bool Tracing()
{
    return Root::gSystemLogOptions.LogScriptExecution;
}

int MaskOfEvent(int event)
{
    switch (event) {
    case LUA_HOOKCALL:
    case LUA_HOOKTAILCALL:
        return LUA_MASKCALL;
    case LUA_HOOKRET:
        return LUA_MASKRET;
    case LUA_HOOKLINE:
        return LUA_MASKLINE;
    default:
        return LUA_MASKCOUNT;
    }
}

// Pushes the thread's record of the hook its script set; false (nothing pushed) when it has none.
bool PushScriptHook(lua_State* state, lua_State* thread)
{
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kScriptHooks) != LUA_TTABLE) {
        lua_pop(state, 1);
        return false;
    }
    if (state == thread) {
        lua_pushthread(state);
    } else {
        if (!lua_checkstack(thread, 1)) {
            lua_pop(state, 1);
            return false;
        }
        lua_pushthread(thread);
        lua_xmove(thread, state, 1);
    }
    if (lua_rawget(state, -2) != LUA_TTABLE) {
        lua_pop(state, 2);
        return false;
    }
    lua_remove(state, -2);
    return true;
}

int RecordField(lua_State* state, int field)
{
    lua_rawgeti(state, -1, field);
    const int value = int(lua_tointeger(state, -1));
    lua_pop(state, 1);
    return value;
}

// The script's own hook, then the trace, as Lua calls a hook: the script's hook may raise, which is the hooked code's
// error, so the frame owns nothing.
void ScriptHookEntry(lua_State* state, lua_Debug* frame)
{
    if (frame->event == LUA_HOOKLINE && Tracing())
        TraceLineEntry(state, frame);
    if (!PushScriptHook(state, state))
        return;
    if ((RecordField(state, 2) & MaskOfEvent(frame->event)) == 0)
        return;
    static const char* const kEventNames[] = { "call", "return", "line", "count", "tail call" };
    lua_rawgeti(state, -1, 1);
    lua_pushstring(state, kEventNames[frame->event]);
    if (frame->currentline >= 0)
        lua_pushinteger(state, frame->currentline);
    else
        lua_pushnil(state);
    lua_call(state, 2, 0);
}

// Gives the thread the engine's hook for the script's mask and count, with the trace's lines while it traces.
void InstallHooks(lua_State* thread, int scriptMask, int count)
{
    const int mask = scriptMask | (Tracing() ? LUA_MASKLINE : 0);
    if (mask == 0)
        lua_sethook(thread, nullptr, 0, 0);
    else
        lua_sethook(thread, ScriptHookEntry, mask, count);
}

// At each start and resume: the trace comes or goes with the log options, the script's own hook stays.
void SetTrace(lua_State* thread)
{
    const lua_Hook hook = lua_gethook(thread);
    if (!hook) {
        if (Tracing())
            InstallHooks(thread, 0, 0);
        return;
    }
    // Another of the engine's hooks (the quit's) is left alone.
    if (hook != ScriptHookEntry || (Tracing() && (lua_gethookmask(thread) & LUA_MASKLINE) != 0))
        return;
    int mask = 0;
    int count = 0;
    if (PushScriptHook(thread, thread)) {
        mask = RecordField(thread, 2);
        count = RecordField(thread, 3);
        lua_pop(thread, 1);
    }
    InstallHooks(thread, mask, count);
}

// A thread that serves another run keeps no hook of the run before.
void DropScriptHook(lua_State* thread)
{
    lua_sethook(thread, nullptr, 0, 0);
    if (!g_scriptHooksMade)
        return;
    if (lua_rawgetp(thread, LUA_REGISTRYINDEX, &kScriptHooks) == LUA_TTABLE) {
        lua_pushthread(thread);
        lua_pushnil(thread);
        lua_rawset(thread, -3);
    }
    lua_pop(thread, 1);
}

lua_State* HookThread(lua_State* state, int& argument)
{
    if (lua_isthread(state, 1)) {
        argument = 1;
        return lua_tothread(state, 1);
    }
    argument = 0;
    return state;
}

// Counts the context's run as under way for as long as it lives: a pause then suspends it.
struct InChunk {
    explicit InChunk(ScriptContext& context)
        : m_context(context)
    {
        ++m_context.mInChunk;
    }
    ~InChunk() { --m_context.mInChunk; }
    InChunk(const InChunk&) = delete;
    InChunk& operator=(const InChunk&) = delete;
    ScriptContext& m_context;
};

// The values a finished call hands to the run that waited for it, as the call gives them.
int PushCallResults(lua_State* state, ScriptContext& child)
{
    const Root::APINode* origin = child.mNode.Ptr();
    if (!origin || child.mWaited)
        return 0;
    return LuaPushCallResult(state, *origin, child);
}

// One run's work on the main stack, done in a protected call so that a memory error there is the run's failure.
struct ChunkRun {
    ScriptContext& context;
    const std::shared_ptr<const LuaChunk>& chunk;
    // What the run pushes first, in the call that starts it; pushed, once it has.
    const LuaRunStart* start = nullptr;
    bool pushed = false;
    // How the thread stopped, and the values it left: its results, or its error on the main stack.
    int status = LUA_OK;
    int results = 0;
    // The child the run waited for failed past the bound on nesting: the run fails with it, which the child reported.
    bool childFailed = false;
    // The thread ran: its status and results are the run's.
    bool resumed = false;
    // The thread ended, and its results were taken in the protected call that started it.
    bool finished = false;
};

// Makes a new upvalue of the function at index hold the value on top (popped): functions a run made before keep the
// _ENV of their own run.
void GiveOwnEnvironment(lua_State* state, int function)
{
    function = lua_absindex(state, function);
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kUpvalueMaker) != LUA_TFUNCTION) {
        lua_pop(state, 1);
        if (luaL_loadstring(state, "local value = ... return function() return value end") != LUA_OK)
            LuaThrowTop();
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &kUpvalueMaker);
    }
    lua_insert(state, -2);
    lua_call(state, 1, 1);
    lua_upvaluejoin(state, function, 1, -1, 1);
    lua_pop(state, 1);
}

// Resumes the thread with the values on top of the main stack; what it stopped with is left in the run. Unhooked: the
// caller found the thread without a hook while nothing traces, where the trace has nothing to set.
void Resume(lua_State* state, lua_State* thread, ChunkRun& run, int arguments, bool unhooked = false)
{
    ScriptContext& context = run.context;
    if (arguments > 0)
        lua_xmove(state, thread, arguments);
    if (!unhooked)
        SetTrace(thread);
    {
        const InChunk running(context);
        run.status = LuaResumeThread(thread, state, arguments);
    }
    run.results = lua_gettop(thread);
    run.resumed = true;
}

// Notes the function at index as the one the context's run calls, in the registry's slot of the run's thread.
void KeepRunFunction(lua_State* state, const ScriptContext& context, int function)
{
    LuaLocalValues& kept = *context.mChunkThread;
    lua_pushvalue(state, function);
    if (kept.m_function == LUA_NOREF)
        kept.m_function = luaL_ref(state, LUA_REGISTRYINDEX);
    else
        lua_rawseti(state, LUA_REGISTRYINDEX, kept.m_function);
}

void TakeResults(lua_State* state, ScriptContext& context, lua_State* thread);

int StartRun(lua_State* state)
{
    auto& run = *static_cast<ChunkRun*>(lua_touserdata(state, 1));
    if (run.start) {
        run.start->push(state, run.start->data);
        lua_rotate(state, 2, 2);
        lua_settop(state, 3);
        run.pushed = true;
        if (run.context.HidesGlobals()) [[unlikely]]
            run.start->hide(state, run.start->data);
    }
    // What the run keeps and the function it calls are at 2 and 3: the thread keeps the first below the call, to give
    // it back when the run has ended.
    lua_State* thread = TakeThread(state, run.context);
    if (run.context.mBindsVariables)
        KeepRunFunction(state, run.context, 3);
    lua_xmove(state, thread, 2);
    Resume(state, thread, run, 0);
    // A run that ended without a pause gives its results here: a memory error on the way fails the run as it would in
    // a protected call of its own.
    if (run.status == LUA_OK) {
        run.context.mPause = false;
        TakeResults(state, run.context, thread);
        GiveBackThread(state, run.context, thread);
        run.finished = true;
    }
    return 0;
}

int GoOn(lua_State* state)
{
    auto& run = *static_cast<ChunkRun*>(lua_touserdata(state, 1));
    ScriptContext& context = run.context;
    lua_State* thread = PausedThread(state, context);
    int arguments = 0;
    if (ScriptContext* child = context.mChildContext) {
        Engine* engine = child->mEngine ? child->mEngine : gEngine;
        if (engine)
            engine->RunScript(child->mScript, *child);
        // Past the bound on nesting the call fails in the caller with "stack overflow", as without a pause: its pcall
        // catches it, and an uncaught one fails the caller too, without a word more. Any other failure ends the call
        // as one that returned nothing, and the run goes on.
        if (child->mFailed && child->mOverflow) {
            context.mOverflow = true;
            context.mReportedBelow = true;
            context.mChildContext = nullptr;
            if (!child->mWaited) {
                if (child->mChildContext)
                    child->mChildContext->mParentContext = nullptr;
                std::unique_ptr<ScriptContext> finished(child);
            }
            context.mResuming = false;
            if (!thread) {
                run.childFailed = true;
                return 0;
            }
            lua_pushlightuserdata(state, const_cast<char*>(&kOverflowMark));
            Resume(state, thread, run, 1);
            return 0;
        }
        if (child->mPause) {
            context.mPause = true;
            return 0;
        }
        // A waited child belongs to its waiter, which takes its value; the run goes on without it.
        context.mChildContext = nullptr;
        if (!child->mWaited) {
            if (child->mChildContext)
                child->mChildContext->mParentContext = nullptr;
            if (thread)
                arguments = PushCallResults(state, *child);
            std::unique_ptr<ScriptContext> finished(child);
        }
    }
    context.mResuming = false;
    // A run whose coroutine ended meanwhile (it failed, or went on without the call it waited for) has nothing to go
    // on with.
    if (!thread) {
        lua_pop(state, arguments);
        return 0;
    }
    Resume(state, thread, run, arguments);
    return 0;
}

// A run that waited for no call, whose thread has no hook to be given, goes on without the protected call: nothing on
// the way allocates or raises, and Lua's resume hands back every failure as a status. False where GoOn must run.
bool GoOnDirectly(lua_State* state, ChunkRun& run)
{
    ScriptContext& context = run.context;
    if (context.mChildContext || Tracing())
        return false;
    lua_State* thread = PausedThread(state, context);
    if (!thread || lua_gethook(thread))
        return false;
    context.mResuming = false;
    Resume(state, thread, run, 0, true);
    return true;
}

// Lua names a string chunk after its text: "[string "<text>"]:<line>: <message>" keeps only the message.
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

String LineText(const ScriptContext& context)
{
    const Array<String>& lines = context.mChunk->Lines();
    const int32_t line = context.Line();
    return line >= 0 && size_t(line) < lines.size() ? lines[size_t(line)] : String();
}

// The run failed with the message: logged unless a run it called logged the failure already or the player quits.
void Fail(ScriptContext& context, const String& message)
{
    // A script the player's quit stopped has not failed.
    if (Quitting())
        return;
    context.mFailed = true;
    context.SetError(LineText(context));
    if (message.find("stack overflow") != String::npos)
        context.mOverflow = true;
    if (context.mReportedBelow)
        return;
    try {
        LogError("Lua error: " + StripChunkName(message) + HandlerObjectNote(context));
    } catch (const std::bad_alloc&) {
        // Memory ran out while the script's values still hold it: the message goes without its text, or not at all.
        try {
            LogError("Lua error: not enough memory");
        } catch (const std::bad_alloc&) {
        }
    }
}

// The thread ended with its error on top: it goes with the thread, which no run takes again. Where memory ran out,
// what the script held is collected before the message is made.
void TakeError(lua_State* state, ScriptContext& context, lua_State* thread, int status)
{
    NoteLine(context, thread);
    String message;
    try {
        message = lua_type(thread, -1) == LUA_TSTRING ? LuaToString(thread, -1) : String("Unknown error.");
    } catch (const std::bad_alloc&) {
        message = "not enough memory";
    }
    lua_settop(thread, 0);
    context.mChunkThread.reset();
    if (status == LUA_ERRMEM) {
        // The first collection runs the finalizers of the engine values the script held; only the second frees them.
        LuaCollectGarbage(state);
        LuaCollectGarbage(state);
        LuaKeepReserve();
    }
    Fail(context, message);
}

// The run returned: one value is the run's result, more are an error of the stack.
void TakeResults(lua_State* state, ScriptContext& context, lua_State* thread)
{
    const int count = lua_gettop(thread) - 1;
    context.mLine = int32_t(context.mChunk->Lines().size());
    if (count == 1 && !Quitting()) {
        lua_xmove(thread, state, 1);
        StrongPtr<Root::APINode> type = context.mNode ? context.mNode->Get_Type().lock() : nullptr;
        if (context.mTypedReturn && type && !type->Is(Root::Enum_APINodeType::E_unresolved)) {
            Root::Variant result = Root::Variant::VariantOfType("", type, uint32_t(context.mNode->Flags));
            LuaPullVariant(state, result);
            context.SetReturn(result);
        } else {
            context.SetReturn(LuaReadVariant(state, -1));
        }
        lua_pop(state, 1);
    } else if (count > 1) {
        LogError("Lua stack error.");
    }
    lua_settop(thread, 1);
    context.mChunk->GiveBack(thread, 1);
    lua_settop(thread, 0);
}

int FinishRun(lua_State* state)
{
    auto& run = *static_cast<ChunkRun*>(lua_touserdata(state, 1));
    ScriptContext& context = run.context;
    if (lua_State* thread = RunThread(state, context)) {
        TakeResults(state, context, thread);
        GiveBackThread(state, context, thread);
    }
    return 0;
}

// A run that ended with no value is finished without the protected call where nothing on the way allocates: the
// chunk's table of idle functions keeps the room it was made with, no script set a hook (whose entry the thread's
// return would drop) and the idle threads have room for the thread. False where FinishRun must run.
bool FinishDirectly(lua_State* state, ScriptContext& context, lua_State* thread)
{
    LuaScripter* scripter = LuaScripter::Of(state);
    if (lua_gettop(thread) != 1 || !scripter || state != scripter->GetState() || context.mChunkThread.use_count() != 1
        || scripter->IdleChunkThreads().size() >= scripter->IdleChunkThreads().capacity())
        return false;
    if (g_scriptHooksMade) {
        const bool hooks = lua_rawgetp(state, LUA_REGISTRYINDEX, &kScriptHooks) == LUA_TTABLE;
        lua_pop(state, 1);
        if (hooks)
            return false;
    }
    TakeResults(state, context, thread);
    GiveBackThread(state, context, thread);
    return true;
}

// Runs fn(run) as a protected call on the main stack, with the run at 1 and the top values above it; false with the
// error on top when it failed.
template <LuaNativeFunction F> bool Protected(lua_State* state, ChunkRun& run, int values)
{
    lua_pushcfunction(state, LuaEntry<F>);
    lua_pushlightuserdata(state, &run);
    lua_rotate(state, -values - 2, 2);
    return LuaProtectedCall(state, values + 1, 0, 0) == LUA_OK;
}

String ErrorOnTop(lua_State* state)
{
    String message = lua_type(state, -1) == LUA_TSTRING ? LuaToString(state, -1) : String("Unknown error.");
    lua_pop(state, 1);
    return message;
}

// The thread stopped with a yield: a pause, or a yield of the script's own that no coroutine of its takes.
void TakeYield(lua_State* state, ChunkRun& run, lua_State* thread)
{
    ScriptContext& context = run.context;
    if (context.mPause && LuaIsPauseYield(thread, run.results)) {
        // The pause noted its line where it was asked for, in whichever coroutine of the script.
        lua_settop(thread, 0);
        return;
    }
    // The thread cannot go on: nothing resumes it with what it waits for.
    lua_settop(thread, 0);
    context.mPause = false;
    context.mChunkThread.reset();
    (void)state;
    Fail(context, "attempt to yield from outside a coroutine");
}

// The thread went on and stopped without its results taken: a pause, a failure or the run's end.
void TakeStop(lua_State* state, ChunkRun& run)
{
    ScriptContext& context = run.context;
    lua_State* thread = RunThread(state, context);
    if (!thread) {
        context.mPause = false;
    } else if (run.status == LUA_YIELD) {
        TakeYield(state, run, thread);
    } else if (run.status != LUA_OK) {
        context.mPause = false;
        TakeError(state, context, thread, run.status);
    } else {
        // A run that ended is not paused, whatever native code asked for on its way.
        context.mPause = false;
        if (!FinishDirectly(state, context, thread) && !Protected<FinishRun>(state, run, 0)) {
            context.mChunkThread.reset();
            Fail(context, ErrorOnTop(state));
        }
    }
}

// Stops a script at its next instruction once the player quits: nothing of it runs on.
void StopForQuit(lua_State* state, lua_Debug*)
{
    lua_sethook(state, nullptr, 0, 0);
    lua_pushliteral(state, "Quitting application.");
    lua_error(state);
}

} // namespace

// ---- Chunks ----

LuaChunk::LuaChunk(lua_State* state, std::weak_ptr<const bool> stateAlive, const String& source, const String& name)
    : m_main(state)
    , m_stateAlive(std::move(stateAlive))
    , m_chunkName("=" + (name.empty() ? String("(Script)") : name))
    , m_lines(SplitString(source, "\n"))
{
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    if (lua_State* main = lua_tothread(state, -1))
        m_main = main;
    lua_pop(state, 1);
    {
        // The names a run may need bound before it reads them: what the tokens hold, wherever they stand.
        const LuaSource reader(source);
        for (const LuaToken& token : reader.Tokens()) {
            if (token.kind != LuaTokenKind::Name)
                continue;
            String text = reader.TextOf(token);
            if (m_nameSet.insert(text).second)
                m_names.push_back(std::move(text));
        }
        m_namesKnown = !reader.Failed();
        m_bindsOwner = CanBind("owner");
        m_bindsThis = CanBind("this");
    }
    if (luaL_loadbuffer(state, source.data(), source.size(), m_chunkName.c_str()) != LUA_OK) {
        m_error = lua_type(state, -1) == LUA_TSTRING ? LuaToString(state, -1) : String("Unknown error.");
        lua_pop(state, 1);
        return;
    }
    m_compiled = true;
    // A text that names neither _ENV nor the debug library cannot change the function's own _ENV cell: its runs
    // share the one function, which Lua runs in as many coroutines at once as there are runs.
    if (m_namesKnown && !m_nameSet.count("_ENV") && !m_nameSet.count("debug")) {
        lua_pushvalue(state, -1);
        m_shared = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    lua_dump(state, WriteDump, &m_dump, 0);
    lua_createtable(state, int(kMostIdleFunctions), 0);
    lua_insert(state, -2);
    lua_rawseti(state, -2, 1);
    m_idle = luaL_ref(state, LUA_REGISTRYINDEX);
}

LuaChunk::~LuaChunk()
{
    if (!m_stateAlive.lock())
        return;
    if (m_idle != -2)
        luaL_unref(m_main, LUA_REGISTRYINDEX, m_idle);
    if (m_shared != LUA_NOREF)
        luaL_unref(m_main, LUA_REGISTRYINDEX, m_shared);
    for (const Maker& maker : m_makers)
        luaL_unref(m_main, LUA_REGISTRYINDEX, maker.reference);
}

namespace {

bool IsLuaName(const String& name)
{
    static const char* const kReserved[] = { "and", "break", "do", "else", "elseif", "end", "false", "for", "function",
        "goto", "if", "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while" };
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return std::none_of(std::begin(kReserved), std::end(kReserved), [&](const char* word) { return name == word; });
}

} // namespace

bool LuaChunk::CanBind(const String& name) const
{
    if (name == "_ENV")
        return false;
    // The tokens' names are Lua names; any other text must be one before it goes into the maker's source.
    return m_namesKnown ? m_nameSet.count(name) != 0 : IsLuaName(name);
}

bool LuaChunk::PushMaker(lua_State* state, const std::vector<const String*>& names) const
{
    const auto same = [&](const Maker& maker) {
        return maker.names.size() == names.size()
            && std::equal(names.begin(), names.end(), maker.names.begin(),
                [](const String* name, const String& kept) { return *name == kept; });
    };
    auto found = std::find_if(m_makers.begin(), m_makers.end(), same);
    if (found == m_makers.end()) {
        // The maker's own locals and its call stand on the text's first line, before the text: the lines keep their
        // numbers, and a run's function is the text's body with the run's variables and _ENV as upvalues, each a
        // cell of that run's own.
        String source = "local _ENV";
        for (const String* name : names)
            source += "," + *name;
        source += "=...;return function(...) ";
        source += JoinStrings(m_lines, "\n");
        source += "\nend";
        int reference = LUA_NOREF;
        if (luaL_loadbuffer(state, source.data(), source.size(), m_chunkName.c_str()) == LUA_OK)
            reference = luaL_ref(state, LUA_REGISTRYINDEX);
        else
            lua_pop(state, 1);
        Maker maker { {}, reference };
        for (const String* name : names)
            maker.names.push_back(*name);
        constexpr size_t kMostMakers = 16;
        if (m_makers.size() < kMostMakers) {
            m_makers.push_back(std::move(maker));
            found = m_makers.end() - 1;
        } else {
            found = m_makers.begin() + std::ptrdiff_t(m_nextMaker);
            m_nextMaker = (m_nextMaker + 1) % kMostMakers;
            luaL_unref(state, LUA_REGISTRYINDEX, found->reference);
            *found = std::move(maker);
        }
    }
    if (found->reference == LUA_NOREF)
        return false;
    lua_rawgeti(state, LUA_REGISTRYINDEX, found->reference);
    return true;
}

bool LuaChunk::PushRunFunction(lua_State* state, const std::vector<const String*>& names) const
{
    const int count = int(names.size());
    if (!m_compiled) {
        lua_pop(state, count);
        lua_pushnil(state);
        lua_pushnil(state);
        return false;
    }
    if (count > 0 && PushMaker(state, names)) {
        lua_insert(state, -count - 1);
        lua_pushglobaltable(state);
        lua_insert(state, -count - 1);
        lua_call(state, count + 1, 1);
        lua_pushboolean(state, 0);
        lua_insert(state, -2);
        return true;
    }
    // Without the maker the run's variables are found after the globals, as code made with load finds them.
    lua_pop(state, count);
    if (m_shared != LUA_NOREF) {
        lua_pushboolean(state, 0);
        lua_rawgeti(state, LUA_REGISTRYINDEX, m_shared);
        return false;
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_idle);
    const lua_Integer idle = lua_Integer(lua_rawlen(state, -1));
    if (idle > 0) {
        lua_rawgeti(state, -1, idle);
        lua_pushnil(state);
        lua_rawseti(state, -3, idle);
        lua_remove(state, -2);
    } else {
        lua_pop(state, 1);
        // Runs past the kept functions (many of one handler waiting at once) each get a function of their own from
        // the maker, which makes a closure with its own _ENV cell: far less than loading the chunk again.
        if (PushMaker(state, {})) {
            lua_pushglobaltable(state);
            lua_call(state, 1, 1);
            lua_pushboolean(state, 0);
            lua_insert(state, -2);
            return false;
        }
        DumpReader reader { m_dump };
        if (lua_load(state, ReadDump, &reader, m_chunkName.c_str(), "b") != LUA_OK)
            LuaThrowTop();
    }
    lua_pushglobaltable(state);
    GiveOwnEnvironment(state, -2);
    lua_pushvalue(state, -1);
    return false;
}

void LuaChunk::GiveBack(lua_State* state, int index) const
{
    index = lua_absindex(state, index);
    if (lua_type(state, index) != LUA_TFUNCTION)
        return;
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_idle);
    const lua_Integer idle = lua_Integer(lua_rawlen(state, -1));
    if (idle < kMostIdleFunctions) {
        lua_pushvalue(state, index);
        lua_rawseti(state, -2, idle + 1);
    }
    lua_pop(state, 1);
}

// ---- Running ----

void RunLuaChunk(
    lua_State* state, ScriptContext& context, const std::shared_ptr<const LuaChunk>& chunk, const LuaRunStart* start)
{
    const int base = lua_gettop(state) - (context.mResuming || start ? 0 : 2);
    std::shared_ptr<const LuaChunk> previous;
    const Array<String>* previousLines = context.mLines;
    if (context.mChunk != chunk)
        previous = std::exchange(context.mChunk, chunk);
    context.mLines = &chunk->Lines();
    ChunkRun run { context, chunk, start };
    bool done = false;
    if (context.mResuming) {
        done = GoOnDirectly(state, run) || Protected<GoOn>(state, run, 0);
    } else if (!chunk->Compiled()) {
        lua_settop(state, base);
        context.mLine = 0;
        context.mChunkThread.reset();
        Fail(context, chunk->Error());
        return;
    } else {
        context.mChunkThread.reset();
        done = Protected<StartRun>(state, run, start ? 0 : 2);
    }
    if (!done && start && !run.pushed) {
        // As a push of its own would have failed: the run neither went nor took the chunk.
        if (previous)
            context.mChunk = std::move(previous);
        context.mLines = previousLines;
        context.mFailed = true;
        LogError("Lua error: " + ErrorOnTop(state));
    } else if (!done) {
        // The run's own work on the main stack failed (memory ran out): its thread is not gone on with.
        context.mChunkThread.reset();
        context.mPause = false;
        Fail(context, ErrorOnTop(state));
    } else if (run.childFailed) {
        context.mFailed = true;
        context.SetError(LineText(context));
        context.mChunkThread.reset();
    } else if (run.resumed && !run.finished) {
        TakeStop(state, run);
    }
    lua_settop(state, base);
}

lua_State* LuaRunThread(lua_State* running, const ScriptContext& context)
{
    return RunThread(running, context);
}

void LuaTakeStopOfResume(lua_State* state, ScriptContext& context, int status, int results)
{
    ChunkRun run { context, context.mChunk };
    run.status = status;
    run.results = results;
    run.resumed = true;
    TakeStop(state, run);
}

bool LuaGoOnAlone(lua_State* state, ScriptContext& context, int& runDepth, int mostDepth)
{
    return LuaGoOnAloneInline(state, context, runDepth, mostDepth);
}

void LuaStopRunsForQuit(ScriptContext* running)
{
    // The thread running Lua now, unless it is the state's own: engine code runs there, never a script.
    if (lua_State* current = LuaGuardScope::Current()) {
        const bool main = lua_pushthread(current) == 1;
        lua_pop(current, 1);
        if (!main)
            lua_sethook(current, StopForQuit, LUA_MASKCOUNT, 1);
    }
    for (ScriptContext* context = running; context; context = context->mParentContext) {
        const LuaLocalValues* kept = context->mChunkThread.get();
        if (!kept || !kept->m_stateAlive.lock())
            continue;
        lua_rawgeti(kept->m_main, LUA_REGISTRYINDEX, kept->m_reference);
        lua_State* thread = lua_tothread(kept->m_main, -1);
        lua_pop(kept->m_main, 1);
        if (thread && lua_status(thread) == LUA_OK)
            lua_sethook(thread, StopForQuit, LUA_MASKCOUNT, 1);
    }
}

// ---- Pauses ----

bool LuaPushRunUpvalue(lua_State* state, const ScriptContext& context, const String& name, int& upvalue)
{
    if (!context.mBindsVariables || !context.mChunkThread || context.mChunkThread->m_stateAlive.expired()
        || !lua_checkstack(state, 4))
        return false;
    if (lua_rawgeti(state, LUA_REGISTRYINDEX, context.mChunkThread->m_function) != LUA_TFUNCTION) {
        lua_pop(state, 1);
        return false;
    }
    for (int index = 1;; ++index) {
        const char* held = lua_getupvalue(state, -1, index);
        if (!held)
            break;
        lua_pop(state, 1);
        if (name == held) {
            upvalue = index;
            return true;
        }
    }
    lua_pop(state, 1);
    return false;
}

bool LuaIsListedChunkThread(lua_State* state)
{
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kChunkThreads) != LUA_TTABLE) {
        lua_pop(state, 1);
        return false;
    }
    lua_pushthread(state);
    const bool chunk = lua_rawget(state, -2) != LUA_TNIL;
    lua_pop(state, 2);
    return chunk;
}

namespace {

// The registry's set of the coroutines engine pauses hold, with weak keys: a resume looks only while one is held.
const char kHeldCoroutines = 0;

} // namespace

size_t gLuaHeldCoroutines = 0;

bool LuaIsListedHeldCoroutine(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TTHREAD)
        return false;
    index = lua_absindex(state, index);
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kHeldCoroutines) != LUA_TTABLE) {
        lua_pop(state, 1);
        return false;
    }
    lua_pushvalue(state, index);
    const bool held = lua_rawget(state, -2) != LUA_TNIL;
    lua_pop(state, 2);
    return held;
}

void LuaHoldCoroutine(lua_State* state, int index, bool held)
{
    if (lua_type(state, index) != LUA_TTHREAD || (!held && gLuaHeldCoroutines == 0))
        return;
    index = lua_absindex(state, index);
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kHeldCoroutines) != LUA_TTABLE) {
        lua_pop(state, 1);
        if (!held)
            return;
        lua_newtable(state);
        lua_createtable(state, 0, 1);
        lua_pushliteral(state, "k");
        lua_setfield(state, -2, "__mode");
        lua_setmetatable(state, -2);
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &kHeldCoroutines);
    }
    lua_pushvalue(state, index);
    const bool was = lua_rawget(state, -2) != LUA_TNIL;
    lua_pop(state, 1);
    if (was != held) {
        lua_pushvalue(state, index);
        if (held)
            lua_pushboolean(state, 1);
        else
            lua_pushnil(state);
        lua_rawset(state, -3);
        gLuaHeldCoroutines = held ? gLuaHeldCoroutines + 1 : gLuaHeldCoroutines - 1;
    }
    lua_pop(state, 1);
}

int LuaSetScriptHook(lua_State* state)
{
    int argument = 0;
    lua_State* thread = HookThread(state, argument);
    int mask = 0;
    int count = 0;
    const bool off = lua_isnoneornil(state, argument + 1);
    if (off) {
        lua_settop(state, argument + 1);
    } else {
        const char* events = luaL_checkstring(state, argument + 2);
        luaL_checktype(state, argument + 1, LUA_TFUNCTION);
        count = int(luaL_optinteger(state, argument + 3, 0));
        mask = (std::strchr(events, 'c') ? LUA_MASKCALL : 0) | (std::strchr(events, 'r') ? LUA_MASKRET : 0)
            | (std::strchr(events, 'l') ? LUA_MASKLINE : 0) | (count > 0 ? LUA_MASKCOUNT : 0);
    }
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kScriptHooks) != LUA_TTABLE) {
        lua_pop(state, 1);
        g_scriptHooksMade = true;
        lua_newtable(state);
        lua_createtable(state, 0, 1);
        lua_pushliteral(state, "k");
        lua_setfield(state, -2, "__mode");
        lua_setmetatable(state, -2);
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &kScriptHooks);
    }
    luaL_checkstack(thread, 1, "not enough stack");
    lua_pushthread(thread);
    lua_xmove(thread, state, 1);
    if (off) {
        lua_pushnil(state);
    } else {
        lua_createtable(state, 3, 0);
        lua_pushvalue(state, argument + 1);
        lua_rawseti(state, -2, 1);
        lua_pushinteger(state, mask);
        lua_rawseti(state, -2, 2);
        lua_pushinteger(state, count);
        lua_rawseti(state, -2, 3);
    }
    lua_rawset(state, -3);
    InstallHooks(thread, mask, count);
    return 0;
}

int LuaGetScriptHook(lua_State* state)
{
    int argument = 0;
    lua_State* thread = HookThread(state, argument);
    const lua_Hook hook = lua_gethook(thread);
    int mask = lua_gethookmask(thread);
    int count = lua_gethookcount(thread);
    if (!hook) {
        lua_pushnil(state);
    } else if (hook != ScriptHookEntry) {
        lua_pushliteral(state, "external hook");
    } else if (PushScriptHook(state, thread)) {
        mask = RecordField(state, 2);
        count = RecordField(state, 3);
        // A function set for no events is no hook to Lua.
        if (mask == 0)
            lua_pushnil(state);
        else
            lua_rawgeti(state, -1, 1);
        lua_remove(state, -2);
    } else {
        // The trace's own lines are no hook of the script's; a coroutine made under the script's hook has that hook
        // without a function of its own, as the debug library answers.
        mask &= Tracing() ? ~LUA_MASKLINE : ~0;
        if (mask == 0)
            count = 0;
        lua_pushnil(state);
    }
    char events[4];
    size_t length = 0;
    if (mask & LUA_MASKCALL)
        events[length++] = 'c';
    if (mask & LUA_MASKRET)
        events[length++] = 'r';
    if (mask & LUA_MASKLINE)
        events[length++] = 'l';
    lua_pushlstring(state, events, length);
    lua_pushinteger(state, count);
    return 3;
}

bool LuaIsPauseYield(lua_State* state, int results)
{
    // Only the light userdata of the marker's address gives that address: a full userdata's block is Lua's own.
    return results == 1 && lua_touserdata(state, -1) == &kPauseYield;
}

void LuaYieldPause(lua_State* state, int (*again)(lua_State*, int, intptr_t), intptr_t context)
{
    lua_pushlightuserdata(state, const_cast<char*>(&kPauseYield));
    ++tLuaFrames.pauseYields;
    // The entry Lua called yields once the throw has unwound the C++ frames between here and it.
    throw LuaYieldRequest { 1, context, again };
}

void LuaRefusePause(lua_State* state, ScriptContext& context)
{
    context.mPause = false;
    lua_pushliteral(state, "attempt to yield across a C-call boundary");
    LuaThrowTop();
}

namespace {

bool CanSuspend(const ScriptContext& context, lua_State* state)
{
    return context.mInChunk > 0 && state && lua_isyieldable(state);
}

int CallAgain(lua_State* state, int, lua_KContext packed)
{
    return reinterpret_cast<lua_CFunction>(packed)(state);
}

// A call that waited for the called function goes on: the values the resume hands over, above the stack the call had
// when it paused, are its results; the overflow mark fails the call.
int AfterCall(lua_State* state, int, lua_KContext base)
{
    const int top = lua_gettop(state);
    if (top > int(base) && lua_touserdata(state, top) == &kOverflowMark) {
        lua_pushliteral(state, "stack overflow");
        LuaThrowTop();
    }
    return top - int(base);
}

// Yields the pause from the C function running on the state, to call it again on resume with the stack it has now:
// the callers pause before they push anything of their own.
void YieldToCallAgain(lua_State* state)
{
    lua_Debug frame;
    if (!lua_getstack(state, 0, &frame) || !lua_getinfo(state, "f", &frame))
        return;
    const lua_CFunction function = lua_tocfunction(state, -1);
    lua_pop(state, 1);
    if (function)
        LuaYieldPause(state, LuaContinuation<CallAgain>, reinterpret_cast<intptr_t>(function));
}

} // namespace

void LuaNoteLine(ScriptContext& context)
{
    NoteLine(context, LuaGuardScope::Current());
}

int32_t LuaPausedLine(const ScriptContext& context)
{
    const LuaLocalValues* kept = context.mChunkThread.get();
    lua_State* thread = kept && context.mChunk ? RunThread(kept->m_main, context) : nullptr;
    const int32_t line = thread ? ChunkLine(thread, *context.mChunk) : -1;
    return line >= 0 ? line : 0;
}

void LuaSuspendForDelay(ScriptContext& context, int64_t nanoseconds)
{
    lua_State* state = LuaGuardScope::Current();
    // Paused in its own thread, the run's line stays where that thread stands until the resume: it is asked for only
    // when read. A pause in a coroutine of the script's notes it now, while that coroutine stands there.
    const LuaLocalValues* kept = context.mChunkThread.get();
    if (state && kept && kept->m_thread == state && context.mChunk && context.mInChunk > 0)
        context.mLine = ScriptContext::kLineWherePaused;
    else
        NoteLine(context, state, kFromCaller);
    context.mWakeAt = GetWaitingRuns().DueAfter(nanoseconds);
    context.mPause = true;
    if (context.mInChunk <= 0 || !state)
        return;
    if (!lua_isyieldable(state))
        LuaRefusePause(state, context);
    // Made by the entry the delay returns to. No continuation: the resume comes once the wait is over, and the delay
    // gives nothing.
    LuaAskYield(&kPauseYield, 0, nullptr);
}

// A pause whose wait is set: outside a chunk the run notices it when its call returns; inside one the call is made
// again on the resume.
static void SuspendToCallAgain(lua_State* state, ScriptContext& context)
{
    if (context.mInChunk <= 0 || !state)
        return;
    NoteLine(context, state, kFromCaller);
    if (!CanSuspend(context, state))
        LuaRefusePause(state, context);
    YieldToCallAgain(state);
}

void LuaSuspendToCallAgain(lua_State* state, ScriptContext& context)
{
    context.mPause = true;
    context.mWakeAt = kWakeAtNextPass;
    context.ClearReady();
    SuspendToCallAgain(state, context);
}

void LuaPauseToCallAgain(ScriptContext& context)
{
    LuaSuspendToCallAgain(LuaGuardScope::Current(), context);
}

void LuaSuspendUntilReady(lua_State* state, ScriptContext& context, bool (*ready)(const StrongPtr<Abstract>& subject),
    const StrongPtr<Abstract>& subject)
{
    context.mPause = true;
    context.mWakeAt = kWakeWhenReady;
    context.SetReady(ready, subject);
    SuspendToCallAgain(state, context);
}

void LuaSuspendForCall(lua_State* state, ScriptContext& context)
{
    if (context.mInChunk <= 0)
        return;
    if (!lua_isyieldable(state))
        LuaRefusePause(state, context);
    NoteLine(context, state, kFromCaller);
    LuaYieldPause(state, LuaContinuation<AfterCall>, lua_gettop(state));
}

} // namespace QEN
