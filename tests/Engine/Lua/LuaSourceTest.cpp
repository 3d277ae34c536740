// The reader of Lua text reads every text Lua compiles into tokens: statements spread over lines, empty statements
// after a block's keyword, returns whose values begin on a later line, long strings and comments; its names are the
// text's own.
#include "Engine/Lua/LuaSource.h"

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <memory>

namespace {

// Lua's own compiler is the judge here. Loading compiles the text without running it, so the loops
// and calls in the samples never execute.
bool LuaCompiles(const String& text)
{
    // With lua_close as the deleter, the state is closed when the function returns, whether or not
    // the text compiled.
    std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), lua_close);
    return luaL_loadbuffer(state.get(), text.data(), text.size(), "=text") == LUA_OK;
}

std::vector<String> NamesOf(const QEN::LuaSource& source)
{
    std::vector<String> names;
    for (const QEN::LuaToken& token : source.Tokens())
        if (token.kind == QEN::LuaTokenKind::Name)
            names.push_back(source.TextOf(token));
    return names;
}

} // namespace

TEST(LuaSource, ReadsWhatLuaCompiles)
{
    const char* const texts[] = {
        "local function f()\n  return\n  1, 2\nend",
        "local function f()\n  return \nend",
        "local function f()\n  return -- the answer\n  42\nend",
        "local function f() return\n end",
        "local x = 0\nwhile x < 3 do;\n  x = x + 1\nend",
        "local z = 0\nif z == 0 then;\n  z = 1\nend",
        "local y = 0\nrepeat\n  y = y + 1\nuntil y >= 3;",
        "local x = 0\nwhile x < 3 do --[[ loop ]]\n  x = x + 1\nend",
        "do ; end ;;",
        "local t = {\n  a = 1,\n  [ 'b' ] = function() return end,\n}",
        "goto skip\nlocal unused = 1\n::skip::",
        "for i = 1, 2 do local s = [[\nend ]] end",
        "return",
        "return\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // This check comes first so that a sample with a slip in its Lua fails here instead of
        // counting against the reader.
        ASSERT_TRUE(LuaCompiles(text));
        const QEN::LuaSource source(text);
        EXPECT_FALSE(source.Failed());
    }
}

TEST(LuaSource, NamesAreTheTextsOwnAndNotInsideStringsOrComments)
{
    // The letters d, e, f and h stand only in comments and strings, so a reader that looked inside
    // either would add one of them to the six names.
    const String text = "local a = b.c -- d\nprint([[e]], 'f', g)\n--[[ h ]] i = 1";
    const QEN::LuaSource source(text);
    ASSERT_FALSE(source.Failed());
    std::vector<String> names = NamesOf(source);
    // Sorting takes the order of the tokens out of the comparison, but a name read twice or left
    // out still fails it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<String> { "a", "b", "c", "g", "i", "print" }));
}

TEST(LuaSource, StopsAtWhatNoTokenReads)
{
    // The third text opens a long string with two equals signs and closes it with one, so the
    // string never ends.
    const char* const texts[] = {
        "x = 'open",
        "x = \"line\nbreak\"",
        "x = [==[ open ]=]",
        "--[[ open",
        "x = 1 $ 2",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ASSERT_FALSE(LuaCompiles(text));
        EXPECT_TRUE(QEN::LuaSource(text).Failed());
    }
}
