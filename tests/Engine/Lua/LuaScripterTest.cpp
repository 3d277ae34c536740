// The Lua scripter: its state and globals, type registration, running scripts and reporting their errors.
#include "Engine/LuaTestApi.h"
#include "LuaKind.h"

#include "API/Root/variant/Variant.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/LuaValues.h"

#include "API/Root/system/SystemInfo.h"
#include "TestPaths.h"

#include <algorithm>
#include <lauxlib.h>
#include <lua.h>
#include <utility>
#include <vector>

#include <fstream>
#include <sstream>
#include <thread>

namespace LuaTest {

namespace {

using Root::Enum_LogLevel;

// The "__name" of a registered metatable, empty when none is registered under that name.
String RegisteredName(lua_State* state, const String& name)
{
    luaL_getmetatable(state, name.c_str());
    String found;
    if (lua_istable(state, -1) && lua_getfield(state, -1, "__name") == LUA_TSTRING)
        found = lua_tostring(state, -1);
    lua_settop(state, 0);
    return found;
}

bool HasField(lua_State* state, const String& metatable, const char* field)
{
    // Raw: a metatable's own metatable reads its members, and a missing one is a Lua error.
    luaL_getmetatable(state, metatable.c_str());
    bool has = false;
    if (lua_istable(state, -1)) {
        lua_pushstring(state, field);
        has = lua_rawget(state, -2) != LUA_TNIL;
    }
    lua_settop(state, 0);
    return has;
}

} // namespace

using LuaScripter = LuaFixture;

TEST_F(LuaScripter, RegistersTheFourClassMetatablesNamespacesAndEnums)
{
    // A class's metatables are named in messages as the API names the class.
    for (const auto& [name, shown] :
        std::vector<std::pair<const char*, const char*>> { { "Class__CPtr__Test__Widget", "Test.Widget" },
            { "Class__NewCPtr__Test__Widget", "Test.Widget" }, { "Class__StrongPtr__Test__Widget", "Test.Widget" },
            { "Class__WeakPtr__Test__Widget", "Test.Widget" }, { "Class__CPtr__Root__Vector2", "Root.Vector2" },
            { "Namespace_Root", "Root" }, { "Namespace_Test", "Test" }, { "Enum__Test__Mood", "Test.Mood" },
            { "Enum__Root__Difficulty", "Root.Difficulty" }, { "Class__StrongPtr__Abstract", "null" },
            { "Class__WeakPtr__Abstract", "null" } }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RegisteredName(State(), name), shown);
    }
}

TEST_F(LuaScripter, MetatableEntriesFollowTheKind)
{
    struct Case {
        const char* metatable;
        const char* field;
        bool present;
    };
    const Case cases[] = {
        { "Class__CPtr__Test__Widget", "__gc", false },
        { "Class__NewCPtr__Test__Widget", "__gc", true },
        { "Class__StrongPtr__Test__Widget", "__gc", true },
        { "Class__WeakPtr__Test__Widget", "__gc", true },
        { "Class__StrongPtr__Test__Widget", "__call", true },
        { "Class__CPtr__Root__Vector2", "__tostring", true },
        // A handle prints its class and address, and says when it is null.
        { "Class__StrongPtr__Root__Vector2", "__tostring", true },
        { "Class__CPtr__Root__Variant", "__len", true },
        { "Class__StrongPtr__Root__Variant", "__len", false },
        { "Class__CPtr__Test__Widget", "__len", false },
        // The null value's metatables get no members: Abstract is a type, which is not published.
        { "Class__StrongPtr__Abstract", "__index", false },
        // Equality compares objects: an empty handle of any class equals null. An object of a class without a
        // node of its own travels under these metatables, so they release their handles when collected.
        { "Class__StrongPtr__Abstract", "__eq", true },
        { "Class__WeakPtr__Abstract", "__eq", true },
        { "Class__StrongPtr__Abstract", "__gc", true },
        { "Class__WeakPtr__Abstract", "__gc", true },
        // Members are published into each kind's metatable.
        { "Class__StrongPtr__Test__Widget", "Add", true },
        { "Class__CPtr__Test__Widget", "___end", true },
    };
    // Members are published at their first use.
    ASSERT_TRUE(Run("return Test.Widget.Add ~= nil and Test.Widget.___end ~= nil").Returned().ToBool()) << m_log.Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.metatable) + " " + c.field);
        EXPECT_EQ(HasField(State(), c.metatable, c.field), c.present);
    }
}

// A class's functions are the same value in all four of its metatables, there for a raw read before any use and
// found the same way through the class table or a metatable; a value a script stored under the name stays where it was
// stored.
TEST_F(LuaScripter, ClassMembersAreTheSameValueInTheFourMetatables)
{
    const char* prelude = "local r = debug.getregistry() local kinds = { r.Class__CPtr__Test__Widget,"
                          " r.Class__NewCPtr__Test__Widget, r.Class__StrongPtr__Test__Widget,"
                          " r.Class__WeakPtr__Test__Widget }"
                          " local function everywhere(name, value) for _, t in ipairs(kinds) do"
                          " if rawget(t, name) ~= value then return false end end return true end ";
    const char* scripts[] = {
        "return type(rawget(kinds[1], 'Describe')) == 'function' and everywhere('Describe', rawget(kinds[1],"
        " 'Describe')) and type(rawget(kinds[3], 'Add')) == 'function' and everywhere('Add', rawget(kinds[3], 'Add'))",
        "local d = Test.Widget.Describe return type(d) == 'function' and everywhere('Describe', d)"
        " and Test.Widget.Describe == d",
        "local a = getmetatable(Test.Widget(1)).Add return type(a) == 'function' and everywhere('Add', a)"
        " and Test.Widget(2):Add(3) == 5",
        "Test.Widget.___end = 5 return rawget(kinds[1], '___end') == 5 and type(rawget(kinds[3], '___end'))"
        " == 'function' and rawget(kinds[3], '___end') == rawget(kinds[4], '___end')",
        "kinds[4].Scripted = 7 return type(Test.Widget.Scripted) == 'function' and rawget(kinds[4], 'Scripted') == 7"
        " and rawget(kinds[3], 'Scripted') == Test.Widget.Scripted",
        "return getmetatable(Test.Widget(1)).Missing == nil",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        EXPECT_TRUE(Run(String(prelude) + script).Returned().ToBool()) << m_log.Text();
    }
}

