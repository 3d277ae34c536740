// Member access and calls from Lua: properties through the glue, methods, constructors and their errors.
#include "Engine/LuaTestApi.h"

#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/LuaValues.h"
#include "Engine/Lua/Scripter.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <array>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace LuaTest {

namespace {

using QEN::StrongPtr;
using Root::APINode;
using Root::Enum_LogLevel;

} // namespace

class LuaMembers : public LuaFixture {
protected:
    // The API's owner rebuilds the widget's class: Describe is gone and Count is made again, reading 42.
    void RebuildCountWithoutDescribe()
    {
        StrongPtr<APINode> widget = Node("Test.Widget");
        const StrongPtr<APINode> oldCount = Node("Test.Widget.Count");
        const StrongPtr<APINode> oldDescribe = Node("Test.Widget.Describe");
        std::erase_if(widget->Children,
            [&](const StrongPtr<APINode>& child) { return child == oldCount || child == oldDescribe; });
        StrongPtr<APINode> count = APINode::Func__New();
        count->NodeType = int32_t(Root::Enum_APINodeType::E_property);
        count->Name = "Count";
        count->LuaCaller = [](lua_State* state, void*) {
            lua_pushinteger(state, 42);
            return 1;
        };
        widget->AddChild(count);
        Root::ClearChildNameCaches(widget);
    }
};

TEST_F(LuaMembers, ScriptsReadAndSetPropertiesOfEachKind)
{
    QEN::ScriptContext& context = Run(R"(
        local w = Test.Widget()
        w.Count = 3
        w.Scale = 2.5
        w.Label = "lamp"
        w.Enabled = true
        local other = Test.Widget(9)
        w.Peer = other
        return w.Count == 3 and w.Scale == 2.5 and w.Label == "lamp" and w.Enabled == 1
            and w.Peer.Count == 9 and w.Peer == other and w ~= other and math.type(w.Count) == "integer")");
    EXPECT_FALSE(context.mFailed) << m_log.Text();
    EXPECT_TRUE(context.Returned().ToBool()) << m_log.Text();
}

// Members are remembered per class after their first use; a member the API's owner rebuilds (removed, made again
// under its name, as a resource's class is updated) is found afresh even while the old node lives on.
TEST_F(LuaMembers, AMemberRebuiltAfterItsFirstUseIsFoundAfresh)
{
    // The widget is kept as a raw global: assigned names are engine variables otherwise.
    ASSERT_EQ(
        DoString("local w = Test.Widget(4) rawset(_G, 'w', w) assert(w.Count == 4 and w.Count == 4 and w.Describe)"),
        "");
    const StrongPtr<APINode> oldCount = Node("Test.Widget.Count");
    const StrongPtr<APINode> oldDescribe = Node("Test.Widget.Describe");
    RebuildCountWithoutDescribe();
    EXPECT_EQ(DoString("local w = rawget(_G, 'w') assert(w.Count == 42, tostring(w.Count))"), "") << m_log.Text();
    m_log.Clear();
    EXPECT_EQ(DoString("local w = rawget(_G, 'w') assert(w.Describe == nil)"), "");
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "\"Describe\" is not a member of \"Widget\".")) << m_log.Text();
}

// Getters and methods read again and again are found by their key's address: a rebuilt member and another library's
// userdata given the class's metatable are still checked on every read.
TEST_F(LuaMembers, MembersReadOftenAreCheckedOnEveryRead)
{
    ASSERT_EQ(DoString(R"(
        local w = Test.Widget(4) rawset(_G, 'w', w)
        for i = 1, 3 do assert(w.Count == 4 and w.Describe and w:Add(0) == 4) end)"),
        "")
        << m_log.Text();
    m_log.Clear();
    EXPECT_EQ(DoString(R"(
        local f = io.tmpfile()
        debug.setmetatable(f, debug.getregistry()["Class__StrongPtr__Test__Widget"])
        for i = 1, 3 do assert(f.Count == nil and f.Add == nil) end
        for i = 1, 3 do assert(rawget(_G, 'w').Count == 4) end)"),
        "")
        << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Function expected instance: Test.Widget.Count"))
        << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Function expected instance: Test.Widget.Add")) << m_log.Text();
    const StrongPtr<APINode> oldCount = Node("Test.Widget.Count");
    const StrongPtr<APINode> oldDescribe = Node("Test.Widget.Describe");
    RebuildCountWithoutDescribe();
    m_log.Clear();
    EXPECT_EQ(DoString("local w = rawget(_G, 'w') for i = 1, 3 do assert(w.Count == 42 and w.Describe == nil) end"), "")
        << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "\"Describe\" is not a member of \"Widget\".")) << m_log.Text();
}

// Properties set again and again are found by their key's address as reads find them: another library's userdata
// given the class's metatable, a method's name, a member rebuilt without a setter and a value of the wrong type are
// still refused on every set.
TEST_F(LuaMembers, MembersSetOftenAreCheckedOnEverySet)
{
    ASSERT_EQ(DoString(R"(
        local w = Test.Widget(4) rawset(_G, 'w', w)
        assert(w.Describe)
        for i = 1, 3 do w.Count = i w.Label = 'lamp' .. i assert(w.Count == i and w.Label == 'lamp' .. i) end)"),
        "")
        << m_log.Text();
    m_log.Clear();
    EXPECT_EQ(DoString(R"(
        local f = io.tmpfile()
        debug.setmetatable(f, debug.getregistry()["Class__StrongPtr__Test__Widget"])
        for i = 1, 3 do f.Count = 9 end
        local w = rawget(_G, 'w')
        for i = 1, 3 do w.Describe = 1 end
        assert(w.Count == 3 and type(w.Describe) == 'function'))"),
        "")
        << m_log.Text();
    EXPECT_EQ(m_log.Count(), 6u) << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Property expected instance: Test.Widget.Count"))
        << m_log.Text();
    EXPECT_TRUE(
        m_log.Contains(Enum_LogLevel::E_Error, "Setter used on non-property. (Test.Widget.Describe is a function)"))
        << m_log.Text();
    m_log.Clear();
    EXPECT_EQ(DoString(R"(
        local w = rawget(_G, 'w')
        for i = 1, 3 do w.Label = { 1 } assert(w.Label == '') end)"),
        "")
        << m_log.Text();
    EXPECT_EQ(m_log.Count(), 3u) << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Array cannot be converted to string.")) << m_log.Text();
    const StrongPtr<APINode> oldCount = Node("Test.Widget.Count");
    RebuildCountWithoutDescribe();
    m_log.Clear();
    EXPECT_EQ(DoString(R"(
        local w = rawget(_G, 'w')
        for i = 1, 3 do
            local ok, e = pcall(function() w.Count = 5 end)
            assert(not ok and e:find("Property 'Test.Widget.Count' cannot be set.", 1, true), tostring(e))
        end
        assert(w.Count == 42))"),
        "")
        << m_log.Text();
}

