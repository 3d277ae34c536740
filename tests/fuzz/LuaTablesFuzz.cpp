// Lua tables a script shapes, read as variants: the bytes build tables (nested, holding themselves or each other,
// with mixed keys and engine values) in the scripter's state, and each is read freely and into typed variables.
#include "Engine/Lua/LuaBoundary.h"
#include "FuzzSupport.h"

#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"

#include <lauxlib.h>
#include <lua.h>

#include <memory>

namespace {

QEN::Engine& TheEngine()
{
    static std::unique_ptr<QEN::Engine> engine = [] {
        QENFuzz::UseRootTree();
        auto made = std::make_unique<QEN::Engine>();
        QEN::gEngine = made.get();
        made->RegisterType(QEN::gAPI->GetRoot());
        return made;
    }();
    return *engine;
}

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool More() const { return m_at < m_size; }
    uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The pool of values made so far is the table at stack index 1; its length is the number of values.
constexpr int kPool = 1;
constexpr lua_Integer kMostValues = 4096;
// Far past the readers' table depth bound; deeper only slows the fuzzer.
constexpr int kMostNesting = 5000;

lua_Integer PoolSize(lua_State* state)
{
    return lua_Integer(lua_rawlen(state, kPool));
}

void Keep(lua_State* state)
{
    if (PoolSize(state) >= kMostValues) {
        lua_pop(state, 1);
        return;
    }
    lua_rawseti(state, kPool, PoolSize(state) + 1);
}

// Pushes the pool's value the byte names, nil for an empty pool.
void PushPooled(lua_State* state, uint8_t pick)
{
    const lua_Integer size = PoolSize(state);
    if (size == 0) {
        lua_pushnil(state);
        return;
    }
    lua_rawgeti(state, kPool, 1 + lua_Integer(pick) % size);
}

// Pushes the table the byte names among the pool's tables (the newest table at or before the pick), or a new one.
void PushPooledTable(lua_State* state, uint8_t pick)
{
    for (lua_Integer at = PoolSize(state) ? 1 + lua_Integer(pick) % PoolSize(state) : 0; at > 0; --at) {
        if (lua_rawgeti(state, kPool, at) == LUA_TTABLE)
            return;
        lua_pop(state, 1);
    }
    lua_newtable(state);
    lua_pushvalue(state, -1);
    Keep(state);
}

void PushKey(lua_State* state, Bytes& bytes)
{
    const uint8_t kind = bytes.Next();
    switch (kind % 5) {
    case 0:
        lua_pushinteger(state, 1 + kind / 5 % 8);
        break;
    case 1:
        lua_pushinteger(state, lua_Integer(int8_t(bytes.Next())));
        break;
    case 2:
        lua_pushnumber(state, bytes.Next() / 4.0);
        break;
    case 3: {
        const char name[2] = { char('a' + bytes.Next() % 26), 0 };
        lua_pushstring(state, name);
        break;
    }
    default:
        lua_pushboolean(state, bytes.Next() & 1);
        break;
    }
}

void PushEngineValue(lua_State* state, uint8_t kind)
{
    static const char* const chunks[] = { "return null", "return Root.Vector2(1, 2)", "return Root.Timer()",
        "return Root.Variant._New2('text')", "return print" };
    const char* chunk = chunks[kind % (sizeof chunks / sizeof *chunks)];
    if (luaL_loadstring(state, chunk) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
}

// Runs the byte program; each step leaves the stack at the pool alone.
void Build(lua_State* state, Bytes& bytes)
{
    while (bytes.More()) {
        const uint8_t step = bytes.Next();
        switch (step % 10) {
        case 0:
            lua_newtable(state);
            Keep(state);
            break;
        case 1:
            lua_pushinteger(state, lua_Integer(int8_t(bytes.Next())));
            Keep(state);
            break;
        case 2:
            lua_pushnumber(state, int8_t(bytes.Next()) / 4.0);
            Keep(state);
            break;
        case 3: {
            const char text[3] = { char(bytes.Next()), char(bytes.Next()), 0 };
            lua_pushstring(state, text);
            Keep(state);
            break;
        }
        case 4:
            lua_pushboolean(state, step & 0x10);
            Keep(state);
            break;
        case 5: {
            // t[key] = value
            PushPooledTable(state, bytes.Next());
            PushKey(state, bytes);
            PushPooled(state, bytes.Next());
            if (lua_isnil(state, -2)
                || (lua_type(state, -2) == LUA_TNUMBER && lua_tonumber(state, -2) != lua_tonumber(state, -2)))
                lua_pop(state, 3);
            else {
                lua_rawset(state, -3);
                lua_pop(state, 1);
            }
            break;
        }
        case 6: {
            // t[#t + 1] = value, the table itself when the value byte says so
            PushPooledTable(state, bytes.Next());
            const uint8_t pick = bytes.Next();
            if (pick == 0xFF)
                lua_pushvalue(state, -1);
            else
                PushPooled(state, pick);
            lua_rawseti(state, -2, lua_Integer(lua_rawlen(state, -2)) + 1);
            lua_pop(state, 1);
            break;
        }
        case 7: {
            // A value nested in as many one-element tables as the next three bytes say.
            int depth = bytes.Next();
            depth |= bytes.Next() << 8;
            depth |= bytes.Next() << 16;
            depth = depth % (kMostNesting + 1);
            PushPooled(state, bytes.Next());
            for (int i = 0; i < depth; ++i) {
                lua_createtable(state, 1, 0);
                lua_insert(state, -2);
                lua_rawseti(state, -2, 1);
            }
            Keep(state);
            break;
        }
        case 8: {
            // A table shared twice by a new one: graphs of tables with many paths.
            PushPooled(state, bytes.Next());
            lua_createtable(state, 2, 0);
            lua_pushvalue(state, -2);
            lua_rawseti(state, -2, 1);
            lua_pushvalue(state, -2);
            lua_rawseti(state, -2, 2);
            lua_remove(state, -2);
            Keep(state);
            break;
        }
        default:
            PushEngineValue(state, bytes.Next());
            Keep(state);
            break;
        }
    }
}

// Reads each pooled value freely, into a variant owned by Lua, and into a typed variable and a typed array; the
// values take the types in turn (every type for each value made most of a run's time the same reads again).
void ReadAll(lua_State* state)
{
    static const char* const types[] = { "int", "Long", "double", "float", "bool", "byte", "short", "String" };
    const lua_Integer size = PoolSize(state);
    for (lua_Integer at = 1; at <= size; ++at) {
        lua_rawgeti(state, kPool, at);
        const int top = lua_gettop(state);
        Root::Variant value = QEN::LuaReadVariant(state, -1);
        (void)value.GetElements().size();
        if (lua_gettop(state) != top)
            __builtin_trap();
        const char* type = types[size_t(at) % (sizeof types / sizeof *types)];
        const QEN::StrongPtr<Root::APINode> node = Root::APINode::FindExisting(type);
        for (uint32_t flags : { 0u, uint32_t(Root::Enum_APINodeFlags::E_array) }) {
            Root::Variant typed = Root::Variant::VariantOfType("", node, flags);
            QEN::LuaPullVariant(state, typed);
        }
        lua_settop(state, top - 1);
    }
}

// The bytes build the pool (the table at index 1), then every value of it is read; inside a protected call, as a
// script's call into the engine runs, so that a reader's Lua error ends the run as it ends such a call.
int BuildAndRead(lua_State* state)
{
    auto* bytes = static_cast<Bytes*>(lua_touserdata(state, lua_upvalueindex(1)));
    lua_settop(state, 0);
    lua_newtable(state);
    Build(state, *bytes);
    lua_settop(state, kPool);
    ReadAll(state);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    QEN::Engine& engine = TheEngine();
    QEN::gEngine = &engine;
    auto& scripter = static_cast<QEN::LuaScripter&>(engine.GetScripter(3));
    lua_State* state = scripter.GetState();
    lua_settop(state, 0);
    Bytes bytes(data, size);
    lua_pushlightuserdata(state, &bytes);
    lua_pushcclosure(state, QEN::LuaEntry<BuildAndRead>, 1);
    if (lua_pcall(state, 0, 0, 0) != LUA_OK)
        lua_pop(state, 1);
    if (lua_gettop(state) != 0)
        __builtin_trap();
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}
