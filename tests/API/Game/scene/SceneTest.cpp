// Game::Scene: defaults, the frame tick's registration and process gate, the collision drain through the recording
// physics, stale matrices, gravity, copies, equality and the stored form.
#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/Game/objects/Actor.h"
#include "API/Game/objects/Light.h"
#include "API/Game/objects/Location.h"
#include "API/Game/objects/ObjectTreeInternal.h"
#include "API/Game/objects/Speaker.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/scene/RenderGroup.h"
#include "API/Root/script/Callback.h"
#include "API/Root/script/InstanceModel.h"
#include "Base/InstanceMeta.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/FrameTick.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace GameTest;
using Game::Enum_PhysicsType;
using ObjectPtr = QEN::StrongPtr<Game::Object>;
using ScenePtr = QEN::StrongPtr<Game::Scene>;
using Root::Vector3;

// Shared log that the native handlers append to, one line per delivered event. Tests that loop
// over cases clear it at the end of each pass, since the fixture clears it only around a whole
// test.
QEN::Array<String> g_collisions;

// The dynamic cast gives null both for an empty pointer and for something that is not a game
// object, so either case is logged as "-" instead of crashing the handler.
String NameOf(const QEN::StrongPtr<QEN::Abstract>& object)
{
    auto* named = dynamic_cast<Game::Object*>(object.Ptr());
    return named ? named->Name : String("-");
}

// The handler's own object comes first, so "A started B" means the handler set on A ran with B as
// the other side. One contact between two recorded objects therefore leaves two lines.
void RecordStarted(
    QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self, QEN::StrongPtr<QEN::Abstract> other)
{
    g_collisions.push_back(NameOf(self) + " started " + NameOf(other));
}

void RecordEnded(
    QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self, QEN::StrongPtr<QEN::Abstract> other)
{
    g_collisions.push_back(NameOf(self) + " ended " + NameOf(other));
}

// Wraps a plain function in an internal-language script so that it can sit in an event holder. The
// cast erases the parameter list, so the compiler can't check it against what the event passes: a
// function given here must keep exactly this signature.
QEN::StrongPtr<Root::Script> NativeHandler(
    void (*function)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>, QEN::StrongPtr<QEN::Abstract>))
{
    return Root::Script::Func__New(
        int32_t(Root::Enum_ScriptLanguage::E_Internal), reinterpret_cast<Root::Script::InternalFunction>(function), "");
}

// Finds the tick registration that belongs to one scene. The pointer is only compared and never
// followed, so a test may ask about a scene that is already destroyed. The result is the
// registered callback itself, which lets a test fire it by hand.
Root::Callback* SceneTickEntry(const Game::Scene* scene)
{
    for (Root::Callback& callback : Root::SystemInfo::GetTicks())
        if (callback.ThisPointer == scene && callback.DebugFunctionPath == "Game.Scene.SceneTick")
            return &callback;
    return nullptr;
}

// Joins the names without separators, so a list holding B and then C reads "BC". An expired entry
// shows as "?" rather than vanishing, which makes a leftover weak pointer fail the comparison.
String Names(const QEN::Array<QEN::WeakPtr<Game::Object>>& list)
{
    String names;
    for (const QEN::WeakPtr<Game::Object>& entry : list) {
        QEN::StrongPtr<Game::Object> object = entry.lock();
        names += object ? object->Name : String("?");
    }
    return names;
}

// Keeps the shared collision log empty at both ends of a test, so lines from one test can't be
// counted in the next.
class GameScene : public GameObjectFixture {
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        g_collisions.clear();
    }
    void TearDown() override
    {
        g_collisions.clear();
        GameObjectFixture::TearDown();
    }
    // Makes an object whose two plain collision events write to the log. The actor events are left
    // unset, and the object belongs to no scene until the test adds it.
    ObjectPtr Recorded(const String& name)
    {
        ObjectPtr object = MakeObject(name);
        object->WritableEventHolder(Game::Object::kEventCollisionStarted) = NativeHandler(&RecordStarted);
        object->WritableEventHolder(Game::Object::kEventCollisionEnded) = NativeHandler(&RecordEnded);
        return object;
    }
};

TEST_F(GameScene, NewScenesHaveTheWorldDefaults)
{
    ScenePtr scene = Game::Scene::Func__New();
    EXPECT_TRUE(scene->Frozen);
    EXPECT_FALSE(scene->Finished);
    EXPECT_EQ(scene->InternalVersion, 1001003);
    EXPECT_TRUE(scene->RenderDepth);
    EXPECT_FALSE(scene->AlwaysProcess);
    EXPECT_EQ(scene->AmbientLightColor, Root::ColorHDR(1, 1, 1, 1));
    EXPECT_EQ(scene->PhysicsType, Enum_PhysicsType::E_Disabled);
    EXPECT_EQ(scene->PhysicsDensity + scene->PhysicsFriction + scene->PhysicsInertiaMultiplier
            + scene->PhysicsMaximumVelocity + scene->PhysicsMaximumRotation + scene->PhysicsGravityFactor,
        0.0f);
    // The bitwise OR is zero only when all three values are zero, so one check covers them.
    EXPECT_EQ(scene->PhysicsRotate | scene->PhysicsTranslate | scene->PhysicsOrientation, 0);
    EXPECT_FALSE(scene->PhysicsSolid || scene->PhysicsSleep || scene->PhysicsSweep);
    EXPECT_FALSE(scene->Physics);
    EXPECT_FALSE(scene->Get_ManagedView().lock());
    // Frozen until a scene resource thaws it, and in every launch mode but Client.
    EXPECT_TRUE(scene->IsFrozen());
    scene->Frozen = false;
    EXPECT_FALSE(scene->IsFrozen());
    // The Frozen field stays false here, so the true result below can come only from the launch
    // mode. The mode is process-wide state and has to go back to Client, or scenes in later tests
    // would count as frozen.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    EXPECT_TRUE(scene->IsFrozen());
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
}

TEST_F(GameScene, EachSceneTicksThroughItsOwnEntryUntilItGoes)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    ScenePtr scene = MakeScene("Level", &physics);
    // The scene has no view, and without one the tick runs only when AlwaysProcess is set.
    // MakeScene already hands out a thawed scene, so Frozen needs no change.
    scene->AlwaysProcess = true;
    Root::Callback* entry = SceneTickEntry(scene.Ptr());
    ASSERT_TRUE(entry);
    EXPECT_FLOAT_EQ(entry->TickCallInterval, 0.015f);
    entry->Func_CallVoid();
    EXPECT_EQ(physics->calls, QEN::Array<String>({ "Step" }));
    // One call moves the scene's time by 0.01 although the entry is registered with an interval of
    // 0.015: the step size and the call interval are separate values.
    EXPECT_FLOAT_EQ(scene->Time, 0.01f);

    // A clone ticks through an entry of its own.
    ScenePtr copy = Game::CastTo<Game::Scene>(scene->AbstractClone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(SceneTickEntry(copy.Ptr()));
    // The address is kept only as a search key. Dropping the last strong pointer destroys the
    // scene, and its entry must go with it, because the entry holds a raw pointer to the scene.
    // The clone's entry has to survive that.
    const Game::Scene* gone = scene.Ptr();
    scene = nullptr;
    EXPECT_FALSE(SceneTickEntry(gone));
    EXPECT_TRUE(SceneTickEntry(copy.Ptr()));
}

