// Runs a ResumableProgram row by row in a script context: pauses after a row, resumes paused calls first.
#pragma once

#include <cstdint>

struct lua_State;

namespace QEN {

class ResumableProgram;
class ScriptContext;

// Runs from the context's mLine. The cache of compiled rows must be on top of the Lua stack. False when
// nothing ran (a start outside the program) or a resumed call failed; true for every other stop, with a
// return row's results left above the cache. A kept program stays as it is, at its address, while the state lives
// (the scripter's own): its text is not compared again on each run.
bool RunResumableProgram(lua_State* state, ScriptContext& context, const ResumableProgram& program, bool kept = false);

// The guard for Lua errors raised outside a protected call while a row runs: the panic handler hands
// control back to the runner when it is armed.
bool LuaPanicGuardArmed();
[[noreturn]] void LuaPanicReturn();

// ---- Pauses inside a gathered chunk ----
// A row gathered from several lines runs as a coroutine: a pause asked for inside it suspends the chunk where it
// stands, and the resume goes on there. Each helper returns only where no chunk runs (a plain row, which stops after
// it and runs again); where the chunk cannot be suspended (inside a C function that cannot yield) the pause is raised,
// and the whole row runs again on resume.

// A wait function's pause: again is asked on every resume whether the wait goes on (it counts the wait down).
void LuaSuspendForWait(ScriptContext& context, bool (*again)(ScriptContext&));
// A pause found by a C function Lua called (a resource loading on demand): on resume the function runs again.
void LuaSuspendToCallAgain(lua_State* state, ScriptContext& context);
// A called script function paused: on resume, once it has finished, its value is the call's result.
void LuaSuspendForCall(lua_State* state, ScriptContext& context);
// Whether the thread runs a gathered chunk: to the script's own code it is the main thread.
bool LuaIsChunkThread(lua_State* state);
// Whether the values on top of the thread are what a pause yields.
bool LuaIsPauseYield(lua_State* state, int results);
// Yields the pause on from a coroutine a script resumed; on resume again(state) continues.
[[noreturn]] void LuaYieldPause(lua_State* state, int (*again)(lua_State*, int, intptr_t), intptr_t context);

} // namespace QEN