// A class's handle and record metatables hold what they would had they been made with its class table, whenever a
// value or a look-up first asks for them: the members as published (not a script's later store into the class
// table), the members still waiting, the handlers and the name. Each case starts from a fresh state.
TEST_F(LuaScripter, ClassMetatablesMadeLaterHoldWhatTheClassTableHad)
{
    const char* scripts[] = {
        // Replaced on the class table before any handle exists: handles keep the published function.
        "local f = Test.Widget.Add Test.Widget.Add = 5 local w = Test.Widget(2)"
        " return Test.Widget.Add == 5 and rawget(getmetatable(w), 'Add') == f and w:Add(3) == 5",
        // A waiting member written on the class table: published into the others first.
        "Test.Widget.Describe = 5 local w = Test.Widget(1)"
        " return Test.Widget.Describe == 5 and type(rawget(getmetatable(w), 'Describe')) == 'function'",
        // A value stored raw under a waiting name stays on the class table alone; handles still publish theirs.
        "rawset(Test.Widget, 'Act', 9) for _ in pairs(Test.Widget) do end local w = Test.Widget(1)"
        " return Test.Widget.Act == 9 and type(getmetatable(w).Act) == 'function'",
        // Members published by a walk are the same values in a metatable made afterwards.
        "for _ in pairs(Test.Widget) do end local m = getmetatable(Test.Widget(1))"
        " return rawget(m, 'Describe') == rawget(Test.Widget, 'Describe') and m.Pair == Test.Widget.Pair",
        // Members published through a handle reach a metatable made afterwards and the class table alike.
        "local d = getmetatable(Test.Widget(1)).Describe local r = debug.getregistry()"
        " return type(d) == 'function' and Test.Widget.Describe == d and rawget(r.Class__WeakPtr__Test__Widget,"
        " 'Describe') == d and rawget(r.Class__NewCPtr__Test__Widget, 'Describe') == d",
        // Asked for by name before any value: the one table values get later, with its name and handlers.
        "local s = debug.getregistry().Class__StrongPtr__Test__Widget"
        " return s.__name == 'Test.Widget' and getmetatable(Test.Widget(1)) == s"
        " and type(rawget(s, '__gc')) == 'function' and type(rawget(s, '__eq')) == 'function'",
        "local w = debug.getregistry().Class__WeakPtr__Test__Widget"
        " return w.__name == 'Test.Widget' and type(rawget(w, '__index')) == 'function'",
        // A walk of the registry finds every kind of every class.
        "local seen = {} for k in pairs(debug.getregistry()) do seen[k] = true end"
        " return seen.Class__CPtr__Test__Widget and seen.Class__NewCPtr__Test__Widget"
        " and seen.Class__StrongPtr__Test__Widget and seen.Class__WeakPtr__Test__Widget or false",
        // Handles compare by object, whichever pushes made their metatable.
        "local a = Test.Widget(1) return a == a and a ~= Test.Widget(1) and tostring(a):find('Test') ~= nil",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        LuaFixture::TearDown();
        LuaFixture::SetUp();
        EXPECT_TRUE(Run(script).Returned().ToBool()) << m_log.Text();
    }
}

// The engine's own look-up of a class metatable by kind finds the one a script's look-up by name finds, made on
// that first look-up whichever kind it names, and whichever kinds were made before it.
TEST_F(LuaScripter, EngineLookUpsOfEachKindFindTheRegisteredMetatable)
{
    const char* const prefixes[]
        = { QEN::kLuaCPtrPrefix, QEN::kLuaNewCPtrPrefix, QEN::kLuaStrongPtrPrefix, QEN::kLuaWeakPtrPrefix };
    for (const char* first : prefixes) {
        SCOPED_TRACE(first);
        LuaFixture::TearDown();
        LuaFixture::SetUp();
        ASSERT_TRUE(Run("return Test.Widget ~= nil").Returned().ToBool()) << m_log.Text();
        const StrongPtr<Root::APINode> type = Node("Test.Widget");
        ASSERT_TRUE(type);
        lua_State* state = State();
        // The kind named first, then all four in turn: each the registry's table of that name.
        for (const char* prefix : { first, prefixes[0], prefixes[1], prefixes[2], prefixes[3] }) {
            const String name = String(prefix) + "Test__Widget";
            ASSERT_EQ(QEN::LuaPushClassMetatable(state, prefix, *type), LUA_TTABLE) << name;
            ASSERT_EQ(lua_getfield(state, -1, "__name"), LUA_TSTRING) << name;
            EXPECT_EQ(String(lua_tostring(state, -1)), "Test.Widget");
            lua_pop(state, 1);
            luaL_getmetatable(state, name.c_str());
            EXPECT_TRUE(lua_rawequal(state, -1, -2)) << name;
            lua_settop(state, 0);
        }
    }
}

namespace {

// The scripter's allocator as if memory ran out once the budget it points at is spent: refused while Lua's own frames
// are innermost; under an engine frame taken all the same, the shortage noted for the entry to raise.
void* BudgetedAllocate(void* data, void* block, size_t oldSize, size_t size)
{
    auto* budget = static_cast<int*>(data);
    if (size > 0 && (!block || size > oldSize)) {
        if (*budget <= 0) {
            if (!QEN::tLuaFrames.native)
                return nullptr;
            QEN::tLuaFrames.shortage = true;
        } else {
            --*budget;
        }
    }
    return QEN::LuaScripterAllocate(nullptr, block, oldSize, size);
}

// Pushes the metatable of the prefix (light userdata 2) for the class node (light userdata 1).
int PushKindMetatable(lua_State* state)
{
    const auto* type = static_cast<const Root::APINode*>(lua_touserdata(state, 1));
    const auto* prefix = static_cast<const char*>(lua_touserdata(state, 2));
    QEN::LuaPushClassMetatable(state, prefix, *type);
    return 1;
}

bool RawRegistered(lua_State* state, const String& name)
{
    lua_pushstring(state, name.c_str());
    const bool found = lua_rawget(state, LUA_REGISTRYINDEX) != LUA_TNIL;
    lua_pop(state, 1);
    return found;
}

} // namespace

