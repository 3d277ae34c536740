/* Not a test: the least a checked property read costs in stock Lua 5.3, the anchor of the player's getter row.
 * A userdata holding two floats whose __index makes sure the value's metatable is the module's own (kept as an
 * upvalue) and pushes the named field. Built by tests/bench/bench.py beside lua5.3; CI never builds it. */
#include <lauxlib.h>
#include <lua.h>

#include <string.h>

typedef struct {
    float x;
    float y;
} Vector2;

static int Index(lua_State* state)
{
    if (!lua_getmetatable(state, 1) || !lua_rawequal(state, -1, lua_upvalueindex(1)))
        return luaL_error(state, "not a Vector2");
    lua_pop(state, 1);
    const Vector2* value = (const Vector2*)lua_touserdata(state, 1);
    const char* key = luaL_checkstring(state, 2);
    if (strcmp(key, "X") == 0)
        lua_pushnumber(state, value->x);
    else if (strcmp(key, "Y") == 0)
        lua_pushnumber(state, value->y);
    else
        lua_pushnil(state);
    return 1;
}

static int New(lua_State* state)
{
    Vector2* value = (Vector2*)lua_newuserdata(state, sizeof *value);
    value->x = (float)luaL_checknumber(state, 1);
    value->y = (float)luaL_checknumber(state, 2);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_setmetatable(state, -2);
    return 1;
}

int luaopen_checked_getter(lua_State* state)
{
    lua_newtable(state);
    lua_pushvalue(state, -1);
    lua_pushcclosure(state, Index, 1);
    lua_setfield(state, -2, "__index");
    lua_pushcclosure(state, New, 1);
    return 1;
}
