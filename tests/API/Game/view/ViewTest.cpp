// Game::View: defaults, the focus setters, copies and equality, the stored form, the draw-list entry, the layering of
// scenes with their Opened and Closed events, and the Lua surface with its store-only physics setters.
#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/Game/objects/Actor.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/view/View.h"
#include "API/Root/project/Project.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "LuaEval.h"

namespace {

using namespace GameTest;
using ViewPtr = QEN::StrongPtr<Game::View>;
using ScenePtr = QEN::StrongPtr<Game::Scene>;

// Kept at file scope because the handlers that fill it are static functions registered as bare
// function pointers, so they have no fixture object to reach.
QEN::Array<String> g_events;

// Adds an event log and Lua access to the shared object fixture. Scenes made by EventScene append
// to g_events when they open or close, and Events() hands that log to a test and empties it.
// State() and Eval() run Lua chunks in the engine's own interpreter.
class GameView : public GameObjectFixture {
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // The log outlives a single test, so entries left by an earlier one would otherwise show
        // up in the first comparison here.
        g_events.clear();
    }
    // A scene whose Opened and Closed handlers record "<name>+" and "<name>-".
    ScenePtr EventScene(const char* name)
    {
        ScenePtr scene = MakeScene(name, nullptr);
        // The cast hides the handler's parameter list from the compiler. RecordOpened and
        // RecordClosed must therefore keep exactly the signature that scene events are called
        // with, because a mismatch would still compile and then be undefined behaviour.
        scene->Event_Opened = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal),
            reinterpret_cast<Root::Script::InternalFunction>(&RecordOpened), "");
        scene->Event_Closed = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal),
            reinterpret_cast<Root::Script::InternalFunction>(&RecordClosed), "");
        return scene;
    }
    // Scene events carry no argument: a native handler gets the owner and the scene.
    static void RecordOpened(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self)
    {
        // The cast is to a reference, so a sender that is not a scene throws std::bad_cast instead
        // of being logged under a wrong name.
        g_events.push_back(dynamic_cast<Game::Scene&>(*self).Name + "+");
    }
    static void RecordClosed(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self)
    {
        g_events.push_back(dynamic_cast<Game::Scene&>(*self).Name + "-");
    }
    // Returns the log as one string and empties it, so each call sees only what was raised since
    // the last one. Every event is followed by a space: two openings of "a" give "a+ a+ ", which
    // is why the expected strings end in a space.
    static String Events()
    {
        String text;
        for (const String& event : g_events)
            text += event + " ";
        g_events.clear();
        return text;
    }
    // The static_cast is unchecked, so slot 3 has to hold the Lua scripter.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }
};

TEST_F(GameView, NewViewIsNoPhysicsBodyAndHasItsCamera)
{
    ViewPtr view = Game::View::Func__New();
    EXPECT_EQ(view->PhysicsType, Game::Enum_PhysicsType::E_Disabled);
    EXPECT_EQ(view->PhysicsDensity + view->PhysicsFriction + view->PhysicsInertiaMultiplier
            + view->PhysicsMaximumVelocity + view->PhysicsMaximumRotation + view->PhysicsGravityFactor,
        0.0f);
    EXPECT_FALSE(view->PhysicsSolid || view->PhysicsSleep || view->PhysicsSweep);
    // The bitwise or is zero only when all three values are zero.
    EXPECT_EQ(view->PhysicsRotate | view->PhysicsTranslate | view->PhysicsOrientation, 0);
    ASSERT_TRUE(view->ManagedCamera);
    EXPECT_EQ(Root::NodeOf(view->GetType(false)).Ptr(), QEN::gAPI->Find("Game.View").Ptr());
    // A plain object keeps its own physics defaults.
    EXPECT_EQ(MakeObject("o")->PhysicsDensity, 1.0f);
}