// Memory running out while a class metatable is made, at each step in turn: the engine's frames finish it whole, the
// script's call fails with Lua's memory error, and values and look-ups by name all get that one metatable.
TEST_F(LuaScripter, AClassMetatableWhoseMakingFailsIsMadeWholeLater)
{
    for (const char* prefix : { QEN::kLuaNewCPtrPrefix, QEN::kLuaStrongPtrPrefix, QEN::kLuaWeakPtrPrefix }) {
        SCOPED_TRACE(prefix);
        LuaFixture::TearDown();
        LuaFixture::SetUp();
        ASSERT_TRUE(Run("return Test.Widget.Describe() == 'widget'").Returned().ToBool()) << m_log.Text();
        const StrongPtr<Root::APINode> type = Node("Test.Widget");
        const String name = String(prefix) + "Test__Widget";
        lua_State* state = State();
        ASSERT_FALSE(RawRegistered(state, name));
        void* data = nullptr;
        const lua_Alloc allocate = lua_getallocf(state, &data);
        int failures = 0;
        bool made = false;
        for (int budget = 0; budget < 400 && !made; ++budget) {
            int left = budget;
            lua_setallocf(state, BudgetedAllocate, &left);
            lua_pushcfunction(state, QEN::LuaEntry<PushKindMetatable>);
            lua_pushlightuserdata(state, type.Ptr());
            lua_pushlightuserdata(state, const_cast<char*>(prefix));
            const int status = lua_pcall(state, 2, 1, 0);
            lua_setallocf(state, allocate, data);
            made = status == LUA_OK && lua_istable(state, -1);
            if (!made) {
                ++failures;
                EXPECT_STREQ(lua_tostring(state, -1), "not enough memory") << "budget " << budget;
            }
            lua_settop(state, 0);
        }
        ASSERT_TRUE(made);
        EXPECT_GE(failures, 1);
        EXPECT_TRUE(RawRegistered(state, name));
        ASSERT_EQ(QEN::LuaPushClassMetatable(state, prefix, *type), LUA_TTABLE);
        for (const char* field : { "__name", "__call", "__index", "__newindex", "__eq", "__gc" }) {
            lua_pushstring(state, field);
            EXPECT_NE(lua_rawget(state, 1), LUA_TNIL) << field;
            lua_pop(state, 1);
        }
        luaL_getmetatable(state, name.c_str());
        EXPECT_TRUE(lua_rawequal(state, 1, 2));
        lua_settop(state, 0);
        EXPECT_TRUE(Run("local w = Test.Widget(2) return w:Add(3) == 5 and getmetatable(w).Describe() == 'widget'"
                        " and getmetatable(w) == debug.getregistry().Class__StrongPtr__Test__Widget")
                        .Returned()
                        .ToBool())
            << m_log.Text();
    }
}

// A finalizer may be the first to need a class metatable of some kind, during a collection or while the state
// closes: it gets the same whole metatable any other use would.
TEST_F(LuaScripter, FinalizersMakeTheClassMetatablesTheyFirstUse)
{
    const char* scripts[] = {
        // A value pushed and a metatable looked up by name, both first in a finalizer.
        "local _ = Test.Widget.Describe() local r = debug.getregistry() local found = {}"
        " setmetatable({}, { __gc = function() local w = Test.Widget(3) found.sum = w:Add(1)"
        " found.weak = r.Class__WeakPtr__Test__Widget end }) collectgarbage() collectgarbage()"
        " return found.sum == 4 and found.weak.__name == 'Test.Widget'"
        " and type(rawget(found.weak, '__gc')) == 'function' and found.weak == r.Class__WeakPtr__Test__Widget"
        " and getmetatable(Test.Widget(1)) == r.Class__StrongPtr__Test__Widget",
        // A member published into a metatable made in a finalizer is the class's one.
        "local r = debug.getregistry() local found = {} setmetatable({}, { __gc = function()"
        " found.describe = r.Class__NewCPtr__Test__Widget.Describe end }) collectgarbage() collectgarbage()"
        " return type(found.describe) == 'function' and found.describe == Test.Widget.Describe"
        " and rawget(r.Class__WeakPtr__Test__Widget, 'Describe') == found.describe",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        LuaFixture::TearDown();
        LuaFixture::SetUp();
        lua_State* state = State();
        ASSERT_EQ(luaL_dostring(state, script), LUA_OK) << lua_tostring(state, -1);
        EXPECT_TRUE(lua_toboolean(state, -1)) << m_log.Text();
        lua_settop(state, 0);
    }
    // While the state closes: the finalizer writes what it found into an object that outlives the state.
    LuaFixture::TearDown();
    LuaFixture::SetUp();
    StrongPtr<QEN::Abstract> keeper = Widget::Create();
    lua_State* state = State();
    ASSERT_EQ(luaL_loadstring(state,
                  "local keeper = ... local r = debug.getregistry() local _ = Test.Widget.Describe()"
                  // Set once before: the member's cache entry, a value with a finalizer, is not made while closing.
                  " keeper.Label = '' return setmetatable({}, {"
                  " __gc = function() keeper.Label = r.Class__WeakPtr__Test__Widget.__name .. ' '"
                  " .. type(rawget(r.Class__NewCPtr__Test__Widget, '__gc')) end })"),
        LUA_OK);
    QEN::LuaPushStrongPtr(state, keeper, Node("Test.Widget").Ptr());
    ASSERT_EQ(lua_pcall(state, 1, 1, 0), LUA_OK) << lua_tostring(state, -1);
    // Held by the registry, the table is finalized only when the state closes.
    luaL_ref(state, LUA_REGISTRYINDEX);
    m_context.reset();
    QEN::gEngine = nullptr;
    m_engine.reset();
    EXPECT_EQ(static_cast<Widget&>(*keeper).Label, "Test.Widget function");
}