// A property's write refused for its value or its object gives the same answer every time: the first write of the
// key (found by name) and each later one (found by the key's address). A value of the wrong type raises the script's
// error; a write on an emptied handle is logged. The setter sees its object and the value alone: a good write
// after the refused ones stores its value.
TEST_F(LuaMembers, ARefusedWriteGivesTheSameAnswerEveryTime)
{
    struct Case {
        const char* key;
        // EMPTIED: the write made on a handle its collector emptied.
        const char* value;
        // What each pcall of the write gives: its flag and its error.
        const char* answer;
        // The Error each write logs, if any.
        const char* logged;
    };
    const Case cases[] = {
        { "Peer", "5", "false (Script):4: Value of type 'Test.Widget' expected; found: number", nullptr },
        { "Peer", "{}", "false (Script):4: Value of type 'Test.Widget' expected; found: table", nullptr },
        { "Peer", "'w'", "false (Script):4: Value of type 'Test.Widget' expected; found: string", nullptr },
        { "Scale", "print", "false (Script):4: Value cannot be converted to a number.", nullptr },
        { "Label", "print", "false (Script):4: Value cannot be converted to a string.", nullptr },
        { "Label", "{ 1 }", "true nil", "Array cannot be converted to string." },
        { "Count", "EMPTIED", "true nil",
            "Property expected instance: Test.Widget.Count (a property of Test.Widget, set through a handle that is "
            "null)" },
        { "Label", "EMPTIED", "true nil",
            "Property expected instance: Test.Widget.Label (a property of Test.Widget, set through a handle that is "
            "null)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        m_log.Clear();
        const bool emptied = std::string(c.value) == "EMPTIED";
        // An emptied handle is written after another object's write of the key, so that the key is found by its
        // address from the first write on.
        const std::string code = std::string("local w = Test.Widget(3) local answers = {}\n")
            + (emptied ? "Test.Widget(3)." + std::string(c.key) + " = nil debug.getmetatable(w).__gc(w)\n" : "\n")
            + "for i = 1, 3 do\n"
              "  local ok, e = pcall(function() w."
            + c.key + " = " + (emptied ? "nil" : c.value)
            + " end)\n"
              "  answers[i] = tostring(ok) .. ' ' .. tostring(e)\n"
              "end\n"
              "assert(answers[1] == answers[2] and answers[2] == answers[3], table.concat(answers, '\\n'))\n"
            + (emptied ? "return answers[1]" : "w.Count = 8 return answers[1] .. ' ' .. w.Count");
        QEN::ScriptContext& context = Run(code);
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        EXPECT_EQ(context.Returned().ToString(), std::string(c.answer) + (emptied ? "" : " 8")) << m_log.Text();
        if (c.logged) {
            EXPECT_EQ(m_log.Count(), 3u) << m_log.Text();
            EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.logged)) << m_log.Text();
        } else {
            EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
        }
    }
}

TEST_F(LuaMembers, BooleansCrossAsIntegersAndAreReadAsOneOrZero)
{
    QEN::ScriptContext& context = Run(R"(
        local w = Test.Widget()
        w.Enabled = true
        local a = w.Enabled
        w.Enabled = false
        local b = w.Enabled
        w.Enabled = 1
        return a * 100 + b * 10 + w.Enabled)");
    EXPECT_EQ(context.Returned().ToInt(), 101) << m_log.Text();
}

TEST_F(LuaMembers, MethodsTakeTheirDefaultsAndCheckTheirCounts)
{
    EXPECT_EQ(Run("local w = Test.Widget(1) return w:Add(2)").Returned().ToInt(), 3) << m_log.Text();
    EXPECT_EQ(Run("local w = Test.Widget(1) return w:Add(2, 3)").Returned().ToInt(), 7) << m_log.Text();
    m_log.Clear();
    Run("local w = Test.Widget() return w:Add(1, 2, 3)");
    EXPECT_TRUE(m_context->mFailed);
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error,
        "Lua error: (Script):1: Function 'Test::Widget::Func_Add' expected 1 to 2 arguments, but 3 was provided."))
        << m_log.Text();
    m_log.Clear();
    Run("return Test.Widget.Describe(1)");
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error,
        "Lua error: (Script):1: Function 'Test::Widget::Func_Describe' expected 0 argument(s), but 1 was provided."))
        << m_log.Text();
}

TEST_F(LuaMembers, KeywordMembersAreReachedByTheirEscapedName)
{
    EXPECT_EQ(Run("local w = Test.Widget(2) return w:___end()").Returned().ToInt(), 200) << m_log.Text();
}

// Misuse of a member is logged at Error and the row goes on: a read gives nil, a write stores nothing, a table read
// as text gives the empty text. Each row returns what the next statement of the script sees.
TEST_F(LuaMembers, MemberMisuseIsLoggedAndTheRowGoesOn)
{
    struct Case {
        const char* code;
        const char* logged; // the one Error
        const char* result;
    };
    const Case cases[] = {
        { "local w = Test.Widget() return tostring(w.Colour)", "\"Colour\" is not a member of \"Widget\".", "nil" },
        { "local w = Test.Widget(7) w.Colour = 1 return w.Count", "\"Colour\" is not a member of \"Widget\".", "7" },
        { "return tostring(Test.Colour)", "\"Colour\" is not a member of \"Test\".", "nil" },
        { "local w = Test.Widget() return tostring(w[3])",
            "Attempting to access object of type \"Widget\" as if it were an array (index: \"3\").", "nil" },
        // Any key that converts to an integer: zero, a numeric text, a float of integral value.
        { "local w = Test.Widget() return tostring(w[0])",
            "Attempting to access object of type \"Widget\" as if it were an array (index: \"0\").", "nil" },
        { "local w = Test.Widget() return tostring(w['0'])",
            "Attempting to access object of type \"Widget\" as if it were an array (index: \"0\").", "nil" },
        { "local w = Test.Widget() return tostring(w['12'])",
            "Attempting to access object of type \"Widget\" as if it were an array (index: \"12\").", "nil" },
        { "local w = Test.Widget() return tostring(w[2.0])",
            "Attempting to access object of type \"Widget\" as if it were an array (index: \"2\").", "nil" },
        { "local w = Test.Widget() return tostring(w[1.5])", "\"1.5\" is not a member of \"Widget\".", "nil" },
        { "local w = Test.Widget() w.Add = 1 return type(w.Add)",
            "Setter used on non-property. (Test.Widget.Add is a function)", "function" },
        { "return tostring(Test.Widget.Count)", "Function expected instance: Test.Widget.Count", "nil" },
        { "Test.Widget.Count = 1 return 'next'", "Property expected instance: Test.Widget.Count", "next" },
        { "local w = Test.Widget() w.Label = 'lamp' w.Label = { 1 } return '[' .. w.Label .. ']'",
            "Array cannot be converted to string.", "[]" },
        { "local w = Test.Widget() w.Label = { 'a', { 'b' } } return '[' .. w.Label .. ']'",
            "Array cannot be converted to string.", "[]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        m_log.Clear();
        QEN::ScriptContext& context = Run(c.code);
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        EXPECT_EQ(context.Returned().ToString(), c.result) << m_log.Text();
        ASSERT_EQ(m_log.Count(), 1u) << m_log.Text();
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.logged)) << m_log.Text();
    }
    // A function where text is read stays the script's Lua error.
    m_log.Clear();
    Run("local w = Test.Widget() w.Label = print");
    EXPECT_TRUE(m_context->mFailed);
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua error: (Script):1: Value cannot be converted to a string."))
        << m_log.Text();
}

