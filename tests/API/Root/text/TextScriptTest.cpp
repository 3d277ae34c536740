// Scripts reach the text functions through the generated glue, with the optional arguments' defaults.
#include "API/Root/log/Log.h"
#include "API/Root/script/Script.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "tests/API/Root/project/ProjectFixture.h"

using namespace QENTest;

namespace {

class TextScript : public ProjectFixture {
protected:
    void SetUp() override { SetUpWith("; Root members", &Root::RegisterMembers); }

    // The text the Lua expression gives, passed back through a log entry.
    String Evaluate(const String& expression)
    {
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code
            = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, tostring(" + expression + ")))";
        const size_t before = Root::Log::Entries.size();
        QEN::ScriptContext context = QEN::ScriptContext::Create(nullptr);
        context.mEngine->RunScript(script, context);
        context.ReleaseEngine();
        if (Root::Log::Entries.size() == before)
            return "<nothing logged: " + m_log.Text() + ">";
        return Root::Log::Entries.back().Message;
    }
};

TEST_F(TextScript, CallsReachTheNativeFunctions)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Root.Text.Left('ABC', 2)", "AB" },
        { "Root.Text.Middle('ABCDEF', 2)", "CDEF" },
        { "Root.Text.Find('ABC', 'b', 0, false)", "1" },
        { "Root.Text.Find('abcabc', 'bc')", "1" },
        { "Root.Text.Contains('ABC', 'b')", "0" },
        { "Root.Text.Contains('ABC', 'b', false)", "1" },
        { "Root.Text.TrimSides('\\t x \\n')", "x" },
        { "Root.Text.Join(Root.Text.Split('a,b,,c', ','), '+')", "a+b++c" },
        { "#Root.Text.Split('a,b,c', ',', true, 2)", "2" },
        { "Root.Text.FormatUnits(1500, Root.Text.Units.Memory_kB)", "1.5 kB" },
        { "Root.Text.RegexReplace('a1b22', '[0-9]+', '<$&>')", "a<1>b<22>" },
        { "Root.Text.RegexMatch('ab', '(a)(x)?b')[2]", "a" },
        { "Root.Text.ValidateEmail('a@b.c')", "1" },
        { "Root.Text.NextIdentifierName('Node09')", "Node10" },
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(Evaluate(expression), expected);
    }
}

} // namespace