TEST_F(GameScene, TheProcessGateStopsEverything)
{
    // The first row shows that Frozen beats AlwaysProcess. The second is thawed but has no view
    // and no AlwaysProcess, so it doesn't run either. The third is the only one that does.
    struct Case {
        const char* name;
        bool frozen;
        bool alwaysProcess;
        bool runs;
    };
    const Case cases[] = {
        { "frozen", true, true, false },
        { "no view, not always", false, false, false },
        { "always", false, true, true },
    };
    for (const Case& c : cases) {
        QEN::StrongPtr<RecordingPhysics> physics;
        ScenePtr scene = MakeScene("Level", &physics);
        ObjectPtr a = Recorded("A");
        ObjectPtr b = Recorded("B");
        scene->Func__Add_Children(a);
        scene->Func__Add_Children(b);
        // Forgets whatever the physics recorded while the children were added, so a call found
        // after the tick must come from the tick itself.
        physics->calls.clear();
        // The pair is queued before the tick and no step hook is set, so the queue still holds it
        // when a running scene comes to drain. A gated scene must leave it queued.
        scene->PhysicsQueuedCollisionStarts = { a, b };
        scene->Frozen = c.frozen;
        scene->AlwaysProcess = c.alwaysProcess;
        scene->Func_SceneTick();
        EXPECT_EQ(!physics->calls.empty(), c.runs) << c.name;
        EXPECT_EQ(a->Time > 0, c.runs) << c.name;
        EXPECT_EQ(scene->PhysicsQueuedCollisionStarts.empty(), c.runs) << c.name;
        // One queued pair gives two lines, one from A's handler and one from B's.
        EXPECT_EQ(g_collisions.size(), c.runs ? 2u : 0u) << c.name;
        g_collisions.clear();
    }
}

// A scene without physics still advances its children's time, but it doesn't touch the collision
// queues: both queued elements remain and no handler runs.
TEST_F(GameScene, WithoutPhysicsOnlyTheObjectsTick)
{
    ScenePtr scene = MakeScene("Level", nullptr);
    scene->AlwaysProcess = true;
    ObjectPtr a = Recorded("A");
    ObjectPtr b = Recorded("B");
    scene->Func__Add_Children(a);
    scene->PhysicsQueuedCollisionStarts = { a, b };
    scene->Func_SceneTick();
    EXPECT_FLOAT_EQ(a->Time, 0.01f);
    EXPECT_EQ(scene->PhysicsQueuedCollisionStarts.size(), 2u);
    EXPECT_TRUE(g_collisions.empty());
}

TEST_F(GameScene, ContactsBecomeCollisionListsAndEvents)
{
    // Steps: each step's starts and ends by object letter; "x" stands for an object destroyed before the tick.
    struct Step {
        const char* starts;
        const char* ends;
    };
    // One row of the table. The events are the log lines in order, each ended by "|", and the two
    // lists are the names left in each object's CollisionObjects after the last step.
    struct Case {
        const char* name;
        QEN::Array<Step> steps;
        const char* events;
        const char* aList;
        const char* bList;
        // What is done to A's list just before the last step: "remove" takes B out of it, "a
        // knows" puts B into it, and an empty value does nothing. B's list is left alone, so the
        // two sides disagree when the tick begins.
        const char* beforeLast = "";
    };
    // Letters are read in twos. "ABAB" is the pair A,B twice, and the second adds nothing because
    // both sides already know each other. In "ABA" the last A has no partner and is dropped; the
    // lone "B" among the ends is dropped too, so the contact stays. "AxAB" skips the pair with the
    // destroyed object and still handles A,B. In the "remove" row A no longer lists B, so the end
    // raises no event and leaves A in B's list.
    const Case cases[] = {
        { "start", { { "AB", "" } }, "A started B|B started A|", "B", "A" },
        { "duplicate start in one step", { { "ABAB", "" } }, "A started B|B started A|", "B", "A" },
        { "duplicate start in two steps", { { "AB", "" }, { "BA", "" } }, "A started B|B started A|", "B", "A" },
        { "start and end in one step", { { "AB", "AB" } }, "A started B|B started A|A ended B|B ended A|", "", "" },
        { "end without start", { { "", "AB" } }, "", "", "" },
        { "end after a script removed one side", { { "AB", "" }, { "", "AB" } }, "A started B|B started A|", "", "A",
            "remove" },
        { "one side already knows", { { "AB", "" } }, "A started B|B started A|", "B", "A", "a knows" },
        { "destroyed before the tick", { { "AxAB", "xA" } }, "A started B|B started A|", "B", "A" },
        { "trailing unpaired element", { { "ABA", "B" } }, "A started B|B started A|", "B", "A" },
    };
    for (const Case& c : cases) {
        QEN::StrongPtr<RecordingPhysics> physics;
        ScenePtr scene = MakeScene("Level", &physics);
        scene->AlwaysProcess = true;
        ObjectPtr a = Recorded("A");
        ObjectPtr b = Recorded("B");
        scene->Func__Add_Children(a);
        scene->Func__Add_Children(b);
        QEN::WeakPtr<Game::Object> destroyed;
        {
            // The block holds the only strong pointer to X, so the weak pointer kept outside is
            // expired by the time it is queued.
            ObjectPtr x = Recorded("X");
            destroyed = x;
        }
        // Turns letters into a queue of weak pointers. Only A and B are looked up; any other
        // letter becomes the destroyed object.
        auto queue = [&](const char* letters) {
            QEN::Array<QEN::WeakPtr<Game::Object>> list;
            for (const char* letter = letters; *letter; ++letter)
                list.push_back(*letter == 'A' ? QEN::WeakPtr<Game::Object>(a)
                        : *letter == 'B'      ? QEN::WeakPtr<Game::Object>(b)
                                              : destroyed);
            return list;
        };
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step step = c.steps[i];
            if (i + 1 == c.steps.size() && String(c.beforeLast) == "remove")
                Game::Scene::RemoveCollisionObject(*a, b);
            if (i + 1 == c.steps.size() && String(c.beforeLast) == "a knows")
                Game::Scene::AddCollisionObject(*a, b);
            // The queues are filled from inside the physics step, as a back-end reports contacts,
            // and the same tick then drains them. The hook captures this iteration's step by
            // reference, so it may run only during the tick below and is replaced on the next
            // pass.
            physics->onStep = [&] {
                scene->PhysicsQueuedCollisionStarts = queue(step.starts);
                scene->PhysicsQueuedCollisionEnds = queue(step.ends);
            };
            scene->Func_SceneTick();
        }
        String events;
        for (const String& line : g_collisions)
            events += line + "|";
        // The comparison covers order as well as content: the starts of a step come before its
        // ends, and within a pair the first object's event comes before the second's.
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(Names(a->CollisionObjects), c.aList) << c.name;
        EXPECT_EQ(Names(b->CollisionObjects), c.bList) << c.name;
        EXPECT_TRUE(scene->PhysicsQueuedCollisionStarts.empty()) << c.name;
        EXPECT_TRUE(scene->PhysicsQueuedCollisionEnds.empty()) << c.name;
        g_collisions.clear();
    }
}

// Returns the actor as a plain object pointer, so it can share a conditional expression with
// MakeObject in the test below.
QEN::StrongPtr<Game::Object> MakeActor(const String& name)
{
    QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
    actor->Name = name;
    return actor;
}

