// The per-frame done question: each plug-in entry's ".PluginDone" is asked every frame, and a rebuilt app node is
// what the next frame asks, whether it gained, lost or changed that node.
#include "API/Root/project/Plugin.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/SerialXMLRead.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "ProjectFixture.h"

using namespace QENTest;

namespace {

String DoneFunction(const String& code)
{
    return "<Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\"" + code
        + "\"/></Children>";
}

class ProjectPluginsDone : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Root::RegisterMembers();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Hybrid;
        StrongPtr<Root::Plugin> app = Root::Plugin::Func__New();
        app->Name = "App";
        Root::Plugins.push_back(app);
        QEN::gEngine = &m_engine;
    }

    void TearDown() override
    {
        QEN::gEngine = nullptr;
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        ProjectFixture::TearDown();
    }

    // A project with the plug-in entries Root, GUI and App whose API holds the given functions.
    void Load(const String& functions)
    {
        project = Root::Project::Func__New();
        QEN::SerialXMLRead reader;
        reader.Parse("<Root><Plugins Plugin=\"Root\"/><Plugins Plugin=\"GUI\"/><Plugins Plugin=\"App\"/>"
                     "<API NodeType=\"namespace\">"
            + functions + "</API></Root>");
        reader.SetDomain(project);
        project->Serialize(&reader);
        project->Func_Load();
        project->Func_CreateAppNode("App", true);
        project->Func_UpdateAppNode();
        Root::SystemInfo::Set_AppProject(project);
        project->Register(false);
    }

    // The project's API replaced and the app node rebuilt from it, as an edited project is.
    void Rebuild(const String& functions)
    {
        QEN::SerialXMLRead reader;
        reader.Parse("<API NodeType=\"namespace\">" + functions + "</API>");
        StrongPtr<Root::APINode> api = Root::APINode::Func__New();
        reader.SetDomain(api);
        api->Serialize(&reader);
        project->API = api;
        project->Func_UpdateAppNode();
    }

    void SetAnswer(bool done)
    {
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = done ? "rawset(_G, 'DoneAnswer', true)" : "rawset(_G, 'DoneAnswer', false)";
        QEN::ScriptContext context = QEN::ScriptContext::Create(&m_engine);
        m_engine.RunScript(script, context);
    }

    QEN::Engine m_engine;
    StrongPtr<Root::Project> project;
};

} // namespace

TEST_F(ProjectPluginsDone, TheDoneNodeIsAskedEveryFrame)
{
    Load(DoneFunction("return rawget(_G, 'DoneAnswer') == true"));
    SetAnswer(false);
    EXPECT_FALSE(project->PluginsDone()) << m_log.Text();
    EXPECT_FALSE(project->PluginsDone()) << m_log.Text();
    SetAnswer(true);
    EXPECT_TRUE(project->PluginsDone()) << m_log.Text();
    SetAnswer(false);
    EXPECT_FALSE(project->PluginsDone()) << m_log.Text();
}

TEST_F(ProjectPluginsDone, ARebuiltAppNodeIsWhatTheNextFrameAsks)
{
    const String never = DoneFunction("return false");
    const String always = DoneFunction("return true");
    struct Case {
        const char* what;
        String before;
        String after;
        bool doneBefore;
        bool doneAfter;
    };
    const Case cases[] = {
        { "gains a done node", "", never, true, false },
        { "loses its done node", never, "", false, true },
        { "changes its done node", never, always, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.before);
        // Asked twice, so the second answer comes from what the first frame found.
        EXPECT_EQ(project->PluginsDone(), c.doneBefore) << m_log.Text();
        EXPECT_EQ(project->PluginsDone(), c.doneBefore) << m_log.Text();
        Rebuild(c.after);
        EXPECT_EQ(project->PluginsDone(), c.doneAfter) << m_log.Text();
    }
}

TEST_F(ProjectPluginsDone, ARenamedPluginIsAskedUnderItsNewName)
{
    Load("");
    EXPECT_TRUE(project->PluginsDone()) << m_log.Text();
    Rebuild(DoneFunction("return false"));
    EXPECT_FALSE(project->PluginsDone()) << m_log.Text();
    // Renamed, the App entry's plug-in asks a path that no node answers.
    Root::Plugins[2]->Name = "Tools";
    EXPECT_TRUE(project->PluginsDone()) << m_log.Text();
    Root::Plugins[2]->Name = "App";
    EXPECT_FALSE(project->PluginsDone()) << m_log.Text();
}
