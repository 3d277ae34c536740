// Runs a ResumableProgram row by row in a script context: pauses after a row, resumes paused calls first.
#pragma once

struct lua_State;

namespace QEN {

class ResumableProgram;
class ScriptContext;

// Runs from the context's mLine. The cache of compiled rows must be on top of the Lua stack. False when
// nothing ran (a start outside the program) or a resumed call failed; true for every other stop, with a
// return row's results left above the cache.
bool RunResumableProgram(lua_State* state, ScriptContext& context, const ResumableProgram& program);

// The guard for Lua errors raised outside a protected call while a row runs: the panic handler hands
// control back to the runner when it is armed.
bool LuaPanicGuardArmed();
[[noreturn]] void LuaPanicReturn();

} // namespace QEN