// The extra word "actor" is what tells this line from the one the plain event writes for the same
// contact.
void RecordActorStarted(
    QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self, QEN::StrongPtr<QEN::Abstract> other)
{
    g_collisions.push_back(NameOf(self) + " actor started " + NameOf(other));
}

void RecordActorEnded(
    QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self, QEN::StrongPtr<QEN::Abstract> other)
{
    g_collisions.push_back(NameOf(self) + " actor ended " + NameOf(other));
}

// The actor events go to the side that met an actor, right after its plain event.
TEST_F(GameScene, ActorsAlsoGetTheActorCollisionEvents)
{
    struct Case {
        bool aActor, bActor;
        const char* events;
    };
    // In the first row only A is an actor. A met a plain object and gets just "A started B", while
    // B met an actor and gets "B started A" followed by "B actor started A". The ends repeat the
    // same pattern after the starts.
    const Case cases[] = {
        { true, false, "A started B|B started A|B actor started A|A ended B|B ended A|B actor ended A|" },
        { false, true, "A started B|A actor started B|B started A|A ended B|A actor ended B|B ended A|" },
        { true, true,
            "A started B|A actor started B|B started A|B actor started A|"
            "A ended B|A actor ended B|B ended A|B actor ended A|" },
        { false, false, "A started B|B started A|A ended B|B ended A|" },
    };
    for (const Case& c : cases) {
        QEN::StrongPtr<RecordingPhysics> physics;
        ScenePtr scene = MakeScene("Level", &physics);
        scene->AlwaysProcess = true;
        ObjectPtr a = c.aActor ? MakeActor("A") : MakeObject("A");
        ObjectPtr b = c.bActor ? MakeActor("B") : MakeObject("B");
        for (const ObjectPtr& object : { a, b }) {
            object->WritableEventHolder(Game::Object::kEventCollisionStarted) = NativeHandler(&RecordStarted);
            object->WritableEventHolder(Game::Object::kEventCollisionEnded) = NativeHandler(&RecordEnded);
            object->WritableEventHolder(Game::Object::kEventCollisionActorStarted) = NativeHandler(&RecordActorStarted);
            object->WritableEventHolder(Game::Object::kEventCollisionActorEnded) = NativeHandler(&RecordActorEnded);
            scene->Func__Add_Children(object);
        }
        // Start and end of the contact are reported in one step, so a single tick produces all the
        // events of a row.
        physics->onStep = [&] {
            scene->PhysicsQueuedCollisionStarts = { a, b };
            scene->PhysicsQueuedCollisionEnds = { a, b };
        };
        scene->Func_SceneTick();
        String events;
        for (const String& line : g_collisions)
            events += line + "|";
        // On failure the two flags print as digits, for example 10 for the row where only A is an
        // actor.
        EXPECT_EQ(events, c.events) << c.aActor << c.bActor;
        g_collisions.clear();
    }
}

TEST_F(GameScene, PairsAppendedByAHandlerAreDrainedInTheSameTick)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    ScenePtr scene = MakeScene("Level", &physics);
    scene->AlwaysProcess = true;
    ObjectPtr a = Recorded("A");
    ObjectPtr b = Recorded("B");
    ObjectPtr c = Recorded("C");
    for (const ObjectPtr& object : { a, b, c })
        scene->Func__Add_Children(object);
    // Only a lambda without captures converts to the plain function pointer NativeHandler takes,
    // so the scene and C are reached through statics. They are raw pointers set again on each run,
    // and they are good only while this test's own strong pointers live.
    static Game::Scene* s_scene;
    static Game::Object* s_c;
    s_scene = scene.Ptr();
    s_c = c.Ptr();
    // Replaces the recorder that Recorded put on A. The new handler grows the queue while it is
    // being drained, so the drain must look at the size again after each handler and can't keep a
    // reference to an element across the call.
    a->WritableEventHolder(Game::Object::kEventCollisionStarted) = NativeHandler(
        [](QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self, QEN::StrongPtr<QEN::Abstract> other) {
            RecordStarted(nullptr, self, other);
            // Only the meeting with B appends a pair. The later call for C fails this test, so the
            // handler does not queue anything a second time.
            if (NameOf(other) == "B") {
                s_scene->PhysicsQueuedCollisionStarts.push_back(Game::CastTo<Game::Object>(s_c->GetThis().lock()));
                s_scene->PhysicsQueuedCollisionStarts.push_back(Game::CastTo<Game::Object>(self));
            }
        });
    physics->onStep = [&] { scene->PhysicsQueuedCollisionStarts = { a, b }; };
    scene->Func_SceneTick();
    // The pair A,B comes first: A's handler logs its line and appends C,A, then B's handler logs.
    // The appended pair follows in the same tick, with C's line before A's because C was pushed
    // first.
    EXPECT_EQ(g_collisions, QEN::Array<String>({ "A started B", "B started A", "C started A", "A started C" }));
    EXPECT_EQ(Names(a->CollisionObjects), "BC");
    EXPECT_TRUE(scene->PhysicsQueuedCollisionStarts.empty());
}

TEST_F(GameScene, ObjectsWhoseBodiesMovedGetStaleMatrices)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    ScenePtr scene = MakeScene("Level", &physics);
    scene->AlwaysProcess = true;
    // The chain runs from index 0 (Disabled) through Static, Controlled and Dynamic to index 4
    // (Disabled). The last one sits below a simulated object, so it shows whether a move also
    // reaches children that have no moving body of their own.
    const Enum_PhysicsType types[] = { Enum_PhysicsType::E_Disabled, Enum_PhysicsType::E_Static,
        Enum_PhysicsType::E_Controlled, Enum_PhysicsType::E_Dynamic, Enum_PhysicsType::E_Disabled };
    QEN::Array<ObjectPtr> objects;
    ObjectPtr parent = scene;
    for (Enum_PhysicsType type : types) {
        // Each nested under the last, so children of Disabled and Static objects are visited too.
        ObjectPtr object = MakeObject("O");
        object->PhysicsType = type;
        parent->Func__Add_Children(object);
        objects.push_back(object);
        parent = object;
    }
    // Makes the orientation reported by the recording physics equal to the object's own, so the
    // first tick finds no turn and any stale matrix there would be an error.
    physics->bodyOrientation = objects[2]->Orientation;
    const auto prepareAll = [&] {
        for (const ObjectPtr& object : objects)
            object->Func_MatrixPrepare();
    };
    // Gives the prepared flags in chain order, top first, so an expected list such as true, true,
    // true, false, false means staleness begins at index 3.
    const auto prepared = [&] {
        std::vector<bool> flags;
        for (const ObjectPtr& object : objects)
            flags.push_back(object->MatrixPrepared);
        return flags;
    };
    // Bodies where their objects stand: every matrix stays.
    prepareAll();
    scene->Func_SceneTick();
    EXPECT_EQ(prepared(), (std::vector<bool> { true, true, true, true, true }));
    // The Dynamic body moved: its object takes the place, and its matrices and those below are made again.
    physics->bodyPosition[objects[3].Ptr()] = Vector3(5, 0, 0);
    scene->Func_SceneTick();
    EXPECT_EQ(prepared(), (std::vector<bool> { true, true, true, false, false }));
    EXPECT_EQ(objects[3]->Position, Vector3(5, 0, 0));
    // The world position equals the local one because the objects above stand at their default
    // place. It shows that a stale matrix is rebuilt with the new position when read.
    EXPECT_EQ(objects[3]->Get_MatrixWorld().TransformPosition(Vector3()), Vector3(5, 0, 0));
    // The Controlled body turned: the same from there down.
    prepareAll();
    // The Dynamic body's place is still the 5, 0, 0 its object already took, so it brings no new
    // move. The turn must reach index 2 and go stale from there down, one level higher than
    // before.
    physics->bodyOrientation = Root::Vector4::CreateAnglesXYZ(Vector3(0, 0, 1));
    scene->Func_SceneTick();
    EXPECT_EQ(prepared(), (std::vector<bool> { true, true, false, false, false }));
    EXPECT_EQ(objects[2]->Orientation, physics->bodyOrientation);
}

