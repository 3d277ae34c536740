// The world: the plug-in set-up, the collision layers and filters, the value conversions, gravity, the step's time
// accumulator and scene queues, and copies.
#include "JoltFixture.h"

#include "API/PhysicsJolt/CollisionListener.h"
#include "API/PhysicsJolt/PhysicsInternal.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/LogCapture.h"
#include "Support/jolt/Jolt.h"

#include <cmath>
#include <limits>
#include <thread>

namespace {

using namespace JoltTest;
using PhysicsJolt::Physics;

// Drives one world directly from C++, with a scene that each test fills as it needs. Tests of the
// step set Time and the global tick interval by hand, call Func_Step, and work out how many
// updates ran from the speed a falling body gained. That works because nothing else acts on the
// body: each update of 1/60 s adds -9.81 / 60, about -0.1635, to its Y velocity.
class JoltWorld : public JoltFixture {
protected:
    void SetUp() override
    {
        JoltFixture::SetUp();
        scene = MakeScene(&world);
    }
    void TearDown() override
    {
        // The world and scene are released before the base fixture takes the engine and tree away.
        world = nullptr;
        scene = nullptr;
        JoltFixture::TearDown();
    }
    QEN::StrongPtr<Physics> world;
    QEN::StrongPtr<Game::Scene> scene;
};

TEST_F(JoltWorld, PluginInitPreparesTheLibraryAgainAtEachCall)
{
    PhysicsJolt::PluginInit();
    ASSERT_TRUE(PhysicsJolt::IsLibraryReady());
    // Kept to compare addresses after the second set-up, not to be used again.
    JPH::Factory* factory = JPH::Factory::sInstance;
    JPH::TempAllocatorImpl* temp = PhysicsJolt::gTempAllocator;
    JPH::JobSystemThreadPool* jobs = PhysicsJolt::gJobSystem;
    ASSERT_TRUE(factory && temp && jobs);
    EXPECT_TRUE(JPH::AreTypesRegistered());
    EXPECT_EQ(JPH::Trace, &PhysicsJolt::TraceHook);
    // 26214400 bytes are 25 * 1024 * 1024, that is 25 MiB.
    EXPECT_EQ(temp->GetSize(), 26214400u);
    EXPECT_EQ(jobs->GetMaxJobs(), 2048u);
    EXPECT_EQ(jobs->GetMaxBarriers(), 8u);
    // One worker fewer than the processors: with the calling thread, one thread a processor.
    EXPECT_EQ(jobs->GetNumThreads(), std::max(int(std::thread::hardware_concurrency()) - 1, 0));
    // Again, through its node as the engine and scripts call it: everything is made anew.
    Root::StreamMemory parameters;
    QEN::gAPI->Find("PhysicsJolt.PluginInit")->Func_Call(parameters, nullptr);
    // The checks below find all three objects still set after this call, so terminating does not
    // leave the library without them.
    QEN::gAPI->Find("PhysicsJolt.PluginTerminate")->Func_Call(parameters, nullptr);
    EXPECT_NE(JPH::Factory::sInstance, factory);
    EXPECT_NE(PhysicsJolt::gTempAllocator, temp);
    EXPECT_NE(PhysicsJolt::gJobSystem, jobs);
    ASSERT_TRUE(JPH::Factory::sInstance && PhysicsJolt::gTempAllocator && PhysicsJolt::gJobSystem);
    EXPECT_EQ(PhysicsJolt::gJobSystem->GetNumThreads(), std::max(int(std::thread::hardware_concurrency()) - 1, 0));
    EXPECT_TRUE(JPH::AreTypesRegistered());
    // Physics goes on with the new set-up.
    QEN::StrongPtr<Game::Object> box = MakeBox("Box", scene, Root::Vector3(1, 1, 1));
    box->Position = Root::Vector3(0, 10, 0);
    // The world itself dates from SetUp, before either PluginInit call of this test, and has to
    // work with the replaced allocator and job system.
    world->Func_RegisterObject(box);
    Root::SystemInfo::TickInterval = 1.0 / 60.0;
    for (int i = 0; i < 10; ++i) {
        // Starting each frame from 0 gives one update a frame, with no remainder carried over.
        world->Time = 0.0f;
        world->Func_Step();
    }
    // Ten updates without damping: -9.81 * 10 / 60 = -1.635.
    EXPECT_NEAR(world->Func_GetVelocity(box).Y, -9.81f * 10 / 60, 1e-3);
}

TEST_F(JoltWorld, TraceOutputIsLoggedAtDebugAndCut)
{
    QEN::LogCapture log;
    // Called through the library's own pointer with printf-style arguments; the next line calls
    // the hook directly.
    JPH::Trace("body %d of %s", 7, "world");
    PhysicsJolt::TraceHook("%s", String(2000, 'x').c_str());
    const std::vector<QEN::LogRecord> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, Root::Enum_LogLevel::E_Debug);
    EXPECT_EQ(entries[0].message, "body 7 of world");
    // Of 2000 characters the first 1023 are logged, with nothing to mark the cut.
    EXPECT_EQ(entries[1].message, String(1023, 'x'));
}

