// Argument-count checks of the generated Lua callers and setters, with their fixed error texts.
#pragma once

struct lua_State;

namespace QEN::Glue {

// The number of arguments a caller was given: the stack size, less the object for an instance member.
int LuaGivenCount(lua_State* state, bool instance);

// Unless required <= given <= maximum, raises "Function '" + member + "' expected N argument(s), but " + given +
// " was provided." (or the form "' expected N to M arguments, but ") as a Lua error; returns the count given.
int CheckLuaArguments(lua_State* state, const char* member, bool instance, int required, int maximum);

// Unless the stack holds exactly the value (and the object for an instance property), raises "Setter function '" +
// member + "' expected 1 argument, but " + given + " was provided.".
void CheckLuaSetter(lua_State* state, const char* member, bool instance);

} // namespace QEN::Glue
