// Runs a Lua chunk in a test's state: its first result as Lua's tostring gives it, or the error text. The stack is
// left as it was.
#pragma once

#include "Base/String.h"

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

} // namespace QENTest