// Publishing a class makes its class table alone; each other metatable waits for a value or a look-up of its kind.
TEST_F(LuaScripter, AClassMetatableIsMadeByTheFirstUseOfItsKind)
{
    ASSERT_TRUE(Run("return Test.Widget.Describe() == 'widget'").Returned().ToBool()) << m_log.Text();
    lua_State* state = State();
    EXPECT_TRUE(RawRegistered(state, "Class__CPtr__Test__Widget"));
    for (const char* name :
        { "Class__NewCPtr__Test__Widget", "Class__StrongPtr__Test__Widget", "Class__WeakPtr__Test__Widget" })
        EXPECT_FALSE(RawRegistered(state, name)) << name;
    ASSERT_TRUE(Run("return Test.Widget(1):Add(1) == 2").Returned().ToBool()) << m_log.Text();
    EXPECT_TRUE(RawRegistered(state, "Class__StrongPtr__Test__Widget"));
    EXPECT_FALSE(RawRegistered(state, "Class__WeakPtr__Test__Widget"));
    EXPECT_FALSE(RawRegistered(state, "Class__NewCPtr__Test__Widget"));
}

// A walk (pairs, next) or a raw read of a namespace table, a class table or metatable, the globals or the registry
// sees what the whole tree published would give: the same entries before any member is used as after.
TEST_F(LuaScripter, TablesHoldTheirWholeTreeForWalksAndRawReads)
{
    lua_State* state = State();
    // Each counts the entries its table holds now; the first pass runs before any use.
    const char* count = R"(
        local function entries(t) local n, keys = 0, {} for k in pairs(t) do n = n + 1 keys[#keys + 1] = tostring(k) end
            table.sort(keys) return n .. ':' .. table.concat(keys, ',') end
        local r = debug.getregistry()
        local seen = 0 for k in pairs(r) do if k == 'Class__StrongPtr__Test__Gadget' then seen = seen + 1 end end
        return entries(Test) .. ' | ' .. entries(Root) .. ' | ' .. entries(Test.Widget) .. ' | '
            .. entries(r.Class__StrongPtr__Test__Widget) .. ' | ' .. tostring(rawget(_G, 'Twice') ~= nil) .. ' '
            .. tostring(next(Test.Mood) ~= nil) .. ' ' .. seen)";
    ASSERT_EQ(luaL_dostring(state, count), LUA_OK) << lua_tostring(state, -1);
    const String before = lua_tostring(state, -1);
    lua_settop(state, 0);
    EXPECT_NE(before.find("Gadget"), String::npos) << before;
    EXPECT_NE(before.find("Describe"), String::npos) << before;
    EXPECT_NE(before.find("Twice"), String::npos) << before;
    EXPECT_TRUE(before.ends_with("true true 1")) << before;
    // Every member used once, the tables hold the same.
    ASSERT_EQ(DoString("local w = Test.Widget(1) local _ = w:Add(1), w.Describe, w.Scripted, Test.Widget.Describe(), "
                       "Test.Gadget(), Test.Mood.calm, Root.Twice(1), Twice(2), Root.Difficulty.beginner"),
        "")
        << m_log.Text();
    ASSERT_EQ(luaL_dostring(state, count), LUA_OK) << lua_tostring(state, -1);
    EXPECT_EQ(lua_tostring(state, -1), before);
    lua_settop(state, 0);
    // A raw read finds a member no script has used, and a value a script stored under a waiting name stays.
    EXPECT_EQ(DoString("assert(type(rawget(Test.Widget, 'Scripted')) == 'function') "
                       "rawset(Test.Gadget, 'Note', 5) assert(rawget(Test.Gadget, 'Note') == 5)"),
        "");
}

// A table of the engine's that a script gives a metatable of its own holds its whole tree from then on, as its own
// handlers are no longer asked; a script's tables, with metatables of metatables or not, are read and walked as Lua
// reads them.
TEST_F(LuaScripter, RawReadsAndWalksMakeOnlyTheEnginesTablesWhole)
{
    const char* const scripts[] = {
        "local engine = getmetatable(_G) setmetatable(_G, {}) local f = rawget(_G, 'Twice') setmetatable(_G, engine)"
        " return type(f) == 'function' and f(2) == 4",
        "local own = getmetatable(Test) setmetatable(Test, { __index = function() return 'guard' end })"
        " local mood = rawget(Test, 'Mood') setmetatable(Test, own) return type(mood) == 'table' and mood.angry == 1",
        "local Base = {} Base.__index = Base local Derived = setmetatable({}, Base) Derived.__index = Derived"
        " local o = setmetatable({ a = 1 }, Derived) local n = 0 for k, v in pairs(o) do n = n + v end"
        " return rawget(o, 'a') == 1 and rawget(o, 'b') == nil and next(o) == 'a' and next(o, 'a') == nil and n == 1",
        "local t = setmetatable({ 1, 2, x = 3 }, {}) local n = 0 for k, v in next, t do n = n + v end"
        " return n == 6 and rawget(t, 'y') == nil and rawget(t, 2) == 2",
        "return rawget(Test, 'Mood') ~= nil and next(Root) ~= nil and rawget(debug.getregistry(), 'Namespace_Test') == "
        "Test",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        EXPECT_TRUE(Run(script).Returned().ToBool()) << m_log.Text();
        EXPECT_FALSE(m_context->mFailed) << m_log.Text();
    }
}

TEST_F(LuaScripter, GlobalsHoldNamespacesClassTablesAndRootFunctions)
{
    QEN::ScriptContext& context = Run("return type(Root) == 'table' and " QEN_LUA_KIND "(Test.Widget)"
                                      " == 'Class__CPtr__Test__Widget' and Twice(4) == 8 and Root.Twice(5) == 10"
                                      " and Test.Mood.angry == 1 and rawget(_G, 'Test') ~= nil");
    EXPECT_TRUE(context.Returned().ToBool()) << m_log.Text();
    EXPECT_FALSE(context.mFailed);
}

// A namespace's functions, enumerations and constants are plain fields of its table whichever way a script first
// meets them: a read (also from a coroutine), a write, or the enumeration's metatable asked for by name.
TEST_F(LuaScripter, NamespaceMembersAreThePlainFieldsOfTheirTable)
{
    const char* scripts[] = {
        "local f = coroutine.wrap(function() return Root.Twice end)()"
        " return f(3) == 6 and rawget(Root, 'Twice') == f and Root.Twice == f",
        "local m = Test.Mood return rawget(Test, 'Mood') == m and m.angry == 1 and Test.Mood == m"
        " and getmetatable(m).__name == 'Test.Mood'",
        "return debug.getregistry().Enum__Root__Difficulty == rawget(Root, 'Difficulty')"
        " and Root.Difficulty.intermediate == 1",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        EXPECT_TRUE(Run(script).Returned().ToBool()) << m_log.Text();
    }
}