// The read after the step reaches the simulated objects of every level a walk enters, the scene's own counted first,
// leaves and holders alike, and none below the last one: a chain with a leaf beside each of its objects, ending
// around that level.
TEST_F(GameScene, TheReadAfterTheStepGoesDownToTheLastLevelAWalkEnters)
{
    const int32_t limit = Game::kMaxTreeLevels;
    // The depths bracket the limit: one level short of it, exactly at it, and one and two levels
    // past it, so a walk that stops a level early or late is noticed.
    for (const int32_t deepest : { limit - 1, limit, limit + 1, limit + 2 }) {
        SCOPED_TRACE(deepest);
        QEN::LogCapture log;
        // No physics is needed, because the walk is called directly instead of through a tick.
        ScenePtr scene = MakeScene("Deep", nullptr);
        // The level counts the scene as 1, so its direct children are at level 2. It is stored
        // because the later check depends on depth, which the object doesn't carry in a form used
        // here.
        struct Placed {
            ObjectPtr object;
            int32_t level;
        };
        std::vector<Placed> placed;
        const auto attach = [&](Game::Object& holder, const ObjectPtr& child, int32_t level) {
            // Attached by hand: the tree operations refuse a tree deeper than a walk goes.
            holder.Children.push_back(child);
            child->Parent = holder.GetThis();
            placed.push_back({ child, level });
        };
        const Enum_PhysicsType leafTypes[]
            = { Enum_PhysicsType::E_Dynamic, Enum_PhysicsType::E_Disabled, Enum_PhysicsType::E_Controlled };
        Game::Object* holder = scene.Ptr();
        // Each level gets a leaf and the next chain object under the same holder. The leaf type
        // follows the level modulo 3: level 2 is Controlled, 3 is Dynamic, 4 is Disabled. The
        // chain alternates between Static on even levels and Controlled on odd ones, so the walk
        // has to go down through objects it doesn't mark.
        for (int32_t level = 2; level <= deepest; ++level) {
            ObjectPtr leaf = MakeObject("leaf");
            leaf->PhysicsType = leafTypes[level % 3];
            attach(*holder, leaf, level);
            ObjectPtr next = MakeObject("chain");
            next->PhysicsType = level % 2 ? Enum_PhysicsType::E_Controlled : Enum_PhysicsType::E_Static;
            attach(*holder, next, level);
            holder = next.Ptr();
        }
        // The flags are set directly, without building matrices, so a false flag afterwards can
        // only come from the walk.
        for (const Placed& each : placed)
            each.object->MatrixPrepared = true;
        Game::Scene::UnprepareMovingMatrices(*scene);
        size_t wrong = 0;
        for (const Placed& each : placed) {
            const bool simulated = each.object->PhysicsType == Enum_PhysicsType::E_Dynamic
                || each.object->PhysicsType == Enum_PhysicsType::E_Controlled;
            // Both conditions matter. A Static object under a Controlled one must keep its flag
            // here, and a simulated object deeper than the limit must keep it too.
            const bool reached = simulated && each.level <= limit;
            // Being reached clears the flag, so the two values should be opposites and equality is
            // the mismatch. A reached object still marked prepared was missed; an unreached one
            // with a cleared flag was visited wrongly.
            if (each.object->MatrixPrepared == reached) {
                ++wrong;
                ADD_FAILURE() << each.object->Name << " at level " << each.level << (reached ? " not" : "")
                              << " reached";
            }
            // Stops after six mismatches, since one wrong limit could otherwise print a failure
            // for a great many objects.
            if (wrong > 5)
                break;
        }
        EXPECT_FALSE(log.Contains(Root::Enum_LogLevel::E_Fatal, "")) << log.Text();
        // The chain goes before the scene, one level at a time from the bottom.
        for (size_t i = placed.size(); i-- > 0;)
            placed[i].object->Children.clear();
    }
}

TEST_F(GameScene, GravityGoesThroughThePhysicsAndRawGravityDoesNot)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    ScenePtr scene = MakeScene("Level", &physics);
    scene->Set_Gravity({ 0, -9.8f, 0 });
    EXPECT_EQ(physics->gravity, Vector3(0, -9.8f, 0));
    // The raw setter changes the scene's field alone, so for a moment the scene holds 1, 2, 3
    // while the physics still holds the earlier gravity.
    scene->Set_RawGravity({ 1, 2, 3 });
    EXPECT_EQ(physics->gravity, Vector3(0, -9.8f, 0));
    EXPECT_EQ(scene->Get_RawGravity(), Vector3(1, 2, 3));
    // The back-end's value wins on the next read.
    EXPECT_EQ(scene->Get_Gravity(), Vector3(0, -9.8f, 0));
    // Reading through Get_Gravity also writes the back-end's value into the field, so the raw 1,
    // 2, 3 is gone afterwards. Code that wants the raw value has to read it before this.
    EXPECT_EQ(scene->Gravity, Vector3(0, -9.8f, 0));
}

TEST_F(GameScene, ClonesLeaveTheWorldResourcesWithTheirOwnerAndOverwritesShareThePhysics)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    ScenePtr scene = MakeScene("Level", &physics);
    scene->PhysicsLock = std::make_shared<std::mutex>();
    ObjectPtr child = MakeObject("Child");
    // The second level makes the owner check below cover nested objects and not just the scene's
    // direct children.
    child->Func__Add_Children(MakeObject("Grandchild"));
    scene->Func__Add_Children(child);
    scene->AmbientLightColor = Root::ColorHDR(0.5f, 0.5f, 0.5f, 1);
    scene->Event_Opened = Root::Script::Func__New();

    ScenePtr copy = Game::CastTo<Game::Scene>(scene->AbstractClone());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->Physics);
    EXPECT_FALSE(copy->PhysicsLock);
    EXPECT_EQ(copy->AmbientLightColor, scene->AmbientLightColor);
    // A scene is its own owner instance. The clone and everything below it must point to the
    // clone; a descendant still owned by the source would be tied to the wrong scene.
    EXPECT_EQ(copy->OwnerInstance.lock(), QEN::StrongPtr<Root::Instance>(copy));
    for (const ObjectPtr& descendant : copy->Func_GetAllChildren())
        EXPECT_EQ(descendant->OwnerInstance.lock(), QEN::StrongPtr<Root::Instance>(copy)) << descendant->Name;
    // After this call the clone has event scripts of its own, distinct from the source's.
    // Overwrite, further down, leaves both scenes with the same script pointer instead.
    copy->CopyEvents();
    EXPECT_TRUE(copy->Event_Opened);
    EXPECT_NE(copy->Event_Opened, scene->Event_Opened);

    // Overwrite takes the values and shares the source's physics, but keeps the target's own lock.
    QEN::StrongPtr<RecordingPhysics> ownPhysics;
    ScenePtr target = MakeScene("Other", &ownPhysics);
    auto ownLock = std::make_shared<std::mutex>();
    target->PhysicsLock = ownLock;
    target->Overwrite(scene);
    // Makes sure the source really has physics, because the equality on the next line would also
    // hold for two null pointers.
    ASSERT_TRUE(scene->Physics);
    EXPECT_EQ(target->Physics, scene->Physics);
    EXPECT_EQ(target->PhysicsLock, ownLock);
    EXPECT_EQ(target->AmbientLightColor, scene->AmbientLightColor);
    EXPECT_EQ(target->Name, "Level");
    EXPECT_EQ(target->Event_Opened, scene->Event_Opened);
    // The two scenes hold different locks here and still compare equal, so the lock is not part of
    // equality. The physics pointer is, as the last check shows.
    EXPECT_TRUE(*target == *scene);
    target->RenderOrderIndex = 4;
    EXPECT_FALSE(*target == *scene);
    // Puts the index back so that the missing physics is the only difference left for the final
    // comparison.
    target->RenderOrderIndex = 0;
    target->Physics = nullptr;
    EXPECT_FALSE(*target == *scene);
}

