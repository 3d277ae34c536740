// The one event dispatch: the handler gate, the frozen gate, the trace line and its quiet and silent forms, the
// native path with the scene's engine, the script path with its named argument, the linked script and the stop
// checks.
#include "GameObjectFixture.h"

#include "API/Game/objects/GameEvents.h"
#include "API/Root/log/SystemLogOptions.h"
#include "Base/LogCapture.h"

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;
using ObjectPtr = QEN::StrongPtr<Game::Object>;
using ScriptPtr = QEN::StrongPtr<Root::Script>;

// Handlers are plain function pointers and cannot capture the fixture, so they report through
// these globals, which SetUp resets before a test's body runs.
QEN::Array<String> g_runs;
QEN::Engine* g_engineSeen = nullptr;
bool g_cancel = false;

// Records owner, self and argument by name, as in "first Level Player Wall". A null owner gives
// "none"; a self or argument that is null or no Game::Object fails its cast and gives "?" or "-".
void NativeFirst(
    QEN::StrongPtr<Root::Instance> owner, QEN::StrongPtr<QEN::Abstract> self, QEN::StrongPtr<QEN::Abstract> argument)
{
    auto* object = dynamic_cast<Game::Object*>(self.Ptr());
    auto* other = dynamic_cast<Game::Object*>(argument.Ptr());
    g_runs.push_back(String("first ") + (owner ? owner->Name : String("none")) + " "
        + (object ? object->Name : String("?")) + " " + (other ? other->Name : String("-")));
    // Read during the run, because the dispatch puts the previous engine back before it returns.
    g_engineSeen = QEN::gEngine;
    // The cancel has to come from inside the handler: with the stop checks on, one set earlier is
    // cleared before the handler runs.
    if (g_cancel)
        Root::SystemInfo::CancelEvent = true;
}

void NativeLinked(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>, QEN::StrongPtr<QEN::Abstract> argument)
{
    auto* other = dynamic_cast<Game::Object*>(argument.Ptr());
    g_runs.push_back(String("linked ") + (other ? other->Name : String("-")));
}

// The cast to InternalFunction drops the compiler's check of the signature, so the parameter type
// spelled out here is what holds handlers to these three arguments.
ScriptPtr Native(
    void (*function)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>, QEN::StrongPtr<QEN::Abstract>))
{
    return Root::Script::Func__New(
        int32_t(Root::Enum_ScriptLanguage::E_Internal), reinterpret_cast<Root::Script::InternalFunction>(function), "");
}

class EventDispatch : public GameObjectFixture {
protected:
    void SetUp() override
    {
        // Comes first, since it builds the tree and the engine that the scene, the objects and the
        // Find below rely on.
        GameObjectFixture::SetUp();
        g_runs.clear();
        g_engineSeen = nullptr;
        g_cancel = false;
        scene = MakeScene("Level", nullptr);
        player = MakeObject("Player");
        other = MakeObject("Wall");
        // Makes the scene the player's owner, the "Level" in "Level.Player". The wall stays
        // outside and reaches handlers as the argument.
        scene->Func__Add_Children(player);
        event = QEN::gAPI->Find("Game.Object.CollisionStarted");
        ASSERT_TRUE(event);
    }
    void TearDown() override
    {
        // Flags sit on a node of the shared tree, so they are cleared before the base releases it.
        // The event is null when the ASSERT in SetUp failed, as TearDown runs even then.
        if (event)
            event->EditorFlags = 0;
        GameObjectFixture::TearDown();
    }
    // True means the dispatch was stopped, by the frozen gate or by a cancel; false covers both a
    // full run and a missing handler.
    bool Dispatch(const ScriptPtr& handler, bool frozenGate = false, bool stopChecks = false)
    {
        return Game::DispatchEvent(*player, event, handler, "Object", other, frozenGate, stopChecks);
    }

    QEN::StrongPtr<Game::Scene> scene;
    ObjectPtr player, other;
    QEN::StrongPtr<Root::APINode> event;
};

TEST_F(EventDispatch, WithoutAHandlerNothingRunsAndNothingIsTraced)
{
    QEN::LogCapture log;
    Root::SystemInfo::LastEvent = nullptr;
    EXPECT_FALSE(Dispatch(nullptr, true, true));
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    EXPECT_FALSE(Root::SystemInfo::LastEvent);
}

TEST_F(EventDispatch, HandlerThenLinkedScriptWithTheSameArgumentAndOneTraceLine)
{
    ScriptPtr handler = Native(&NativeFirst);
    handler->LinkedScript = Native(&NativeLinked);
    QEN::LogCapture log;
    EXPECT_FALSE(Dispatch(handler));
    EXPECT_EQ(g_runs, (QEN::Array<String> { "first Level Player Wall", "linked Wall" }));
    EXPECT_TRUE(log.Contains(Level::E_Trace, "CollisionStarted: Level.Player")) << log.Text();
    // Two scripts ran, yet one line came: the linked script adds none of its own.
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    EXPECT_EQ(Root::SystemInfo::LastEvent, event);
}

