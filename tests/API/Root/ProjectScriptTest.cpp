// Scripts of the project reach the log through the Root API.
#include "API/Root/Log.h"
#include "API/Root/Script.h"
#include "Engine/Engine.h"
#include "Engine/ScriptContext.h"
#include "ProjectFixture.h"

using namespace QENTest;

namespace {

// Runs short Lua snippets against the registered Root members and checks what they leave in
// Root::Log::Entries. SetUp binds the members after the base fixture is ready, and RunLua executes
// each snippet in an engine of its own. Script errors are looked up in the fixture's m_log, while
// accepted entries are read from the back of the static list.
class ProjectScriptTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Root::RegisterMembers();
    }

    // Runs Lua code in a context of a temporary engine.
    void RunLua(const String& code)
    {
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = code;
        QEN::ScriptContext context = QEN::ScriptContext::Create(nullptr);
        context.mEngine->RunScript(script, context);
        // The engine is released on each call, so every snippet starts with a new one and cannot
        // count on Lua variables of an earlier snippet.
        context.ReleaseEngine();
    }
};

} // namespace

TEST_F(ProjectScriptTest, ScriptAddsAnEntryToTheLog)
{
    RunLua("Root.Log.Add(Root.LogEntry(Root.LogProcess.Engine, Root.LogLevel.Warning, 'Hello from a script.'))");
    // This has to be an ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(Root::Log::Entries.empty()) << m_log.Text();
    const Root::LogEntry& entry = Root::Log::Entries.back();
    EXPECT_EQ(entry.Process, Root::Enum_LogProcess::E_Engine);
    EXPECT_EQ(entry.Level, Root::Enum_LogLevel::E_Warning);
    EXPECT_EQ(entry.Message, "Hello from a script.");
}

TEST_F(ProjectScriptTest, EntryMadeWithoutArgumentsIsAnAppInfoEntry)
{
    RunLua("local e = Root.LogEntry() e.Message = 'Set afterwards.' Root.Log.Add(e)");
    ASSERT_FALSE(Root::Log::Entries.empty()) << m_log.Text();
    const Root::LogEntry& entry = Root::Log::Entries.back();
    EXPECT_EQ(entry.Process, Root::Enum_LogProcess::E_App);
    EXPECT_EQ(entry.Level, Root::Enum_LogLevel::E_Info);
    EXPECT_EQ(entry.Message, "Set afterwards.");
}

TEST_F(ProjectScriptTest, AddWithoutAnEntryIsALuaError)
{
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        { "Root.Log.Add()", "Lua error: Function 'Root.Log.Add' expected 1 argument(s), but 0 was provided." },
        { "Root.Log.Add('text')", "Lua error: Value of type 'Root.LogEntry' expected; found: " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Without clearing, an error left by the first case could still be in the log during the
        // second.
        m_log.Clear();
        // The list is static and may already hold entries, so the test compares sizes before and
        // after instead of expecting it to be empty.
        const size_t before = Root::Log::Entries.size();
        RunLua(c.code);
        EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Error, c.error)) << m_log.Text();
        EXPECT_EQ(Root::Log::Entries.size(), before);
    }
}