// Writes the text to a temporary file and takes xmllint's exit code 0 as well-formed. A temporary
// file that can't be made, a short write or an xmllint that can't be run also gives false, so a
// failure here does not always mean bad XML.
bool SceneXmlWellFormed(const String& text)
{
    // mkstemp fills in the trailing X characters in place, so this must be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/gamescene-xml-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0)
        return false;
    const bool written = write(descriptor, text.data(), text.size()) == ssize_t(text.size());
    close(descriptor);
    const bool ok = written && std::system(("xmllint --noout " + String(path)).c_str()) == 0;
    std::remove(path);
    return ok;
}

TEST_F(GameScene, StoredFormRoundTripsThroughXMLAndBinary)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    ScenePtr scene = MakeScene("Level", &physics);
    // The values set here differ from those of a new scene, for example RenderDepth is false
    // instead of true, so a member lost in storing shows up as its default on reading.
    scene->Finished = true;
    scene->AlwaysProcess = true;
    scene->AmbientLightColor = Root::ColorHDR(0.25f, 0.5f, 0.75f, 1);
    scene->RenderOrderIndex = 3;
    scene->RenderDepth = false;
    scene->Set_Gravity({ 0, -10, 0 });
    scene->GridAxisX = { 1, 0, 0 };
    scene->GridAxisZ = { 0, 0, 2 };
    scene->Event_Resized = Root::Script::Func__New();
    scene->Func__Add_Children(MakeObject("Kid"));

    QEN::SerialXMLWrite writer;
    scene->Serialize(&writer);
    String text;
    writer.Print(text);
    // The printed text can end in null characters. They are not legal in XML and would make
    // xmllint reject the file, so they are cut before the text is used.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    EXPECT_TRUE(SceneXmlWellFormed(text)) << text;
    // These members must stay out of the stored form. The physics object is searched for with its
    // quote or bracket, since the bare word would also match longer member names that begin the
    // same way.
    for (const char* absent : { "Frozen", "\"Physics\"", "<Physics", "RawGravity" })
        EXPECT_EQ(text.find(absent), String::npos) << absent << "\n" << text;

    auto check = [&](const ScenePtr& read, const char* form) {
        // The source scene is thawed, yet the scene read back is frozen: the flag isn't stored, so
        // the reader keeps the value a new scene starts with.
        EXPECT_TRUE(read->Frozen) << form;
        EXPECT_TRUE(read->Finished) << form;
        EXPECT_TRUE(read->AlwaysProcess) << form;
        EXPECT_EQ(read->InternalVersion, 1001003) << form;
        EXPECT_EQ(read->AmbientLightColor, scene->AmbientLightColor) << form;
        EXPECT_EQ(read->RenderOrderIndex, 3) << form;
        EXPECT_FALSE(read->RenderDepth) << form;
        EXPECT_EQ(read->Gravity, Vector3(0, -10, 0)) << form;
        EXPECT_EQ(read->GridAxisX, Vector3(1, 0, 0)) << form;
        EXPECT_EQ(read->GridAxisZ, Vector3(0, 0, 2)) << form;
        EXPECT_TRUE(read->Event_Resized) << form;
        // A fatal assertion inside a lambda leaves only the lambda. That is enough here to keep
        // the next line from indexing an empty list, while the test itself goes on with the next
        // form.
        ASSERT_EQ(read->Children.size(), 1u) << form;
        EXPECT_EQ(read->Children[0]->Name, "Kid") << form;
    };
    ScenePtr fromXML = Game::Scene::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    fromXML->Serialize(&reader);
    EXPECT_EQ(fromXML->Name, "Level");
    check(fromXML, "xml");

    String data;
    QEN::SerialBinaryWrite binaryWriter(&data);
    scene->Serialize(&binaryWriter);
    ScenePtr fromBinary = Game::Scene::Func__New();
    QEN::SerialBinaryRead binaryReader(&data);
    fromBinary->Serialize(&binaryReader);
    check(fromBinary, "binary");

    // Gravity read into a scene with physics reaches the back-end.
    QEN::StrongPtr<RecordingPhysics> otherPhysics;
    // This target has a physics object before reading. The stored gravity must go on to that
    // object, where setting the field alone would leave the simulation with its old value.
    ScenePtr withPhysics = MakeScene("", &otherPhysics);
    QEN::SerialXMLRead again;
    again.Parse(text);
    withPhysics->Serialize(&again);
    EXPECT_EQ(otherPhysics->gravity, Vector3(0, -10, 0));
}

} // namespace

