// The script runner: a script runs as one chunk in its own coroutine; a pause anywhere suspends it where it stands and
// the resume goes on there, its results, failures and lines as Lua gives them.
#include "Engine/ResumableTestSupport.h"
#include "Engine/TranscriberFixture.h"
#include "LuaEval.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/script/Script.h"
#include "Engine/EngineHooks.h"
#include "Engine/Lua/ScriptRunner.h"

#include <lauxlib.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace ResumableTest {

namespace {

using QEN::StrongPtr;
using Root::Enum_LogLevel;

// What lua5.3 reports for the text, with hold() doing nothing and report() writing a line.
String ReportsOfLua(const String& program)
{
    char path[] = "/tmp/qen-script-runner-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0)
        return "(no temporary file)";
    close(descriptor);
    {
        std::ofstream file(path);
        file << "local function hold() end\nlocal function report(text) print(tostring(text)) end\n" << program << "\n";
    }
    const String output = Capture("lua5.3 " + String(path) + " 2>&1");
    unlink(path);
    return output;
}

class ScriptRun : public LuaTest::LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        InstallHelpers(State());
        Root::SystemInfo::WaitCallbacks.clear();
    }
    void TearDown() override
    {
        Root::SystemInfo::WaitCallbacks.clear();
        Root::gSystemLogOptions.LogScriptExecution = false;
        LuaFixture::TearDown();
    }

    // The reports of a run resumed to its end, one a line.
    String ReportsOfRun(const String& program)
    {
        Reports().clear();
        Run(program);
        ResumeAll();
        String joined;
        for (const String& report : Reports())
            joined += report + "\n";
        return joined;
    }

    QEN::ScriptContext MakeContext() { return QEN::ScriptContext(m_engine.get(), nullptr, nullptr, nullptr, nullptr); }
};

TEST_F(ScriptRun, OneValueIsTheScriptsResultAndMoreAreAStackError)
{
    QEN::ScriptContext& context = Run("local x = 1\nreturn x + 1");
    EXPECT_EQ(context.Returned().Get_Int(), 2);
    EXPECT_EQ(context.mLine, 2);
    EXPECT_FALSE(context.mFailed);
    Run("return 1, 2");
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua stack error.")) << m_log.Text();
    EXPECT_TRUE(m_context->Returned().IsEmpty());
    // A return inside blocks ends the script there.
    QEN::ScriptContext& nested
        = Run("for i = 1, 3 do\n  if i == 2 then\n    return i * 10\n  end\nend\nreport('after')");
    EXPECT_EQ(nested.Returned().Get_Int(), 20);
    EXPECT_TRUE(Reports().empty());
}

// The message is Lua's with the script's name and the source's own line; the context stands at that line.
TEST_F(ScriptRun, AFailureNamesTheSourcesLine)
{
    QEN::ScriptContext& context = Run("local a = 1\n\nlocal function f()\n  return a + nil\nend\nf()");
    EXPECT_TRUE(context.mFailed);
    EXPECT_TRUE(
        m_log.Contains(Enum_LogLevel::E_Error, "Lua error: (Script):4: attempt to perform arithmetic on a nil value"))
        << m_log.Text();
    EXPECT_EQ(context.mLine, 3);
    EXPECT_EQ(context.Error(), "  return a + nil");
}

TEST_F(ScriptRun, AScriptThatDoesNotCompileRunsNothing)
{
    QEN::ScriptContext& context = Run("report('before')\nhold()\nif true then");
    EXPECT_TRUE(context.mFailed);
    EXPECT_FALSE(context.mPause);
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua error: (Script):3: 'end' expected near <eof>"))
        << m_log.Text();
}