// A method the glue marks plain runs without the call's scopes, but its object is checked like any method's: a
// value that is no object of its class is logged and the call gives nothing.
TEST_F(LuaMembers, APlainMethodChecksItsObjectLikeAnyMethod)
{
    ASSERT_TRUE(QEN::LuaIsPlainCaller(Node("Test.Widget.end")->LuaCaller));
    StrongPtr<Gadget> gadget = QEN::NewPtr<Gadget>();
    Root::InstanceValue(m_engine->GetScope("App"), "gadget") = Root::Variant::VariantFromStrongPtr(gadget);
    EXPECT_EQ(DoString("local w = Test.Widget(3) local f = w['end'] "
                       "for i = 1, 3 do assert(f(w) == 300 and w['end'](w) == 300) end"),
        "")
        << m_log.Text();
    for (const char* object : { "5", "nil", "{}", "null", "Test.Widget().Peer", "gadget" }) {
        SCOPED_TRACE(object);
        m_log.Clear();
        // After a good call too: the class the call accepted last is no pass for another value.
        EXPECT_EQ(DoString(String("local w = Test.Widget() local f = w['end'] assert(f(w) == 0) "
                                  "assert(select('#', f(")
                      + object + ")) == 0) assert(f(w) == 0)"),
            "")
            << m_log.Text();
        ASSERT_EQ(m_log.Count(), 1u) << m_log.Text();
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Function expected instance: Test.Widget.end"))
            << m_log.Text();
    }
}

// A method's function finds its call record in a slot its state claimed, from the main thread and from a coroutine
// alike. Both reach the object they were given, and both refuse a value of another class.
TEST_F(LuaMembers, AMethodCallsTheSameObjectFromTheMainThreadAndFromACoroutine)
{
    QEN::ScriptContext& context = Run(R"(
        local w, v = Test.Widget(2), Test.Widget(10)
        local add = w.Add
        local main = add(w, 1) .. ' ' .. add(v, 1)
        local inner = coroutine.wrap(function()
            local a = w:Add(1)
            local b = add(v, 1)
            coroutine.yield(a .. ' ' .. b)
        end)()
        return main .. ' ' .. inner .. ' ' .. w:Add(1) .. ' ' .. select('#', add(5, 1)))");
    EXPECT_FALSE(context.mFailed) << m_log.Text();
    EXPECT_EQ(context.Returned().ToString(), "3 11 4 12 5 0") << m_log.Text();
    EXPECT_EQ(m_log.Count(), 1u) << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Function expected instance: Test.Widget.Add")) << m_log.Text();
}

// A method read is one value however it is read: the first read (the full path) and every later one, from each object
// of the class, from a coroutine, and as a table key; another method is another value.
TEST_F(LuaMembers, AMethodReadIsOneValueFromEveryReadAndEveryObject)
{
    EXPECT_EQ(DoString(R"(
        local w, v = Test.Widget(2), Test.Widget(10)
        local first = w.Add
        assert(type(first) == 'function')
        local keyed = { [first] = 'add' }
        for i = 1, 20 do
            assert(w.Add == first and v.Add == first and rawequal(v.Add, first))
            assert(keyed[v.Add] == 'add')
            assert(w['end'] ~= first and w.Describe ~= first)
        end
        local inner = coroutine.wrap(function()
            assert(w.Add == first)
            coroutine.yield(v.Add(v, 5))
        end)()
        assert(inner == 15 and first(w, 1) == 3)
        assert(not pcall(debug.setupvalue, first, 1, 0))
    )"),
        "")
        << m_log.Text();
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// A method called with "." on a value that is no object of its class (another class's object, a number, nil, a
// table, an empty handle) has no instance: one Error names the method, the call gives nothing, the native caller
// never runs and the row goes on.
TEST_F(LuaMembers, AMethodCalledWithoutAnObjectOfItsClassIsLoggedAndGivesNothing)
{
    StrongPtr<Gadget> gadget = QEN::NewPtr<Gadget>();
    Root::InstanceValue(m_engine->GetScope("App"), "gadget") = Root::Variant::VariantFromStrongPtr(gadget);
    for (const char* object : { "gadget", "5", "nil", "{}", "null", "Test.Widget().Peer" }) {
        SCOPED_TRACE(object);
        m_log.Clear();
        QEN::ScriptContext& context = Run(String("local w = Test.Widget(2) local n = select('#', w.Add(") + object
            + ", 1)) return n .. ' ' .. w:Add(3)");
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        EXPECT_EQ(context.Returned().ToString(), "0 5") << m_log.Text();
        ASSERT_EQ(m_log.Count(), 1u) << m_log.Text();
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Function expected instance: Test.Widget.Add"))
            << m_log.Text();
        // Under pcall it is no error either.
        m_log.Clear();
        EXPECT_EQ(DoString(String("local w = Test.Widget() local r = table.pack(pcall(w.Add, ") + object
                      + ", 1)) assert(r.n == 1 and r[1] == true)"),
            "");
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Function expected instance: Test.Widget.Add"))
            << m_log.Text();
    }
}

// A function value a script keeps past its member's life (the API's owner removed the member) names no member any
// more: its call is logged and gives nothing, whichever path made it, and a member made later at the same place is
// not reached through it.
TEST_F(LuaMembers, AFunctionKeptPastItsMembersLifeIsLoggedAndGivesNothing)
{
    struct Case {
        const char* member;
        const char* keep; // sets rawget(_G, 'f') to the function
        const char* call; // the kept function called, its results counted
    };
    const Case cases[] = {
        { "Test.Widget.Add", "local w = Test.Widget(2) rawset(_G, 'w', w) rawset(_G, 'f', w.Add) assert(w:Add(1) == 3)",
            "return select('#', rawget(_G, 'f')(rawget(_G, 'w'), 1))" },
        { "Test.Widget.Describe", "rawset(_G, 'f', Test.Widget.Describe) assert(Test.Widget.Describe())",
            "return select('#', rawget(_G, 'f')())" },
        { "Test.Widget.Add",
            "rawset(_G, 'f', coroutine.wrap(function() local w = Test.Widget(2) local g = w.Add "
            "coroutine.yield(g(w, 1)) return select('#', g(w, 1)) end)) assert(rawget(_G, 'f')() == 3)",
            "return rawget(_G, 'f')()" },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.keep);
        // Each case on a tree of its own.
        if (&one != cases) {
            TearDown();
            SetUp();
        }
        ASSERT_EQ(DoString(one.keep), "") << m_log.Text();
        QEN::WeakPtr<APINode> old = Node(one.member);
        ASSERT_TRUE(old);
        {
            StrongPtr<APINode> member = Node(one.member);
            StrongPtr<APINode> parent = member->Parent.lock();
            std::erase(parent->Children, member);
            // A member of the same name comes in its place, which the kept function must not reach.
            StrongPtr<APINode> replacement = APINode::Func__New();
            replacement->NodeType = int32_t(Root::Enum_APINodeType::E_function);
            replacement->Name = member->Name;
            replacement->LuaCaller = [](lua_State* state, void*) {
                lua_pushinteger(state, 99);
                return 1;
            };
            parent->AddChild(replacement);
            Root::ClearChildNameCaches(parent);
        }
        ASSERT_FALSE(old) << "the removed member is still held";
        m_log.Clear();
        QEN::ScriptContext& context = Run(one.call);
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        EXPECT_EQ(context.Returned().ToInt(), 0) << m_log.Text();
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Function called after its member was removed"))
            << m_log.Text();
        // Its own place is a working member again.
        m_log.Clear();
        const String name = String(one.member).substr(String(one.member).rfind('.') + 1);
        EXPECT_EQ(DoString("local w = Test.Widget() assert(w:" + name + "() == 99)"), "") << m_log.Text();
        EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    }
}

