// Runs a script as one Lua chunk in a coroutine of its own: a pause anywhere in it suspends the coroutine where it
// stands, and the resume goes on there.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

struct lua_State;

namespace QEN {

class ScriptContext;

// A script's source compiled once per Lua state, named for Lua's messages after the script. A run of a text that may
// change its _ENV (one naming _ENV or the debug library) calls a function of its own (runs of one text may overlap: a
// paused one and a new one), whose _ENV is the globals table in a cell of its own, so that the change holds for its own
// run alone; runs of any other text share one function. A run whose variables the text names
// calls a function of the same text, compiled once per set of names, whose upvalues they are: found before the
// globals, kept by the functions the run makes, and its own.
class LuaChunk {
public:
    LuaChunk(lua_State* state, std::weak_ptr<const bool> stateAlive, const String& source, const String& name);
    ~LuaChunk();
    LuaChunk(const LuaChunk&) = delete;
    LuaChunk& operator=(const LuaChunk&) = delete;

    bool Compiled() const { return m_compiled; }
    // Lua's message when the source does not compile.
    const String& Error() const { return m_error; }
    // The chunk's name as Lua's messages show it ("=" and the script's name).
    const String& ChunkName() const { return m_chunkName; }
    const Array<String>& Lines() const { return m_lines; }
    // Every name the source's tokens hold, once each; NamesKnown is false where the reader could not read the text.
    const std::vector<String>& Names() const { return m_names; }
    bool NamesKnown() const { return m_namesKnown; }
    // Whether a variable of that name can be one of a run's upvalues: a name the text holds (any Lua name where the
    // text could not be read), other than _ENV.
    bool CanBind(const String& name) const;
    // CanBind of "owner" and of "this", answered at once: a run asks for them each time.
    bool BindsOwner() const { return m_bindsOwner; }
    bool BindsThis() const { return m_bindsThis; }

    // Pushes what a new run keeps below its call (the function to take back afterwards, or false) and the function it
    // calls. Given names (sorted, each once, at most kMostBoundNames), their values are on top of the stack and taken
    // off: they become the function's upvalues of those names.
    // True when the names are the function's upvalues.
    bool PushRunFunction(lua_State* state, const std::vector<const String*>& names) const;
    // Takes the function at index back for a later run, when it is one the chunk handed out to keep.
    void GiveBack(lua_State* state, int index) const;

    // A run binds at most this many variables as upvalues (a function has at most 200 locals); others of its
    // variables are found after the globals.
    static constexpr size_t kMostBoundNames = 190;

private:
    // The function that makes a run's function for those names, pushed; false, pushing nothing, when that text does not
    // compile (too many upvalues for one of its functions).
    bool PushMaker(lua_State* state, const std::vector<const String*>& names) const;