TEST_F(JoltWorld, LayersAndFilters)
{
    using namespace PhysicsJolt;
    EXPECT_EQ(gBroadPhaseLayerMap.GetNumBroadPhaseLayers(), 2u);
    EXPECT_EQ(gBroadPhaseLayerMap.GetBroadPhaseLayer(Layers::NON_MOVING).GetValue(), 0);
    EXPECT_EQ(gBroadPhaseLayerMap.GetBroadPhaseLayer(Layers::MOVING).GetValue(), 1);
    const struct {
        int value;
        const char* name;
    } names[] = { { 0, "NON_MOVING" }, { 1, "MOVING" }, { 2, "INVALID" }, { 255, "INVALID" } };
    // Values past the two real layers get the name INVALID instead of reading beyond a table.
    for (const auto& entry : names)
        EXPECT_STREQ(
            gBroadPhaseLayerMap.GetBroadPhaseLayerName(JPH::BroadPhaseLayer(JPH::uint8(entry.value))), entry.name);
    // first layer, second layer, object pair collides, object against broad-phase layer collides
    const struct {
        JPH::ObjectLayer first, second;
        bool pair, broadPhase;
    } matrix[] = { { 0, 0, false, false }, { 0, 1, true, true }, { 1, 0, true, true }, { 1, 1, true, true },
        { 2, 1, false, false }, { 1, 2, true, true } };
    // The second number serves both as an object layer and as a broad-phase layer, as the two
    // numberings agree. The first layer decides, so the filter is not symmetric: unknown layer 2
    // collides with nothing, (2, 1) being false, while moving layer 1 accepts even layer 2, (1, 2)
    // being true.
    for (const auto& entry : matrix) {
        SCOPED_TRACE(testing::Message() << entry.first << " " << entry.second);
        EXPECT_EQ(gObjectPairFilter.ShouldCollide(entry.first, entry.second), entry.pair);
        EXPECT_EQ(gObjectToBroadPhaseFilter.ShouldCollide(entry.first, JPH::BroadPhaseLayer(JPH::uint8(entry.second))),
            entry.broadPhase);
    }
}

TEST_F(JoltWorld, ConversionsRefuseNaNAndOffUnitQuaternions)
{
    using namespace PhysicsJolt;
    EXPECT_EQ(ToJoltVec3(Root::Vector3(1, -2, 3)), JPH::Vec3(1, -2, 3));
    // One NaN component discards the whole vector, not just that axis.
    EXPECT_EQ(ToJoltVec3(Root::Vector3(1, NAN, 3)), JPH::Vec3::sZero());
    // A quarter turn about Y: the squares of the two halves add up to 1, so the quaternion has
    // unit length.
    const float half = std::sqrt(0.5f);
    const struct {
        Root::Vector4 in;
        JPH::Quat out;
    } quaternions[] = {
        { Root::Vector4(0, half, 0, half), JPH::Quat(0, half, 0, half) },
        // Unnormalised but within the tolerance: copied as it is.
        { Root::Vector4(0, 0, 0, 1.000004f), JPH::Quat(0, 0, 0, 1.000004f) },
        { Root::Vector4(0, 0, 0, 2), JPH::Quat::sIdentity() },
        { Root::Vector4(0, 0, 0, 0), JPH::Quat::sIdentity() },
        { Root::Vector4(NAN, 0, 0, 1), JPH::Quat::sIdentity() },
    };
    for (const auto& entry : quaternions)
        EXPECT_EQ(ToJoltQuat(entry.in), entry.out);
    // The way back checks nothing: this quaternion has a squared length of 30 and is still copied
    // as it is.
    EXPECT_EQ(FromJoltQuat(JPH::Quat(1, 2, 3, 4)), Root::Vector4(1, 2, 3, 4));
}

