// The row runner and resumption: successors, tests, failures, pauses, resumes and values kept across them.
#include "ResumableTestSupport.h"
#include "TranscriberFixture.h"

#include "API/Root/log/SystemLogOptions.h"
#include "Engine/ScriptRewriter.h"
#include "Engine/ScriptRunner.h"
#include "TempFolder.h"

#include <lauxlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>

namespace ResumableTest {

namespace {

using QEN::LineKind;
using QEN::ResumableProgram;
using QEN::StrongPtr;
using Root::Enum_LogLevel;

class RunResumableProgram : public LuaTest::LuaFixture {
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

    // Runs the program directly on the state with the row cache on top, as the scripter does.
    bool RunDirect(const ResumableProgram& program, QEN::ScriptContext& context, bool kept = false)
    {
        lua_State* state = State();
        lua_getglobal(state, "_QEN_FUNCTIONS");
        m_cache = lua_gettop(state);
        return QEN::RunResumableProgram(state, context, program, kept);
    }

    QEN::ScriptContext MakeContext() { return QEN::ScriptContext(m_engine.get(), nullptr, nullptr, nullptr, nullptr); }

    int m_cache = 0;
};

ResumableProgram Rows(
    std::vector<std::pair<const char*, LineKind>> rows, std::vector<int32_t> next, std::vector<int32_t> otherwise)
{
    ResumableProgram program;
    for (size_t i = 0; i < rows.size(); ++i) {
        program.mLines.push_back(rows[i].first);
        program.mKinds.push_back(int32_t(rows[i].second));
        program.mNextLines.push_back(next[i]);
        program.mElseLines.push_back(otherwise[i]);
    }
    program.mValid = true;
    return program;
}

TEST_F(RunResumableProgram, OneReturnRowLeavesItsValueAboveTheCache)
{
    ResumableProgram program(QEN::StringArray { "return 1 + 1" });
    QEN::ScriptContext context = MakeContext();
    EXPECT_TRUE(RunDirect(program, context));
    EXPECT_EQ(context.mLine, 1);
    ASSERT_EQ(lua_gettop(State()), m_cache + 1);
    EXPECT_EQ(lua_tointeger(State(), -1), 2);
    lua_settop(State(), 0);
}

// A return inside blocks ends the script with its values as the script's result; a bare return ends it with none.
TEST_F(RunResumableProgram, AReturnInsideBlocksEndsTheScriptWithItsValues)
{
    struct Case {
        const char* code;
        std::optional<int> result;
    };
    const Case cases[] = {
        { "if true then\n  return 7\nend\nreport(1)\nreturn 3", 7 },
        { "if true then\n  return\nend\nreport(1)\nreturn 3", std::nullopt },
        { "if false then\n  report(1)\nelse\n  return;\nend\nreport(2)\nreturn 3", std::nullopt },
        { "while true do\n  if true then\n    return(4)\n  end\nend\nreport(1)", 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Reports().clear();
        QEN::ScriptContext& context = Run(c.code);
        EXPECT_TRUE(Reports().empty());
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        if (c.result)
            EXPECT_EQ(context.mReturn.Get_Int(), *c.result);
        else
            EXPECT_TRUE(context.mReturn.IsEmpty());
    }
}

// Compiled rows are kept per program: a program made where another one was runs its own rows, also when it is one
// kept for the state's life (the last one here), and a row whose text cache entry was dropped still runs what it says.
TEST_F(RunResumableProgram, AProgramMadeWhereAnotherWasRunsItsOwnRows)
{
    struct Case {
        const char* row;
        bool kept;
    };
    std::optional<ResumableProgram> slot;
    for (const Case& c : { Case { "return 10 + 1", false }, Case { "return 20 + 2", false },
             Case { "return 10 + 1", false }, Case { "return 20 + 2", true } }) {
        // The first row a test, whose learned answer the table of rows keeps too.
        slot.emplace(QEN::StringArray { "if 1 < 2 then", "local a = 1", c.row, "end" });
        for (int pass = 0; pass < 3; ++pass) {
            QEN::ScriptContext context = MakeContext();
            EXPECT_TRUE(RunDirect(*slot, context, c.kept));
            ASSERT_EQ(lua_gettop(State()), m_cache + 1) << c.row;
            EXPECT_EQ(lua_tointeger(State(), -1), c.row[7] == '1' ? 11 : 22) << c.row;
            lua_settop(State(), 0);
        }
    }
}

// A program changed in place between runs (one not kept) runs its new rows.
TEST_F(RunResumableProgram, AProgramChangedInPlaceRunsItsNewRows)
{
    ResumableProgram program(QEN::StringArray { "local a = 1", "return a + 1" });
    for (const char* row : { "return a + 1", "return a + 2", "return a + 2", "return a + 1" }) {
        program.mLines[1] = row;
        QEN::ScriptContext context = MakeContext();
        EXPECT_TRUE(RunDirect(program, context));
        ASSERT_EQ(lua_gettop(State()), m_cache + 1) << row;
        EXPECT_EQ(lua_tointeger(State(), -1), row[11] == '1' ? 2 : 3) << row;
        lua_settop(State(), 0);
    }
}

TEST_F(RunResumableProgram, AStartOutsideTheProgramRunsNothing)
{
    struct Case {
        std::vector<const char*> lines;
        int32_t line;
    };
    const Case cases[] = { { {}, 0 }, { { "x = 1" }, 1 }, { { "x = 1" }, -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_log.Clear();
        QEN::StringArray lines(c.lines.begin(), c.lines.end());
        ResumableProgram program(lines);
        QEN::ScriptContext context = MakeContext();
        context.mLine = c.line;
        EXPECT_FALSE(RunDirect(program, context));
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Invalid script line number")) << m_log.Text();
        EXPECT_EQ(context.mLine, c.line);
        EXPECT_EQ(lua_gettop(State()), m_cache);
        lua_settop(State(), 0);
    }
}

TEST_F(RunResumableProgram, ATestYieldingZeroTakesTheElseRow)
{
    struct Case {
        const char* test;
        int expected;
    };
    // Row 1 reports "then", row 2 "else".
    const Case cases[] = { { "return 0", 2 }, { "return 1", 1 }, { "return -1", 1 }, { "return 0.5", 1 },
        { "return 0/0", 1 }, { "return nil", 2 }, { "return '2'", 1 }, { "return 'x'", 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        Reports().clear();
        ResumableProgram program = Rows({ { c.test, LineKind::E_if }, { "report(1)", LineKind::E_statement },
                                            { "report(2)", LineKind::E_statement } },
            { 1, 3, 3 }, { 2, 3, 3 });
        QEN::ScriptContext context = MakeContext();
        EXPECT_TRUE(RunDirect(program, context));
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_EQ(Reports()[0], std::to_string(c.expected));
        EXPECT_EQ(lua_gettop(State()), m_cache);
        lua_settop(State(), 0);
    }
}

// A row filled in by hand may return several values: a statement's are dropped and a test's first decides, as Lua
// takes them, so a loop of such rows leaves nothing behind however often it goes round.
TEST_F(RunResumableProgram, ValuesARowReturnsBeyondWhatItsKindTakesAreDropped)
{
    struct Case {
        const char* test;
        const char* statement;
    };
    const Case cases[] = {
        { "return n < 3 and 1 or 0, 0", "n = n + 1 return 9, 9" },
        { "return n < 3 and 1 or 0", "n = n + 1 return 'x', 0" },
        { "return (n < 3 and 1 or 0), nil, 1", "n = n + 1 return" },
        { "if n < 3 then return 1, 0 else return 0, 1 end", "n = n + 1 return 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        ResumableProgram program
            = Rows({ { "rawset(_G, 'n', 0) return 1, 2", LineKind::E_statement }, { c.test, LineKind::E_while },
                       { c.statement, LineKind::E_statement }, { "return n", LineKind::E_return } },
                { 1, 2, 1, 4 }, { 1, 3, 1, 4 });
        QEN::ScriptContext context = MakeContext();
        EXPECT_TRUE(RunDirect(program, context));
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        ASSERT_EQ(lua_gettop(State()), m_cache + 1);
        EXPECT_EQ(lua_tointeger(State(), -1), 3);
        lua_settop(State(), 0);
    }
    ResumableProgram last = Rows({ { "return 5, 6", LineKind::E_statement } }, { 1 }, { 1 });
    QEN::ScriptContext context = MakeContext();
    EXPECT_TRUE(RunDirect(last, context));
    EXPECT_EQ(lua_gettop(State()), m_cache);
    lua_settop(State(), 0);
}

TEST_F(RunResumableProgram, ATestValueTheNumberReaderRefusesFailsTheRow)
{
    ResumableProgram program = Rows({ { "return print", LineKind::E_while } }, { 1 }, { 1 });
    QEN::ScriptContext context = MakeContext();
    EXPECT_TRUE(RunDirect(program, context));
    EXPECT_TRUE(context.mFailed);
    EXPECT_EQ(context.mError, "return print");
    EXPECT_EQ(context.mLine, 0);
    lua_settop(State(), 0);
}

TEST_F(RunResumableProgram, AFailingRowIsReportedWithLuasMessageAlone)
{
    QEN::ScriptContext& context = Run("local x = 1\nerror('boom')\nx = 2");
    EXPECT_TRUE(context.mFailed);
    EXPECT_EQ(context.mError, "error('boom')");
    EXPECT_EQ(context.mLine, 1);
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua error: boom")) << m_log.Text();
    EXPECT_EQ(lua_gettop(State()), 0);
}

// A step row that went round runs its text again once its name holds no integer: a nil fails it with Lua's own
// message, and a name the globals' metatable answers for is read through it.
TEST_F(RunResumableProgram, AStepRowWhoseNameHoldsNoIntegerRunsItsText)
{
    QEN::ScriptContext& failing
        = Run("c = 0\nlocal n = 0\nwhile n < 4 do\nn = n + 1\nc = c + 1\nc = n < 2 and c or nil\nend");
    EXPECT_TRUE(failing.mFailed);
    EXPECT_EQ(failing.mError, "c = c + 1");
    EXPECT_TRUE(
        m_log.Contains(Enum_LogLevel::E_Error, "Lua error: attempt to perform arithmetic on a nil value (global 'c')"))
        << m_log.Text();
    lua_settop(State(), 0);
    m_log.Clear();
    ASSERT_EQ(DoString("setmetatable(_G, { __index = function(_, key) if key == 'm' then return 40 end end })"), "");
    QEN::ScriptContext& looked
        = Run("local n = 0\nwhile n < 3 do\nn = n + 1\nm = m + 1\nm = n >= 3 and m or nil\nend\nreport(m)");
    EXPECT_FALSE(looked.mFailed) << m_log.Text();
    EXPECT_EQ(Reports(), std::vector<String> { "41" });
    ASSERT_EQ(DoString("setmetatable(_G, nil) m = nil c = nil"), "");
}

TEST_F(RunResumableProgram, ARowThatDoesNotCompileFailsWhenItRuns)
{
    // Lua's parser takes it; Lua's compiler refuses it.
    QEN::ScriptContext& context = Run("report(1)\ndo break end\nreport(2)");
    EXPECT_TRUE(context.mFailed);
    EXPECT_EQ(context.mLine, 1);
    EXPECT_EQ(Reports(), std::vector<String> { "1" });
    EXPECT_NE(m_log.Text().find("Lua error: <break> at line 1 not inside a loop"), String::npos) << m_log.Text();
}

// What lua5.3 makes of each text loaded as a chunk named after itself and called protected: "true" or "false",
// a blank and the error message, one answer per text.
std::vector<String> InterpreterAnswers(const std::vector<const char*>& texts)
{
    const QENTest::TempFolder folder;
    for (size_t i = 0; i < texts.size(); ++i)
        std::ofstream(folder.File("row" + std::to_string(i))) << texts[i];
    const String script = folder.File("answers.lua");
    std::ofstream(script) << "local folder, count = ...\n"
                             "for i = 0, tonumber(count) - 1 do\n"
                             "  local file = io.open(folder .. '/row' .. i, 'rb')\n"
                             "  local text = file:read('a')\n"
                             "  file:close()\n"
                             "  local ok, message = pcall(assert(load(text, text)))\n"
                             "  io.write(tostring(ok), ' ', tostring(message), '\\0')\n"
                             "end\n";
    const String output = Capture("lua5.3 " + script + " " + folder.Path() + " " + std::to_string(texts.size()));
    std::vector<String> answers;
    size_t from = 0;
    for (size_t end = output.find('\0'); end != String::npos; from = end + 1, end = output.find('\0', from))
        answers.push_back(output.substr(from, end - from));
    if (from < output.size())
        answers.push_back(output.substr(from));
    return answers;
}

// A row behaves as its text run alone as a chunk: the same message with the same chunk name and line, the chunk's
// varargs (none), a return that ends only the row, and a comment that ends the text.
TEST_F(RunResumableProgram, ARowRunsAsItsTextAloneWouldInTheInterpreter)
{
    const std::vector<const char*> texts = {
        "error('boom')",
        "x = nil + 1",
        "nowhere_at_all()",
        "error('commented') -- to the end",
        "error('varargs ' .. select('#', ...))",
        "local t = setmetatable({}, { __index = function() error('from the caller', 2) end }) local v = t.x",
        "x = 1\nerror('on the second line')",
        "error(({ ... })[1] == nil and 'no arguments' or 'arguments')",
        "do return end error('after return')",
        "return",
    };
    const std::vector<String> expected = InterpreterAnswers(texts);
    ASSERT_EQ(expected.size(), texts.size()) << "lua5.3 must be installed";
    for (size_t i = 0; i < texts.size(); ++i) {
        ResumableProgram program = Rows({ { texts[i], LineKind::E_statement } }, { 1 }, { 1 });
        QEN::ScriptContext context = MakeContext();
        ASSERT_TRUE(RunDirect(program, context)) << texts[i];
        String answer = context.mFailed ? "false " : "true nil";
        if (context.mFailed && lua_type(State(), -1) == LUA_TSTRING)
            answer += lua_tostring(State(), -1);
        EXPECT_EQ(answer, expected[i]) << texts[i];
        lua_settop(State(), 0);
    }
}

TEST_F(RunResumableProgram, EachDistinctRowTextIsCompiledOnce)
{
    Run("local n = 0\nwhile n < 5 do\nn = n + 1\nend\nreport(n)");
    Run("local n = 7\nn = n + 1\nreport(n)");
    EXPECT_EQ(Reports(), (std::vector<String> { "5", "8" }));
    lua_getglobal(State(), "_QEN_FUNCTIONS");
    int rows = 0;
    lua_pushnil(State());
    while (lua_next(State(), -2) != 0) {
        ++rows;
        lua_pop(State(), 1);
    }
    lua_settop(State(), 0);
    // n = 0, the while test, n = n + 1 (shared), report(n) (shared), n = 7.
    EXPECT_EQ(rows, 5);
}

// A run's variables are the same to it before and after a pause, whether it used them before the pause or not, and
// none is left among the globals once it has finished.
TEST_F(RunResumableProgram, ARunsVariablesOutlastItsPausesUsedOrNot)
{
    struct Case {
        const char* code;
        std::vector<String> reports;
    };
    const Case cases[] = {
        { "hold()\nreport(tostring(number))", { "21" } },
        { "number = 5\nhold()\nreport(tostring(number))", { "5" } },
        { "report(tostring(number))\nhold()\nnumber = number + 1\nreport(tostring(number))", { "21", "22" } },
        { "local t = widget\nhold()\nreport(tostring(t == widget and widget.Count))", { "4" } },
        { "hold()\nlocal n = 0\nfor k in pairs(_G) do if k == 'number' or k == 'widget' then n = n + 1 end end\n"
          "report(tostring(n))",
            { "2" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Reports().clear();
        m_log.Clear();
        StrongPtr<LuaTest::Widget> widget = QEN::StaticCast<LuaTest::Widget>(LuaTest::Widget::Create());
        widget->Count = 4;
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = c.code;
        m_context = std::make_unique<QEN::ScriptContext>(m_engine.get(), nullptr, nullptr, script, nullptr);
        m_context->Local("number") = Root::Variant(int64_t(21));
        m_context->Local("widget") = Root::Variant(StrongPtr<QEN::Abstract>(widget));
        m_engine->RunScript(script, *m_context);
        EXPECT_TRUE(m_context->mPause) << m_log.Text();
        EXPECT_EQ(ResumeAll(), 1);
        EXPECT_EQ(Reports(), c.reports) << m_log.Text();
        EXPECT_FALSE(m_log.Contains(Enum_LogLevel::E_Error, "Lua error")) << m_log.Text();
        EXPECT_FALSE(m_log.Contains(Enum_LogLevel::E_Error, "Variable does not exist")) << m_log.Text();
        EXPECT_EQ(DoString("assert(rawget(_G, 'number') == nil and rawget(_G, 'widget') == nil)"), "");
    }
}

TEST_F(RunResumableProgram, AWaitInALoopPausesOnEveryPassAndResumesOnTheNextFrame)
{
    QEN::ScriptContext& context = Run("local n = 0\nwhile n < 3 do\n  n = n + 1\n  hold()\nend\nreport(n)");
    EXPECT_TRUE(context.mPause);
    EXPECT_EQ(context.mLine, 3);
    EXPECT_TRUE(Reports().empty());
    ASSERT_EQ(Root::SystemInfo::WaitCallbacks.size(), 1u);
    const Root::WaitCallback& wait = Root::SystemInfo::WaitCallbacks[0];
    EXPECT_EQ(wait.Info, "  hold()");
    EXPECT_EQ(wait.ResetFile, "(Script)");
    EXPECT_EQ(wait.ResetLine, 3);
    EXPECT_EQ(m_engine->mPausedContexts.size(), 1u);
    EXPECT_EQ(ResumeAll(), 3);
    EXPECT_EQ(Reports(), std::vector<String> { "3" });
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    EXPECT_FALSE(m_log.Contains(Enum_LogLevel::E_Error, "Lua stack error.")) << m_log.Text();
}

// Rows that went round several times in one run still stop where a later pass asks them to, and a test whose name
// stops holding an integer runs its own text again.
TEST_F(RunResumableProgram, RowsThatWentRoundInARunStillPauseAndTestAsTheirTextSays)
{
    struct Case {
        const char* code;
        int frames;
        const char* report;
    };
    const Case cases[] = {
        { "local n = 0\nlocal seen = ''\nwhile n < 6 do\nn = n + 1\nseen = seen .. n\nholdAt(n, 4)\nend\nreport(seen)",
            1, "123456" },
        { "local n = 0\nwhile n < 5 do\nn = n + 1\nn = n == 2 and 2.5 or n\nend\nreport(n)", 0, "5.5" },
        { "local n = 0\nwhile n < 5 do\nn = n + 1\nn = n == 2 and 3.0 or n\nend\nreport(n)", 0, "5.0" },
        { "local n = 0\nlocal s = ''\nwhile n < 5 do\nlocal m, z = n + 1\nn = m\ns = s .. tostring(z) .. m\nholdAt(n, "
          "3)\n"
          "local z = z or m\ns = s .. z\nend\nreport(s)",
            1, "nil11nil22nil33nil44nil55" },
        { "local n = 0\nwhile n < 5 do\nlocal m, o = holdAt(n + 1, 3)\nn = m\nend\nreport(n)", 1, "5" },
        { "local n = 0\nwhile n < 5 do\nlocal m = holdAt(n + 1, 3)\nn = m\nend\nreport(n)", 1, "5" },
        { "local n = 0\nwhile holdAt(n, 2) < 4 do\nn = n + 1\nend\nreport(n)", 1, "4" },
        // '3' + 1 is the float 4.0, which the test compares as the integer 4.
        { "local n = 0\nwhile n ~= 4 do\nn = n + 1\nn = n == 2 and '3' or n\nholdAt(n, '3')\nend\nreport(n)", 1,
            "4.0" },
    };
    ASSERT_EQ(DoString("rawset(_G, 'holdAt', function(n, at) if n == at then hold() end return n end)"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Reports().clear();
        m_log.Clear();
        QEN::ScriptContext& context = Run(c.code);
        EXPECT_EQ(context.mPause, c.frames > 0);
        // A paused run has no result yet, whatever the row that paused gave.
        EXPECT_TRUE(context.mReturn.IsEmpty()) << context.mReturn.ToString();
        EXPECT_EQ(ResumeAll(), c.frames);
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        EXPECT_EQ(Reports(), std::vector<String> { c.report }) << m_log.Text();
        EXPECT_TRUE(m_engine->mPausedContexts.empty());
        EXPECT_FALSE(m_log.Contains(Enum_LogLevel::E_Error, "Lua stack error.")) << m_log.Text();
    }
}

// A loop of bodyRows mixing steps after leadingRows rows that change nothing, paused on every one of its three
// passes, and the result the mixing gives when every row runs its own text once per pass.
struct MixingLoop {
    String code;
    int64_t expected = 1;
};

MixingLoop MixingLoopProgram(int leadingRows, int bodyRows)
{
    MixingLoop loop;
    loop.code = "local s = 1\nlocal n = 0\n";
    for (int k = 0; k < leadingRows; ++k)
        loop.code += "s = s + 0\n";
    loop.code += "while n < 3 do\n";
    for (int k = 1; k <= bodyRows; ++k)
        loop.code += "  s = (s * 31 + " + std::to_string(k) + ") % 1000003\n";
    loop.code += "  n = n + 1\n  hold()\nend\nreport(s)";
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 1; k <= bodyRows; ++k)
            loop.expected = (loop.expected * 31 + k) % 1000003;
    }
    return loop;
}

// A loop body of many rows, paused on every pass: each row runs its own text on every pass and after each pause.
// The mixing step makes a row run in another's place, or twice, visible.
TEST_F(RunResumableProgram, ALoopOfManyRowsRunsEachOfItsRowsOnEveryPass)
{
    const MixingLoop loop = MixingLoopProgram(0, 40);
    QEN::ScriptContext& context = Run(loop.code);
    EXPECT_TRUE(context.mPause);
    EXPECT_EQ(ResumeAll(), 3);
    EXPECT_EQ(Reports(), std::vector<String> { std::to_string(loop.expected) });
    EXPECT_FALSE(m_log.Contains(Enum_LogLevel::E_Error, "Lua stack error.")) << m_log.Text();
}

// The same for a long program whose loop starts after a thousand rows and runs past the ones kept at hand: a row
// fetched from the wrong place runs another's text.
TEST_F(RunResumableProgram, ALoopDeepInALongProgramRunsEachOfItsRowsOnEveryPass)
{
    const MixingLoop loop = MixingLoopProgram(1000, 60);
    QEN::ScriptContext& context = Run(loop.code);
    EXPECT_TRUE(context.mPause);
    EXPECT_EQ(ResumeAll(), 3);
    EXPECT_EQ(Reports(), std::vector<String> { std::to_string(loop.expected) });
    EXPECT_FALSE(m_log.Contains(Enum_LogLevel::E_Error, "Lua stack error.")) << m_log.Text();
}

TEST_F(RunResumableProgram, LocalsKeepTheirKindAcrossAPause)
{
    Run("local a = 5\nlocal b = 2.5\nlocal c = true\nlocal d = 'x'\nlocal e = nil\nlocal f = false\nlocal w = "
        "Test.Widget()\nw.Count = 4\nhold()\nreport(math.type(a) .. ' ' .. math.type(b) .. ' ' .. tostring(c) .. ' ' "
        ".. type(d) .. d .. ' ' .. tostring(e) .. ' ' .. tostring(f) .. ' ' .. w.Count)");
    ResumeAll();
    EXPECT_EQ(Reports(), std::vector<String> { "integer float true stringx nil false 4" }) << m_log.Text();
}

// A paused run is ordinary Lua to its script: a table, a function or a thread kept in a local is the same value
// after the pause, so two locals naming one table still do.
TEST_F(RunResumableProgram, LocalsKeepTheirLuaValuesAcrossAPause)
{
    QEN::ScriptContext& context = Run("local t = {1, 2}\nlocal u = t\nlocal f = function(x) return x * 2 end\n"
                                      "local co = coroutine.create(function() end)\nhold()\nu[3] = 30\nhold()\n"
                                      "report(#t .. ' ' .. t[3] .. ' ' .. f(21) .. ' ' .. type(co) .. ' ' .. "
                                      "tostring(rawequal(t, u)))");
    EXPECT_TRUE(context.mPause);
    EXPECT_EQ(ResumeAll(), 2);
    EXPECT_EQ(Reports(), std::vector<String> { "3 30 42 thread true" }) << m_log.Text();
    EXPECT_FALSE(m_log.Text().find("[Error]") != String::npos) << m_log.Text();
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
}

// Gathered chunks run in threads kept from one run to the next: each chunk still runs as on its first run, two runs
// waiting inside chunks at once go on in their own threads, and a chunk that failed leaves the others sound.
TEST_F(RunResumableProgram, GatheredChunksInThreadsKeptBetweenRunsRunAsTheFirstRunDid)
{
    const String summing = "local s = 0\nfor i = 1, 3 do s = s + i end\nif s == 6 then report('sum ' .. s) end";
    for (int pass = 0; pass < 3; ++pass)
        Run(summing);
    EXPECT_EQ(Reports(), (std::vector<String> { "sum 6", "sum 6", "sum 6" })) << m_log.Text();
    Reports().clear();

    EXPECT_TRUE(Run("local k = 5\nif k > 0 then\n  hold()\n  report('held ' .. k)\nend\nreport('end ' .. k)").mPause);
    EXPECT_TRUE(Run("local k = 7\nif k > 0 then\n  hold()\n  report('held ' .. k)\nend\nreport('end ' .. k)").mPause);
    // Runs in between take threads while the two wait in theirs.
    Run(summing);
    EXPECT_EQ(ResumeAll(), 1);
    std::vector<String> reports = Reports();
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<String> { "end 5", "end 7", "held 5", "held 7", "sum 6" })) << m_log.Text();
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    Reports().clear();

    EXPECT_TRUE(Run("if true then error('boom') end").mFailed);
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua error: boom")) << m_log.Text();
    Run(summing);
    EXPECT_EQ(Reports(), std::vector<String> { "sum 6" }) << m_log.Text();
    EXPECT_FALSE(m_log.Contains(Enum_LogLevel::E_Error, "Lua stack error.")) << m_log.Text();
}

int Quit(lua_State*)
{
    QEN::gEngine->mQuitting = true;
    return 0;
}

TEST_F(RunResumableProgram, AQuittingEngineStopsTheRunAfterTheRow)
{
    lua_pushglobaltable(State());
    lua_pushliteral(State(), "quit");
    lua_pushcfunction(State(), Quit);
    lua_rawset(State(), -3);
    lua_pop(State(), 1);
    QEN::ScriptContext& context = Run("report(1)\nquit()\nreport(2)\nreturn 5");
    m_engine->mQuitting = false;
    EXPECT_EQ(Reports(), std::vector<String> { "1" });
    EXPECT_EQ(context.mLine, 1);
    EXPECT_FALSE(context.mFailed);
    EXPECT_TRUE(context.mReturn.IsEmpty());
}

TEST_F(RunResumableProgram, AnEngineTakesItsPausedRunsWithIt)
{
    auto engine = std::make_unique<QEN::Engine>();
    InstallHelpers(static_cast<QEN::LuaScripter&>(engine->GetScripter(3)).GetState());
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "hold()\nreport(1)";
    QEN::ScriptContext context(engine.get(), nullptr, nullptr, script, nullptr);
    engine->RunScript(script, context);
    EXPECT_TRUE(context.mPause);
    EXPECT_EQ(Root::SystemInfo::WaitCallbacks.size(), 1u);
    engine.reset();
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());
    EXPECT_EQ(ResumeAll(), 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(RunResumableProgram, APauseCheckedBeforeAFailureRunsTheRowAgain)
{
    QEN::ScriptContext& context = Run("report(1)\nhold() error('late')\nreport(2)");
    EXPECT_TRUE(context.mPause);
    EXPECT_FALSE(context.mFailed);
    EXPECT_FALSE(m_log.Contains(Enum_LogLevel::E_Error, "Lua error: late"));
    ResumeAll();
    // On resume the wait passes and the error is the row's failure.
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua error: late")) << m_log.Text();
    EXPECT_EQ(Reports(), std::vector<String> { "1" });
}

TEST_F(RunResumableProgram, ReturnAfterAPauseGivesTheScriptsResult)
{
    QEN::ScriptContext& context = Run("local x = 20\nhold()\nreturn(x + 1)\nreport('after')");
    EXPECT_TRUE(context.mPause);
    ResumeAll();
    EXPECT_TRUE(Reports().empty());
    EXPECT_FALSE(m_log.Contains(Enum_LogLevel::E_Error, "Lua stack error.")) << m_log.Text();
}

TEST_F(RunResumableProgram, TracesEveryNonEmptyRowWhenScriptExecutionIsLogged)
{
    Root::gSystemLogOptions.LogScriptExecution = true;
    Run("local x = 1\nif x then\n::top::\nx = 2\nend");
    for (const char* text : { "Lua [0] line 1: local x = 1", "Lua [0] line 2: if x then return 1 else return 0 end",
             "Lua [0] line 4: x = 2" })
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Debug, text)) << text << "\n" << m_log.Text();
    EXPECT_FALSE(m_log.Text().find("line 3") != String::npos) << m_log.Text();
    EXPECT_FALSE(m_log.Text().find("line 5") != String::npos) << m_log.Text();
}

// Rows that run nothing are passed over without a trace, a pause or a failure changing: the trace of a loop lists its
// rows in running order, and a pause on the last row of a body resumes at the loop's test.
TEST_F(RunResumableProgram, RowsThatRunNothingLeaveTraceAndPausesAsTheyWere)
{
    Root::gSystemLogOptions.LogScriptExecution = true;
    QEN::ScriptContext& context
        = Run("local n = 0\nwhile n < 2 do\nif n then\n\nn = n + 1\nend\nhold()\nend\nreport(n)");
    EXPECT_TRUE(context.mPause);
    EXPECT_EQ(context.mLine, 6);
    EXPECT_EQ(ResumeAll(), 2);
    EXPECT_EQ(Reports(), std::vector<String> { "2" });
    std::vector<String> traced;
    for (const QEN::LogRecord& entry : m_log.Entries()) {
        const size_t at = entry.message.find("] line ");
        if (entry.level == Enum_LogLevel::E_Debug && entry.message.rfind("Lua [", 0) == 0 && at != String::npos)
            traced.push_back(entry.message.substr(at + 7, entry.message.find(':', at) - at - 7));
    }
    const std::vector<String> expected { "1", "2", "3", "5", "7", "7", "2", "3", "5", "7", "7", "2", "9" };
    EXPECT_EQ(traced, expected) << m_log.Text();
}

} // namespace

} // namespace ResumableTest

namespace ResumableTest {

namespace {

using Root::Enum_LogLevel;

class DelayedCall : public LuaTest::LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        InstallHelpers(State());
        Root::SystemInfo::WaitCallbacks.clear();
        m_function = Node("Test.Widget.Scripted");
        m_function->Set_Script(Root::Script::Func__New());
        m_function->Get_Script()->Code = "hold()\nreturn A + B + this.Count";
    }
    void TearDown() override
    {
        Root::SystemInfo::WaitCallbacks.clear();
        m_function->Set_Script({});
        m_function.reset();
        LuaFixture::TearDown();
    }

