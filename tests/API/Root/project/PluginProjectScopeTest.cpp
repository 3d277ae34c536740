// A script that a plug-in's own project read runs in that project's scope: its global names are that project's
// variables (here its object resources) and "App" in its expressions is that project's application node.
#include "API/Root/log/Log.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/SerialXMLRead.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"
#include "ProjectFixture.h"

using namespace QENTest;

namespace {

// A project with the object resource Panel, whose object is an instance of the given name, and the function Hello,
// which logs that name.
String ProjectText(const String& name)
{
    return "<Root><Resources><Root.ObjectResource Name=\"Panel\" Type=\"Root.Instance\"><Formats><Root.RFInternal/>"
           "</Formats><Object><Root.Instance Name=\""
        + name
        + "\"/></Object></Root.ObjectResource></Resources><API NodeType=\"namespace\">"
          "<Children NodeType=\"function\" Name=\"Hello\"><Script "
          "Code=\"Root.Log.Add(Root.LogEntry(Root.LogProcess.App, "
          "Root.LogLevel.Info, Panel.Name))\"/></Children>"
          "</API></Root>";
}

class PluginProjectScope : public ProjectFixture {
protected:
    void SetUp() override
    {
        SetUpWith("; Root members", &Root::RegisterMembers);
        // Outside the running application a resource's object is handed out at once, as a copy.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Hybrid;
        main = ReadInto(ProjectText("application panel"));
        main->Func_CreateAppNode("App", true);
        main->Func_UpdateAppNode();
        Root::SystemInfo::Set_AppProject(main);
        plugin = ReadInto(ProjectText("plug-in panel"));
        plugin->Func_CreateAppNode("Tools", false);
        plugin->Func_UpdateAppNode();
        QEN::gEngine = &m_engine;
        main->Register(false);
        plugin->Register(false);
    }

    void TearDown() override
    {
        QEN::gEngine = nullptr;
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        ProjectFixture::TearDown();
    }

    // The project reads itself as the domain of what it holds, as the player reads project files.
    static StrongPtr<Root::Project> ReadInto(const String& xml)
    {
        StrongPtr<Root::Project> project = Root::Project::Func__New();
        QEN::SerialXMLRead reader;
        reader.Parse(xml);
        reader.SetDomain(project);
        project->Serialize(&reader);
        project->Func_Load();
        return project;
    }

    // Runs the project's own function Hello and gives what it logged.
    String RunHello(Root::Project& project)
    {
        Node hello = project.AppNode->Func_FindChild({ "Hello" }, false);
        EXPECT_TRUE(hello);
        const size_t before = Root::Log::Entries.size();
        QEN::ScriptContext context
            = QEN::ScriptContext::Create(&m_engine, nullptr, nullptr, hello, hello->Get_Script(), nullptr);
        m_engine.RunScript(hello->Get_Script(), context);
        return Root::Log::Entries.size() > before ? Root::Log::Entries.back().Message : String();
    }

    QEN::Engine m_engine;
    StrongPtr<Root::Project> main;
    StrongPtr<Root::Project> plugin;
};

} // namespace

TEST_F(PluginProjectScope, AScriptReadsTheVariablesOfTheProjectThatReadIt)
{
    EXPECT_EQ(RunHello(*plugin), "plug-in panel") << m_log.Text();
    EXPECT_EQ(RunHello(*main), "application panel") << m_log.Text();
}

TEST_F(PluginProjectScope, OnlyAProjectOtherThanTheRunningOneBecomesTheContextsPluginProject)
{
    Node mainHello = main->AppNode->Func_FindChild({ "Hello" }, false);
    Node pluginHello = plugin->AppNode->Func_FindChild({ "Hello" }, false);
    StrongPtr<Root::Script> unread = Root::Script::Func__New();
    struct Case {
        const char* what;
        StrongPtr<Root::Script> script;
        Root::Project* expected;
    };
    const Case cases[] = {
        { "read by the running project", mainHello->Get_Script(), nullptr },
        { "read by a plug-in's project", pluginHello->Get_Script(), plugin.Ptr() },
        { "read by no project", unread, nullptr },
        { "no script", nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QEN::ScriptContext context = QEN::ScriptContext::Create(&m_engine, nullptr, nullptr, nullptr, c.script);
        EXPECT_EQ(context.PluginProject().Ptr(), c.expected);
    }
}

TEST_F(PluginProjectScope, AppInAPluginProjectsExpressionNamesItsApplicationNode)
{
    Node pluginHello = plugin->AppNode->Func_FindChild({ "Hello" }, false);
    Node mainHello = main->AppNode->Func_FindChild({ "Hello" }, false);
    auto transcribe = [&](const StrongPtr<Root::Script>& script) {
        QEN::ScriptContext context = QEN::ScriptContext::Create(&m_engine, nullptr, nullptr, nullptr, script);
        QEN::ScriptTranscriber t;
        t.Language = int32_t(Root::Enum_ScriptLanguage::E_Lua);
        t.Context = &context;
        return QEN::TranscribeExpression(t, "App.Hello()", false);
    };
    EXPECT_EQ(transcribe(pluginHello->Get_Script()), "Tools.Hello()") << m_log.Text();
    EXPECT_EQ(transcribe(mainHello->Get_Script()), "App.Hello()") << m_log.Text();
}
