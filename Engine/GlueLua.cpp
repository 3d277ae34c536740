// The count checks and the value conversions of the Lua glue; count texts are built only on the failure path.
#include "Engine/GlueLua.h"

#include "Base/Log.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstdio>

namespace QEN::Glue {

namespace {

// Converts single values between the Lua stack and native types, and checks how many arguments a
// script passed. The numeric readers narrow what ReadInteger or ReadNumber returns, and the string
// reader uses ReadText. A wrong count or an unsuitable value such as a userdata read as a number
// leaves through Raise as a Lua error, while nil reads as zero or as empty text. For arrays,
// LuaForEachElement hands table values to a callback at the stack top, and LuaNewArray followed by
// LuaSetElement calls builds a table.
[[noreturn]] void Raise(lua_State* state, const String& text)
{
    // The text goes through "%s": a member name is never read as a format.
    luaL_error(state, "%s", text.c_str());
    // luaL_error never returns but is declared to return int. The switches below rely on this
    // noreturn promise: their raising cases have no break.
    __builtin_unreachable();
}

// The __name of the value's metatable, empty without one, "void" for a value without a metatable.
String TypeNameAt(lua_State* state, int index)
{
    if (!lua_getmetatable(state, index))
        return "void";
    lua_getfield(state, -1, "__name");
    String name = lua_type(state, -1) == LUA_TSTRING ? String(lua_tostring(state, -1)) : String();
    // Drops the metatable and the field together, after the name has been copied, so the caller's
    // stack is unchanged.
    lua_pop(state, 2);
    return name;
}

// Numeric text converts, so "12" gives 12; nil, a table, a function or other text gives 0 without
// an error.
int64_t ReadInteger(lua_State* state, int index)
{
    switch (lua_type(state, index)) {
    case LUA_TBOOLEAN:
        // A Lua true where a number is read counts as 1.
        return lua_toboolean(state, index) ? 1 : 0;
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        Raise(state, "Integer value expected; found: " + TypeNameAt(state, index));
    default: {
        int isNumber = 0;
        const lua_Integer value = lua_tointegerx(state, index, &isNumber);
        return isNumber ? int64_t(value) : 0;
    }
    }
}

// Unlike ReadInteger, this has no boolean case, so true reads as 0.0, and a function raises
// instead of giving 0.
double ReadNumber(lua_State* state, int index)
{
    switch (lua_type(state, index)) {
    case LUA_TFUNCTION:
        Raise(state, "Value cannot be converted to a number.");
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        Raise(state, "Floating-point value expected; found: " + TypeNameAt(state, index));
    default: {
        int isNumber = 0;
        const lua_Number value = lua_tonumberx(state, index, &isNumber);
        return isNumber ? double(value) : 0.0;
    }
    }
}

// Fixed notation with six decimals, trailing zeros and a trailing point removed.
String NumberText(double value)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals it
    // still fits.
    char text[512];
    std::snprintf(text, sizeof(text), "%.6f", value);
    String result = text;
    // 2.5 prints as "2.500000" and becomes "2.5"; 100 becomes "100." and then "100", since the
    // point stops the zero stripping. Infinity and NaN have no point and stay as printed.
    if (result.find('.') != String::npos) {
        while (!result.empty() && result.back() == '0')
            result.pop_back();
        if (!result.empty() && result.back() == '.')
            result.pop_back();
    }
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is stripped to "-0".
    return result == "-0" ? String("0") : result;
}

String ReadText(lua_State* state, int index)
{
    switch (lua_type(state, index)) {
    case LUA_TSTRING: {
        size_t length = 0;
        const char* bytes = lua_tolstring(state, index, &length);
        // The explicit length keeps zero bytes inside the string.
        return String(bytes, length);
    }
    case LUA_TNUMBER:
        // lua_tolstring would turn the number on the stack itself into a string; this leaves the
        // stack value alone.
        return NumberText(double(lua_tonumber(state, index)));
    case LUA_TTABLE:
        Log(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Error, "Array cannot be converted to string.");
        return {};
    case LUA_TFUNCTION:
        Raise(state, "Value cannot be converted to a string.");
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        Log(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Error, "Invalid use of string conversion.");
        return {};
    default:
        return {};
    }
}

} // namespace

