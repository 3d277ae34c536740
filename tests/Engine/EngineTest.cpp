// The script engine: scopes, scripters, the run-state gate, temporary engines, contexts and worker jobs.
#include "LuaTestApi.h"

#include "API/Root/project/Project.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/ScriptContext.h"

#include <lauxlib.h>
#include <lua.h>

#include <atomic>
#include <thread>

namespace LuaTest {

namespace {

using QEN::StrongPtr;
using Root::Enum_LogLevel;
using Root::Enum_SystemState;

// An object resource whose objects for an owner are the owner and a list of further objects.
class ListedResource : public Root::ObjectResource {
    QEN_OBJECT(ListedResource)
public:
    // An object must be listed once: the walk finds its place again by pointer, so a repeat would
    // send it back.
    QEN::Array<StrongPtr<Root::Instance>> objects;

    // A null current gives the root first, the root gives objects[0], and an object gives the one
    // after it; past the end the answer is null, which ends the walk.
    InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& current) override
    {
        if (!current)
            return QEN::StaticCast<Root::Instance>(root);
        // For the root the loop stops at once and next stays 0. For a listed object next becomes
        // its index and is then raised by one. An unknown current runs to size() and then one past
        // it, so the answer is null too.
        size_t next = 0;
        while (next < objects.size() && current.Ptr() != objects[next].Ptr() && current.Ptr() != root.Ptr())
            ++next;
        if (current.Ptr() != root.Ptr())
            ++next;
        return next < objects.size() ? objects[next] : nullptr;
    }
};

// An instance of an object resource's tree, as controls and scene objects are.
class OwnedItem : public Root::Instance {
    QEN_OBJECT(OwnedItem)
public:
    StrongPtr<Root::Resource> resource;
    StrongPtr<Root::Resource> Get_OwnerResource() const override { return resource; }
};

// What the running context of a script function saw, read by a native function the script calls.
struct Seen {
    String thisType;
    QEN::Abstract* owner = nullptr;
    bool named = false;
};

// A Lua C function has no captures, so Inspect leaves its findings in this static and the test
// reads them after the run. The values last until the next call of Inspect.
Seen& LastSeen()
{
    static Seen seen;
    return seen;
}

int Inspect(lua_State* state)
{
    const QEN::ScriptContext* context = QEN::LuaRunningContext(state);
    Seen& seen = LastSeen();
    seen.thisType = context->mThisType ? context->mThisType->Name : String("none");
    const Root::Variant* owner = context->FindLocal("owner");
    seen.owner = owner ? owner->Get_Pointer().Ptr() : nullptr;
    seen.named = context->FindLocal("OK") != nullptr;
    return 0;
}

StrongPtr<Root::Instance> Named(const String& name)
{
    StrongPtr<Root::Instance> instance = Root::Instance::Func__New();
    instance->Name = name;
    return instance;
}

} // namespace

using Engine = LuaFixture;

TEST_F(Engine, ScopesAreMadeOnceByName)
{
    // The reference is compared by address, so a second lookup has to return the same scope, not
    // an equal one; the single value shows that nothing was reset.
    QEN::InstanceMeta& first = m_engine->GetScope("Level");
    Root::InstanceValue(first, "x") = Root::Variant(int32_t(1));
    EXPECT_EQ(&m_engine->GetScope("Level"), &first);
    EXPECT_EQ(m_engine->GetScope("Level").mValues.size(), 1u);
}

TEST_F(Engine, TheLuaScripterRunsLanguageThree)
{
    EXPECT_EQ(m_engine->GetScripter(3).GetLanguage(), 3);
    // The statement runs in a child process, so the fatal exit does not end the test run. The
    // expected text is a regular expression, hence the escaped bracket.
    EXPECT_EXIT(m_engine->GetScripter(1), testing::ExitedWithCode(1), "Fatal\\] No scripter: 1");
}