TEST_F(GameView, FocusSettersKeepSceneCameraAndActorConsistent)
{
    ScenePtr first = MakeScene("first", nullptr);
    ScenePtr second = MakeScene("second", nullptr);
    QEN::StrongPtr<Game::Camera> camera = Game::Camera::Func__New();
    second->Func__Add_Children(camera);
    QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
    first->Func__Add_Children(actor);
    QEN::StrongPtr<Game::Actor> otherActor = Game::Actor::Func__New();
    second->Func__Add_Children(otherActor);

    ViewPtr view = Game::View::Func__New();
    // The view has no scene yet, so the one expected next can only come from the actor, which was
    // added to "first".
    view->Set_FocusedActor(actor);
    EXPECT_EQ(view->FocusedScene.lock(), first);
    // Same scene again: nothing changes.
    view->Set_FocusedScene(first);
    // Setting the scene the view already shows must not run the clearing that a real change of
    // scene does, or the actor would be lost here.
    EXPECT_EQ(view->FocusedActor.lock(), actor);
    // A camera in another scene moves the view and drops the actor of the old one.
    view->Set_FocusedCamera(camera);
    EXPECT_EQ(view->FocusedScene.lock(), second);
    EXPECT_EQ(view->FocusedCamera.lock(), camera);
    EXPECT_FALSE(view->FocusedActor.lock());
    // An actor of the new scene keeps the camera of the same scene.
    view->Set_FocusedActor(otherActor);
    EXPECT_EQ(view->FocusedCamera.lock(), camera);
    // This is a real change of scene: the camera and the actor both belong to "second", so neither
    // may stay focused.
    view->Set_FocusedScene(first);
    EXPECT_FALSE(view->FocusedCamera.lock());
    EXPECT_FALSE(view->FocusedActor.lock());
    // A dead actor is only stored.
    QEN::WeakPtr<Game::Actor> dead;
    {
        // The only strong pointer the test holds ends with this block, which leaves "dead"
        // expired. With no actor there is no scene to follow, so the view has to stay on "first".
        QEN::StrongPtr<Game::Actor> gone = Game::Actor::Func__New();
        dead = gone;
    }
    view->Set_FocusedActor(dead);
    EXPECT_EQ(view->FocusedScene.lock(), first);
    // Without a canvas the scenes' lists of views are not touched.
    EXPECT_TRUE(first->FocusedViews.empty() && second->FocusedViews.empty());
}

TEST_F(GameView, CopiesEqualityAndStoredForm)
{
    ScenePtr scene = MakeScene("s", nullptr);
    ViewPtr view = Game::View::Func__New();
    view->Name = "Main";
    view->FocusedFree = true;
    view->FocusedPosition = Root::Vector3(1, 2, 3);
    view->CameraSourceOffset = Root::Vector3(0, 0, 5);
    // Given a value here although the stored text must not mention it. The layered list set below
    // is likewise filled and likewise expected to be absent.
    view->EffekseerTime = 0.5f;
    view->Event_DrawAfter = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Lua), nullptr, "x = 1");
    view->Set_LayeredScenesAbove({ scene });
    ViewPtr copy = QEN::StaticCast<Game::View>(view->AbstractClone());
    EXPECT_TRUE(*copy == *view);
    copy->CopyEvents();
    ASSERT_TRUE(copy->Event_DrawAfter);
    // After CopyEvents the copy has a script object of its own, so the two pointers must differ.
    EXPECT_NE(copy->Event_DrawAfter.Ptr(), view->Event_DrawAfter.Ptr());
    // Emptying the copy's list must make the two unequal, which shows that layered scenes take
    // part in the comparison and that the copy does not share the original's list.
    copy->Set_LayeredScenesAbove({});
    EXPECT_FALSE(*copy == *view);

    QEN::SerialXMLWrite writer;
    view->Serialize(&writer);
    String text;
    writer.Print(text);
    // Drops NUL characters from the end of the printed text before it is searched and parsed. The
    // empty check comes first because back() on an empty string is undefined.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    for (const char* present : { "FocusedFree=\"true\"", "<FocusedPosition", "<CameraSourceOffset", "Event_DrawAfter" })
        EXPECT_NE(text.find(present), String::npos) << present << "\n" << text;
    for (const char* absent : { "Layered", "EffekseerTime", "ManagedCamera", "ProjectionInfo" })
        EXPECT_EQ(text.find(absent), String::npos) << absent << "\n" << text;
    ViewPtr read = Game::View::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    read->Serialize(&reader);
    EXPECT_TRUE(read->FocusedFree);
    EXPECT_EQ(read->FocusedPosition, Root::Vector3(1, 2, 3));
    EXPECT_EQ(read->CameraSourceOffset, Root::Vector3(0, 0, 5));
    // A view's zero density has to survive a read, where a plain object starts at 1.
    EXPECT_EQ(read->PhysicsDensity, 0.0f);
    ASSERT_TRUE(read->Event_DrawAfter);
}

