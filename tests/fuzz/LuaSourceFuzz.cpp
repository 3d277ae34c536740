// The reader of Lua text: any text is read into tokens without a fault, the tokens lie within the text in order and
// apart, and a text Lua compiles is one the reader reads to its end.
#include "FuzzSupport.h"

#include "Engine/Lua/LuaSource.h"

#include <lauxlib.h>
#include <lua.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    const String text = QENFuzz::Text(data, size);
    const QEN::LuaSource source(text);
    size_t previousEnd = 0;
    for (const QEN::LuaToken& token : source.Tokens()) {
        if (token.begin < previousEnd || token.begin >= token.end || token.end > source.Text().size())
            __builtin_trap();
        previousEnd = token.end;
    }
    // Lua's verdict holds: where it compiles the text, the reader must not refuse it.
    lua_State* state = luaL_newstate();
    if (!state)
        return 0;
    const bool compiles = luaL_loadbuffer(state, text.data(), text.size(), "=fuzz") == LUA_OK;
    lua_close(state);
    if (compiles && source.Failed())
        __builtin_trap();
    return 0;
}
