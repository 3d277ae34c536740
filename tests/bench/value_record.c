/* Not a test: the anchor of the player's value-record row in stock Lua 5.3. A class table called as Vector3(x, y, z),
 * as a script calls the player's class, makes a userdata that holds three floats and has no finalizer, and checks
 * its three numbers. Built by tests/bench/handlers.py beside lua5.3; CI never builds it. */
#include <lauxlib.h>
#include <lua.h>

typedef struct {
    float x;
    float y;
    float z;
} Vector3;

/* The class table is argument 1 of __call; the coordinates follow. */
static int New(lua_State* state)
{
    Vector3* value = (Vector3*)lua_newuserdata(state, sizeof *value);
    value->x = (float)luaL_checknumber(state, 2);
    value->y = (float)luaL_checknumber(state, 3);
    value->z = (float)luaL_checknumber(state, 4);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_setmetatable(state, -2);
    return 1;
}

int luaopen_value_record(lua_State* state)
{
    lua_newtable(state); /* the class table */
    lua_newtable(state); /* its metatable */
    lua_newtable(state); /* the values' metatable */
    lua_pushcclosure(state, New, 1);
    lua_setfield(state, -2, "__call");
    lua_setmetatable(state, -2);
    return 1;
}