int LuaGivenCount(lua_State* state, bool instance)
{
    // With three values on the stack, an instance member was given two arguments and a static one
    // three.
    return lua_gettop(state) - (instance ? 1 : 0);
}

// With required 1, maximum 2 and three given, the text ends "expected 1 to 2 arguments, but 3 was
// provided."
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

// Integers keep the low bits of the 64-bit value; a bool is true when that value is not 0.
bool LuaValue<bool>::Read(lua_State* state, int index)
{
    return ReadInteger(state, index) != 0;
}
void LuaValue<bool>::Push(lua_State* state, const bool& value)
{
    // The script receives the integer 1 or 0, not a Lua boolean; ReadInteger accepts both forms on
    // the way back.
    lua_pushinteger(state, value ? 1 : 0);
}
uint8_t LuaValue<uint8_t>::Read(lua_State* state, int index)
{
    // 300 arrives as 44, because only the low eight bits remain.
    return uint8_t(ReadInteger(state, index));
}
void LuaValue<uint8_t>::Push(lua_State* state, const uint8_t& value)
{
    lua_pushinteger(state, lua_Integer(value));
}
int16_t LuaValue<int16_t>::Read(lua_State* state, int index)
{
    return int16_t(ReadInteger(state, index));
}
void LuaValue<int16_t>::Push(lua_State* state, const int16_t& value)
{
    lua_pushinteger(state, lua_Integer(value));
}
int32_t LuaValue<int32_t>::Read(lua_State* state, int index)
{
    return int32_t(ReadInteger(state, index));
}
void LuaValue<int32_t>::Push(lua_State* state, const int32_t& value)
{
    lua_pushinteger(state, lua_Integer(value));
}
uint32_t LuaValue<uint32_t>::Read(lua_State* state, int index)
{
    // A script's -1 arrives as 4294967295.
    return uint32_t(ReadInteger(state, index));
}
void LuaValue<uint32_t>::Push(lua_State* state, const uint32_t& value)
{
    lua_pushinteger(state, lua_Integer(value));
}
int64_t LuaValue<int64_t>::Read(lua_State* state, int index)
{
    return ReadInteger(state, index);
}
void LuaValue<int64_t>::Push(lua_State* state, const int64_t& value)
{
    lua_pushinteger(state, lua_Integer(value));
}
float LuaValue<float>::Read(lua_State* state, int index)
{
    return float(ReadNumber(state, index));
}
void LuaValue<float>::Push(lua_State* state, const float& value)
{
    lua_pushnumber(state, lua_Number(value));
}
double LuaValue<double>::Read(lua_State* state, int index)
{
    return ReadNumber(state, index);
}
void LuaValue<double>::Push(lua_State* state, const double& value)
{
    lua_pushnumber(state, lua_Number(value));
}
String LuaValue<String>::Read(lua_State* state, int index)
{
    return ReadText(state, index);
}
void LuaValue<String>::Push(lua_State* state, const String& value)
{
    lua_pushlstring(state, value.data(), value.size());
}

void LuaForEachElement(lua_State* state, int index, void (*each)(lua_State* state, void* context), void* context)
{
    // The nil key pushed below would shift a relative index: -1 would then name that key instead
    // of the table.
    const int table = lua_absindex(state, index);
    if (lua_type(state, table) != LUA_TTABLE)
        Raise(state, "Array expected but non-array was provided.");
    const String name = TypeNameAt(state, table);
    // A table whose metatable carries a name counts as a typed object and is refused; a plain
    // table gives "void" and passes.
    if (!name.empty() && name != "void")
        Raise(state, "Array expected; found: " + name);
    lua_pushnil(state);
    while (lua_next(state, table) != 0) {
        // The callback finds the value at -1 and must leave the stack height unchanged. The pop
        // then removes just the value, and lua_next needs the key left on top to go on.
        each(state, context);
        lua_pop(state, 1);
    }
}

void LuaNewArray(lua_State* state, int size)
{
    // The size only reserves room for the array part; the elements are still nil.
    lua_createtable(state, size, 0);
}

void LuaSetElement(lua_State* state, int key)
{
    // The raw store runs no __newindex, pops the value and leaves the table on top for the next
    // element.
    lua_rawseti(state, -2, key);
}

} // namespace QEN::Glue