TEST_F(Engine, RunStateGatesScripts)
{
    struct Case {
        Enum_SystemState state;
        bool runs;
        const char* warning;
    };
    // Paused drops the script silently, while Editing drops it with a warning; a null warning
    // means the log must stay empty. The [0] is the depth of a context with no parent.
    const Case cases[] = {
        { Enum_SystemState::E_Running, true, nullptr },
        { Enum_SystemState::E_Hybrid, true, nullptr },
        { Enum_SystemState::E_Paused, false, nullptr },
        { Enum_SystemState::E_Editing, false, "Suppressed script due to system state: [0] Root.Twice" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        m_log.Clear();
        Root::SystemInfo::State = c.state;
        QEN::ScriptContext& context = Run("return 3", Node("Root.Twice"));
        EXPECT_EQ(context.Returned().IsEmpty(), !c.runs);
        if (c.warning)
            EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Warning, c.warning)) << m_log.Text();
        else
            EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    }
}

TEST_F(Engine, DescribeNamesTheDepthTheNodeAndTheResumeLine)
{
    QEN::ScriptContext top(m_engine.get(), nullptr, nullptr, nullptr, nullptr);
    QEN::ScriptContext middle(m_engine.get(), nullptr, nullptr, nullptr, nullptr);
    QEN::ScriptContext inner(m_engine.get(), nullptr, Node("Test.Widget.Add"), nullptr, nullptr);
    middle.mParentContext = &top;
    inner.mParentContext = &middle;
    inner.mResuming = true;
    inner.mLine = 4;
    EXPECT_EQ(inner.Describe(), "[2] Test.Widget.Add resuming line 5");
    // With no node, the path names the context. mPath is a pointer to this array, so the array
    // must live as long as it is used.
    QEN::Array<String> path { "App", "Start" };
    top.mPath = &path;
    EXPECT_EQ(top.Describe(), "[0] App.Start");
}

TEST_F(Engine, ACopyTakesItsParentsAlong)
{
    QEN::ScriptContext top(m_engine.get(), nullptr, nullptr, nullptr, nullptr);
    QEN::ScriptContext inner(m_engine.get(), nullptr, Node("Test.Widget.Add"), nullptr, nullptr);
    inner.mParentContext = &top;
    inner.mPause = true;
    inner.mLine = 2;
    inner.Local("a") = Root::Variant(int32_t(5));
    // Copying changes the source too: its mLatestCopy now points to the copy. The line and the
    // locals carry over, but the pause flag does not.
    QEN::ScriptContext copy(inner);
    EXPECT_EQ(inner.mLatestCopy, &copy);
    EXPECT_FALSE(copy.mPause);
    EXPECT_EQ(copy.mLine, 2);
    EXPECT_EQ(copy.FindLocal("a")->Get_Int(), 5);
    ASSERT_NE(copy.mParentContext, nullptr);
    EXPECT_NE(copy.mParentContext, &top);
    EXPECT_EQ(copy.mParentContext->mChildContext, &copy);
    EXPECT_EQ(top.mLatestCopy, copy.mParentContext);
    copy.ReleaseParentCopies();
    EXPECT_EQ(copy.mParentContext, nullptr);
}

// A context's locals let go of what they hold when it ends, and a later context's local of the same name starts
// empty, whatever an earlier one held under it; a context's own locals keep their values while it lasts.
TEST_F(Engine, AContextsLocalsStartEmptyAndLetGoWhenItEnds)
{
    const char* const names[] = { "RenderContext", "Area", "this", "a", "b" };
    QEN::WeakPtr<QEN::Abstract> held;
    // Even rounds store the object under the names and odd ones a number, so a later round would
    // see what either kind left behind.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            // The widget handle is declared after the context and dies before it. In even rounds
            // the locals are therefore the last holders at the closing brace, and their release is
            // what empties held.
            QEN::ScriptContext context(m_engine.get(), nullptr, nullptr, nullptr, nullptr);
            StrongPtr<QEN::Abstract> widget = Widget::Create();
            held = widget;
            for (const char* name : names) {
                Root::Variant& local = context.Local(name);
                EXPECT_TRUE(local.IsEmpty()) << name;
                EXPECT_EQ(&local, &context.Local(name)) << name;
                local = round % 2 == 0 ? Root::Variant(widget) : Root::Variant(int32_t(round));
            }
            // A name asked for again is the same local, holding its value.
            EXPECT_EQ(context.FindOwnLocal("a")->IsEmpty(), false);
            // A non-variant entry under a name becomes an empty variant.
            context.mLocals.mValues["other"] = std::any(7);
            EXPECT_TRUE(context.Local("other").IsEmpty());
        }
        EXPECT_FALSE(held.lock()) << "a local still holds the object after its context ended";
    }
}