// A state of no scripter keeps a function's data in the closure: the closure outlives the member the same way, and
// gives up its hold on the member's block when it is collected.
TEST_F(LuaMembers, ABareStatesFunctionOutlivesItsMemberAndLetsItsBlockGo)
{
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    QEN::WeakPtr<APINode> watch;
    {
        StrongPtr<APINode> widget = Node("Test.Widget");
        StrongPtr<APINode> method = APINode::Func__New();
        method->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        method->Name = "Gone";
        method->LuaCaller = [](lua_State* inner, void*) {
            lua_pushinteger(inner, 7);
            return 1;
        };
        widget->AddChild(method);
        watch = method;
        QEN::LuaPushMemberFunction(state, *method);
        lua_setglobal(state, "f");
        // Called without its object, it reaches its node.
        ASSERT_EQ(luaL_dostring(state, "assert(select('#', f()) == 0)"), LUA_OK) << lua_tostring(state, -1);
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error,
            "Function expected instance: Test.Widget.Gone (a method: call it on its object with a colon, "
            "value:Gone())"))
            << m_log.Text();
        std::erase(widget->Children, method);
    }
    ASSERT_FALSE(watch);
    m_log.Clear();
    ASSERT_EQ(luaL_dostring(state, "assert(select('#', f()) == 0)"), LUA_OK) << lua_tostring(state, -1);
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Function called after its member was removed")) << m_log.Text();
    const int32_t holders = watch.WeakCount();
    lua_close(state);
    EXPECT_EQ(watch.WeakCount(), holders - 1);
}

// A C++ exception from native code becomes the script's Lua error with the exception's text; the state goes on.
TEST_F(LuaMembers, NativeExceptionsBecomeLuaErrors)
{
    struct Case {
        APINode::LuaCallerType caller;
        const char* message;
    };
    const Case cases[] = {
        { [](lua_State*, void*) -> int { throw std::runtime_error("The disk is full."); }, "The disk is full." },
        { [](lua_State*, void*) -> int { throw std::bad_alloc(); }, "std::bad_alloc" },
        { [](lua_State*, void*) -> int { throw std::out_of_range("Index 9 is past the end."); },
            "Index 9 is past the end." },
    };
    const APINode::LuaCallerType add = Node("Test.Widget.Add")->LuaCaller;
    const APINode::LuaCallerType count = Node("Test.Widget.Count")->LuaCaller;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        m_log.Clear();
        Node("Test.Widget.Add")->LuaCaller = c.caller;
        Node("Test.Widget.Count")->LuaCaller = c.caller;
        Run("local w = Test.Widget() return w:Add(1)");
        EXPECT_TRUE(m_context->mFailed);
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua error: (Script):1: " + String(c.message)))
            << m_log.Text();
        m_log.Clear();
        EXPECT_EQ(DoString("local w = Test.Widget() local ok, e = pcall(function() return w.Count end) "
                           "assert(not ok and e:find('"
                      + String(c.message).substr(0, 8) + "', 1, true), e)"),
            "");
        Node("Test.Widget.Add")->LuaCaller = add;
        Node("Test.Widget.Count")->LuaCaller = count;
        EXPECT_EQ(Run("local w = Test.Widget(2) return w:Add(3)").Returned().ToInt(), 5) << m_log.Text();
    }
}

namespace {

template <int I> int PushIndex(lua_State* state, void*)
{
    lua_pushinteger(state, I);
    return 1;
}

} // namespace

// Functions that take no object get C functions of their own while there are some left, and the shared one after:
// each closure, made either way, reaches its own node and its argument checks.
TEST_F(LuaMembers, EveryModuleFunctionReachesItsOwnNode)
{
    constexpr int count = 300;
    const auto callers = []<int... I>(std::integer_sequence<int, I...>)
    {
        return std::array<APINode::LuaCallerType, sizeof...(I)> { &PushIndex<I>... };
    }
    (std::make_integer_sequence<int, count>());
    StrongPtr<APINode> module = Node("Test");
    for (int i = 0; i < count; ++i) {
        StrongPtr<APINode> function = APINode::Func__New();
        function->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        function->Name = "Index" + std::to_string(i);
        function->LuaCaller = callers[size_t(i)];
        module->AddChild(function);
    }
    Root::ClearChildNameCaches(module);
    EXPECT_EQ(DoString(R"(
        for round = 1, 2 do
            for i = 0, 299 do
                local f = Test["Index" .. i]
                assert(f() == i and f() == i, i)
            end
        end)"),
        "")
        << m_log.Text();
    m_log.Clear();
    EXPECT_EQ(DoString("assert(select('#', Test.Widget.Add()) == 0)"), "");
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error,
        "Function expected instance: Test.Widget.Add (a method: call it on its object with a colon, value:Add())"))
        << m_log.Text();
}