// A pause in any place: the script goes on where it stood, each body once, the paused call's value in its statement;
// lua5.3, whose hold does nothing, is the oracle.
TEST_F(ScriptRun, APauseAnywhereGoesOnWhereItStoodAndRunsNothingTwice)
{
    const char* const programs[] = {
        // top-level, if test and body, while test and body, repeat
        "report(1)\nhold()\nreport(2)",
        "local function test() report('test') hold() return true end\nif test() then\n  report('then') hold()\n"
        "  report('then again')\nend",
        "local n = 0\nlocal function more() hold() return n < 3 end\nwhile more() do\n  n = n + 1\n  report(n)\n"
        "  hold()\nend\nreport('after')",
        "local n = 0\nrepeat\n  n = n + 1\n  hold()\n  report(n)\nuntil n >= 2 and (function() hold() return true "
        "end)()",
        // numeric and generic for, a function, do ... end, an expression
        "for i = 1, 3 do\n  report('for ' .. i)\n  hold()\nend",
        "for k, v in ipairs({ 'a', 'b' }) do\n  hold()\n  report(k .. v)\nend",
        "local calls = 0\nlocal function f(x)\n  calls = calls + 1\n  hold()\n  return x * 2\nend\n"
        "report(f(2) + f(3) + 1)\nreport('calls ' .. calls)",
        "do\n  local x = 5\n  report('do')\n  hold()\n  report(x)\nend",
        // pcall, xpcall, coroutines made on an earlier line
        "local ok, v = pcall(function() report('in') hold() return 7 end)\nreport(tostring(ok) .. ' ' .. v)",
        "local ok, v = xpcall(function() hold() error('boom', 0) end, function(m) return 'handled ' .. m end)\n"
        "report(tostring(ok) .. ' ' .. v)",
        "local w = coroutine.wrap(function() hold() report('wrapped') return 7 end)\nlocal wv = w()\nreport(wv)",
        "local co = coroutine.create(function(a) hold() local b = coroutine.yield(a + 1) hold() return b * 2 "
        "end)\nreport(select(2, coroutine.resume(co, 1)))\nreport(select(2, coroutine.resume(co, 5)))\n"
        "report(coroutine.status(co))",
        // a pause inside a library call that takes a Lua function it may suspend
        "local t = {}\nfor w in string.gmatch('a b', '%a') do hold() t[#t + 1] = w end\nreport(table.concat(t))",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        const String expected = ReportsOfLua(program);
        ASSERT_EQ(expected.find("lua5.3:"), String::npos) << expected;
        EXPECT_EQ(ReportsOfRun(program), expected) << m_log.Text();
        EXPECT_FALSE(m_log.Text().find("[Error]") != String::npos) << m_log.Text();
        EXPECT_TRUE(m_engine->mPausedContexts.empty());
    }
}

// The library functions the engine replaces answer a script as Lua's own do, lua5.3 the oracle: what they give back,
// the functions they hand out, and their errors.
TEST_F(ScriptRun, TheReplacedLibraryFunctionsAnswerAsLuasOwn)
{
    const char* const programs[] = {
        // the base library's: pairs hands out next, rawget reads past a metatable, the protected calls' results
        "report(tostring(select(1, pairs({})) == next))\nreport(tostring(next({})))",
        "local t = setmetatable({ x = 1 }, { __index = function() return 2 end })\n"
        "report(tostring(rawget(t, 'x')) .. ' ' .. tostring(rawget(t, 'y')) .. ' ' .. t.y)",
        "report(select('#', pcall(error)))\nreport(select(2, pcall(error, 'e', 0)))\n"
        "report(select(2, xpcall(error, function(m) return 'h ' .. m end, 'e', 0)))",
        "report(select(2, pcall(setmetatable, setmetatable({}, { __metatable = 1 }), {})))",
        "local t = {}\nreport(tostring(setmetatable(t, {}) == t))\nreport(tostring(debug.setmetatable(t, nil) == t))",
        // the coroutine library's, from the chunk and from a coroutine
        "report(tostring(select(2, coroutine.running())))\nreport(tostring(coroutine.isyieldable()))",
        "local co = coroutine.create(function() report(tostring(coroutine.isyieldable())) "
        "report(coroutine.status(coroutine.running())) coroutine.yield() end)\nreport(coroutine.status(co))\n"
        "coroutine.resume(co)\nreport(coroutine.status(co))\ncoroutine.resume(co)\nreport(coroutine.status(co))\n"
        "report(select(2, coroutine.resume(co)))",
        "report(select(2, pcall(coroutine.yield)))",
        "local w = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)\n"
        "report(w(1))\nreport(w(5))\nreport(select(2, pcall(w)))",
        // the debug library's hooks
        "report(tostring(debug.gethook()))",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        const String expected = ReportsOfLua(program);
        ASSERT_EQ(expected.find("lua5.3:"), String::npos) << expected;
        EXPECT_EQ(ReportsOfRun(program), expected) << m_log.Text();
    }
}