TEST_F(JoltWorld, GravityStartsAtTheLibraryDefaultAndRefusesNaN)
{
    EXPECT_EQ(world->Func_GetGravity(), Root::Vector3(0, -9.81f, 0));
    world->Func_SetGravity(Root::Vector3(1, -2, 3));
    EXPECT_EQ(world->Func_GetGravity(), Root::Vector3(1, -2, 3));
    world->Func_SetGravity(Root::Vector3(1, NAN, 3));
    // The refused value becomes zero gravity; the earlier (1, -2, 3) is not kept.
    EXPECT_EQ(world->Func_GetGravity(), Root::Vector3(0, 0, 0));
    // The scene object itself only hands over its gravity.
    scene->Set_RawGravity(Root::Vector3(0, -3, 0));
    world->Func_RegisterObject(scene);
    EXPECT_EQ(world->Func_GetGravity(), Root::Vector3(0, -3, 0));
    // Registering the scene creates no body for it, neither in its own id nor in the world's
    // count.
    EXPECT_EQ(scene->PhysicsBody, 0u);
    EXPECT_EQ(world->BodyCount(), 0u);
}

// Time before, frame delta, Time after, updates run (read from a falling body's speed).
TEST_F(JoltWorld, StepConsumesWholeStepsOfTime)
{
    const float step = 1.0f / 60.0f;
    QEN::StrongPtr<Game::Object> probe = MakeBox("Probe", scene, Root::Vector3(1, 1, 1));
    world->Func_RegisterObject(probe);
    // 0.02 + 0.015 = 0.035 holds two steps of 0.016667 and leaves 0.001667. A call runs at most 30
    // updates: of 100 whole steps the other 70 are dropped and only the 0.001 stays. A negative
    // time runs none and is raised by whole steps until it is no longer below zero, here by three.
    const struct {
        float time;
        double delta;
        float after;
        int updates;
    } cases[] = {
        { 0.0f, 0.01, 0.01f, 0 },
        { 0.02f, 0.015, 0.035f - 2 * step, 2 },
        { 100 * step + 0.001f, 0.0, 0.001f, 30 },
        { -0.05f, 0.0, -0.05f + 3 * step, 0 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.time);
        world->Time = entry.time;
        Root::SystemInfo::TickInterval = entry.delta;
        // The probe keeps its speed from case to case, so only the difference counts.
        const float before = world->Func_GetVelocity(probe).Y;
        world->Func_Step();
        const float change = world->Func_GetVelocity(probe).Y - before;
        // Two updates change the speed by about -0.327, and dividing by -0.1635 gives 2; lround
        // absorbs the float error.
        EXPECT_EQ(int(std::lround(change / (-9.81f * step))), entry.updates);
        EXPECT_NEAR(world->Time, entry.after, 1e-5);
        // Neither flag may stay set after a step, including one that ran no update.
        EXPECT_FALSE(world->Updating);
        EXPECT_FALSE(world->Func_IsLocked());
    }
    EXPECT_GE(world->Time, 0.0f);
    EXPECT_LT(world->Time, step);
}

// A stored or scripted time that is not finite, or absurdly long, must not freeze the world for good.
TEST_F(JoltWorld, ATimeNotFiniteOrBeyondADayIsAnErrorAndTheWorldStepsOn)
{
    const float step = 1.0f / 60.0f;
    QEN::StrongPtr<Game::Object> probe = MakeBox("Probe", scene, Root::Vector3(1, 1, 1));
    world->Func_RegisterObject(probe);
    const float infinity = std::numeric_limits<float>::infinity();
    // NaN and the infinities restart at 0, so with a delta of 0 no update runs. Finite values are
    // clamped to a day either way: the positive one then meets the limit of 30 updates, the
    // negative one is raised to zero without any. Exactly 86400 passes without a message.
    const struct {
        float time;
        const char* error; // nullptr: none
        int updates;
    } cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), "Physics time is not finite (nan s): it starts again from 0.", 0 },
        { infinity, "Physics time is not finite (inf s): it starts again from 0.", 0 },
        { -infinity, "Physics time is not finite (-inf s): it starts again from 0.", 0 },
        { 1e30f, "Physics time 1e+30 s is out of range: clamped to 86400 s.", 30 },
        { -1e30f, "Physics time -1e+30 s is out of range: clamped to -86400 s.", 0 },
        // A day is the longest time allowed.
        { 86400.0f, nullptr, 30 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.time);
        world->Time = entry.time;
        Root::SystemInfo::TickInterval = 0.0;
        float before = world->Func_GetVelocity(probe).Y;
        // A new capture for each case, so that an error from an earlier one cannot satisfy or
        // spoil the check.
        QEN::LogCapture log;
        world->Func_Step();
        if (entry.error) {
            EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, entry.error)) << log.Text();
        } else {
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        }
        EXPECT_EQ(int(std::lround((world->Func_GetVelocity(probe).Y - before) / (-9.81f * step))), entry.updates);
        EXPECT_TRUE(std::isfinite(world->Time));
        // Less than one step remains even after a whole day: the steps beyond the limit are
        // dropped, not saved for later frames.
        EXPECT_LT(std::fabs(world->Time), step);
        EXPECT_FALSE(world->Updating);
        // Afterwards each frame of a step runs one update again.
        Root::SystemInfo::TickInterval = 1.0 / 60.0;
        for (int n = 1; n <= 3; ++n) {
            before = world->Func_GetVelocity(probe).Y;
            world->Time = 0.0f;
            world->Func_Step();
            EXPECT_NEAR(world->Func_GetVelocity(probe).Y - before, -9.81f * step, 1e-4) << n;
        }
        // Back where it started, so that the velocity stays small.
        world->Func_UnregisterObject(probe);
        // Registering again gives the probe a new body at rest.
        world->Func_RegisterObject(probe);
    }
}

