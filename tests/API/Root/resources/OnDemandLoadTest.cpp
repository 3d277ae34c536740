// A script that touches an object resource still loading waits frame after frame until the object is there; the
// load is started once and said once.
#include "API/Root/log/Log.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/UnloadedResource.h"
#include "API/Root/script/CCallback.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/script/WaitCallback.h"
#include "Base/SerialXMLRead.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "WaitFrame.h"
#include "tests/API/Root/project/ProjectFixture.h"

using namespace QENTest;
using Root::Enum_LogLevel;

namespace {

// Runs Lua code against a project whose one resource is held back by a pending format, and checks
// how a run that touches it waits and goes on. SetUp builds the project, adds the pending format
// and then makes the engine; a test starts a script with Run, ends the load by changing the status
// of loading, and moves on by hand with Frame. Results are read in two places: Count looks at the
// captured log, AppMessages at the entries the scripts added. Callbacks, system state and gEngine
// are global, so TearDown puts them back.
class OnDemandLoad : public ProjectFixture {
protected:
    void SetUp() override
    {
        SetUpWith("; Root members", &Root::RegisterMembers);
        // The list is global: a callback left by an earlier test would break the check that it
        // ends up empty.
        Root::SystemInfo::WaitCallbacks.clear();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        project = Root::Project::Func__New();
        QEN::SerialXMLRead reader;
        // The object is stored inline, so no file is needed. In the scripts the variable Panel
        // stands for this object and not for the resource, which is why Panel.Name gives "Top".
        reader.Parse("<Root><Resources><Root.ObjectResource Name=\"Panel\" Type=\"Root.Instance\"><Formats>"
                     "<Root.RFInternal/></Formats><Object><Root.Instance Name=\"Top\"/></Object>"
                     "</Root.ObjectResource></Resources></Root>");
        reader.SetDomain(project);
        project->Serialize(&reader);
        project->Func_Load();
        project->Func_CreateAppNode("App", true);
        project->Func_UpdateAppNode();
        Root::SystemInfo::Set_AppProject(project);
        panel = QEN::StaticCast<Root::ObjectResource>(project->Resources.at(0));
        // A second format still loading keeps the resource from finishing.
        loading = Root::RFMemoryFiles::Func__New();
        // The tests end the load by writing E_Success here, so they choose the frame in which it
        // ends.
        loading->Status = Root::Enum_ResourceFormatStatus::E_Pending;
        panel->AddFormat(loading);
        engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = engine.get();
        // Comes last, when gEngine is set and the pending format is attached, so the resource is
        // already held back when the project is registered.
        project->Register(false);
    }

    void TearDown() override
    {
        Root::SystemInfo::WaitCallbacks.clear();
        // Cleared before the engine is destroyed, so nothing that runs during the destruction can
        // reach a dying engine through it.
        QEN::gEngine = nullptr;
        engine.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        ProjectFixture::TearDown();
    }

    static void Frame() { QENTest::RunWaitFrame(); }

    // The local handles end with this call, but a waiting run goes on in later frames, so it
    // cannot lean on them.
    void Run(const String& code)
    {
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = code;
        QEN::ScriptContext context = QEN::ScriptContext::Create(engine.get(), nullptr, nullptr, nullptr, script);
        engine->RunScript(script, context);
    }

    // Entries of the level, and of the text when one is given.
    size_t Count(Enum_LogLevel level, const String& text = String()) const
    {
        size_t count = 0;
        // The conditional binds more weakly than &&, so an entry adds 1 only if level and text
        // both fit. A text has to equal the whole message, not just occur in it.
        for (const QEN::LogRecord& record : m_log.Entries())
            count += record.level == level && (text.empty() || record.message == text) ? 1 : 0;
        return count;
    }

    // Returns only what was added since the fixture was built: with 5 entries before and 6 now,
    // just the one at index 5. The list must not be cleared or shortened during a test, or new
    // entries would be skipped.
    std::vector<String> AppMessages() const
    {
        // Scripts add their entries to the log's list.
        std::vector<String> messages;
        for (size_t i = m_entriesBefore; i < Root::Log::Entries.size(); ++i)
            messages.push_back(Root::Log::Entries[i].Message);
        return messages;
    }

    // Set when the fixture is constructed, which googletest does before SetUp, so entries made
    // during SetUp would count as well.
    size_t m_entriesBefore = Root::Log::Entries.size();
    StrongPtr<Root::Project> project;
    StrongPtr<Root::ObjectResource> panel;
    StrongPtr<Root::RFMemoryFiles> loading;
    std::unique_ptr<QEN::Engine> engine;
};

} // namespace