TEST_F(LuaMembers, AForeignHandleIsRefusedByTheTypedReader)
{
    StrongPtr<Gadget> gadget = QEN::NewPtr<Gadget>();
    Root::InstanceValue(m_engine->GetScope("App"), "gadget") = Root::Variant::VariantFromStrongPtr(gadget);
    Run("local w = Test.Widget() w.Peer = gadget");
    EXPECT_TRUE(m_context->mFailed);
    EXPECT_TRUE(m_log.Contains(
        Enum_LogLevel::E_Error, "Lua error: (Script):1: Value of type 'Test.Widget' expected; found: Test.Gadget"))
        << m_log.Text();
}

TEST_F(LuaMembers, AnotherLibrarysUserdataIsNeverReadAsAnEngineObject)
{
    // A script can give a file handle an engine metatable; the readers still refuse it.
    Run(R"(
        local meta = debug.getregistry()["Class__StrongPtr__Test__Widget"]
        local f = io.tmpfile()
        debug.setmetatable(f, meta)
        local w = Test.Widget()
        w.Peer = f)");
    EXPECT_TRUE(m_context->mFailed);
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error,
        "Lua error: (Script):6: Value of type 'Test.Widget' expected to be a pointer (the value set to "
        "'Test.Widget.Peer')."))
        << m_log.Text();
}

TEST_F(LuaMembers, ConstructorCallsCreateOrCast)
{
    // A generated constructor without glue: no value creates, a value is a type-tested cast.
    StrongPtr<Root::APINode> made = Root::APINode::Func__New();
    made->NodeType = int32_t(Root::Enum_APINodeType::E_function);
    Node("Test.Gadget")->AddChild(made);
    Node("Test.Gadget")->GeneratedFunctions.at(0) = made;
    Node("Test.Gadget")->Set_NewFunction([] { return StrongPtr<QEN::Abstract>(QEN::NewPtr<Gadget>()); });
    QEN::ScriptContext& context = Run("local g = Test.Gadget() return Test.Gadget(g) == g and g ~= null");
    EXPECT_TRUE(context.Returned().ToBool()) << m_log.Text();
    Run("return Test.Gadget(Test.Widget())");
    EXPECT_TRUE(m_log.Contains(
        Enum_LogLevel::E_Error, "Lua error: (Script):1: Value of type 'Test.Gadget' expected; found: Test.Widget"))
        << m_log.Text();
    m_log.Clear();
    Run("return Root.Vector2()");
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Constructor has not been generated: Root.Vector2"))
        << m_log.Text();
}

TEST_F(LuaMembers, ScriptFunctionsRunInAChildContextWithTheirArguments)
{
    StrongPtr<Root::APINode> scripted = Node("Test.Widget.Scripted");
    scripted->Set_Script(Root::Script::Func__New());
    scripted->Get_Script()->Code = "return A + B + this.Count";
    EXPECT_EQ(Run("local w = Test.Widget(100) return w:Scripted(1)").Returned().ToInt(), 111) << m_log.Text();
    EXPECT_EQ(Run("local w = Test.Widget(100) return w:Scripted(1, 2)").Returned().ToInt(), 103) << m_log.Text();
}

// A count outside a range of arguments is logged and nothing of the function runs: the call gives nothing and the row
// goes on. A fixed count is logged and the function runs: a missing argument keeps its default, surplus values are left
// unread (the last ones given fill the arguments).
TEST_F(LuaMembers, ScriptFunctionsGivenTheWrongCountLogItAndRunOnlyWithAFixedCount)
{
    StrongPtr<Root::APINode> scripted = Node("Test.Widget.Scripted");
    scripted->Set_Script(Root::Script::Func__New());
    scripted->Get_Script()->Code = "return A + B + this.Count";
    StrongPtr<Root::APINode> pair = Node("Test.Widget.Pair");
    pair->Set_Script(Root::Script::Func__New());
    pair->Get_Script()->Code = "return A * 100 + B";
    const struct {
        const char* call;
        const char* result; // of "return n .. ' ' .. first", n the count of values the call gave
        const char* logged;
    } cases[] = {
        { "w:Scripted(1, 2, 3)", "0 nil",
            "Function 'Test.Widget.Scripted' expected 1 to 2 arguments, but 3 was provided." },
        { "w:Scripted()", "0 nil", "Function 'Test.Widget.Scripted' expected 1 to 2 arguments, but 0 was provided." },
        { "w:Pair(7)", "1 700", "Function 'Test.Widget.Pair' expected 2 argument(s), but 1 was provided." },
        { "w:Pair()", "1 0", "Function 'Test.Widget.Pair' expected 2 argument(s), but 0 was provided." },
        { "w:Pair(1, 2, 3)", "1 203", "Function 'Test.Widget.Pair' expected 2 argument(s), but 3 was provided." },
        { "w:Pair(1, 2)", "1 102", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        m_log.Clear();
        QEN::ScriptContext& context = Run(String("local w = Test.Widget(100) local r = table.pack(") + c.call
            + ") return r.n .. ' ' .. tostring(r[1])");
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        EXPECT_EQ(context.Returned().ToString(), c.result) << m_log.Text();
        if (c.logged) {
            ASSERT_EQ(m_log.Count(), 1u) << m_log.Text();
            EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.logged)) << m_log.Text();
        } else {
            EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
        }
    }
}

namespace {

// A scripter of the native-text language that runs nothing and returns 5 from every run.
class ReturningScripter : public QEN::Scripter {
public:
    int GetLanguage() const override { return int(Root::Enum_ScriptLanguage::E_CPP); }
    void Run(QEN::ScriptContext& context, const String&) override { context.SetReturn(Root::Variant(5)); }
    void RegisterType(StrongPtr<Root::APINode>) override { }
    void DefineVariable(const String&, bool, Root::Variant&, bool) override { }
    void UndefineVariable(const String&, bool, bool, Root::Variant&) override { }
    String ToScriptIdentifier(const String& name) const override { return name; }
    String FromScriptIdentifier(const String& name) const override { return name; }
};

} // namespace