namespace {

using namespace GameTest;

class GameCamera : public GameObjectFixture { };

// Writes the source, then reads the result over the object the caller passes in and returns that
// same object. Passing an existing object rather than a new one therefore tests what reading does
// to members that are already set. The text is replaced on each call, so one string can be reused.
template <class T> QEN::StrongPtr<T> ThroughXML(const QEN::StrongPtr<T>& source, QEN::StrongPtr<T> into, String* text)
{
    QEN::SerialXMLWrite writer;
    source->Serialize(&writer);
    writer.Print(*text);
    while (!text->empty() && text->back() == '\0')
        text->pop_back();
    QEN::SerialXMLRead reader;
    reader.Parse(*text);
    into->Serialize(&reader);
    return into;
}

// The physics object writes its one member and then what every engine object writes, here its property scripts.
TEST_F(GameScene, APhysicsObjectStoresUpdatingAndTheBaseMembers)
{
    QEN::StrongPtr<RecordingPhysics> physics = RecordingPhysics::Make();
    physics->Updating = true;
    // Property scripts live in the instance's metadata, so that has to be created before a script
    // can be stored under a path. The read side gets none from this test, so its metadata must
    // come from the reader.
    physics->mMeta = std::make_unique<QEN::InstanceMeta>();
    const QEN::PropertyPath path { { "Updating" }, { -1 } };
    physics->mMeta->mPropertyScripts[path] = Root::Script::Func__New();
    String text;
    QEN::StrongPtr<RecordingPhysics> read = ThroughXML(physics, RecordingPhysics::Make(), &text);
    EXPECT_NE(text.find("Updating"), String::npos) << text;
    EXPECT_TRUE(read->Updating) << text;
    ASSERT_TRUE(read->mMeta) << text;
    EXPECT_EQ(read->mMeta->mPropertyScripts.size(), 1u) << text;
}

TEST_F(GameCamera, NewCamerasAreNotBodiesAndHaveFiveJoints)
{
    QEN::StrongPtr<Game::Camera> camera = Game::Camera::Func__New();
    EXPECT_EQ(camera->Clearing, 3);
    EXPECT_EQ(camera->BackgroundColor, Root::ColorHDR(0, 0, 0, 0));
    EXPECT_EQ(camera->Projection, Game::Enum_CameraProjection::E_Orthogonal);
    // This is a quarter turn in radians, pi / 2, or 90 degrees.
    EXPECT_EQ(camera->FieldOfView, 1.570796f);
    EXPECT_EQ(camera->RangeNear, 32.0f);
    EXPECT_EQ(camera->RangeFar, 8192.0f);
    EXPECT_EQ(camera->Distance, 600.0f);
    EXPECT_FALSE(camera->VRForcePerspective);
    EXPECT_TRUE(camera->VRClampOrientation);
    EXPECT_EQ(camera->PhysicsType, Game::Enum_PhysicsType::E_Disabled);
    EXPECT_EQ(camera->PhysicsRotate, 0);
    // The sizes are asserted before an element is used, because index 4 is valid only with all
    // five joints present. The value checked there is the identity rotation.
    ASSERT_EQ(camera->VectorVRPositions.size(), 5u);
    ASSERT_EQ(camera->VectorVROrientations.size(), 5u);
    EXPECT_EQ(camera->VectorVROrientations[4], Root::Vector4(0, 0, 0, 1));
}

TEST_F(GameCamera, SettingsAreStoredAndOutputsAreCompared)
{
    QEN::StrongPtr<Game::Camera> camera = Game::Camera::Func__New();
    camera->Clearing = 1;
    camera->Projection = Game::Enum_CameraProjection::E_Perspective;
    camera->RangeFar = 100;
    camera->TargetOffset = { 1, 2, 3 };
    camera->VRClampOrientation = false;
    // This member is output of drawing and not a setting. It is filled so that the checks below
    // can tell whether it leaks into the stored form.
    camera->VectorSource = { 9, 9, 9 };
    String text;
    QEN::StrongPtr<Game::Camera> read = ThroughXML(camera, Game::Camera::Func__New(), &text);
    EXPECT_TRUE(SceneXmlWellFormed(text)) << text;
    EXPECT_NE(text.find("Perspective"), String::npos) << text;
    EXPECT_NE(text.find("\"Color\""), String::npos) << text;
    EXPECT_EQ(text.find("VectorSource"), String::npos) << text;
    EXPECT_EQ(read->Clearing, 1);
    EXPECT_EQ(read->Projection, Game::Enum_CameraProjection::E_Perspective);
    EXPECT_EQ(read->RangeFar, 100.0f);
    EXPECT_EQ(read->TargetOffset, Vector3(1, 2, 3));
    EXPECT_FALSE(read->VRClampOrientation);
    // The draw's output is not stored, and it makes otherwise equal cameras differ.
    EXPECT_EQ(read->VectorSource, Vector3());
    EXPECT_FALSE(*read == *camera);
    // Copying the one unstored member makes the cameras equal, which shows that it was the only
    // thing the round trip lost.
    read->VectorSource = camera->VectorSource;
    EXPECT_TRUE(*read == *camera);
    QEN::StrongPtr<Game::Camera> copy = Game::CastTo<Game::Camera>(camera->AbstractClone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(*copy == *camera);
    // Changing one joint of the copy makes the two differ, so the clone has a joint list of its
    // own and the comparison looks at the single elements.
    copy->VectorVROrientations[2] = Root::Vector4(1, 0, 0, 0);
    EXPECT_FALSE(*copy == *camera);
}

TEST_F(GameCamera, ScenesOwnTheirDefaultCamera)
{
    ScenePtr scene = MakeScene("Level", nullptr);
    ASSERT_TRUE(scene->DefaultCamera);
    // A new camera has 32 here, so a 5 found later must have been copied or read.
    scene->DefaultCamera->RangeNear = 5;
    ScenePtr copy = Game::CastTo<Game::Scene>(scene->AbstractClone());
    ASSERT_TRUE(copy && copy->DefaultCamera);
    EXPECT_NE(copy->DefaultCamera, scene->DefaultCamera);
    EXPECT_EQ(copy->DefaultCamera->RangeNear, 5.0f);

    String text;
    ScenePtr existing = Game::Scene::Func__New();
    // Used to tell whether reading fills the camera already there or swaps it for another. Holding
    // this strong pointer also keeps the old camera alive, so a new one can't end up at the same
    // address and pass for it.
    QEN::StrongPtr<Game::Camera> before = existing->DefaultCamera;
    ThroughXML(scene, existing, &text);
    EXPECT_TRUE(SceneXmlWellFormed(text)) << text;
    ASSERT_TRUE(existing->DefaultCamera);
    EXPECT_EQ(existing->DefaultCamera, before);
    EXPECT_EQ(existing->DefaultCamera->RangeNear, 5.0f);

    // A stored scene without a camera reads as one with a new camera: every scene has a default camera.
    scene->DefaultCamera = nullptr;
    ThroughXML(scene, existing, &text);
    EXPECT_EQ(text.find("DefaultCamera"), String::npos) << text;
    ASSERT_TRUE(existing->DefaultCamera) << text;
    EXPECT_NE(existing->DefaultCamera, before);
    // The replacement carries plain defaults. The near range of 5 from the earlier read must not
    // survive when the stored scene names no camera.
    EXPECT_TRUE(*existing->DefaultCamera == *Game::Camera::Func__New());
    ScenePtr fresh = Game::Scene::Func__New();
    // Here neither the stored form nor the target has a camera, so the one found afterwards can
    // only have been made during reading.
    fresh->DefaultCamera = nullptr;
    ThroughXML(scene, fresh, &text);
    EXPECT_TRUE(fresh->DefaultCamera) << text;
    // A reader makes the camera a scene lacks.
    scene->DefaultCamera = Game::Camera::Func__New();
    scene->DefaultCamera->Distance = 7;
    ThroughXML(scene, existing, &text);
    ASSERT_TRUE(existing->DefaultCamera);
    EXPECT_EQ(existing->DefaultCamera->Distance, 7.0f);
}

TEST_F(GameCamera, SpeakersArePlainObjectsOfTheirOwnType)
{
    QEN::StrongPtr<Game::Speaker> speaker = Game::Speaker::Func__New();
    EXPECT_EQ(speaker->PhysicsType, Game::Enum_PhysicsType::E_Dynamic);
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(speaker->GetType(true));
    ASSERT_TRUE(type);
    EXPECT_EQ(type->GetURI(), "Game.Speaker");
    EXPECT_TRUE(type->Func_IsA(QEN::gAPI->Find("Game.Object")));
    // A place other than the default gives the round trip something to lose.
    speaker->Set_Position({ 4, 5, 6 });
    String text;
    QEN::StrongPtr<Game::Speaker> read = ThroughXML(speaker, Game::Speaker::Func__New(), &text);
    EXPECT_TRUE(*read == *speaker) << text;
}

} // namespace

namespace {

using namespace GameTest;

// The frame tick's clock, moved by hand.
class HandClock : public QEN::TickClock {
public:
    int64_t Now() override { return now; }
    // Advances the time instead of blocking, so a wait inside the frame tick ends at once and
    // still sees the time it asked for go by.
    void Sleep(int64_t nanoseconds) override { now += nanoseconds; }
    // Counted in nanoseconds, so the clock starts at one second.
    int64_t now = 1'000'000'000;
};

// Runs the real frame tick on a clock the test controls. The clock and the tick state are global
// while the clock object is a member of this fixture, so both must be put back before the fixture
// goes, or the next tick would use a destroyed clock.
class GameStateFixture : public GameObjectFixture {
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // SetTickClock returns the clock it replaces, and TearDown needs that pointer to restore
        // it.
        m_previousClock = QEN::SetTickClock(&clock);
        // Starts from an empty tick state, since times remembered from another clock mean nothing
        // against this one.
        QEN::GetFrameTickState() = QEN::FrameTickState();
        // The frame tick runs the entries of a started project only.
        m_engine->mAppStarted = true;
    }
    void TearDown() override
    {
        QEN::SetTickClock(m_previousClock);
        QEN::GetFrameTickState() = QEN::FrameTickState();
        // Drops callbacks still waiting, so that they don't run in a later test after their
        // objects are gone.
        Root::SystemInfo::WaitCallbacks.clear();
        GameObjectFixture::TearDown();
    }
    // Puts a value into the App variable in which scenes look for the game state.
    void Store(const Root::Variant& value) { Root::InstanceValue(m_engine->GetScope("App"), "_GameState") = value; }
    // Moves the clock by 20 ms and runs one frame. That is longer than the 15 ms interval of a
    // scene's tick entry, so a frame is long enough for the entry to fall due.
    void Frame()
    {
        clock.now += 20'000'000;
        Root::SystemInfo::Tick();
    }
    // An expired entry reads "?", which lets a test tell a scene that was removed from the list
    // from one that only died.
    static String SceneNames(const Game::GameState& state)
    {
        String names;
        for (const QEN::WeakPtr<Game::Scene>& scene : state.Scenes) {
            QEN::StrongPtr<Game::Scene> live = scene.lock();
            names += live ? live->Name : String("?");
        }
        return names;
    }