    struct Maker {
        std::vector<String> names;
        // A registry reference to the compiled maker, LUA_NOREF when it does not compile.
        int reference;
    };
    lua_State* m_main = nullptr;
    std::weak_ptr<const bool> m_stateAlive;
    String m_chunkName;
    Array<String> m_lines;
    bool m_compiled = false;
    String m_error;
    std::string m_dump;
    // A registry reference to the table of idle functions.
    int m_idle = -2;
    // A registry reference to the function every run without bound variables calls, where they may share one.
    int m_shared = -2;
    std::vector<String> m_names;
    std::unordered_set<String> m_nameSet;
    bool m_namesKnown = false;
    bool m_bindsOwner = false;
    bool m_bindsThis = false;
    // The makers compiled for the sets of names runs had, the oldest replaced past a few.
    mutable std::vector<Maker> m_makers;
    mutable size_t m_nextMaker = 0;
};

// What a compiled chunk's new run pushes first, in the protected call that starts it: push leaves what the run keeps
// and the function it calls on top; hide takes the globals the run's variables take the place of off the table.
struct LuaRunStart {
    void (*push)(lua_State* state, void* data);
    void (*hide)(lua_State* state, void* data);
    void* data;
};

// Runs the chunk in the context, what PushRunFunction pushed on top of the stack (taken off), or what start pushes; a
// resuming context goes on with the run it paused instead, the called script it waited for first. The outcome is left
// in the context: Returned, mPause, mFailed and Error (a failure is logged), and mLine, the line the script stands at
// (the line count once it has ended). A failure of start's push is logged as the push's own, and the run does not go.
void RunLuaChunk(lua_State* state, ScriptContext& context, const std::shared_ptr<const LuaChunk>& chunk,
    const LuaRunStart* start = nullptr);

// A resumed run goes on with the context's chunk as the scripter's Run would take it, counted in runDepth while it
// runs: false, having done nothing, where Run must take it (hidden globals, runDepth at mostDepth, a quit). One that
// waits for no call, whose thread has no hook while nothing traces, goes on in its thread, any other through
// RunLuaChunk.
bool LuaGoOnAlone(lua_State* state, ScriptContext& context, int& runDepth, int mostDepth);

// The player quits: the running scripts (the context and those that called it) stop at their next instruction.
void LuaStopRunsForQuit(ScriptContext* running);

// ---- Pauses ----
// A pause suspends the running coroutine of the script. Where it cannot be suspended (inside a C function that cannot
// yield, such as table.sort's comparison), the pause fails with Lua's "attempt to yield across a C-call boundary".

// A delay's pause: the run goes on once the frame times from now add up to the nanoseconds (none below zero: the next
// frame).
void LuaSuspendForDelay(ScriptContext& context, int64_t nanoseconds);
// A pause found by the C function Lua called (a resource loading on demand): on resume the function runs again.
// Sets the context's pause; returns only where no script of the context runs.
void LuaSuspendToCallAgain(lua_State* state, ScriptContext& context);
// The same for native code that found its call must wait (a sprite still loading): the call is made again on resume.
void LuaPauseToCallAgain(ScriptContext& context);
// The same where the wait has a test of its own: the run is not resumed until ready answers true for the subject (or
// the subject is gone), asked on each frame from the next.
void LuaSuspendUntilReady(lua_State* state, ScriptContext& context, bool (*ready)(const StrongPtr<Abstract>& subject),
    const StrongPtr<Abstract>& subject);
// A called script function paused: on resume, once it has finished, its value is the call's result.
void LuaSuspendForCall(lua_State* state, ScriptContext& context);
// debug.sethook and debug.gethook as the debug library's: a script's own hook stays beside the trace, and across
// pauses.
int LuaSetScriptHook(lua_State* state);
int LuaGetScriptHook(lua_State* state);
// Sets the context's mLine to the line of its script that the running Lua code stands at.
void LuaNoteLine(ScriptContext& context);
// The line of its script that the context's own thread stands at (where a delay paused it); 0 when none is found.
int32_t LuaPausedLine(const ScriptContext& context);
// Pushes the function the context's run called and gives the place of its upvalue of that name: the run's variable its
// text names, which code the run made with load and its reads and writes through _G reach too. False, pushing nothing,
// where the run holds no such upvalue.
bool LuaPushRunUpvalue(lua_State* state, const ScriptContext& context, const String& name, int& upvalue);
// LuaIsChunkThread and LuaIsHeldCoroutine are in LuaInternal.h: a coroutine's every step asks them.
void LuaHoldCoroutine(lua_State* state, int index, bool held);
// Whether the values on top of the thread are what a pause yields.
bool LuaIsPauseYield(lua_State* state, int results);
// Yields the pause on from a coroutine a script resumed; on resume again(state) continues.
[[noreturn]] void LuaYieldPause(lua_State* state, int (*again)(lua_State*, int, intptr_t), intptr_t context);
// Fails a pause that cannot suspend the script, with Lua's message for a yield there.
[[noreturn]] void LuaRefusePause(lua_State* state, ScriptContext& context);

} // namespace QEN