TEST_F(OnDemandLoad, ARunWaitsWhileTheLoadIsUnderWayAndGoesOnWithTheObject)
{
    // The second line can run only once name has its value, so an entry in the log's list proves
    // that the run got past the wait.
    Run("local name = Panel.Name\nRoot.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, name))");
    EXPECT_EQ(Count(Enum_LogLevel::E_Verbose, "Waiting on resource."), 1u) << m_log.Text();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_TRUE(AppMessages().empty()) << m_log.Text();
    loading->Status = Root::Enum_ResourceFormatStatus::E_Success;
    // Two frames are allowed, so the test does not depend on the run finishing in the first one.
    Frame();
    Frame();
    EXPECT_EQ(AppMessages(), std::vector<String> { "Top" }) << m_log.Text();
    EXPECT_EQ(Count(Enum_LogLevel::E_Verbose, "Waiting on resource."), 1u) << m_log.Text();
    EXPECT_EQ(Count(Enum_LogLevel::E_Error), 0u) << m_log.Text();
    // A callback or paused context left here would mean that something still waits for a run that
    // has ended.
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());
    EXPECT_TRUE(engine->mPausedContexts.empty());
}

// The waiting run is not resumed to ask again while the load is under way: it goes on once, in the frame after the
// load has ended.
TEST_F(OnDemandLoad, AWaitingRunIsResumedOnlyOnceTheLoadHasEnded)
{
    // Without this option the resumptions counted below are not expected in the log.
    Root::gSystemLogOptions.LogScriptExecution = true;
    Run("local name = Panel.Name\nRoot.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, name))");
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    // Taken before the status changes, because the count at the end covers both phases.
    const size_t resumedWhileLoading = Count(Enum_LogLevel::E_Debug, "Resuming Lua.");
    loading->Status = Root::Enum_ResourceFormatStatus::E_Success;
    // More frames than the run needs, so that a second resumption would show up in the count.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    // The option is global. It is turned off ahead of the checks, so no early return from one of
    // them could leave it on for later tests.
    Root::gSystemLogOptions.LogScriptExecution = false;
    EXPECT_EQ(resumedWhileLoading, 0u) << m_log.Text();
    EXPECT_EQ(Count(Enum_LogLevel::E_Debug, "Resuming Lua."), 1u) << m_log.Text();
    EXPECT_EQ(AppMessages(), std::vector<String> { "Top" }) << m_log.Text();
    EXPECT_TRUE(engine->mPausedContexts.empty());
}

TEST_F(OnDemandLoad, AnotherVariableHoldingThePlaceholderGetsTheObjectTheLoadMade)
{
    // The pending format is released at once: the matter here is where the object ends up, not how
    // long the run waits.
    loading->Status = Root::Enum_ResourceFormatStatus::E_Success;
    // A second name for the resource: the load puts the object into the resource's own variable, not this one.
    StrongPtr<Root::UnloadedResource> placeholder = Root::UnloadedResource::Func__New();
    placeholder->Resource = panel;
    Root::InstanceValue(engine->GetScope("App"), "Alias")
        = Root::Variant::VariantFromPointer(placeholder, Root::NodeOf(Root::UnloadedResource::sType));
    // From here on the test has no handle of its own to the placeholder, so the run has to work
    // with what the variable holds.
    placeholder.reset();
    Run("local name = Alias.Name\nRoot.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, name))");
    // Stops at the first message and gives up after three frames; the exact number of frames is
    // not checked.
    for (int frame = 0; frame < 3 && AppMessages().empty(); ++frame)
        Frame();
    EXPECT_EQ(AppMessages(), std::vector<String> { "Top" }) << m_log.Text();
    const Root::Variant* alias = Root::FindInstanceValue(engine->GetScope("App"), "Alias");
    ASSERT_NE(alias, nullptr);
    // Compares addresses: Alias now holds the very object that Panel holds, not a second copy of
    // it.
    EXPECT_EQ(alias->Get_Pointer(), Root::FindInstanceValue(engine->GetScope("App"), "Panel")->Get_Pointer());
    EXPECT_EQ(Count(Enum_LogLevel::E_Error), 0u) << m_log.Text();
    EXPECT_TRUE(engine->mPausedContexts.empty());
}
