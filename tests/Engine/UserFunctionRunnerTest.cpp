// Script-defined API functions called natively through their node: the arguments become locals of a
// context of their own, the script runs in Lua and its return value is the call's result.
#include "LuaEval.h"
#include "LuaTestApi.h"

#include "API/Root/system/SystemInfo.h"
#include "API/Root/variant/StreamVariants.h"

#include <lua.h>

namespace LuaTest {

namespace {

using Root::APINode;
using Root::Enum_SystemState;
using Root::Variant;

// Fixture for functions that are assembled as nodes at run time. A test builds one with
// UserFunction, packs its values with Arguments and calls it through one of the node's Func_Call
// variants, then checks the result and the log. Names and values meet by position alone: the n-th
// name given to UserFunction belongs to the n-th value given to Arguments.
class LuaUserFunction : public LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        // The player's own wiring: no test runner in the engine's place.
        ASSERT_EQ(APINode::sUserFunctionRunner, nullptr);
    }

    // A function of the Test module whose body is the script; its arguments are the named children.
    StrongPtr<APINode> UserFunction(const String& code, std::initializer_list<const char*> arguments)
    {
        // The counter gives each function in a test its own name (UserFunction1, UserFunction2,
        // ...), so several can sit side by side under the Test node.
        StrongPtr<APINode> function = APINode::Func__New();
        function->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        function->Name = "UserFunction" + std::to_string(++m_count);
        for (const char* name : arguments) {
            StrongPtr<APINode> argument = APINode::Func__New();
            argument->NodeType = int32_t(Root::Enum_APINodeType::E_arg);
            argument->Name = name;
            function->AddChild(argument);
        }
        // The code is written through Get_Script, so the script object has to be set first.
        function->Set_Script(Root::Script::Func__New());
        function->Get_Script()->Code = code;
        // Attached last, when its arguments and script are complete.
        Node("Test")->AddChild(function);
        return function;
    }

    static Root::StreamVariants Arguments(std::initializer_list<Variant> values)
    {
        Root::StreamVariants stream;
        for (const Variant& value : values)
            stream.Func_WriteVariant(value);
        return stream;
    }

    int m_count = 0;
};

} // namespace

