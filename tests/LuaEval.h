// Runs a Lua chunk in a test's state: its first result as Lua's tostring gives it, or the error text. The stack is
// left as it was.
#pragma once

#include "Base/String.h"
#include "Engine/Lua/LuaBoundary.h"

#include <lauxlib.h>
#include <lua.h>

namespace QENTest {

inline String EvalChunk(lua_State* state, const String& chunk)
{
    const int top = lua_gettop(state);
    String result;
    if (luaL_loadbuffer(state, chunk.data(), chunk.size(), "=test") != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
        result = lua_tostring(state, -1);
    else
        result = luaL_tolstring(state, -1, nullptr);
    lua_settop(state, top);
    return result;
}

// Pushes a test's C function as the engine hands its own to Lua: called through an entry, so that what the engine
// raises or pauses below it reaches Lua as Lua's error or yield.
inline int CallStoredFunction(lua_State* state)
{
    auto* function = reinterpret_cast<lua_CFunction>(lua_touserdata(state, lua_upvalueindex(1)));
    return function(state);
}

inline void PushEntry(lua_State* state, lua_CFunction function)
{
    lua_pushlightuserdata(state, reinterpret_cast<void*>(function));
    lua_pushcclosure(state, QEN::LuaEntry<CallStoredFunction>, 1);
}

} // namespace QENTest