TEST_F(GameView, DrawProcessAddsOneEntryWithTheRenderGroupSlot)
{
    QEN::StrongPtr<Game::Config> config = Game::Config::Func__New();
    Game::RenderGroup back, front;
    back.Name = "back";
    front.Name = "front";
    // The order matters: "front" is second, so its slot is 1, the OrderIndex expected for the view
    // below.
    config->Set_RenderGroups({ back, front });
    QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
    project->Plugins.push_back({ {}, config });
    Root::SystemInfo::Set_AppProject(project);

    ScenePtr scene = MakeScene("s", nullptr);
    ViewPtr view = Game::View::Func__New();
    view->Set_RenderGroup("front");
    QEN::StrongPtr<Game::Object> child = MakeObject("child");
    QEN::StrongPtr<Game::View> inner = Game::View::Func__New();
    inner->Set_RenderGroup("missing");
    view->Func__Add_Children(inner);
    // A placeholder at position 0 makes the list non-empty, so the expected Index values 1 and 2
    // prove that an entry records its real position in the list.
    scene->RenderList.push_back({});
    view->Func_DrawProcess(scene);
    // The project is global state. It is removed before the first ASSERT, which could leave the
    // test early and pass the project on to later tests.
    Root::SystemInfo::Set_AppProject(nullptr);
    // Placeholder, view and inner view make three. This is an ASSERT because the lines below index
    // up to 2.
    ASSERT_EQ(scene->RenderList.size(), 3u);
    EXPECT_EQ(scene->RenderList[1].object, view.Ptr());
    EXPECT_EQ(scene->RenderList[1].Index, 1);
    EXPECT_EQ(scene->RenderList[1].OrderIndex, 1);
    EXPECT_EQ(scene->RenderList[1].SubObjectIndex, -1);
    EXPECT_EQ(scene->RenderList[2].object, inner.Ptr());
    EXPECT_EQ(scene->RenderList[2].Index, 2);
    // A group name that the config does not list falls back to slot 0.
    EXPECT_EQ(scene->RenderList[2].OrderIndex, 0);
}

TEST_F(GameView, LayeringAttachesDetachesAndRaisesOpenedAndClosedOnce)
{
    ScenePtr a = EventScene("a");
    ScenePtr b = EventScene("b");
    ScenePtr focused = EventScene("f");
    ViewPtr view = Game::View::Func__New();
    ViewPtr other = Game::View::Func__New();
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* events;
        const char* views;
    };
    // One digit per scene, in the order a, b, focused: "121" means that a has one view, b two and
    // focused one.
    auto count = [&]() {
        return std::to_string(a->FocusedViews.size()) + std::to_string(b->FocusedViews.size())
            + std::to_string(focused->FocusedViews.size());
    };
    // The steps build on each other: each starts from the lists and views the previous one left,
    // so reordering or removing one changes what later steps must expect.
    const Step steps[] = {
        { "a new scene opens", [&] { view->Set_LayeredScenesAbove({ a }); }, "a+ ", "100" },
        { "the same scene in the other list raises nothing", [&] { view->Set_LayeredScenesBelow({ a }); }, "", "100" },
        { "the same list again raises nothing", [&] { view->Set_LayeredScenesAbove({ a }); }, "", "100" },
        { "still below: kept", [&] { view->Set_LayeredScenesAbove({}); }, "", "100" },
        { "last list drops it: closed once", [&] { view->Set_LayeredScenesBelow({}); }, "a- ", "000" },
        { "a scene shown by another view gains no Opened",
            [&] {
                // Puts the other view into b's list directly, so b already counts as shown when
                // the layering adds this view as its second.
                b->FocusedViews.push_back(other);
                view->Set_LayeredScenesAbove({ b });
            },
            "", "020" },
        { "and loses no Closed while the other view stays", [&] { view->Set_LayeredScenesAbove({}); }, "", "010" },
        { "the view's focused scene, already listed by its canvas, changes nothing",
            [&] {
                // Both sides are written directly, bypassing the setter, to set up a view that its
                // scene already lists. The layering must neither add it a second time nor remove
                // it afterwards.
                view->FocusedScene = focused;
                focused->FocusedViews.push_back(view);
                view->Set_LayeredScenesBelow({ focused });
                view->Set_LayeredScenesBelow({});
            },
            "", "011" },
        { "replacing one list visits the other",
            [&] {
                // The first call opens a. Clearing a's list behind the view's back then makes it
                // look unshown, so setting the other list adds the view to a again and raises a
                // second "a+". Scene b raises nothing because the other view is still there, and
                // its count goes from 1 to 2.
                view->Set_LayeredScenesBelow({ a });
                a->FocusedViews.clear();
                view->Set_LayeredScenesAbove({ b });
            },
            "a+ a+ ", "121" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(Events(), step.events);
        EXPECT_EQ(count(), step.views);
    }
}