TEST_F(LuaScripter, AValueWrittenOverANamespaceMemberReplacesIt)
{
    QEN::ScriptContext& context = Run("Test.Mood = 7 Root.Twice = 'twice'"
                                      " return Test.Mood == 7 and rawget(Test, 'Mood') == 7 and Root.Twice == 'twice'"
                                      " and Twice(2) == 4");
    EXPECT_TRUE(context.Returned().ToBool()) << m_log.Text();
    EXPECT_FALSE(context.mFailed);
}

// The global of a function of Root is the same plain field whichever way a script first meets it: a read (also from a
// coroutine) or a write, which replaces it.
TEST_F(LuaScripter, RootFunctionGlobalsAreThePlainFieldsOfTheGlobals)
{
    EXPECT_TRUE(Run("local f = coroutine.wrap(function() return Twice end)()"
                    " return f(3) == 6 and rawget(_G, 'Twice') == f and Twice == f")
                    .Returned()
                    .ToBool())
        << m_log.Text();
    QEN::ScriptContext& context
        = Run("Twice = 7 return Twice == 7 and rawget(_G, 'Twice') == 7 and Root.Twice(2) == 4");
    EXPECT_TRUE(context.Returned().ToBool()) << m_log.Text();
    EXPECT_FALSE(context.mFailed);
}

// A function's closures hold their data by a light pointer, one record per function that the namespace's entry and
// the global share, so that the collector has no userdata of theirs to mark or sweep.
TEST_F(LuaScripter, FunctionClosuresShareOneRecordHeldByALightPointer)
{
    ASSERT_TRUE(Run("return Root.Twice(3) == 6 and Twice(4) == 8").Returned().ToBool()) << m_log.Text();
    lua_State* state = State();
    const void* records[2] = {};
    for (int i = 0; i < 2; ++i) {
        lua_getglobal(state, "Root");
        if (i == 0)
            lua_getfield(state, -1, "Twice");
        else
            lua_getglobal(state, "Twice");
        ASSERT_EQ(lua_type(state, -1), LUA_TFUNCTION);
        ASSERT_NE(lua_getupvalue(state, -1, 1), nullptr);
        EXPECT_EQ(lua_type(state, -1), LUA_TLIGHTUSERDATA);
        records[i] = lua_touserdata(state, -1);
        lua_settop(state, 0);
    }
    EXPECT_NE(records[0], nullptr);
    EXPECT_EQ(records[0], records[1]);
}