TEST_F(Engine, AContextWithoutEngineMakesATemporaryOneAndReleasesIt)
{
    // With no global engine and a null engine argument, Create has nothing to run on and makes its
    // own. The fixture's engine still exists, hence the comparison with m_engine.
    QEN::gEngine = nullptr;
    Root::SystemInfo::State = Enum_SystemState::E_Editing;
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "return Root.Twice(21)";
    QEN::ScriptContext context = QEN::ScriptContext::Create(nullptr, nullptr, nullptr, nullptr, script);
    ASSERT_NE(QEN::gEngine, nullptr);
    EXPECT_NE(QEN::gEngine, m_engine.get());
    // Editing would suppress the script, so the state has to be Hybrid for the run; ReleaseEngine
    // puts back both the state and the null engine pointer.
    EXPECT_EQ(Root::SystemInfo::State, Enum_SystemState::E_Hybrid);
    context.mEngine->RunScript(script, context);
    EXPECT_EQ(context.Returned().ToInt(), 42) << m_log.Text();
    context.ReleaseEngine();
    EXPECT_EQ(QEN::gEngine, nullptr);
    EXPECT_EQ(Root::SystemInfo::State, Enum_SystemState::E_Editing);
}

TEST_F(Engine, EventScriptsChainAfterTheGivenScript)
{
    StrongPtr<Root::APINode> event = Root::APINode::Func__New();
    event->NodeType = int32_t(Root::Enum_APINodeType::E_event);
    event->Name = "Clicked";
    Node("Test.Widget")->AddChild(event);
    event->Set_Script(Root::Script::Func__New());
    event->Get_Script()->Code = "clicks = clicks + 1";
    Root::InstanceValue(m_engine->GetScope("App"), "clicks") = Root::Variant(int32_t(0));
    // The given script adds 10 and the event's own script then adds 1, which makes 11. Both see
    // the same clicks because it lives in the App scope.
    Run("clicks = clicks + 10", event);
    EXPECT_EQ(Root::FindInstanceValue(m_engine->GetScope("App"), "clicks")->Get_Int(), 11) << m_log.Text();
    // The event's own script does not run twice when it is the script given.
    m_context->mLine = 0;
    // The line was set back to 0 to start from the top again. One run gives 11 + 1 = 12; chaining
    // the same script once more would give 13.
    m_engine->RunScript(event->Get_Script(), *m_context);
    EXPECT_EQ(Root::FindInstanceValue(m_engine->GetScope("App"), "clicks")->Get_Int(), 12) << m_log.Text();
}

TEST_F(Engine, WorkerJobsCompleteIntoTheirActionOnThisThread)
{
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id ranOn;
    bool succeeded = false;
    bool failed = false;
    // The first function runs on a worker thread, and its result picks which of the other two is
    // called. They capture locals by reference, so the jobs must be finished before the test
    // returns.
    m_engine->RunJob(
        [&] {
            ranOn = std::this_thread::get_id();
            return true;
        },
        [&] {
            EXPECT_EQ(std::this_thread::get_id(), self);
            succeeded = true;
        },
        [&] { failed = true; });
    // The callbacks are delivered from inside PollJobs, which is why they run on this thread; the
    // loop goes on until no job is left.
    while (m_engine->PollJobs() > 0) { }
    EXPECT_TRUE(succeeded);
    EXPECT_FALSE(failed);
    EXPECT_NE(ranOn, self);
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Trace, "Thread done.")) << m_log.Text();
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Trace, "Thread returned true.")) << m_log.Text();

    m_engine->RunJob([] { return false; }, [&] { succeeded = false; }, [&] { failed = true; });
    while (m_engine->PollJobs() > 0) { }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Trace, "Thread returned false.")) << m_log.Text();
}