    HandClock clock;

private:
    QEN::TickClock* m_previousClock = nullptr;
};

TEST_F(GameStateFixture, TheFrameTickStepsUnfrozenScenesOnly)
{
    QEN::StrongPtr<RecordingPhysics> physics;
    ScenePtr scene = MakeScene("Level", &physics);
    scene->AlwaysProcess = true;
    QEN::StrongPtr<RecordingPhysics> frozenPhysics;
    ScenePtr frozen = MakeScene("Frozen", &frozenPhysics);
    frozen->AlwaysProcess = true;
    frozen->Frozen = true;
    for (int i = 0; i < 3; ++i)
        Frame();
    // Three frames cover 60 ms, but only two steps are demanded. This leaves room for a first
    // frame that does no more than start the interval.
    EXPECT_GE(physics->calls.size(), 2u);
    EXPECT_TRUE(frozenPhysics->calls.empty());
    EXPECT_GT(scene->Time, 0.0f);
    EXPECT_EQ(frozen->Time, 0.0f);
}

TEST_F(GameStateFixture, RunningScenesJoinTheGameStateAndLeaveItWhenDestroyed)
{
    // This scene exists before there is a game state to join, so it has to be picked up later by a
    // frame tick.
    ScenePtr early = MakeScene("Early", nullptr);
    QEN::StrongPtr<Game::GameState> state = Game::GameState::Func__New();
    EXPECT_TRUE(state->Scenes.empty());
    Store(Root::Variant(QEN::StrongPtr<QEN::Abstract>(state)));
    Frame();
    EXPECT_EQ(SceneNames(*state), "Early");
    // With the game state in place, a new scene and a clone join at once.
    ScenePtr late = MakeScene("Late", nullptr);
    ScenePtr copy = Game::CastTo<Game::Scene>(late->AbstractClone());
    // The clone is renamed after it joined. The list holds pointers and the names are read on each
    // call, so the new name appears in the result.
    copy->Name = "Copy";
    EXPECT_EQ(SceneNames(*state), "EarlyLateCopy");
    // Destroying the scene must take its entry out of the list. An entry that merely expired would
    // turn the result into "Early?Copy".
    late = nullptr;
    EXPECT_EQ(SceneNames(*state), "EarlyCopy");

    // While editing nothing joins.
    Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    ScenePtr edited = MakeScene("Edited", nullptr);
    Frame();
    EXPECT_EQ(SceneNames(*state), "EarlyCopy");
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
}

TEST_F(GameStateFixture, SomethingElseInTheVariableIsReportedAndSkipped)
{
    QEN::LogCapture log;
    Store(Root::Variant(QEN::StrongPtr<QEN::Abstract>(Game::Object::Func__New())));
    ScenePtr scene = MakeScene("Level", nullptr);
    Frame();
    // Destroying the scene while the wrong object is still in the variable also runs the leaving
    // side against it, before the log is checked.
    scene = nullptr;
    EXPECT_TRUE(
        log.Contains(Root::Enum_LogLevel::E_Error, "The App variable _GameState does not hold a Game::GameState."));
}

TEST_F(GameStateFixture, GameStatesTickStoreAndCompare)
{
    QEN::StrongPtr<Game::GameState> state = Game::GameState::Func__New();
    // Counts entries by path alone, so it sees the ticks of all live game states and not those of
    // one particular object.
    auto ticks = [] {
        int count = 0;
        for (const Root::Callback& callback : Root::SystemInfo::GetTicks())
            count += callback.DebugFunctionPath == "Game.GameState.Tick";
        return count;
    };
    EXPECT_EQ(ticks(), 1);
    QEN::StrongPtr<Game::GameState> copy = Game::CastTo<Game::GameState>(state->AbstractClone());
    EXPECT_EQ(ticks(), 2);
    EXPECT_TRUE(*copy == *state);
    ScenePtr scene = MakeScene("Level", nullptr);
    // The state was never stored in the App variable, so the scene did not join by itself and both
    // lists are filled by hand. They name the same scene and must compare equal.
    state->Scenes.push_back(scene);
    copy->Scenes.push_back(QEN::WeakPtr<Game::Scene>(scene));
    EXPECT_TRUE(*copy == *state);
    copy->BrandingSplashDone = true;
    EXPECT_FALSE(*copy == *state);
    copy = nullptr;
    EXPECT_EQ(ticks(), 1);

    QEN::SerialXMLWrite writer;
    state->BrandingSplashProgress = 0.5f;
    state->Serialize(&writer);
    String text;
    writer.Print(text);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    EXPECT_TRUE(SceneXmlWellFormed(text)) << text;
    QEN::StrongPtr<Game::GameState> read = Game::GameState::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    read->Serialize(&reader);
    // The splash time was never set, so this is the default value, while the progress of 0.5 must
    // come from the stored text.
    EXPECT_EQ(read->BrandingSplashTime, 5.0f);
    EXPECT_EQ(read->BrandingSplashProgress, 0.5f);
    EXPECT_FALSE(read->BrandingSplashDone);
}

} // namespace