// The whole state is walked from the registry and the globals (every table, its metatable, each table made whole by
// pairs): the names of the secret namespace and its function are nowhere, while the visible ones are found. The
// names are spelt in pieces, so that the cache of compiled rows does not hold them.
TEST_F(LuaScripter, SecretNodesNeverReachLua)
{
    lua_State* state = State();
    ASSERT_EQ(luaL_dostring(state, R"(
        local secret, hidden = 'Sec' .. 'ret', 'Hid' .. 'den'
        local seen, names, queue, walked = {}, {}, { debug.getregistry(), _G }, 0
        while #queue > 0 and walked < 100000 do
            local t = table.remove(queue)
            walked = walked + 1
            if not seen[t] then
                seen[t] = true
                local meta = debug.getmetatable(t)
                if type(meta) == 'table' then queue[#queue + 1] = meta end
                for k, v in pairs(t) do
                    if type(k) == 'string' then names[k] = true end
                    if type(v) == 'table' then queue[#queue + 1] = v end
                end
            end
        end
        local found = {}
        for name in pairs(names) do
            if name:find(secret, 1, true) or name:find(hidden, 1, true) then found[#found + 1] = name end
        end
        table.sort(found)
        return table.concat(found, ',') .. '|' .. tostring(names.Widget and names.Twice and names.Mood
            and names.Class__WeakPtr__Test__Widget and names.Namespace_Test and names.Describe and true))"),
        LUA_OK)
        << lua_tostring(state, -1);
    EXPECT_STREQ(lua_tostring(state, -1), "|true") << m_log.Text();
    lua_settop(state, 0);
    // Read through its parent, the secret namespace holds nothing a script could call.
    EXPECT_TRUE(Run("local s = Test['Sec' .. 'ret'] return s == nil or s['Hid' .. 'den'] == nil").Returned().ToBool())
        << m_log.Text();
}

TEST_F(LuaScripter, RegisteringTheTreeTwiceChangesNothingVisible)
{
    lua_State* state = State();
    luaL_getmetatable(state, "Class__StrongPtr__Test__Widget");
    const void* before = lua_topointer(state, -1);
    lua_settop(state, 0);
    m_engine->RegisterType(QEN::gAPI->GetRoot());
    luaL_getmetatable(state, "Class__StrongPtr__Test__Widget");
    EXPECT_EQ(lua_topointer(state, -1), before);
    lua_settop(state, 0);
    EXPECT_TRUE(Run("return Test.Widget.Describe() == 'widget'").Returned().ToBool()) << m_log.Text();
    EXPECT_EQ(lua_gettop(state), 0);
}

TEST_F(LuaScripter, NullIsAnEmptyAbstractHandle)
{
    QEN::ScriptContext& context = Run("return " QEN_LUA_KIND "(null) == 'Class__StrongPtr__Abstract'"
                                      " and null == null and getmetatable(null).__name == 'null'");
    EXPECT_TRUE(context.Returned().ToBool()) << m_log.Text();
    Run("local x = null.Anything");
    EXPECT_TRUE(m_context->mFailed);
}

// An object handed to Lua typed only as Abstract is released once Lua has collected its value. Its handles share
// null's metatable, named so; the engine's messages name it by its class.
TEST_F(LuaScripter, AbstractHandlesReleaseTheirObjectWhenCollected)
{
    QEN::StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    QEN::LuaPushStrongPtr(State(), object, QEN::gAPI->mAbstract.Ptr());
    ASSERT_EQ(luaL_getmetafield(State(), -1, "__name"), LUA_TSTRING);
    EXPECT_EQ(String(lua_tostring(State(), -1)), "null");
    lua_pop(State(), 1);
    EXPECT_EQ(QEN::LuaFoundName(State(), -1), "Abstract");
    EXPECT_EQ(object.UseCount(), 2);
    lua_settop(State(), 0);
    lua_gc(State(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(object.UseCount(), 1);
    EXPECT_FALSE(m_log.Contains(Enum_LogLevel::E_Error, "Invalid instance destruction.")) << m_log.Text();
}

TEST_F(LuaScripter, ReturnedValueKeepsItsTypeOrTheNodesType)
{
    EXPECT_EQ(Run("return 7").Returned().Get_Type(), QEN::gAPI->mLong);
    EXPECT_EQ(Run("return 2.5").Returned().ToDouble(), 2.5);
    EXPECT_EQ(Run("return 'x'").Returned().Get_String(), "x");
    // A function node with a declared type reads the result into that type.
    QEN::ScriptContext& typed = Run("return 7.0", Node("Root.Twice"));
    EXPECT_EQ(typed.Returned().Get_Type(), QEN::gAPI->mInt);
    EXPECT_EQ(typed.Returned().Get_Int(), 7);
}

TEST_F(LuaScripter, TwoResultsAreAStackErrorAndLeaveTheStackAsItWas)
{
    const int before = lua_gettop(State());
    QEN::ScriptContext& context = Run("return 1, 2");
    EXPECT_TRUE(context.Returned().IsEmpty());
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua stack error.")) << m_log.Text();
    EXPECT_EQ(lua_gettop(State()), before);
}

// Lua's message with the script's name and the source's line, as lua5.3 gives it for a file.
TEST_F(LuaScripter, ErrorsAreLoggedWithTheScriptsNameAndLine)
{
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        { "error('boom')", "Lua error: (Script):1: boom" },
        { "error({})", "Lua error: Unknown error." },
        { "local b = 1\nlocal a = nil + 1", "Lua error: (Script):2: attempt to perform arithmetic on a nil value" },
        { "return Root.Twice(1, 2)",
            "Lua error: (Script):1: Function 'Root::Func_Twice' expected 1 argument(s), but 2 was provided." },
        { "error('bare', 0)", "Lua error: bare" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_log.Clear();
        QEN::ScriptContext& context = Run(c.code);
        EXPECT_TRUE(context.mFailed);
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.message)) << m_log.Text();
        EXPECT_TRUE(context.Returned().IsEmpty());
    }
}

TEST_F(LuaScripter, LocalsArePublishedForTheRunAndWithdrawnAfter)
{
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "seen = value * 2\nvalue = 11\nreturn value";
    QEN::ScriptContext context(m_engine.get(), nullptr, nullptr, script, nullptr);
    context.Local("value") = Root::Variant(int64_t(21));
    m_engine->RunScript(script, context);
    EXPECT_EQ(context.Returned().ToInt(), 11) << m_log.Text();
    // A finished run removes its locals without copying them back; "seen" is no variable at all.
    EXPECT_EQ(context.FindLocal("value")->ToInt(), 21);
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Variable does not exist: seen")) << m_log.Text();
    lua_State* state = State();
    lua_pushglobaltable(state);
    lua_pushliteral(state, "value");
    EXPECT_EQ(lua_rawget(state, -2), LUA_TNIL);
    lua_settop(state, 0);
}

// One script object whose text changes between runs runs each text as written, and a text run again (by this
// script or another) gives the same result; an invalid text reports its error on every run.
TEST_F(LuaScripter, AScriptRunsTheTextItHoldsAtEachRun)
{
    struct Case {
        const char* code;
        int64_t result;
        const char* error;
    };
    const char* const noEnd = "Lua error: (Script):2: 'end' expected (to close 'if' at line 1) near <eof>";
    const Case cases[] = {
        { "local a = 2\nreturn a * 3", 6, nullptr },
        { "local a = 2\nreturn a * 4", 8, nullptr },
        { "local a = 2\nreturn a * 3", 6, nullptr },
        { "if true then\nreturn 1", 0, noEnd },
        { "if true then\nreturn 1", 0, noEnd },
        { "return 5\n", 5, nullptr },
        { "return 5", 5, nullptr },
    };
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    StrongPtr<Root::Script> other = Root::Script::Func__New();
    for (const StrongPtr<Root::Script>& runner : { script, other }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            m_log.Clear();
            runner->Code = c.code;
            QEN::ScriptContext context(m_engine.get(), nullptr, nullptr, runner, nullptr);
            m_engine->RunScript(runner, context);
            if (c.error) {
                EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.error)) << m_log.Text();
            } else {
                EXPECT_FALSE(context.mFailed) << m_log.Text();
                EXPECT_EQ(context.Returned().ToInt(), c.result) << m_log.Text();
            }
        }
    }
}

TEST_F(LuaScripter, ALocalNamedLikeAGlobalWarnsAboutTheConflict)
{
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "return Test ~= nil";
    QEN::ScriptContext context(m_engine.get(), nullptr, nullptr, script, nullptr);
    context.Local("print") = Root::Variant(int64_t(1));
    m_engine->RunScript(script, context);
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Warning, "Variable name conflict: print")) << m_log.Text();
}

// A declared local starts as nil whether the run already held a value of that name or not, and an empty variable
// takes no global's place: a local is Lua's own, named like a global or not.
TEST_F(LuaScripter, DeclaredLocalsStartAsNilAndEmptyVariablesLeaveNoGlobal)
{
    struct Case {
        const char* code;
        const char* preset; // a context variable holding 5 under this name
        const char* empty; // a context variable left empty under this name
        const char* conflict; // the global the run hides, with a warning
    };
    const Case cases[] = {
        { "local fresh\nreturn fresh == nil", nullptr, nullptr, nullptr },
        { "local held\nreturn held == nil", "held", nullptr, nullptr },
        { "local a, b = 1\nreturn a == 1 and b == nil", "b", nullptr, nullptr },
        { "return rawget(_G, 'hollow') == nil and hollow == nil", nullptr, "hollow", nullptr },
        { "local kept\nreturn kept == nil and rawget(_G, 'kept') == 1", nullptr, nullptr, nullptr },
        { "return rawget(_G, 'stored') == 1", nullptr, "stored", nullptr },
    };
    ASSERT_EQ(DoString("rawset(_G, 'kept', 1) rawset(_G, 'stored', 1)"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_log.Clear();
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = c.code;
        QEN::ScriptContext context(m_engine.get(), nullptr, nullptr, script, nullptr);
        if (c.preset)
            context.Local(c.preset) = Root::Variant(int64_t(5));
        if (c.empty)
            context.Local(c.empty);
        m_engine->RunScript(script, context);
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        EXPECT_TRUE(context.Returned().ToBool()) << m_log.Text();
        EXPECT_EQ(m_log.Text().find("Variable name conflict") != String::npos, c.conflict != nullptr) << m_log.Text();
        if (c.conflict)
            EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Warning, String("Variable name conflict: ") + c.conflict))
                << m_log.Text();
    }
}

