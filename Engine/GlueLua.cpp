// The count checks run before any argument is read; the texts are built only on the failure path.
#include "Engine/GlueLua.h"

#include "Base/String.h"

#include <lauxlib.h>
#include <lua.h>

namespace QEN::Glue {

namespace {

[[noreturn]] void Raise(lua_State* state, const String& text)
{
    // The text goes through "%s": a member name is never read as a format.
    luaL_error(state, "%s", text.c_str());
    __builtin_unreachable();
}

} // namespace

int LuaGivenCount(lua_State* state, bool instance)
{
    return lua_gettop(state) - (instance ? 1 : 0);
}

int CheckLuaArguments(lua_State* state, const char* member, bool instance, int required, int maximum)
{
    const int given = LuaGivenCount(state, instance);
    if (given >= required && given <= maximum)
        return given;
    const String expected = required == maximum
        ? std::to_string(required) + " argument(s), but "
        : std::to_string(required) + " to " + std::to_string(maximum) + " arguments, but ";
    Raise(state, "Function '" + String(member) + "' expected " + expected + std::to_string(given) + " was provided.");
}

void CheckLuaSetter(lua_State* state, const char* member, bool instance)
{
    const int given = LuaGivenCount(state, instance);
    if (given == 1)
        return;
    Raise(state,
        "Setter function '" + String(member) + "' expected 1 argument, but " + std::to_string(given)
            + " was provided.");
}

} // namespace QEN::Glue