// A local is Lua's: its block's own, shadowing outer names, and a closure keeps its own iteration's value.
TEST_F(ScriptRun, LocalsHaveLuasBlockScopes)
{
    const char* const programs[] = {
        "local fs = {}\nlocal i = 0\nwhile i < 3 do\n  i = i + 1\n  local v = i\n  fs[i] = function() return v end\n"
        "  hold()\nend\nreport(fs[1]() .. fs[2]() .. fs[3]())",
        "local x = 1\nif x == 1 then\n  local x = 2\n  hold()\n  report(x)\nend\nreport(x)",
        "local ok, err = 'outer', 'kept'\nif true then\n  local ok, err = pcall(error, 'inner', 0)\n  "
        "report(err)\nend\n"
        "report(ok .. ' ' .. err)",
        "local n = 0\nrepeat\n  local n = 5\n  hold()\nuntil n == 5\nreport(n)",
        "local x = nil\nreport(tostring(x))\nreport(type(undefinedName))",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        EXPECT_EQ(ReportsOfRun(program), ReportsOfLua(program)) << m_log.Text();
    }
}

// Runs of one text that overlap keep their own variables; a function a run made keeps that run's.
TEST_F(ScriptRun, EachRunHasItsOwnVariables)
{
    const String program = "report('start ' .. n)\nhold()\nreport('end ' .. n)";
    QEN::ScriptContext first = MakeContext();
    first.Local("n") = Root::Variant(int32_t(1));
    m_engine->GetScripter(3).Run(first, program);
    QEN::ScriptContext second = MakeContext();
    second.Local("n") = Root::Variant(int32_t(2));
    m_engine->GetScripter(3).Run(second, program);
    ASSERT_TRUE(first.mPause && second.mPause) << m_log.Text();
    QEN::ScriptContext* firstCopy = new QEN::ScriptContext(first);
    QEN::ScriptContext* secondCopy = new QEN::ScriptContext(second);
    firstCopy->mResuming = true;
    secondCopy->mResuming = true;
    m_engine->GetScripter(3).Run(*secondCopy, "");
    m_engine->GetScripter(3).Run(*firstCopy, "");
    delete firstCopy;
    delete secondCopy;
    EXPECT_EQ(Reports(), (std::vector<String> { "start 1", "start 2", "end 2", "end 1" })) << m_log.Text();

    Reports().clear();
    QEN::ScriptContext maker = MakeContext();
    maker.Local("n") = Root::Variant(int32_t(3));
    m_engine->GetScripter(3).Run(maker, "rawset(_G, 'keep', function() return n end)");
    QEN::ScriptContext user = MakeContext();
    user.Local("n") = Root::Variant(int32_t(4));
    m_engine->GetScripter(3).Run(user, "report(keep() .. ' ' .. n)");
    EXPECT_EQ(Reports(), std::vector<String> { "3 4" }) << m_log.Text();
}

// A metatable the script sets on the globals comes after the run's variables and its locals.
TEST_F(ScriptRun, AStrictGuardOnTheGlobalsLeavesLocalsAndVariablesAlone)
{
    QEN::ScriptContext context = MakeContext();
    context.Local("given") = Root::Variant(int32_t(5));
    m_engine->GetScripter(3).Run(context,
        "setmetatable(_G, { __index = function(t, k) error(\"variable '\" .. k .. \"' is not declared\", 2) end })\n"
        "local x = nil\nreport(tostring(x) .. ' ' .. given)\nlocal function f(a) return a + given end\nreport(f(1))\n"
        "report(select(2, pcall(function() return missing end)))\nsetmetatable(_G, nil)");
    EXPECT_EQ(Reports(), (std::vector<String> { "nil 5", "6", "(Script):6: variable 'missing' is not declared" }))
        << m_log.Text();
    EXPECT_FALSE(context.mFailed);
}

TEST_F(ScriptRun, APauseWhereTheScriptCannotWaitFailsAsAYieldThereWould)
{
    const char* const places[] = {
        "local ok, m = pcall(table.sort, { 3, 1, 2 }, function(a, b) hold() return a < b end)\nreport(m)",
        "local ok, m = pcall(string.gsub, 'ab', '%a', function(c) hold() return c end)\nreport(m)",
        "local ok, m = xpcall(error, function(e) hold() return e end, 'x')\nreport(m)",
    };
    for (const char* place : places) {
        SCOPED_TRACE(place);
        Reports().clear();
        Root::SystemInfo::WaitCallbacks.clear();
        QEN::ScriptContext& context = Run(String(place) + "\nreport('on')");
        EXPECT_FALSE(context.mPause);
        ASSERT_EQ(Reports().size(), 2u) << m_log.Text();
        EXPECT_NE(Reports()[0].find("attempt to yield across a C-call boundary"), String::npos) << Reports()[0];
        EXPECT_EQ(Reports()[1], "on");
        EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());
    }
}