namespace {

using namespace GameTest;

class GameValues : public GameObjectFixture { };

// Counterpart of ThroughXML for plain values. The result starts default-constructed, so a member
// that isn't stored comes back with its default; the type therefore needs a default constructor.
template <class T> T ValueThroughXML(T& source, String* text)
{
    QEN::SerialXMLWrite writer;
    source.Serialize(&writer);
    writer.Print(*text);
    while (!text->empty() && text->back() == '\0')
        text->pop_back();
    T read;
    QEN::SerialXMLRead reader;
    reader.Parse(*text);
    read.Serialize(&reader);
    return read;
}

TEST_F(GameValues, RenderGroupsStoreNameAndSortingOnly)
{
    Game::RenderGroup fresh;
    EXPECT_TRUE(fresh == Game::RenderGroup());
    Game::RenderGroup group;
    group.Name = "Front";
    group.Sorting = Game::Enum_RenderGroupSorting::E_NeighborGroup;
    group.OrderIndex = 5;
    String text;
    Game::RenderGroup read = ValueThroughXML(group, &text);
    EXPECT_TRUE(SceneXmlWellFormed(text)) << text;
    EXPECT_NE(text.find("NeighborGroup"), String::npos) << text;
    EXPECT_EQ(read.Name, "Front");
    EXPECT_EQ(read.Sorting, Game::Enum_RenderGroupSorting::E_NeighborGroup);
    // The index was 5 when written and is 0 after reading, so it is not stored. It still counts in
    // the comparison, which is why the groups are equal only once it is set again.
    EXPECT_EQ(read.OrderIndex, 0);
    EXPECT_FALSE(read == group);
    read.OrderIndex = 5;
    EXPECT_TRUE(read == group);
    // Only the case of one letter changes, so names are compared case-sensitively.
    read.Name = "front";
    EXPECT_FALSE(read == group);
}

TEST_F(GameValues, LocationsCompareByTheSceneTheyName)
{
    ScenePtr scene = MakeScene("Level", nullptr);
    Game::Location here(scene, { 1, 2, 3 });
    Game::Location same(QEN::WeakPtr<Game::Scene>(scene), { 1, 2, 3 });
    EXPECT_TRUE(here == same);
    Game::Location nowhere;
    nowhere.Position = { 1, 2, 3 };
    EXPECT_FALSE(here == nowhere);
    // Once the scene is gone, the location's weak reference leads nowhere, just like one that was
    // never set. With equal positions the two then compare equal, so a location's equality can
    // change without anyone touching it.
    scene = nullptr;
    EXPECT_TRUE(here == nowhere);
    here.Position.X = 0;
    EXPECT_FALSE(here == nowhere);
}

} // namespace

namespace {

using namespace GameTest;

class GameLight : public GameObjectFixture { };

TEST_F(GameLight, LightsJoinTheSceneListAndLeaveTheirShadowsWithIt)
{
    QEN::StrongPtr<Game::Light> light = Game::Light::Func__New();
    EXPECT_EQ(light->Style, Game::Light::Enum_LightStyle::E_Point);
    EXPECT_EQ(light->Shadowing, Game::Light::Enum_ShadowingMode::E_Disabled);
    EXPECT_EQ(light->ShadowResolution, 4096);
    EXPECT_EQ(light->Color, Root::ColorHDR(1, 1, 1, 1));
    EXPECT_EQ(light->Attenuation, 1.0f);
    // The angles are in radians: 67.5 degrees is about 1.1781 and half of that, 33.75 degrees,
    // about 0.5890.
    EXPECT_NEAR(light->SpotOuterAngle, 67.5 * 3.14159265 / 180, 1e-6);
    EXPECT_NEAR(light->SpotInnerAngle, 33.75 * 3.14159265 / 180, 1e-6);

    // Default values stay out of the stored form; the style goes by name.
    String text;
    QEN::StrongPtr<Game::Light> plain = ThroughXML(light, Game::Light::Func__New(), &text);
    for (const char* absent : { "Style", "Shadowing", "ShadowResolution", "Attenuation", "SpotOuterAngle" })
        EXPECT_EQ(text.find(absent), String::npos) << absent << "\n" << text;
    light->Style = Game::Light::Enum_LightStyle::E_Spot;
    light->Attenuation = 0.5f;
    QEN::StrongPtr<Game::Light> read = ThroughXML(light, Game::Light::Func__New(), &text);
    EXPECT_TRUE(SceneXmlWellFormed(text)) << text;
    EXPECT_NE(text.find("\"Spot\""), String::npos) << text;
    EXPECT_TRUE(*read == *light) << text;

    // Shadow data stays with its light: a clone has none, and a scene's teardown drops it.
    light->ShadowTextures.push_back(Root::Image::Func__New());
    light->MatrixShadows.push_back(Root::Matrix4x4());
    light->Func__Add_Children(MakeObject("Bulb"));
    QEN::StrongPtr<Game::Light> copy = Game::CastTo<Game::Light>(light->AbstractClone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->ShadowTextures.empty());
    EXPECT_TRUE(copy->MatrixShadows.empty());
    // A light's copy keeps the source's children instead of cloning them.
    ASSERT_EQ(copy->Children.size(), 1u);
    EXPECT_EQ(copy->Children[0], light->Children[0]);

    for (bool frozen : { true, false }) {
        ScenePtr scene = MakeScene("Level", nullptr);
        scene->Frozen = frozen;
        ObjectPtr holder = MakeObject("Holder");
        scene->Func__Add_Children(holder);
        // The light hangs below a holder and not directly under the scene, so collecting it
        // requires a walk deeper than the first level.
        holder->Func__Add_Children(light);
        // An entry collected before the light's: the light's entry counts it.
        scene->RenderList.push_back(Game::RenderEntry());
        scene->Func_DrawProcess(scene);
        ASSERT_EQ(scene->RenderLights.size(), 1u);
        EXPECT_EQ(scene->RenderLights[0].light.lock(), QEN::StrongPtr<Game::Object>(light));
        EXPECT_EQ(scene->RenderLights[0].style, int32_t(Game::Light::Enum_LightStyle::E_Spot));
        // The light goes into RenderLights in both passes, but it adds its own entry to RenderList
        // only while the scene is frozen. So the list has two entries then, and just the one
        // pushed by hand otherwise.
        ASSERT_EQ(scene->RenderList.size(), frozen ? 2u : 1u);
        if (frozen) {
            // This is the largest signed 32-bit value.
            EXPECT_EQ(scene->RenderList[1].OrderIndex, 2147483647);
            EXPECT_EQ(scene->RenderList[1].Index, 1);
            EXPECT_EQ(scene->RenderList[1].object, light.Ptr());
        }
        // Takes the light out before this scene ends. A scene's teardown drops the shadow data of
        // lights below it, and the last block needs that data still present to show it being
        // dropped.
        holder->Func__Remove_Children(light);
    }
    ScenePtr scene = MakeScene("Level", nullptr);
    scene->Func__Add_Children(light);
    // The local pointer keeps the light itself alive, so the checks below look at a living light
    // whose shadow data went with the scene.
    scene = nullptr;
    EXPECT_TRUE(light->ShadowTextures.empty());
    EXPECT_FALSE(light->ShadowSurface);
}

} // namespace