// A run's variables are its own: found before the globals (whatever a script sets there), one value each, seen by the
// functions the run makes, and never among the globals; the run changes no variable it was given.
TEST_F(LuaScripter, RunVariablesAreTheRunsOwnAndLeaveTheGlobalsAlone)
{
    // Each script returns true when it saw the variables so.
    const char* const cases[] = {
        "return number == 21 and widget.Count == 4 and rawequal(widget, widget)",
        "return rawget(_G, 'number') == nil and rawequal(_ENV, _G) and rawget(_ENV, 'number') == nil and number == 21",
        "number = 7\nreturn number == 7 and rawget(_G, 'number') == nil",
        "rawset(_G, 'number', 3)\nlocal seen = number\nrawset(_G, 'number', nil)\nreturn seen == 21",
        "local number = 4\nreturn number == 4",
        "local a = widget\nlocal b = widget\nreturn rawequal(a, b) and a == b",
        "widget.Count = 9\nlocal kept = widget\nreturn kept.Count == 9 and rawequal(kept, widget)",
        "return (function() return number + 1 end)() == 22",
        ("local engine = getmetatable(_G)\nsetmetatable(_G, { __index = function() return 'guard' end })\n"
         "local seen = number\nsetmetatable(_G, engine)\nreturn seen == 21"),
        "empty = 5\nreturn empty == 5",
    };
    for (const char* code : cases) {
        SCOPED_TRACE(code);
        m_log.Clear();
        StrongPtr<Widget> widget = QEN::StaticCast<Widget>(Widget::Create());
        widget->Count = 4;
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = code;
        QEN::ScriptContext context(m_engine.get(), nullptr, nullptr, script, nullptr);
        context.Local("number") = Root::Variant(int64_t(21));
        context.Local("widget") = Root::Variant(StrongPtr<QEN::Abstract>(widget));
        context.Local("empty");
        m_engine->RunScript(script, context);
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        EXPECT_TRUE(context.Returned().ToBool()) << m_log.Text();
        EXPECT_EQ(context.FindLocal("number")->ToInt(), 21);
        EXPECT_EQ(context.FindLocal("widget")->Get_Pointer().Ptr(), widget.Ptr());
        EXPECT_EQ(m_log.Text().find("Variable name conflict"), String::npos) << m_log.Text();
        EXPECT_EQ(DoString("assert(rawget(_G, 'number') == nil and rawget(_G, 'widget') == nil "
                           "and rawget(_G, 'empty') == nil and getmetatable(_G) ~= nil)"),
            "");
    }
}

TEST_F(LuaScripter, ScopeVariablesAreReadAndWrittenThroughTheGlobalsTable)
{
    m_engine->GetScope("App");
    Root::InstanceValue(m_engine->GetScope("App"), "score") = Root::Variant(int32_t(5));
    QEN::ScriptContext& context = Run("score = score + 1\nreturn score");
    EXPECT_EQ(context.Returned().ToInt(), 6) << m_log.Text();
    EXPECT_EQ(Root::FindInstanceValue(m_engine->GetScope("App"), "score")->Get_Int(), 6);
}

TEST_F(LuaScripter, ReadingAnUndefinedGlobalGivesNilAndLogs)
{
    QEN::ScriptContext& context = Run("return nothing == nil");
    EXPECT_TRUE(context.Returned().ToBool());
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Variable does not exist: nothing")) << m_log.Text();
}

TEST_F(LuaScripter, DefinedVariablesAreGlobalsUntilUndefinedWithCopyBack)
{
    Root::Variant value(int64_t(55));
    Scripter().DefineVariable("global1", true, value, false);
    Run("global1 = 45");
    Scripter().UndefineVariable("global1", true, true, value);
    EXPECT_EQ(value.ToInt(), 45);
    EXPECT_EQ(value.Get_Type(), QEN::gAPI->mLong);
    EXPECT_EQ(DoString("assert(rawget(_G, 'global1') == nil)"), "");
}

TEST_F(LuaScripter, KeywordNamesAreEscaped)
{
    EXPECT_EQ(Scripter().ToScriptIdentifier("end"), "___end");
    EXPECT_EQ(Scripter().ToScriptIdentifier("goto"), "___goto");
    EXPECT_EQ(Scripter().ToScriptIdentifier("End"), "End");
    EXPECT_EQ(Scripter().ToScriptIdentifier("ending"), "ending");
    EXPECT_EQ(Scripter().FromScriptIdentifier("___end"), "end");
    EXPECT_EQ(Scripter().FromScriptIdentifier("___x"), "x");
    EXPECT_EQ(Scripter().FromScriptIdentifier("__end"), "__end");
}

} // namespace LuaTest