// The objects an object resource made for the owner are in scope by their names: the root weakly (unless it is named
// like the resource's own variable), the others strongly; a resource of another project runs in that project's scope.
TEST_F(Engine, AContextWithAnObjectResourceHasItsNamedObjectsAndItsProject)
{
    StrongPtr<ListedResource> resource = QEN::NewPtr<ListedResource>();
    resource->Name = "Forms";
    resource->objects = { Named("OK"), Named(""), Named("Cancel") };
    struct Case {
        const char* name;
        const char* rootName;
        bool rootInScope;
    };
    // In the second case the root shares the name Forms with the resource, and a lookup of that
    // name must then find no local.
    for (const Case& c :
        { Case { "root of its own name", "Main", true }, Case { "root named like the resource", "Forms", false } }) {
        SCOPED_TRACE(c.name);
        StrongPtr<Root::Instance> owner = Named(c.rootName);
        QEN::ScriptContext context = QEN::ScriptContext::Create(
            m_engine.get(), nullptr, nullptr, nullptr, nullptr, StrongPtr<QEN::Abstract>(owner), resource);
        const Root::Variant* root = context.FindLocal(c.rootName);
        EXPECT_EQ(root != nullptr, c.rootInScope);
        if (root) {
            // The root is held weakly, so the context does not keep its own owner alive; the other
            // objects carry the pointer flag.
            EXPECT_EQ(root->Get_Flags(), uint32_t(Root::Enum_APINodeFlags::E_weak));
        }
        for (const char* name : { "OK", "Cancel" }) {
            const Root::Variant* object = context.FindLocal(name);
            ASSERT_NE(object, nullptr) << name;
            EXPECT_EQ(object->Get_Flags(), uint32_t(Root::Enum_APINodeFlags::E_pointer)) << name;
            EXPECT_EQ(object->Get_Pointer().Ptr(), context.FindLocal(name)->Get_Pointer().Ptr());
        }
        EXPECT_EQ(context.FindLocal(""), nullptr);
        EXPECT_EQ(context.PluginProject(), nullptr);
    }
    // A resource read by another project than the running one.
    StrongPtr<Root::Project> main = QEN::NewPtr<Root::Project>();
    StrongPtr<Root::Project> plugin = QEN::NewPtr<Root::Project>();
    // PluginProject gives the resource's project when that differs from the application's: plugin
    // against main gives plugin, main against main gives null, and so does the resource without a
    // project above.
    Root::SystemInfo::Set_AppProject(main);
    resource->Project = plugin;
    QEN::ScriptContext inPlugin = QEN::ScriptContext::Create(
        m_engine.get(), nullptr, nullptr, nullptr, nullptr, StrongPtr<QEN::Abstract>(Named("Main")), resource);
    EXPECT_EQ(inPlugin.PluginProject(), plugin);
    resource->Project = main;
    QEN::ScriptContext inMain = QEN::ScriptContext::Create(
        m_engine.get(), nullptr, nullptr, nullptr, nullptr, StrongPtr<QEN::Abstract>(Named("Main")), resource);
    EXPECT_EQ(inMain.PluginProject(), nullptr);
    // The application project is static state, so it is cleared for the tests that follow.
    Root::SystemInfo::Set_AppProject(nullptr);
}

// An object named like a Lua global or a project variable is the run's variable like any other: it takes the global's
// place for the run (a library's with the conflict warning, once however often the name is used), and the run's end
// puts the global back.
TEST_F(Engine, ObjectsNamedLikeAGlobalReplaceItForTheRunAndGiveItBack)
{
    Root::Instance::sType = Node("Test.Widget");
    StrongPtr<ListedResource> resource = QEN::NewPtr<ListedResource>();
    resource->Name = "Forms";
    // The name string is listed twice and is also a Lua library, Score is also a variable of the
    // App scope, and OK and Cancel collide with neither.
    resource->objects = { Named("string"), Named("OK"), Named("Score"), Named("string"), Named("Cancel") };
    Root::InstanceValue(m_engine->GetScope("App"), "Score") = Root::Variant(int32_t(7));
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "return type(string) .. ' ' .. type(Score) .. ' ' .. tostring(OK ~= nil and Cancel ~= nil)";
    QEN::ScriptContext context = QEN::ScriptContext::Create(
        m_engine.get(), nullptr, nullptr, nullptr, script, StrongPtr<QEN::Abstract>(Named("Main")), resource);
    m_engine->RunScript(script, context);
    // The library would be a table and the variable a number, so userdata twice shows that the
    // objects took their places.
    EXPECT_EQ(context.Returned().ToString(), "userdata userdata true") << m_log.Text();
    EXPECT_NE(context.FindLocal("string"), nullptr);
    EXPECT_NE(context.FindLocal("Score"), nullptr);
    EXPECT_NE(context.FindLocal("OK"), nullptr);
    const String text = m_log.Text();
    // Equal first and last positions rule out a second warning, but they are equal too when the
    // text is absent; the next check covers that.
    EXPECT_EQ(text.find("Variable name conflict: string"), text.rfind("Variable name conflict: string")) << text;
    EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Warning, "Variable name conflict: string")) << text;
    EXPECT_EQ(m_log.Text().find("Variable name conflict: Score"), String::npos) << m_log.Text();
    // rawget passes by the metamethods of the globals table, so it sees whether the run left an
    // entry behind.
    EXPECT_EQ(DoString("assert(type(string) == 'table' and string.rep('a', 2) == 'aa' and rawget(_G, 'OK') == nil "
                       "and rawget(_G, 'Score') == nil)"),
        "");
    Root::Instance::sType.reset();
}