TEST_F(GameView, ScriptLayeringAndStoreOnlyPhysics)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    ScenePtr world = MakeScene("world", &physics);
    ScenePtr menu = EventScene("menu");
    lua_State* state = State();
    // The global table stays at the bottom while each name and object is pushed above it.
    // lua_rawset(-3) stores and pops the pair, so the table is on top again for the next one, and
    // the final pop restores the stack.
    lua_pushglobaltable(state);
    lua_pushliteral(state, "world");
    QEN::LuaPushObject(state, QEN::StrongPtr<Game::Object>(world));
    lua_rawset(state, -3);
    lua_pushliteral(state, "menu");
    QEN::LuaPushObject(state, QEN::StrongPtr<Game::Object>(menu));
    lua_rawset(state, -3);
    ViewPtr view = Game::View::Func__New();
    world->Func__Add_Children(view);
    lua_pushliteral(state, "view");
    QEN::LuaPushObject(state, QEN::StrongPtr<Game::Object>(view));
    lua_rawset(state, -3);
    lua_pop(state, 1);
    // Forgets whatever setting up the world recorded, so the check after the loop concerns the
    // script chunks alone.
    physics->calls.clear();
    // The chunks share one view and menu, so order matters. In the first, 2.5, 2 and 1 join to
    // "2.521". The menu then opens once although it is put in both lists, stays open when the
    // upper list is cleared, and closes when the lower one drops it. Assigning the same list twice
    // raises one opening. The list with a stray 5 leaves one entry and raises nothing.
    const struct {
        const char* chunk;
        const char* result;
        const char* events;
    } cases[] = {
        { "view.PhysicsDensity = 2.5 view.PhysicsType = 2 "
          "view.PhysicsSolid = 1 return view.PhysicsDensity .. view.PhysicsType .. view.PhysicsSolid",
            "2.521", "" },
        { "view:_Add_LayeredScenesAbove(menu) return #view.LayeredScenesAbove .. menu:_Size_FocusedViews()", "11",
            "menu+ " },
        { "view:_Add_LayeredScenesBelow(menu) return #view.LayeredScenesBelow", "1", "" },
        { "view:_Clear_LayeredScenesAbove() return menu:_Size_FocusedViews()", "1", "" },
        { "view:_RemoveAt_LayeredScenesBelow(0) return menu:_Size_FocusedViews()", "0", "menu- " },
        { "view.LayeredScenesAbove = {menu} view.LayeredScenesAbove = {menu} return tostring(menu.ManagedView == view)",
            "true", "menu+ " },
        { "local v = Game.View() v.FocusedScene = world v.FocusedScene = world return tostring(v.FocusedScene == "
          "world)",
            "true", "" },
        { "local ok, e = pcall(function() view.LayeredScenesAbove = {menu, 5} end) return #view.LayeredScenesAbove",
            "1", "" },
        { "local ok, e = pcall(function() view:_Set_FocusedScene() end) return e",
            "test:1: Setter function 'Game::View::FocusedScene' expected 1 argument, but 0 was provided. "
            "(Game.View.FocusedScene: Game.Scene)",
            "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(Eval(c.chunk), c.result);
        // Read after the chunk has run, and emptied by the reading, so an unexpected event is
        // charged to the chunk that raised it.
        EXPECT_EQ(Events(), c.events);
    }
    // The re-declared physics members of a view reach no physics object.
    EXPECT_TRUE(physics->calls.empty()) << physics->calls.size();
    // The counter-check: the same assignment on a plain object in the same world does reach the
    // recorder, so the empty list above is not just a recorder that hears nothing.
    EXPECT_EQ(Eval("local o = Game.Object() world:_Add_Children(o) o.PhysicsDensity = 2 return 1"), "1");
    EXPECT_FALSE(physics->calls.empty());
}

} // namespace