TEST_F(EventDispatch, TraceRulesForQuietSilentAndMissingOwners)
{
    ScriptPtr handler = Native(&NativeFirst);
    struct Case {
        int32_t flags;
        bool owned;
        bool lastIsThis;
        bool traced;
    };
    const int32_t quiet = int32_t(Root::Enum_APINodeEditorFlags::E_Event_Quiet);
    const int32_t silent = int32_t(Root::Enum_APINodeEditorFlags::E_Event_Silent);
    // Quiet drops the line when the last event was this one (row four against row three) and also
    // when the owner is gone, even after another event (row five). Silent drops it regardless of
    // the last event being another (row six).
    const Case cases[] = {
        { 0, true, true, true },
        { 0, false, false, true },
        { quiet, true, false, true },
        { quiet, true, true, false },
        { quiet, false, false, false },
        { silent, true, false, false },
    };
    for (const Case& entry : cases) {
        event->EditorFlags = entry.flags;
        ObjectPtr target = entry.owned ? player : MakeObject("Loose");
        if (!entry.owned) {
            QEN::StrongPtr<Game::Scene> gone = MakeScene("Gone", nullptr);
            target->OwnerInstance = gone;
        }
        // Set anew for every row, because a traced row moves LastEvent to this event and would
        // decide the next quiet one.
        QEN::StrongPtr<Root::APINode> previous = entry.lastIsThis ? event : QEN::gAPI->Find("Game.Object.Ticked");
        Root::SystemInfo::LastEvent = previous;
        QEN::LogCapture log;
        Game::DispatchEvent(*target, event, handler, "Object", other, false, false);
        const String line = entry.owned ? "CollisionStarted: Level.Player" : "CollisionStarted: ???.Loose";
        EXPECT_EQ(log.Contains(Level::E_Trace, line), entry.traced) << entry.flags << entry.owned << log.Text();
        // LastEvent moves only with a line.
        EXPECT_EQ(Root::SystemInfo::LastEvent, entry.traced ? event : previous) << entry.flags << entry.owned;
    }
    // With the event log off nothing is traced.
    event->EditorFlags = 0;
    Root::gSystemLogOptions.LogEvents = false;
    QEN::LogCapture log;
    Dispatch(handler);
    // Switched back at once, as the option is global and outlasts this test.
    Root::gSystemLogOptions.LogEvents = true;
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(EventDispatch, NativeHandlersRunWithTheScenesEngine)
{
    QEN::Engine* before = QEN::gEngine;
    QEN::Engine sceneEngine;
    scene->Engine = &sceneEngine;
    Dispatch(Native(&NativeFirst));
    EXPECT_EQ(g_engineSeen, &sceneEngine);
    EXPECT_EQ(QEN::gEngine, before);
    // Covers a scene without an engine, where the current one stays in place, and also drops the
    // pointer to the local engine before that goes out of scope.
    scene->Engine = nullptr;
    Dispatch(Native(&NativeFirst));
    EXPECT_EQ(g_engineSeen, before);
}

TEST_F(EventDispatch, CancelStopsOnlyWithTheStopChecks)
{
    ScriptPtr handler = Native(&NativeFirst);
    handler->LinkedScript = Native(&NativeLinked);
    g_cancel = true;
    Root::SystemInfo::CancelEvent = true;
    // The handler cancels, so the linked script is skipped and one run is recorded. Without the
    // stop checks the same cancel is ignored and both run.
    EXPECT_TRUE(Dispatch(handler, false, true));
    EXPECT_EQ(g_runs.size(), 1u);
    g_runs.clear();
    EXPECT_FALSE(Dispatch(handler, false, false));
    EXPECT_EQ(g_runs.size(), 2u);
    // A cancel left from before is cleared before the handler runs.
    g_cancel = false;
    g_runs.clear();
    Root::SystemInfo::CancelEvent = true;
    EXPECT_FALSE(Dispatch(handler, false, true));
    EXPECT_EQ(g_runs.size(), 2u);
}

TEST_F(EventDispatch, TheFrozenGateStopsWithoutRunning)
{
    scene->Frozen = true;
    ScriptPtr handler = Native(&NativeFirst);
    // Stops although the stop checks are off: the two flags work independently. With the gate off,
    // the same frozen scene lets the handler run.
    EXPECT_TRUE(Dispatch(handler, true, false));
    EXPECT_TRUE(g_runs.empty());
    EXPECT_FALSE(Dispatch(handler, false, false));
    EXPECT_EQ(g_runs.size(), 1u);
}

TEST_F(EventDispatch, ScriptHandlersSeeThisOwnerAndTheNamedArgument)
{
    ScriptPtr handler = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Lua), nullptr,
        "this.PhysicsDensity = (owner ~= nil and 2 or 0) + Object.PhysicsFriction");
    handler->LinkedScript = Root::Script::Func__New(
        int32_t(Root::Enum_ScriptLanguage::E_Lua), nullptr, "this.PhysicsDensity = this.PhysicsDensity * 10");
    // The frictions differ so that a wrong object shows in the result: (2 for the owner + 3 from
    // the wall) * 10 = 50, while taking the scene for Object would give 40 and a nil owner 30.
    scene->PhysicsFriction = 2;
    other->PhysicsFriction = 3;
    QEN::LogCapture log;
    Dispatch(handler);
    EXPECT_EQ(player->PhysicsDensity, 50.0f) << log.Text();
}

} // namespace