// The trace shows each line the script comes to, by the source's number, and a paused context names its line.
TEST_F(ScriptRun, TracesTheLinesTheScriptRuns)
{
    Root::gSystemLogOptions.LogScriptExecution = true;
    QEN::ScriptContext& context = Run("local n = 0\nwhile n < 2 do\n\n  n = n + 1\n  hold()\nend\nreport(n)");
    EXPECT_TRUE(context.mPause);
    EXPECT_EQ(context.Line(), 4);
    ASSERT_EQ(m_engine->mPausedContexts.size(), 1u);
    const QEN::ScriptContext* paused = *m_engine->mPausedContexts.begin();
    EXPECT_EQ(paused->Line(), 4);
    EXPECT_EQ(paused->mChunk->Lines()[size_t(paused->Line())], "  hold()");
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty()) << "a paused run is no wait callback";
    EXPECT_EQ(ResumeAll(), 2);
    EXPECT_EQ(Reports(), std::vector<String> { "2" });
    std::vector<String> traced;
    for (const QEN::LogRecord& entry : m_log.Entries()) {
        const size_t at = entry.message.find("] line ");
        if (entry.level == Enum_LogLevel::E_Debug && entry.message.rfind("Lua [", 0) == 0 && at != String::npos)
            traced.push_back(entry.message.substr(at + 7, entry.message.find(':', at) - at - 7));
    }
    // Lua comes to a while's test on its own line each pass; the call made again on resume is no new line.
    const std::vector<String> expected { "1", "2", "4", "5", "2", "4", "5", "2", "7" };
    EXPECT_EQ(traced, expected) << m_log.Text();
}

TEST_F(ScriptRun, AQuittingPlayerStopsTheScriptAtItsNextStep)
{
    lua_pushglobaltable(State());
    lua_pushliteral(State(), "quit");
    QENTest::PushEntry(State(), [](lua_State*) -> int {
        QEN::AbortRunningEngine();
        return 0;
    });
    lua_rawset(State(), -3);
    lua_pop(State(), 1);
    QEN::ScriptContext& context = Run("report(1)\npcall(quit)\nreport(2)\nreturn 5");
    m_engine->mQuitting = false;
    EXPECT_EQ(Reports(), std::vector<String> { "1" });
    EXPECT_FALSE(context.mFailed);
    EXPECT_TRUE(context.Returned().IsEmpty());
    EXPECT_FALSE(m_log.Text().find("[Error]") != String::npos) << m_log.Text();
}

TEST_F(ScriptRun, AnEngineTakesItsPausedRunsWithIt)
{
    auto engine = std::make_unique<QEN::Engine>();
    InstallHelpers(static_cast<QEN::LuaScripter&>(engine->GetScripter(3)).GetState());
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "hold()\nreport(1)";
    QEN::ScriptContext context(engine.get(), nullptr, nullptr, script, nullptr);
    engine->RunScript(script, context);
    EXPECT_TRUE(context.mPause);
    EXPECT_EQ(engine->mPausedContexts.size(), 1u);
    engine.reset();
    EXPECT_EQ(QEN::GetWaitingRuns().Count(), 0u);
    EXPECT_EQ(ResumeAll(), 0);
    EXPECT_TRUE(Reports().empty());
}

// A resource that loads while the script waits: the access is made again on resume, through the script's own
// protected calls and coroutines, and never seen as an error.
TEST_F(ScriptRun, AWaitForAResourcePassesTheScriptsProtectedCalls)
{
    lua_State* state = State();
    lua_pushglobaltable(state);
    lua_pushliteral(state, "wait");
    QENTest::PushEntry(state, [](lua_State* inner) -> int {
        QEN::ScriptContext* running = QEN::LuaRunningContext(inner);
        const bool first = !running->FindLocal("_Waited");
        running->Local("_Waited") = Root::Variant(true);
        if (first)
            QEN::LuaSuspendToCallAgain(inner, *running);
        lua_pushliteral(inner, "loaded");
        return 1;
    });
    lua_rawset(state, -3);
    lua_pop(state, 1);
    const char* const rows[] = {
        "local ok, m = pcall(function() report(wait()) end)",
        "local ok, m = xpcall(function() report(wait()) end, function(e) report('handler') return e end)",
        "local ok, m = coroutine.resume(coroutine.create(function() report(wait()) end))",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        Reports().clear();
        m_log.Clear();
        QEN::ScriptContext& context
            = Run(String(row) + "\nif not ok then\n  report('error branch')\nend\nreport('done')");
        EXPECT_TRUE(context.mPause);
        EXPECT_FALSE(context.mFailed);
        EXPECT_EQ(ResumeAll(), 1);
        EXPECT_EQ(Reports(), (std::vector<String> { "loaded", "done" })) << m_log.Text();
        EXPECT_FALSE(m_log.Text().find("[Error]") != String::npos) << m_log.Text();
    }
}