// What a script function gives back is checked against what it declares: each mismatch is logged and the row goes on;
// a value from a language other than Lua or Flow is logged and still handed out. A constructor with arguments but no
// script has nothing to run.
TEST_F(LuaMembers, ScriptFunctionResultsAndConstructorsWithoutScriptAreLoggedAndTheRowGoesOn)
{
    m_engine->mScripters[int(Root::Enum_ScriptLanguage::E_CPP)] = std::make_unique<ReturningScripter>();
    StrongPtr<Root::APINode> make = APINode::Func__New();
    make->NodeType = int32_t(Root::Enum_APINodeType::E_function);
    make->Name = "Make";
    make->Flags = int32_t(Root::Enum_APINodeFlags::E_static);
    make->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_constructor);
    StrongPtr<Root::APINode> argument = APINode::Func__New();
    argument->NodeType = int32_t(Root::Enum_APINodeType::E_arg);
    argument->Name = "Size";
    argument->Set_Type(QEN::gAPI->mInt);
    make->AddChild(argument);
    Node("Test.Widget")->AddChild(make);
    Root::ClearChildNameCaches(Node("Test.Widget"));
    auto scriptOf = [&](const char* function, const char* code, Root::Enum_ScriptLanguage language) {
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = code;
        script->Language = int32_t(language);
        Node(String("Test.Widget.") + function)->Set_Script(script);
    };
    const struct {
        const char* function;
        const char* code;
        Root::Enum_ScriptLanguage language;
        const char* call;
        const char* result; // of "return n .. ' ' .. first", n the count of values the call gave
        const char* logged;
    } cases[] = {
        { "Scripted", "local unused = A", Root::Enum_ScriptLanguage::E_Lua, "w:Scripted(1)", "0 nil",
            "Function expected a return value: Test.Widget.Scripted" },
        { "Act", "return 5", Root::Enum_ScriptLanguage::E_Lua, "w:Act()", "0 nil",
            "Function did not expect a return value: Test.Widget.Act (a function that returns a value names its type: "
            "Type=\"int\", for one, on its node)" },
        { "Scripted", "5", Root::Enum_ScriptLanguage::E_CPP, "w:Scripted(1)", "1 5",
            "Unexpected scripting language returned a value from: Test.Widget.Scripted" },
        { "Act", "5", Root::Enum_ScriptLanguage::E_CPP, "w:Act()", "0 nil",
            "Function did not expect a return value: Test.Widget.Act (a function that returns a value names its type: "
            "Type=\"int\", for one, on its node)" },
        { "Scripted", "return A + B", Root::Enum_ScriptLanguage::E_Lua, "w:Scripted(1)", "1 11", nullptr },
        { "Act", "local unused = 1", Root::Enum_ScriptLanguage::E_Lua, "w:Act()", "0 nil", nullptr },
        { nullptr, nullptr, Root::Enum_ScriptLanguage::E_Lua, "Test.Widget.Make(3)", "0 nil",
            "Custom constructor does not have a script: Test.Widget.Make" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call + String(" ") + (c.code ? c.code : ""));
        if (c.function)
            scriptOf(c.function, c.code, c.language);
        m_log.Clear();
        QEN::ScriptContext& context = Run(
            String("local w = Test.Widget() local r = table.pack(") + c.call + ") return r.n .. ' ' .. tostring(r[1])");
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        EXPECT_EQ(context.Returned().ToString(), c.result) << m_log.Text();
        if (c.logged) {
            ASSERT_EQ(m_log.Count(), 1u) << m_log.Text();
            EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.logged)) << m_log.Text();
        } else {
            EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
        }
    }
}

TEST_F(LuaMembers, ErrorsRaisedMidCallReleaseEveryHandle)
{
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    Root::InstanceValue(m_engine->GetScope("App"), "kept") = Root::Variant::VariantFromStrongPtr(widget);
    for (int i = 0; i < 20; ++i)
        Run("local w = kept w:Add(1, 2, 3)");
    Run("collectgarbage()");
    Root::InstanceValue(m_engine->GetScope("App"), "kept") = Root::Variant();
    // Only the test's own handle is left once Lua has collected its userdata.
    EXPECT_EQ(widget.UseCount(), 1);
}

// A script can give an engine value another class's metatable (debug.setmetatable) or hand a class's handlers a
// value of another class. The value is read as the class it was made as, or refused: never as the other class.
TEST_F(LuaMembers, ValuesAreReadAsTheClassTheyWereMadeAsWhateverMetatableTheyCarry)
{
    StrongPtr<Root::APINode> made = Root::APINode::Func__New();
    made->NodeType = int32_t(Root::Enum_APINodeType::E_function);
    Node("Test.Gadget")->AddChild(made);
    Node("Test.Gadget")->GeneratedFunctions.at(0) = made;
    Node("Test.Gadget")->Set_NewFunction([] { return StrongPtr<QEN::Abstract>(QEN::NewPtr<Gadget>()); });
    const String disguised = R"(
        local g = Test.Gadget()
        debug.setmetatable(g, debug.getregistry()["Class__StrongPtr__Test__Widget"]) )";
    struct Case {
        const char* code;
        const char* logged;
    };
    const Case cases[] = {
        { "for i = 1, 3 do assert(g.Label == nil) end", "Function expected instance: Test.Widget.Label" },
        { "for i = 1, 3 do g.Label = 'a text too long for the object it is written into' end",
            "Property expected instance: Test.Widget.Label" },
        { "return g:Add(1)", "Function expected instance: Test.Widget.Add" },
        { "local w = Test.Widget() w.Peer = g",
            "Lua error: (Script):3: Value of type 'Test.Widget' expected; found: Test.Gadget" },
        { "return tostring(g == g)", nullptr },
    };
    for (const Case& row : cases) {
        m_log.Clear();
        Run(disguised + row.code);
        if (row.logged)
            EXPECT_NE(m_log.Text().find(row.logged), String::npos) << row.code << "\n" << m_log.Text();
    }
    // The class's own handler, taken from its metatable and called with a value of another class.
    m_log.Clear();
    EXPECT_EQ(DoString(R"(
        local w = Test.Widget(4)
        local g = Test.Gadget()
        local read = debug.getmetatable(w).__index
        for i = 1, 3 do assert(read(w, "Count") == 4 and read(g, "Count") == nil) end)"),
        "")
        << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Function expected instance: Test.Widget.Count"))
        << m_log.Text();
}

// A handle's collector releases it as the handle it was made as, once, whichever collector runs and however often.
TEST_F(LuaMembers, HandlesAreReleasedOnceAsTheHandlesTheyWereMadeAs)
{
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    Root::Variant& kept = Root::InstanceValue(m_engine->GetScope("App"), "kept");
    kept = Root::Variant::VariantFromStrongPtr(widget);
    Run(R"(
        local w = kept
        debug.setmetatable(w, debug.getregistry()["Class__WeakPtr__Test__Widget"])
        w = nil
        local v = kept
        local collect = debug.getmetatable(v).__gc
        collect(v) collect(v)
        assert(v.Count == nil)
        v = nil
        collectgarbage() collectgarbage())");
    EXPECT_FALSE(m_context->mFailed) << m_log.Text();
    kept = Root::Variant();
    EXPECT_EQ(widget.UseCount(), 1);
}

