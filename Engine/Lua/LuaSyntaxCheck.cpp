// Lua compilation check on the engine's state.
#include "Engine/Lua/LuaSyntaxCheck.h"

#include "Engine/Lua/LuaScripter.h"

#include <lauxlib.h>
#include <lua.h>

namespace QEN {

bool LuaCompiles(LuaScripter& scripter, const String& code)
{
    lua_State* state = scripter.GetState();
    if (!state)
        return false;
    const int top = lua_gettop(state);
    const bool compiled = luaL_loadstring(state, code.c_str()) == LUA_OK;
    lua_settop(state, top);
    return compiled;
}

} // namespace QEN
