// Scripts of the project reach the log through the Root API.
#include "API/Root/log/Log.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "ProjectFixture.h"

using namespace QENTest;

namespace {

class ProjectScript : public ProjectFixture {
protected:
    // Scripts call functions and properties of Root by name, so the members are registered besides
    // the types, under a recipe text of their own.
    void SetUp() override { SetUpWith("; Root members", &Root::RegisterMembers); }

    // Runs Lua code in a context of a temporary engine.
    void RunLua(const String& code)
    {
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = code;
        QEN::ScriptContext context = QEN::ScriptContext::Create(nullptr);
        context.mEngine->RunScript(script, context);
        // An engine lives for one call, so a test should not count on Lua globals left by an
        // earlier RunLua.
        context.ReleaseEngine();
    }
};

} // namespace

TEST_F(ProjectScript, ScriptAddsAnEntryToTheLog)
{
    RunLua("Root.Log.Add(Root.LogEntry(Root.LogProcess.Engine, Root.LogLevel.Warning, 'Hello from a script.'))");
    ASSERT_FALSE(Root::Log::Entries.empty()) << m_log.Text();
    // The entries are kept in a static list, not in the engine, so they can be read after the
    // engine is released. The newest one is at the back.
    const Root::LogEntry& entry = Root::Log::Entries.back();
    EXPECT_EQ(entry.Process, Root::Enum_LogProcess::E_Engine);
    EXPECT_EQ(entry.Level, Root::Enum_LogLevel::E_Warning);
    EXPECT_EQ(entry.Message, "Hello from a script.");
}

TEST_F(ProjectScript, EntryMadeWithoutArgumentsIsAnAppInfoEntry)
{
    // The message is assigned after construction and the other two members are left alone, so the
    // process and level checked below are the constructor's defaults.
    RunLua("local e = Root.LogEntry() e.Message = 'Set afterwards.' Root.Log.Add(e)");
    ASSERT_FALSE(Root::Log::Entries.empty()) << m_log.Text();
    const Root::LogEntry& entry = Root::Log::Entries.back();
    EXPECT_EQ(entry.Process, Root::Enum_LogProcess::E_App);
    EXPECT_EQ(entry.Level, Root::Enum_LogLevel::E_Info);
    EXPECT_EQ(entry.Message, "Set afterwards.");
}

TEST_F(ProjectScript, AddWithoutAnEntryIsALuaError)
{
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        { "Root.Log.Add()",
            "Lua error: (Script):1: Function 'Root::Log::Add' expected 1 argument(s), but 0 was provided. "
            "(Root.Log.Add(Entry: Root.LogEntry))" },
        { "Root.Log.Add('text')", "Lua error: (Script):1: Value of type 'Root.LogEntry' expected; found: string" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Otherwise a message from the previous case could satisfy the check of this one.
        m_log.Clear();
        const size_t before = Root::Log::Entries.size();
        RunLua(c.code);
        EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Error, c.error)) << m_log.Text();
        // The error goes to the captured log but adds nothing to the entry list, so an unchanged
        // size shows that the rejected call stored nothing.
        EXPECT_EQ(Root::Log::Entries.size(), before);
    }
}

TEST_F(ProjectScript, ScriptsReachResourcesThroughTheApplicationNodePath)
{
    StrongPtr<Root::Project> project = Read(R"(<Root>
    <Resources>
        <Root.Resource Name="Greeting" FolderPath="Texts" Description="Hello"/>
        <Root.Resource Name="Logo" Description="Top"/>
    </Resources>
</Root>)");
    // Loading comes first, then the node is created, then filled from the project. The project has
    // to be the application's before RunLua, whose new engine takes its variables from it.
    project->Func_Load();
    project->Func_CreateAppNode("App", true);
    project->Func_UpdateAppNode();
    Root::SystemInfo::Set_AppProject(project);
    // A resource in a folder is a member of that folder's namespace under App; one in the root folder is also a
    // global of its own name.
    RunLua("Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, App.Texts.Greeting.Description .. '/' "
           ".. App.Logo.Description .. '/' .. Logo.Description))");
    ASSERT_FALSE(Root::Log::Entries.empty()) << m_log.Text();
    EXPECT_EQ(Root::Log::Entries.back().Message, "Hello/Top/Top") << m_log.Text();
}

TEST_F(ProjectScript, ScriptsFindPluginsByNameAndResourcesTellTheirURI)
{
    // A plug-in's URI is its name and a resource's is folder, slash and name, so "GUI" and
    // "Lib/Tools" are joined to "GUI/Lib/Tools". FindURI is called with a dot as a static
    // function, GetURI with a colon to pass the object.
    RunLua("local p = Root.Plugin.FindURI('GUI') local r = Root.Resource() r.Name = 'Tools' r.FolderPath = 'Lib' "
           "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, p:GetURI() .. '/' .. r:GetURI()))");
    ASSERT_FALSE(Root::Log::Entries.empty()) << m_log.Text();
    EXPECT_EQ(Root::Log::Entries.back().Message, "GUI/Lib/Tools") << m_log.Text();
}

TEST_F(ProjectScript, ScriptsAssignStaticPropertiesThroughTheirTable)
{
    // The interval is static and would carry over into other tests, so it is kept here and put
    // back at the end.
    const double before = Root::SystemInfo::TickInterval;
    RunLua("Root.SystemInfo.TickInterval = 0.25");
    EXPECT_EQ(Root::SystemInfo::TickInterval, 0.25) << m_log.Text();
    // A plain assignment must not trip the setter's count of arguments, which the direct call
    // below does on purpose.
    EXPECT_FALSE(m_log.Contains(Root::Enum_LogLevel::E_Error, "Setter function")) << m_log.Text();
    // Called as a function, the setter still counts its one value.
    m_log.Clear();
    RunLua("Root.SystemInfo._Set_TickInterval(0.5, 1)");
    EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Error,
        "Lua error: (Script):1: Setter function 'Root::SystemInfo::TickInterval' expected 1 argument, but 2 was "
        "provided. (Root.SystemInfo.TickInterval: double)"))
        << m_log.Text();
    // The call with two values is rejected before it stores one: the interval is still 0.25, not
    // 0.5.
    EXPECT_EQ(Root::SystemInfo::TickInterval, 0.25);
    Root::SystemInfo::TickInterval = before;
}
