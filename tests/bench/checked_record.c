/* Not a test: the least a checked read of a kept record costs in stock Lua 5.3, the anchor of the player's record
 * getter row. An object is a userdata holding whether its native side is alive; the values kept for its fields (a
 * record each, here one userdata for "Interval") sit in its user value. __index makes sure the value's metatable is
 * the module's own (an upvalue), that the object is alive and that the key is a string, and pushes the value kept
 * for that key. Built by tests/bench/bench.py beside lua5.3; CI never builds it. */
#include <lauxlib.h>
#include <lua.h>

typedef struct {
    int alive;
} Object;

static int Index(lua_State* state)
{
    if (!lua_getmetatable(state, 1) || !lua_rawequal(state, -1, lua_upvalueindex(1)))
        return luaL_error(state, "not an object of the module");
    lua_pop(state, 1);
    const Object* object = (const Object*)lua_touserdata(state, 1);
    if (!object->alive)
        return luaL_error(state, "object used after its end");
    if (lua_type(state, 2) != LUA_TSTRING)
        return luaL_error(state, "member name expected");
    lua_getuservalue(state, 1);
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    return 1;
}

static int New(lua_State* state)
{
    Object* object = (Object*)lua_newuserdata(state, sizeof *object);
    object->alive = 1;
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_setmetatable(state, -2);
    lua_newtable(state);
    /* The kept record: eight bytes, as a time value is. */
    lua_newuserdata(state, 8);
    lua_setfield(state, -2, "Interval");
    lua_setuservalue(state, -2);
    return 1;
}

int luaopen_checked_record(lua_State* state)
{
    lua_newtable(state);
    lua_pushvalue(state, -1);
    lua_pushcclosure(state, Index, 1);
    lua_setfield(state, -2, "__index");
    lua_pushcclosure(state, New, 1);
    return 1;
}
