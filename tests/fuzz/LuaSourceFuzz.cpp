// The reader of Lua text: any text is read into tokens and statements without a fault, every token and statement
// lies within the text, and a text Lua compiles is one the reader reads to its end.
#include "FuzzSupport.h"

#include "Base/StringUtil.h"
#include "Engine/Lua/LuaSource.h"

#include <lauxlib.h>
#include <lua.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    const String text = QENFuzz::Text(data, size);
    const QEN::StringArray lines = QEN::SplitString(text, "\n");
    const QEN::LuaSource source(lines);
    const size_t length = source.Text().size();
    for (const QEN::LuaToken& token : source.Tokens()) {
        if (token.begin > token.end || token.end > length || token.line < 0 || token.lastLine < token.line
            || token.lastLine >= std::max<int32_t>(source.LineCount(), 1))
            __builtin_trap();
    }
    // A reading that stopped at an error leaves the statement it stood in unfinished: only a whole tree is checked.
    const int32_t tokens = int32_t(source.Tokens().size());
    for (const QEN::LuaStatement& statement :
        source.Failed() ? std::vector<QEN::LuaStatement>() : source.Statements()) {
        if (statement.first < 0 || statement.last < statement.first || statement.last >= tokens)
            __builtin_trap();
        for (const int32_t block : statement.blocks)
            if (block < 0 || size_t(block) >= source.Blocks().size())
                __builtin_trap();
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