// A method called on an instance of an object resource's tree runs as the resource's class, with the instance's owner
// and the resource's named objects; a resource of another project than the caller's is refused by the call.
TEST_F(Engine, AMethodOfAResourcesInstanceRunsWithTheResourcesClassOwnerAndObjects)
{
    StrongPtr<Root::APINode> widget = Node("Test.Widget");
    Root::Instance::sType = widget;
    OwnedItem::sType = widget;
    StrongPtr<ListedResource> resource = QEN::NewPtr<ListedResource>();
    resource->Name = "Forms";
    resource->objects = { Named("OK") };
    StrongPtr<OwnedItem> owner = QEN::NewPtr<OwnedItem>();
    owner->Name = "Main";
    owner->resource = resource;
    StrongPtr<OwnedItem> item = QEN::NewPtr<OwnedItem>();
    item->Name = "Item";
    item->resource = resource;
    item->OwnerInstance = StrongPtr<Root::Instance>(owner);
    // A raw set: the globals table sends new names to the engine's variables.
    lua_pushglobaltable(State());
    lua_pushliteral(State(), "inspect");
    lua_pushcfunction(State(), QEN::LuaEntry<Inspect>);
    lua_rawset(State(), -3);
    lua_pop(State(), 1);
    StrongPtr<Root::APINode> scripted = Node("Test.Widget.Scripted");
    scripted->Set_Script(Root::Script::Func__New());
    // inspect runs inside the method, and A is the method's argument, so a call with 7 must return
    // 7.
    scripted->Get_Script()->Code = "inspect()\nreturn A";
    const auto run = [&](const String& code) {
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = code;
        m_context = std::make_unique<QEN::ScriptContext>(m_engine.get(), nullptr, nullptr, script, nullptr);
        m_context->Local("item") = Root::Variant(StrongPtr<QEN::Abstract>(item));
        m_engine->RunScript(script, *m_context);
    };
    run("local x = item:Scripted(7)\nreturn x");
    EXPECT_EQ(m_context->Returned().ToInt(), 7) << m_log.Text();
    // The class is named after the resource Forms, and the owner is Main, not the item the method
    // was called on.
    EXPECT_EQ(LastSeen().thisType, "_Res_Forms");
    EXPECT_EQ(LastSeen().owner, owner.Ptr());
    EXPECT_TRUE(LastSeen().named);

    StrongPtr<Root::Project> main = QEN::NewPtr<Root::Project>();
    Root::SystemInfo::Set_AppProject(main);
    StrongPtr<Root::Project> plugin = QEN::NewPtr<Root::Project>();
    // The caller's context has no plugin project, while the item's resource now belongs to plugin,
    // which is not the application's project. The two differ, so the call fails its assertion.
    resource->Project = plugin;
    m_log.Clear();
    // pcall turns the failure into a value, so the message arrives as the script's result.
    run("local ok, problem = pcall(item.Scripted, item, 7)\nreturn problem");
    EXPECT_EQ(
        m_context->Returned().Get_String(), "Failed assertion: newContext->mPluginProject == context->mPluginProject")
        << m_log.Text();
    Root::SystemInfo::Set_AppProject(nullptr);
    scripted->Set_Script({});
    OwnedItem::sType.reset();
    Root::Instance::sType.reset();
}

} // namespace LuaTest