TEST_F(LuaUserFunction, ArgumentsArriveAsLocalsInChildOrderAndTheReturnValueIsTheResult)
{
    // Each argument has its own decimal place, so a mix-up shows in the result: 1 * 100 + 2 * 10 +
    // 3 is 123, while the reverse order would give 321.
    StrongPtr<APINode> mix = UserFunction("return First * 100 + Second * 10 + Third", { "First", "Second", "Third" });
    Root::StreamVariants parameters = Arguments({ Variant(int32_t(1)), Variant(int32_t(2)), Variant(int32_t(3)) });
    EXPECT_EQ(mix->Func_CallUserVariant(parameters, nullptr).ToInt(), 123) << m_log.Text();

    struct Case {
        const char* code;
        bool result;
    };
    // With A = 5 and B = 2 the first two cases expect opposite results, so a fixed answer cannot
    // pass both.
    const Case cases[] = {
        { "return A > B", true },
        { "return A < B", false },
        // Nothing returned reads as false.
        { "local x = A", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        StrongPtr<APINode> test = UserFunction(c.code, { "A", "B" });
        Root::StreamVariants pair = Arguments({ Variant(int32_t(5)), Variant(int32_t(2)) });
        EXPECT_EQ(test->Func_CallBool(pair, nullptr), c.result) << m_log.Text();
    }
    // The script that returns nothing has to count as a normal call, not as an error in the log.
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(LuaUserFunction, ArrayResultsBecomeTextsAndASingleValueGivesNone)
{
    StrongPtr<APINode> names = UserFunction("return {'a', 'b'}", {});
    Root::StreamVariants none;
    EXPECT_EQ(names->Func_CallArrayString(none, nullptr), (QEN::Array<String> { "a", "b" })) << m_log.Text();
    StrongPtr<APINode> single = UserFunction("return 'a'", {});
    // A lone string is not wrapped into an array of one element.
    EXPECT_TRUE(single->Func_CallArrayString(none, nullptr).empty());
}

TEST_F(LuaUserFunction, TheCallObjectIsThisOfTheScript)
{
    StrongPtr<QEN::Abstract> widget = Widget::Create();
    static_cast<Widget&>(*widget).Count = 41;
    StrongPtr<APINode> count = UserFunction("return this.Count + Extra", { "Extra" });
    Root::StreamVariants parameters = Arguments({ Variant(int32_t(1)) });
    // 41 from the object plus 1 from the argument: both have to be reachable in the same call.
    EXPECT_EQ(count->Func_CallUserVariant(parameters, widget).ToInt(), 42) << m_log.Text();
}

TEST_F(LuaUserFunction, ACallWithoutAnEngineRunsOnATemporaryOneThatIsReleasedAfterwards)
{
    QEN::gEngine = nullptr;
    // A state other than the E_Hybrid expected further down, so that a state left behind by the
    // call would be noticed.
    Root::SystemInfo::State = Enum_SystemState::E_Editing;
    StrongPtr<APINode> add = UserFunction("return A + 1", { "A" });
    Root::StreamVariants parameters = Arguments({ Variant(int32_t(9)) });
    // 9 + 1 is 10, which reads as true.
    EXPECT_TRUE(add->Func_CallBool(parameters, nullptr)) << m_log.Text();
    EXPECT_EQ(QEN::gEngine, nullptr);
    EXPECT_EQ(Root::SystemInfo::State, Enum_SystemState::E_Editing);

    // Through CallUserVariant the engine made for the call stays.
    EXPECT_EQ(add->Func_CallUserVariant(parameters, nullptr).ToInt(), 10) << m_log.Text();
    ASSERT_NE(QEN::gEngine, nullptr);
    EXPECT_EQ(Root::SystemInfo::State, Enum_SystemState::E_Hybrid);
    // The test takes over the engine that stayed and deletes it at the end of the scope; the
    // global is cleared so that it does not point at a deleted engine.
    std::unique_ptr<QEN::Engine> kept(QEN::gEngine);
    QEN::gEngine = nullptr;
}

// A script function called from a run, whose argument is named like one of the run's variables, sees its own value;
// the calling run sees its variable as before the call, whether it had used it yet or not.
TEST_F(LuaUserFunction, ACallFromARunSeesItsOwnVariablesAndTheRunItsOwn)
{
    struct Case {
        const char* code;
        const char* result;
    };
    // The run holds 21 and the function gets 100. The cases differ in what the run does with the
    // name before the call: nothing, a read, a write of 3; the last also checks that the globals
    // table is still the run's environment.
    const Case cases[] = {
        { "local seen = inner()\nreturn seen .. ' ' .. tostring(number)", "100 21" },
        { "local before = number\nlocal seen = inner()\nreturn tostring(before) .. ' ' .. seen .. ' ' .. number",
            "21 100 21" },
        { "number = 3\nlocal seen = inner()\nreturn seen .. ' ' .. tostring(number)", "100 3" },
        { "local seen = inner()\nreturn seen .. ' ' .. tostring(rawequal(_ENV, _G)) .. ' ' .. number", "100 true 21" },
    };
    // Static, because a lambda passed as a lua_CFunction cannot capture anything.
    static StrongPtr<APINode> s_inner;
    s_inner = UserFunction("return tostring(number)", { "number" });
    lua_State* state = State();
    // Raw: the globals table sends new names to the engine's variables.
    lua_pushglobaltable(state);
    lua_pushliteral(state, "inner");
    QENTest::PushEntry(state, [](lua_State* inner) {
        Root::StreamVariants parameters = Arguments({ Variant(int32_t(100)) });
        const String seen = s_inner->Func_CallUserVariant(parameters, nullptr).ToString();
        // Lua copies the bytes, so the local string may go when the function returns.
        lua_pushlstring(inner, seen.data(), seen.size());
        return 1;
    });
    // Takes the key and the closure off the stack; the globals table left below them is popped
    // next.
    lua_rawset(state, -3);
    lua_pop(state, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_log.Clear();
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = c.code;
        QEN::ScriptContext context(m_engine.get(), nullptr, nullptr, script, nullptr);
        context.Local("number") = Variant(int64_t(21));
        m_engine->RunScript(script, context);
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        EXPECT_EQ(context.Returned().ToString(), c.result) << m_log.Text();
        EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
        // rawget passes by the metatable, so this sees whether a call or the assignment in the
        // third case left a real entry in the globals table.
        EXPECT_EQ(DoString("assert(rawget(_G, 'number') == nil)"), "");
    }
    // A static would otherwise keep the node alive beyond this test.
    s_inner = nullptr;
}

TEST_F(LuaUserFunction, ANativeCallerWinsOverTheScript)
{
    static int s_nativeCalls = 0;
    // Running this body would raise an error, so the empty log at the end supports what the call
    // counter says.
    StrongPtr<APINode> both = UserFunction("error('the script must not run')", { "A" });
    both->ScripterCaller = [](Root::Stream&, void*, void*) { ++s_nativeCalls; };
    Root::StreamVariants parameters = Arguments({ Variant(int32_t(4)) });
    both->Func_Call(parameters, nullptr);
    EXPECT_EQ(s_nativeCalls, 1);
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

} // namespace LuaTest