// The debug library reaches the engine's own userdata (the state's cache, the members by key address, the member
// boxes) and their collectors: a collector handed another value, or its own value twice, leaves it alone.
TEST_F(LuaMembers, TheEnginesCollectorsTakeTheirOwnValuesAlone)
{
    EXPECT_EQ(DoString(R"(
        local w = Test.Widget(4)
        for i = 1, 3 do assert(w.Count == 4) end
        local collectors = 0
        local function handOthers(value)
            local meta = type(value) == "userdata" and debug.getmetatable(value)
            if meta and type(meta.__gc) == "function" then
                collectors = collectors + 1
                pcall(meta.__gc, io.stdout)
                pcall(meta.__gc, Test.Widget(1))
            end
        end
        local function each(t)
            for _, value in pairs(t) do
                handOthers(value)
                if type(value) == "table" then for _, inner in pairs(value) do handOthers(inner) end end
            end
        end
        each(debug.getregistry())
        local read = debug.getmetatable(w).__index
        for i = 1, 3 do
            local _, value = debug.getupvalue(read, i)
            handOthers(value)
            if type(value) == "table" then each(value) end
        end
        assert(collectors >= 3, collectors)
        for i = 1, 3 do assert(w.Count == 4) end)"),
        "")
        << m_log.Text();
}

// An object read again while its value lives is that value: the same userdata, so rawequal holds and it keys a
// table. A value that is no longer what a push of the object makes (emptied by its collector, given another metatable,
// or put under another object's address in the engine's table) is never handed out again: a fresh one is made and
// the old one reads as it did.
TEST_F(LuaMembers, AnObjectReadAgainIsTheSameValueWhileItStillHoldsIt)
{
    const String prefix = R"(
        local w = Test.Widget(1) w.Peer = Test.Widget(5)
        local function handles()
            for _, t in pairs(debug.getregistry()) do
                local meta = type(t) == "table" and debug.getmetatable(t)
                if meta and meta.__mode == "v" then
                    for _, value in pairs(t) do if rawequal(value, w.Peer) then return t end end
                end
            end
        end
    )";
    struct Case {
        const char* name;
        const char* code;
        const char* logged;
    };
    const Case cases[] = {
        { "read twice", R"(assert(rawequal(w.Peer, w.Peer)) local t = {} t[w.Peer] = 1 assert(t[w.Peer] == 1)
            local p = w.Peer p = nil collectgarbage() collectgarbage() assert(w.Peer.Count == 5))",
            nullptr },
        { "new objects", "assert(not rawequal(Test.Widget(), Test.Widget())) assert(Test.Widget() ~= Test.Widget())",
            nullptr },
        { "another object set", R"(local p = w.Peer w.Peer = Test.Widget(6) assert(w.Peer.Count == 6)
            assert(not rawequal(p, w.Peer)) assert(p.Count == 5) w.Peer = p assert(rawequal(w.Peer, p)))",
            nullptr },
        { "null", "w.Peer = null assert(w.Peer == null) assert(w.Peer == null)", nullptr },
        { "emptied by its collector", R"(local p = w.Peer debug.getmetatable(p).__gc(p) local q = w.Peer
            assert(not rawequal(p, q)) assert(q.Count == 5) assert(rawequal(q, w.Peer)) assert(p.Count == nil))",
            "Function expected instance: Test.Widget.Count (a property of Test.Widget, read through a handle that is "
            "null)" },
        { "another metatable", R"(local p = w.Peer
            debug.setmetatable(p, debug.getregistry()["Class__StrongPtr__Test__Gadget"]) local q = w.Peer
            assert(not rawequal(p, q)) assert(q.Count == 5) assert(rawequal(q, w.Peer)))",
            nullptr },
        { "another object's entry", R"(local other = Test.Widget(7) w.Peer = other assert(rawequal(w.Peer, other))
            local t = handles() assert(t) w.Peer = Test.Widget(8) local p = w.Peer
            for key, value in pairs(t) do if rawequal(value, p) then t[key] = other end end
            local q = w.Peer assert(not rawequal(q, other)) assert(q.Count == 8) assert(other.Count == 7))",
            nullptr },
        { "another value in the entry", R"(local t = handles() assert(t) local p = w.Peer
            for key, value in pairs(t) do if rawequal(value, p) then t[key] = io.stdout end end
            assert(w.Peer.Count == 5) assert(not rawequal(w.Peer, io.stdout)) assert(rawequal(w.Peer, w.Peer)))",
            nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        EXPECT_EQ(DoString(prefix + c.code), "") << m_log.Text();
        if (c.logged)
            EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.logged)) << m_log.Text();
        else
            EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    }
}

// An object pushed as a class it derives from and as its own class is a value of each: each read as its push says,
// and the same class's push again is the same value.
TEST_F(LuaMembers, AnObjectPushedAsItsBaseAndAsItsOwnClassIsAValueOfEach)
{
    lua_State* state = State();
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    widget->Count = 4;
    const StrongPtr<APINode> own = Root::NodeOf(Widget::sType);
    const StrongPtr<APINode> base = Root::NodeOf(QEN::Abstract::sType);
    const std::pair<const char*, const APINode*> pushes[]
        = { { "base", base.Ptr() }, { "own", own.Ptr() }, { "own2", own.Ptr() }, { "base2", base.Ptr() } };
    for (const auto& [name, type] : pushes) {
        QEN::LuaPushStrongPtr(state, StrongPtr<QEN::Abstract>(widget), type);
        lua_setfield(state, LUA_REGISTRYINDEX, (String("test.") + name).c_str());
    }
    m_log.Clear();
    EXPECT_EQ(DoString(R"(
        local r = debug.getregistry()
        local base, own, own2, base2 = r["test.base"], r["test.own"], r["test.own2"], r["test.base2"]
        assert(rawequal(own, own2)) assert(not rawequal(base, own)) assert(not rawequal(base2, own))
        assert(base == own and base2 == own)
        local abstract, widget = r["Class__StrongPtr__Abstract"], r["Class__StrongPtr__Test__Widget"]
        assert(debug.getmetatable(base) == abstract and debug.getmetatable(base2) == abstract)
        assert(debug.getmetatable(own) == widget)
        assert(own.Count == 4) assert(own2.Count == 4)
        assert(not pcall(function() return base.Count end)) assert(not pcall(function() return base2.Count end)))"),
        "")
        << m_log.Text();
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    for (const auto& [name, type] : pushes) {
        lua_pushnil(state);
        lua_setfield(state, LUA_REGISTRYINDEX, (String("test.") + name).c_str());
    }
}