// A script function that waits pauses its caller, which goes on with the function's value where it stood.
class DelayedCall : public LuaTest::LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        InstallHelpers(State());
        Root::SystemInfo::WaitCallbacks.clear();
        m_function = Node("Test.Widget.Scripted");
        m_function->Set_Script(Root::Script::Func__New());
        m_function->Get_Script()->Code = "hold()\nreport('body')\nreturn A + B + this.Count";
    }
    void TearDown() override
    {
        Root::SystemInfo::WaitCallbacks.clear();
        m_function->Set_Script({});
        m_function.reset();
        LuaFixture::TearDown();
    }

    StrongPtr<Root::APINode> m_function;
};

TEST_F(DelayedCall, TheCallersStatementGoesOnWithTheValue)
{
    struct Case {
        const char* script;
        std::vector<String> reports;
    };
    const Case cases[] = {
        { "local x = w:Scripted(1)\nreport(x)", { "body", "111" } },
        { "report(w:Scripted(1) + 1)", { "body", "112" } },
        { "local x, y = w:Scripted(1)\nreport(tostring(x) .. ' ' .. tostring(y))", { "body", "111 nil" } },
        { "local t = { n = w:Scripted(1) }\nreport(t.n)", { "body", "111" } },
        { "if w:Scripted(1) > 200 then report('then') else report('else') end", { "body", "else" } },
        { "local ok, x = pcall(w.Scripted, w, 1)\nreport(tostring(ok) .. ' ' .. x)", { "body", "true 111" } },
        { "local ok, x = coroutine.resume(coroutine.create(function() return w:Scripted(2) end))\nreport(x)",
            { "body", "112" } },
        { "local sum = 0\nfor i = 1, 2 do sum = sum + w:Scripted(i) end\nreport(sum)", { "body", "body", "223" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Reports().clear();
        m_log.Clear();
        QEN::ScriptContext& context = Run(String("local w = Test.Widget(100)\n") + c.script);
        EXPECT_TRUE(context.mPause);
        ResumeAll();
        EXPECT_EQ(Reports(), c.reports) << m_log.Text();
        EXPECT_FALSE(m_log.Text().find("[Error]") != String::npos) << m_log.Text();
        EXPECT_FALSE(m_log.Text().find("Ignoring return value") != String::npos) << m_log.Text();
        EXPECT_TRUE(m_engine->mPausedContexts.empty());
    }
}

TEST_F(DelayedCall, ACallThatPausesAgainKeepsTheChainPaused)
{
    m_function->Get_Script()->Code = "hold()\nhold()\nreturn A";
    Run("local w = Test.Widget(0)\nlocal x = w:Scripted(5)\nreport(x + 1)");
    EXPECT_EQ(ResumeAll(), 2);
    EXPECT_EQ(Reports(), std::vector<String> { "6" }) << m_log.Text();
}

// A call that fails after its pause ends as one that failed without it: as one that returned nothing, the value the
// typed function lacks logged after its error, the caller going on.
TEST_F(DelayedCall, ACallThatFailsAfterItsPauseEndsAsOneThatReturnedNothing)
{
    m_function->Get_Script()->Code = "hold()\nerror('inner')";
    Run("local w = Test.Widget(0)\nlocal x = w:Scripted(1)\nreport('after ' .. tostring(x))");
    ResumeAll();
    EXPECT_EQ(m_log.Count(), 2u) << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua error: Test.Widget.Scripted:2: inner")) << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Function expected a return value: Test.Widget.Scripted"))
        << m_log.Text();
    EXPECT_EQ(Reports(), std::vector<String> { "after nil" });
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
}

// A caller that cannot wait (a C function that cannot yield called the function) fails; the function goes on alone.
TEST_F(DelayedCall, ACallerThatCannotWaitFailsAndTheFunctionGoesOnAlone)
{
    Run("local w = Test.Widget(100)\nlocal ok, m = pcall(table.sort, { 1, 2 }, function(a, b) return w:Scripted(1) > 0 "
        "end)\nreport(m)");
    EXPECT_EQ(Reports(), std::vector<String> { "attempt to yield across a C-call boundary" }) << m_log.Text();
    ResumeAll();
    EXPECT_EQ(Reports(), (std::vector<String> { "attempt to yield across a C-call boundary", "body" })) << m_log.Text();
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
}

} // namespace

} // namespace ResumableTest
