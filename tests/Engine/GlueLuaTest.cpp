/*
 * Runs short Lua chunks against a C closure that forwards to the argument count checks, and
 * compares the outcome as text. Define stores the limits as upvalues and publishes the closure as
 * a global; when a chunk started by Run calls it, Checked reads them back and picks the setter or
 * the general check. The count or the raised error then comes back as a string. Each test has its
 * own Lua state, and a global must be defined before a chunk calls it.
 */
#include "Engine/GlueLua.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstring>
#include <string>

namespace {

// Upvalues: required, maximum, instance (0/1), setter (0/1).
int Checked(lua_State* state)
{
    // Upvalue indices follow the push order in Define, so both places must change together.
    const int required = int(lua_tointeger(state, lua_upvalueindex(1)));
    const int maximum = int(lua_tointeger(state, lua_upvalueindex(2)));
    const bool instance = lua_tointeger(state, lua_upvalueindex(3)) != 0;
    if (lua_tointeger(state, lua_upvalueindex(4)) != 0) {
        // The limits are not passed on here, and no value is returned, so setter chunks end in
        // "return 0" to give Run a number.
        QEN::Glue::CheckLuaSetter(state, "Root::APINode::Alias", instance);
        return 0;
    }
    const int given = QEN::Glue::CheckLuaArguments(state, "Root::Time::Format", instance, required, maximum);
    lua_pushinteger(state, given);
    return 1;
}

class GlueLuaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mState = luaL_newstate();
        luaL_openlibs(mState);
    }
    void TearDown() override { lua_close(mState); }

    void Define(const char* name, int required, int maximum, bool instance, bool setter)
    {
        lua_pushinteger(mState, required);
        lua_pushinteger(mState, maximum);
        lua_pushinteger(mState, instance ? 1 : 0);
        lua_pushinteger(mState, setter ? 1 : 0);
        // Pops the four pushed values into the closure, which lua_setglobal then pops, leaving the
        // stack balanced.
        lua_pushcclosure(mState, &Checked, 4);
        lua_setglobal(mState, name);
    }
    // The error text of the chunk, or "ok:" and its result.
    std::string Run(const char* chunk)
    {
        // The "=" makes Lua use the rest of the chunk name verbatim, hence the "test:1:" prefix in
        // the expected errors.
        if (luaL_loadbuffer(mState, chunk, std::strlen(chunk), "=test") != LUA_OK
            || lua_pcall(mState, 0, 1, 0) != LUA_OK) {
            // Copied before the pop, because Lua owns the string and may collect it afterwards.
            std::string text = lua_tostring(mState, -1);
            lua_pop(mState, 1);
            return text;
        }
        std::string text = "ok:" + std::to_string(lua_tointeger(mState, -1));
        lua_pop(mState, 1);
        return text;
    }

    lua_State* mState = nullptr;
};

TEST_F(GlueLuaTest, CountErrorsCarryTheExactTextsAfterTheScriptPosition)
{
    Define("Fixed", 1, 1, false, false);
    // As an instance member it discounts one argument: three values count as 2, and an empty call
    // as -1.
    Define("Optional", 0, 1, true, false);
    Define("Setter", 1, 1, true, true);
    Define("StaticSetter", 1, 1, false, true);
    struct Case {
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        { "return Fixed('a')", "ok:1" },
        { "return Fixed('a', 'b')",
            "test:1: Function 'Root::Time::Format' expected 1 argument(s), but 2 was provided." },
        { "return Fixed()", "test:1: Function 'Root::Time::Format' expected 1 argument(s), but 0 was provided." },
        // The object of an instance member is not counted.
        { "return Optional({})", "ok:0" },
        { "return Optional({}, 'a', 'b')",
            "test:1: Function 'Root::Time::Format' expected 0 to 1 arguments, but 2 was provided." },
        { "return Optional()",
            "test:1: Function 'Root::Time::Format' expected 0 to 1 arguments, but -1 was provided." },
        { "Setter({}, 'x') return 0", "ok:0" },
        { "Setter({}) return 0",
            "test:1: Setter function 'Root::APINode::Alias' expected 1 argument, but 0 was provided." },
        { "Setter({}, 1, 2) return 0",
            "test:1: Setter function 'Root::APINode::Alias' expected 1 argument, but 2 was provided." },
        { "StaticSetter({}, 1) return 0",
            "test:1: Setter function 'Root::APINode::Alias' expected 1 argument, but 2 was provided." },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        EXPECT_EQ(Run(item.chunk), item.result);
    }
}

} // namespace