// The engine's table of handles holds none alive: an object whose last holder was a collected handle goes with it,
// and one pushed after its first handle was collected gets a new handle.
TEST_F(LuaMembers, AHandleKeptOnlyByTheEnginesTableIsCollectedWithItsObject)
{
    lua_State* state = State();
    QEN::WeakPtr<Widget> seen;
    {
        StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
        seen = QEN::WeakPtr<Widget>(widget);
        QEN::LuaPushStrongPtr(state, StrongPtr<QEN::Abstract>(widget), Root::NodeOf(Widget::sType).Ptr());
        QEN::LuaPushStrongPtr(state, StrongPtr<QEN::Abstract>(widget), Root::NodeOf(Widget::sType).Ptr());
        EXPECT_TRUE(lua_rawequal(state, -1, -2));
        lua_pop(state, 2);
    }
    ASSERT_TRUE(seen.lock());
    lua_gc(state, LUA_GCCOLLECT, 0);
    lua_gc(state, LUA_GCCOLLECT, 0);
    EXPECT_FALSE(seen.lock());

    // An address freed and given to a new object: each new object read is its own value.
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
        widget->Count = round;
        QEN::LuaPushStrongPtr(state, StrongPtr<QEN::Abstract>(widget), Root::NodeOf(Widget::sType).Ptr());
        lua_setfield(state, LUA_REGISTRYINDEX, "test.old");
        EXPECT_EQ(DoString("local old = debug.getregistry()['test.old'] debug.getmetatable(old).__gc(old)"), "");
        widget = nullptr;
        StrongPtr<Widget> again = QEN::NewPtr<Widget>();
        again->Count = 100 + round;
        QEN::LuaPushStrongPtr(state, StrongPtr<QEN::Abstract>(again), Root::NodeOf(Widget::sType).Ptr());
        lua_setfield(state, LUA_REGISTRYINDEX, "test.new");
        m_log.Clear();
        EXPECT_EQ(DoString(R"(local r = debug.getregistry() assert(not rawequal(r["test.old"], r["test.new"]))
            assert(r["test.new"].Count == )"
                      + std::to_string(100 + round) + R"() assert(r["test.old"].Count == nil))"),
            "");
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error,
            "Function expected instance: Test.Widget.Count (a property of Test.Widget, read through a handle that is "
            "null)"))
            << m_log.Text();
    }
    lua_pushnil(state);
    lua_setfield(state, LUA_REGISTRYINDEX, "test.old");
    lua_pushnil(state);
    lua_setfield(state, LUA_REGISTRYINDEX, "test.new");
}

// A finalizer that runs while the state closes can read a member for the first time: Lua runs no finalizer of what
// is made then, so the member's entries must hold nothing that only a finalizer gives back. Once the state is gone
// each member node is held as it is when no script read it.
TEST_F(LuaMembers, AMemberReadFirstByAFinalizerAtCloseKeepsNothing)
{
    // The widget is made before the finalizer's table or after it: Lua finalizes the newest first, so the class's
    // own entries are given back before the finalizer runs or after it.
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        const char* atClose;
    };
    const char* const make = "w = Test.Widget(4)";
    const Case cases[] = {
        { "never read", make, "", "" },
        { "read before closing", "w = Test.Widget(4) assert(w.Count == 4 and w.Add and w.Count == 4)", "", "" },
        { "property read first at close", make, "", "local n = w.Count" },
        { "method read first at close", make, "", "local f = w.Add" },
        { "both read first at close, twice", make, "", "local n, f = w.Count, w.Add n, f = w.Count, w.Add" },
        { "read before and at close", "w = Test.Widget(4) assert(w.Count == 4 and w.Add)", "",
            "local n, f = w.Count, w.Add" },
        { "class used first after the finalizer's table", "", "w = Test.Widget(4) assert(w.Count == 4 and w.Add)",
            "local n, f = w.Count, w.Add n, f = w.Count, w.Add" },
    };
    int32_t countHeld = -1;
    int32_t addHeld = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const StrongPtr<APINode> count = Node("Test.Widget.Count");
        const StrongPtr<APINode> add = Node("Test.Widget.Add");
        ASSERT_EQ(DoString(String("local w ") + c.before + " rawset(_G, 'closer', setmetatable({}, { __gc = function() "
                      + c.atClose + " end })) " + c.after),
            "")
            << m_log.Text();
        QEN::gEngine = nullptr;
        m_engine.reset();
        if (countHeld < 0) {
            countHeld = count.WeakCount();
            addHeld = add.WeakCount();
        }
        EXPECT_EQ(count.WeakCount(), countHeld);
        EXPECT_EQ(add.WeakCount(), addHeld);
    }
}

// A static property read through its namespace's or class's table is read afresh each time: the table never keeps
// its value, whichever of the table's members wait to be published and however often it is read.
TEST_F(LuaMembers, AStaticPropertyReadAgainGivesItsValueOfThatMoment)
{
    static int s_phase = 0;
    s_phase = 0;
    const auto addPhase = [](const StrongPtr<APINode>& holder, bool isStatic) {
        StrongPtr<APINode> phase = APINode::Func__New();
        phase->NodeType = int32_t(Root::Enum_APINodeType::E_property);
        phase->Name = "Phase";
        if (isStatic)
            phase->Flags = int32_t(Root::Enum_APINodeFlags::E_static);
        phase->LuaCaller = [](lua_State* state, void*) {
            lua_pushinteger(state, ++s_phase);
            return 1;
        };
        holder->AddChild(phase);
        Root::ClearChildNameCaches(holder);
    };
    addPhase(Node("Test"), false);
    addPhase(Node("Test.Widget"), true);
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        { "namespace", "local t, other = Test" },
        { "namespace, a member published between reads", "local t, other = Test, 'Mood'" },
        { "class table", "local t, other = Test.Widget" },
        { "class table, a member published between reads", "local t, other = Test.Widget, 'Describe'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        EXPECT_EQ(DoString(String(c.code) + R"(
            local seen = {}
            for i = 1, 4 do
                seen[i] = t.Phase
                if other then assert(t[other] ~= nil) end
            end
            for i = 2, 4 do assert(seen[i] == seen[i - 1] + 1, tostring(seen[i])) end
            assert(rawget(t, "Phase") == nil))"),
            "")
            << m_log.Text();
        EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    }
}

// What a class keeps for its members read by key address is made as its objects' members are read: a class whose
// objects are never read holds no registry entries, a getter none, a method one however often it is read.
TEST_F(LuaMembers, AClassHoldsRegistryEntriesOnlyForTheMethodsItsObjectsHandOut)
{
    EXPECT_EQ(DoString(R"(
        -- Values at integer keys, less the numbers that link the free references.
        local function references()
            local n = 0
            for key, value in pairs(debug.getregistry()) do
                if math.type(key) == "integer" and type(value) ~= "number" then n = n + 1 end
            end
            return n
        end
        local w = Test.Widget(2)
        local before = references()
        assert(Test.Gadget ~= nil)
        assert(references() == before, "a published class: " .. references() - before)
        for i = 1, 3 do assert(w.Count == 2) end
        assert(references() == before, "a getter: " .. references() - before)
        for i = 1, 3 do assert(w:Add(1) == 2 + i) end
        assert(references() == before + 1, "a method: " .. references() - before)
        for i = 1, 3 do assert(w.Count == 5) assert(w:Add(0) == 5) end
        assert(references() == before + 1, "read again: " .. references() - before))"),
        "")
        << m_log.Text();
}

} // namespace LuaTest