    QEN::StrongPtr<Root::APINode> m_function;
};

TEST_F(DelayedCall, AFinishedCallHandsItsValueToTheLocalOfTheCallingRow)
{
    QEN::ScriptContext& context = Run("local w = Test.Widget(100)\nlocal x = w:Scripted(1)\nreport(x)");
    EXPECT_TRUE(context.mPause);
    EXPECT_EQ(context.mLine, 1);
    EXPECT_EQ(ResumeAll(), 1);
    EXPECT_EQ(Reports(), std::vector<String> { "111" }) << m_log.Text();
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
}

TEST_F(DelayedCall, AValueForANameThatIsNoLocalIsDroppedWithAWarning)
{
    Run("local w = Test.Widget(100)\ny = w:Scripted(1)\nreport('on')");
    ResumeAll();
    EXPECT_TRUE(
        m_log.Contains(Enum_LogLevel::E_Warning, "Ignoring return value of delayed function: :Test.Widget.Scripted"))
        << m_log.Text();
    EXPECT_EQ(Reports(), std::vector<String> { "on" });
}

TEST_F(DelayedCall, TheDeliveredValueDecidesATestRow)
{
    struct Case {
        const char* count;
        const char* expected;
    };
    for (const Case& c : { Case { "100", "then" }, Case { "-11", "else" } }) {
        SCOPED_TRACE(c.count);
        Reports().clear();
        Run(String("local w = Test.Widget(") + c.count
            + ")\nif w:Scripted(1) then\nreport('then')\nelse\nreport('else')\nend");
        ResumeAll();
        EXPECT_EQ(Reports(), std::vector<String> { c.expected }) << m_log.Text();
    }
}

// Lua gives a list of names one value each: the first takes the call's value, the others nil.
TEST_F(DelayedCall, AFinishedCallHandsItsValueToTheFirstOfSeveralLocals)
{
    for (const char* row : { "local x, y = w:Scripted(1)", "x, y = w:Scripted(1)" }) {
        SCOPED_TRACE(row);
        Reports().clear();
        m_log.Clear();
        Run(String("local w = Test.Widget(100)\nlocal x, y = 5, 6\n") + row
            + "\nreport(tostring(x) .. ' ' .. "
              "tostring(y))");
        EXPECT_EQ(ResumeAll(), 1);
        EXPECT_EQ(Reports(), std::vector<String> { "111 nil" }) << m_log.Text();
        EXPECT_FALSE(m_log.Text().find("Ignoring return value") != String::npos) << m_log.Text();
    }
}

// While a script function runs, the caller's locals are no globals; afterwards they are the same Lua values.
TEST_F(DelayedCall, LocalsKeepTheirLuaValuesAcrossACallIntoAScriptFunction)
{
    m_function->Get_Script()->Code = "report(tostring(rawget(_G, 't')))\nreturn A + B";
    Run("local t = {n = 1}\nlocal f = function() return t.n end\nlocal w = Test.Widget()\nt.n = w:Scripted(1)\n"
        "report(f())");
    EXPECT_EQ(Reports(), (std::vector<String> { "nil", "11" })) << m_log.Text();
    EXPECT_FALSE(m_log.Text().find("[Error]") != String::npos) << m_log.Text();
}

TEST_F(DelayedCall, ACallThatPausesAgainKeepsTheChainPaused)
{
    m_function->Get_Script()->Code = "hold()\nhold()\nreturn A";
    Run("local w = Test.Widget(0)\nlocal x = w:Scripted(5)\nreport(x + 1)");
    EXPECT_EQ(ResumeAll(), 2);
    EXPECT_EQ(Reports(), std::vector<String> { "6" }) << m_log.Text();
}

TEST_F(DelayedCall, AFailedCallFailsTheCallingRow)
{
    m_function->Get_Script()->Code = "hold()\nerror('inner')";
    Run("local w = Test.Widget(0)\nlocal x = w:Scripted(1)\nreport('after')");
    ResumeAll();
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua error: inner")) << m_log.Text();
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
}

// A delayed call inside the script's own protected call: the row stops at the pause and runs again on resume, where
// the same call takes up the paused function, so the protected call returns true and the function's value.
TEST_F(DelayedCall, AProtectedCallOfAPausingFunctionReturnsItsValue)
{
    const char* const rows[] = {
        "local ok, x = pcall(w.Scripted, w, 1)",
        "local ok, x = xpcall(function() return w:Scripted(1) end, function(m) report('handler') return m end)",
        "local ok, x = coroutine.resume(coroutine.create(function() return w:Scripted(1) end))",
        "local ok, x = pcall(pcall, w.Scripted, w, 1); x = select(2, pcall(w.Scripted, w, 1))",
        ("local ok, x = pcall(w.Scripted, w, 1); local _, y = pcall(w.Scripted, w, 1); x = select(2, pcall(w.Scripted, "
         "w, 1)) + y - x"),
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        Reports().clear();
        m_log.Clear();
        QEN::ScriptContext& context
            = Run(String("local w = Test.Widget(100)\n") + row + "\nreport(tostring(ok) .. ' ' .. tostring(x))");
        EXPECT_TRUE(context.mPause);
        EXPECT_TRUE(Reports().empty()) << "the row stops at the pause";
        // Each protected call of the row pauses once; the ones that finished give their values when it runs again.
        ResumeAll(10);
        EXPECT_EQ(Reports(), std::vector<String> { "true 111" }) << m_log.Text();
        EXPECT_FALSE(m_log.Text().find("[Error]") != String::npos) << m_log.Text();
        EXPECT_FALSE(m_log.Text().find("Ignoring return value") != String::npos) << m_log.Text();
        EXPECT_TRUE(m_engine->mPausedContexts.empty());
    }
}

// A wait inside a protected call is no error either: the row pauses and runs again, and a real error after a wait
// that was already pending is still the protected call's to catch.
TEST_F(DelayedCall, AWaitInsideAProtectedCallPausesTheRow)
{
    QEN::ScriptContext& context = Run("local failed, text\n"
                                      "local ok = pcall(function() report('in') hold() report('on') end)\n"
                                      "report('ok ' .. tostring(ok))\n"
                                      "hold() failed, text = pcall(error, 'boom', 0) report(text)\n"
                                      "report(tostring(failed))");
    EXPECT_TRUE(context.mPause);
    EXPECT_EQ(ResumeAll(), 2);
    EXPECT_EQ(Reports(), (std::vector<String> { "in", "on", "in", "on", "ok true", "boom", "boom", "false" }))
        << m_log.Text();
    EXPECT_FALSE(m_log.Text().find("[Error]") != String::npos) << m_log.Text();
}

// A resource wait raises its pause as an error: a protected call, or a coroutine, raises it on to the row.
TEST_F(DelayedCall, APauseRaisedInsideAProtectedCallStopsTheRow)
{
    lua_State* state = State();
    lua_pushglobaltable(state);
    lua_pushliteral(state, "wait");
    lua_pushcfunction(state, [](lua_State* inner) -> int {
        QEN::ScriptContext* running = QEN::LuaRunningContext(inner);
        const bool first = !running->FindLocal("_Waited");
        running->Local("_Waited") = Root::Variant(true);
        if (!first)
            return 0;
        running->mPause = true;
        lua_pushliteral(inner, "Waiting on resource.");
        return lua_error(inner);
    });
    lua_rawset(state, -3);
    lua_pop(state, 1);
    const char* const rows[] = {
        "local ok, m = pcall(function() wait() report('loaded') end)",
        "local ok, m = xpcall(function() wait() report('loaded') end, function(e) report('handler') return e end)",
        "local ok, m = coroutine.resume(coroutine.create(function() wait() report('loaded') end))",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        Reports().clear();
        m_log.Clear();
        QEN::ScriptContext& context
            = Run(String(row) + "\nif not ok then\nreport('error branch')\nend\nreport('done')");
        EXPECT_TRUE(context.mPause);
        EXPECT_FALSE(context.mFailed);
        EXPECT_EQ(ResumeAll(), 1);
        EXPECT_EQ(Reports(), (std::vector<String> { "loaded", "done" })) << m_log.Text();
        EXPECT_FALSE(m_log.Text().find("[Error]") != String::npos) << m_log.Text();
    }
}

} // namespace

} // namespace ResumableTest
