// The functions of Lua's libraries the engine replaces (LuaLibrary.cpp holds their tables).
#pragma once

struct lua_State;

namespace QEN {

// Replaces them in the libraries the state opened, the global table's among them; a library the state lacks is left.
void LuaReplaceLibraryFunctions(lua_State* state);

// Whether the player quits (os.exit, Root.Quit): a script's protected call or resume lets the error it caught go on.
bool LuaPlayerQuitting();

// next, pairs (with next as its upvalue) and rawget, on the engine's tables made whole first, and rawset; on the
// globals table they reach the project's variables too. They live beside the publishing they call on.
int LuaWholeNext(lua_State* state);
int LuaWholePairs(lua_State* state);
int LuaWholeRawGet(lua_State* state);
int LuaWholeRawSet(lua_State* state);

} // namespace QEN
