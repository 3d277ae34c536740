// The boundary's resume of a run's thread, inlined where the engine resumes its runs: every resume passes here, and a
// frame fewer between the engine and Lua is a return fewer for the yield's longjmp to leave unpredicted.
#pragma once

#include "Engine/Lua/LuaBoundary.h"
#include "Engine/StopRequest.h"

#include <lua.h>

namespace QEN {

// lua_resume with Lua's frames marked as Lua's, the thread counted as running for a stop signal's handler.
[[gnu::always_inline]] inline int LuaResumeThread(lua_State* thread, lua_State* from, int arguments)
{
    const LuaThreadRun running(thread);
    const bool outer = LuaEnterLua();
    const int status = lua_resume(thread, from, arguments);
    LuaLeaveLua(outer);
    return status;
}

} // namespace QEN
