// Small Lua services: plain array-table access, raw field stores, keyword-safe names and the stack dump.
#include "Base/HexText.h"
#include "Base/Log.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/ReferenceNames.h"

#include <cstdio>

namespace QEN {

namespace {

using Root::Enum_APINodeGeneratedFlags;

constexpr const char* kKeywords[] = { "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto",
    "if", "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while" };

} // namespace

// A wrong count is logged and the call gives nothing: the script goes on.
int LuaTableAccess(lua_State* state, uint32_t kind)
{
    const int values = lua_gettop(state);
    // Called with "." the first value may be anything: raw access to what is no table would read wild memory.
    if (values > 0 && !lua_istable(state, 1))
        LuaRaise(state, "Array expected but non-array was provided.");
    if (kind == uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_getat)) {
        if (values != 2) {
            LogError(LuaArgumentCountText("Lua table get at", 1, 1, values - 1));
            return 0;
        }
        const int64_t index = LuaReadInteger(state, 2);
        lua_rawgeti(state, 1, static_cast<lua_Integer>(index + 1));
        return 1;
    }
    if (kind == uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_insertat)) {
        if (values != 3) {
            LogError(LuaArgumentCountText("Lua table insert at", 2, 2, values - 1));
            return 0;
        }
        const int64_t index = LuaReadInteger(state, 2);
        const auto length = static_cast<int64_t>(lua_rawlen(state, 1));
        for (int64_t j = length - 1; j >= index; --j) {
            lua_rawgeti(state, 1, static_cast<lua_Integer>(j + 1));
            lua_rawseti(state, 1, static_cast<lua_Integer>(j + 2));
        }
        lua_pushvalue(state, 3);
        lua_rawseti(state, 1, static_cast<lua_Integer>(index + 1));
        lua_remove(state, 2);
        return 0;
    }
    LogError("Unimplemented Lua table accessor: " + std::to_string(kind) + TableAccessorNote(kind));
    return 0;
}

void LuaSetField(lua_State* state, const String& name, bool intoGlobals, int popCount)
{
    const int value = lua_absindex(state, -1);
    if (intoGlobals)
        lua_pushglobaltable(state);
    const int table = intoGlobals ? lua_absindex(state, -1) : value - 1;
    LuaPushString(state, name);
    lua_pushvalue(state, value);
    lua_rawset(state, table);
    if (intoGlobals)
        lua_pop(state, 1);
    lua_pop(state, popCount);
}

String LuaEscapeKeyword(const String& name)
{
    // Every keyword is two to eight lower-case letters; the API's names mostly start upper-case.
    if (name.size() < 2 || name.size() > 8 || name[0] < 'a' || name[0] > 'z')
        return name;
    for (const char* keyword : kKeywords) {
        if (name == keyword)
            return "___" + name;
    }
    return name;
}

String LuaUnescapeKeyword(const String& name)
{
    return name.rfind("___", 0) == 0 ? name.substr(3) : name;
}

void LuaDumpStack(lua_State* state, bool enabled, int first)
{
    if (!enabled)
        return;
    const int count = lua_gettop(state);
    String text = "Lua Stack Dump " + std::to_string(count) + " item(s):\n";
    for (int i = first; i <= count; ++i)
        text += "[" + std::to_string(i) + "] " + LuaDescribeValue(state, i, 0) + "\n";
    LogDebug(text);
}

String LuaDescribeValue(lua_State* state, int index, int depth)
{
    if (depth > 10)
        return String();
    lua_checkstack(state, 10);
    index = lua_absindex(state, index);
    const int kind = lua_type(state, index);
    String text = String(lua_typename(state, kind)) + ":";
    switch (kind) {
    case LUA_TNIL:
        return text + "nil";
    case LUA_TBOOLEAN:
        return text + (lua_toboolean(state, index) ? "true" : "false");
    case LUA_TNUMBER: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(lua_tonumber(state, index)));
        return text + buffer;
    }
    case LUA_TSTRING:
        return text + lua_tostring(state, index);
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        return text + "<" + LuaGetTypeName(state, index) + ">";
    case LUA_TTABLE: {
        text += "<" + LuaGetTypeName(state, index) + ">{\n";
        lua_pushnil(state);
        while (lua_next(state, index)) {
            text += String(size_t(depth + 1), ' ') + "[" + LuaDescribeValue(state, -2, 0) + "] "
                + LuaDescribeValue(state, -1, depth + 1) + "\n";
            lua_pop(state, 1);
        }
        return text + String(size_t(depth), ' ') + "}";
    }
    default:
        return text + ToHexString(reinterpret_cast<uint64_t>(lua_topointer(state, index)), 0);
    }
}

} // namespace QEN