TEST_F(JoltWorld, StepEmptiesBothSceneQueues)
{
    QEN::StrongPtr<Game::Object> alive = MakeObject("alive", scene);
    {
        // The queue does not keep its objects alive: this one is gone when the block ends, leaving
        // an expired entry that the step has to skip silently.
        QEN::StrongPtr<Game::Object> dead = MakeObject("dead", scene);
        scene->PhysicsQueuedRegisters.push_back(dead);
    }
    scene->PhysicsQueuedRegisters.push_back(alive);
    // No body has this id, and removing it must not log anything either.
    scene->PhysicsQueuedUnregisters.push_back(12345);
    QEN::LogCapture log;
    // Far below one step, so no update runs: the queues are emptied on every call, not just when
    // the simulation advances.
    Root::SystemInfo::TickInterval = 0.001;
    world->Func_Step();
    EXPECT_TRUE(scene->PhysicsQueuedRegisters.empty());
    EXPECT_TRUE(scene->PhysicsQueuedUnregisters.empty());
    EXPECT_EQ(scene->PhysicsBody, 0u);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(JoltWorld, AWorldWithoutASceneDoesNotStep)
{
    QEN::StrongPtr<Physics> lone = Physics::Func__New();
    QEN::LogCapture log;
    // Six steps' worth of time. Time stays 0 below, so the assertion stops the call before the
    // delta is added.
    Root::SystemInfo::TickInterval = 0.1;
    lone->Func_Step();
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Failed assertion: m_Scene"));
    EXPECT_EQ(lone->Time, 0.0f);
}

TEST_F(JoltWorld, CopiesSimulateOnTheirOwn)
{
    world->Time = 0.0125f;
    // Set to something other than the default, to show that the copy does not take it over.
    world->Func_SetGravity(Root::Vector3(0, -1, 0));
    QEN::StrongPtr<Physics> copy = QEN::StaticCast<Physics>(world->AbstractClone());
    ASSERT_TRUE(copy && copy->Get_PhysicsSystem() && copy->Get_ContactListener());
    EXPECT_NE(copy->Get_PhysicsSystem(), world->Get_PhysicsSystem());
    EXPECT_NE(copy->Get_ContactListener(), world->Get_ContactListener());
    EXPECT_EQ(copy->Time, 0.0125f);
    EXPECT_EQ(copy->Scene.lock(), scene);
    // A new system: the library's gravity, not the source's.
    EXPECT_EQ(copy->Func_GetGravity(), Root::Vector3(0, -9.81f, 0));
    // Time is equal in both, but each has its own physics system, and equality needs both to
    // match.
    EXPECT_FALSE(*copy == *world);

    QEN::StrongPtr<Physics> target = Physics::Func__New();
    // Overwriting takes over Time and Scene but leaves the target its own system, so this pointer
    // has to stay the same.
    JPH::PhysicsSystem* own = target->Get_PhysicsSystem();
    target->Overwrite(world);
    EXPECT_EQ(target->Get_PhysicsSystem(), own);
    EXPECT_EQ(target->Time, 0.0125f);
    EXPECT_EQ(target->Scene.lock(), scene);
}

} // namespace