namespace LuaTest {

// The real Root description published to Lua: the shapes the engine's self-test relies on.
TEST(LuaScripterRootTree, PublishesTheRootDescription)
{
    QEN::LogCapture log;
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    std::ifstream file(QENTest::SourceFolder() + "/API/Root/Root.xml");
    std::stringstream text;
    text << file.rdbuf();
    QEN::gAPI->ReadPluginText(text.str());
    QEN::gAPI->ResolveIntrinsics();
    {
        QEN::Engine engine;
        engine.RegisterType(QEN::gAPI->GetRoot());
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = "return " QEN_LUA_KIND "(Root.Text) == 'Class__CPtr__Root__Text'"
                       " and type(PluginInit) == 'function' and type(Root.Text.ValidateEmail) == 'function'"
                       " and Root.Difficulty.intermediate == 1"
                       " and Root.Difficulty.intermediate == Root.Difficulty.intermediate"
                       " and Root.Difficulty.beginner ~= Root.Difficulty.intermediate"
                       // A class's enumeration asked for by its metatable's name before any read of it.
                       " and debug.getregistry().Enum__Root__Text__Units == Root.Text.Units"
                       " and rawget(Root.Text, 'Units') == Root.Text.Units and Root.Text.Units.Memory_kB == 3";
        QEN::ScriptContext context(&engine, nullptr, nullptr, script, nullptr);
        engine.RunScript(script, context);
        EXPECT_TRUE(context.Returned().ToBool()) << log.Text();
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    QEN::Abstract::sType.reset();
    QEN::gAPI.reset();
    Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
}

// Outside a pause the script's protected calls answer as Lua's own: results, errors, message handlers, a coroutine
// that yields through them and one that fails.
TEST_F(LuaScripter, ProtectedCallsAnswerAsLuasOwnWithoutAPause)
{
    const char* const checks[] = {
        "local r = table.pack(pcall(function(a, b) return a + b, a * b end, 2, 3)) "
        "assert(r.n == 3 and r[1] == true and r[2] == 5 and r[3] == 6)",
        "local ok, m = pcall(error, 'boom', 0) assert(ok == false and m == 'boom')",
        "local ok, m = pcall(error, {code = 7}) assert(ok == false and m.code == 7)",
        "local ok, m = pcall(nil) assert(ok == false and m:find('attempt to call'))",
        "assert(select('#', pcall(function() end)) == 1)",
        "local ok, m = xpcall(error, function(e) return 'handled ' .. e end, 'x', 0) "
        "assert(ok == false and m == 'handled x')",
        "local r = table.pack(xpcall(function(a) return a, 'b' end, print, 'a')) "
        "assert(r.n == 3 and r[1] == true and r[2] == 'a' and r[3] == 'b')",
        "local ok, m = pcall(xpcall) assert(ok == false)",
        "local co = coroutine.create(function(a) local ok, v = pcall(coroutine.yield, a + 1) "
        "local ok2, w = xpcall(function() return coroutine.yield(v * 2) end, print) return ok, v, ok2, w end) "
        "local _, first = coroutine.resume(co, 1) local _, second = coroutine.resume(co, 10) "
        "local r = table.pack(coroutine.resume(co, 30)) "
        "assert(first == 2 and second == 20 and r[1] and r[2] == true and r[3] == 10 and r[4] == true and r[5] == 30)",
        "local ok, m = coroutine.resume(coroutine.create(function() error('inside', 0) end)) "
        "assert(ok == false and m == 'inside')",
        "local ok, m = coroutine.resume(coroutine.create(function() end)) assert(ok == true and m == nil)",
    };
    for (const char* check : checks) {
        SCOPED_TRACE(check);
        EXPECT_EQ(DoString(check), "");
    }
}

namespace {

// Lua's allocator as Lua calls it, for blocks of Lua's own.
void* Resize(void* block, size_t oldSize, size_t size)
{
    return QEN::LuaScripterAllocate(nullptr, block, block ? oldSize : LUA_TUSERDATA, size);
}

unsigned char Pattern(size_t at)
{
    return static_cast<unsigned char>(at * 7 + 3);
}

} // namespace

// Blocks the allocator keeps for reuse: every request is a block it may write whole (the sanitizer build checks the
// bounds) whichever block of its size it gets back, and a resize keeps the bytes the block held.
TEST(LuaScripterAllocate, EveryBlockHoldsItsSizeAndAResizeKeepsItsBytes)
{
    // Past the largest block a slab holds, into malloc's.
    constexpr size_t kMost = 1100;
    for (size_t size = 1; size <= kMost; ++size) {
        SCOPED_TRACE(size);
        // Given back, then taken again by each request up to a heap step larger.
        for (size_t request = size; request <= size + 16; ++request) {
            auto* block = static_cast<unsigned char*>(Resize(nullptr, 0, request));
            ASSERT_NE(block, nullptr);
            std::fill(block, block + request, static_cast<unsigned char>(request));
            Resize(block, request, 0);
        }
    }
    // Grown a byte at a time, then shrunk, the block keeps what it held.
    unsigned char* block = nullptr;
    size_t held = 0;
    std::vector<size_t> sizes;
    for (size_t size = 1; size <= kMost; ++size)
        sizes.push_back(size);
    for (size_t size = kMost - 1; size >= 1; --size)
        sizes.push_back(size);
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        block = static_cast<unsigned char*>(Resize(block, held, size));
        ASSERT_NE(block, nullptr);
        for (size_t at = 0; at < std::min(held, size); ++at)
            ASSERT_EQ(block[at], Pattern(at)) << at;
        for (size_t at = 0; at < size; ++at)
            block[at] = Pattern(at);
        held = size;
    }
    Resize(block, held, 0);
}

// Blocks given back on another thread than the one that took them, while it runs and after it has ended: each keeps
// its bytes until it goes, and the blocks taken after them are whole (the sanitizer build checks both).
TEST(LuaScripterAllocate, BlocksGoBackFromAnyThread)
{
    constexpr size_t kCount = 3000;
    const size_t sizes[] = { 24, 72, 216, 720, 1032 };
    auto take = [&](std::vector<std::pair<unsigned char*, size_t>>& blocks) {
        for (size_t index = 0; index < kCount; ++index) {
            const size_t size = sizes[index % std::size(sizes)];
            auto* block = static_cast<unsigned char*>(Resize(nullptr, 0, size));
            ASSERT_NE(block, nullptr);
            std::fill(block, block + size, Pattern(index));
            blocks.emplace_back(block, size);
        }
    };
    auto giveBack = [](std::vector<std::pair<unsigned char*, size_t>>& blocks) {
        for (size_t index = 0; index < blocks.size(); ++index) {
            auto [block, size] = blocks[index];
            for (size_t at = 0; at < size; ++at)
                ASSERT_EQ(block[at], Pattern(index)) << index;
            Resize(block, size, 0);
        }
        blocks.clear();
    };
    std::vector<std::pair<unsigned char*, size_t>> mine;
    std::vector<std::pair<unsigned char*, size_t>> theirs;
    take(mine);
    std::thread([&] {
        giveBack(mine);
        take(theirs);
    }).join();
    // Taken again here: the blocks given back there come back to this thread's slabs.
    take(mine);
    giveBack(theirs);
    giveBack(mine);
}

} // namespace LuaTest
