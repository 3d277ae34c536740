/*
 * Steps small scenes through the physics system and compares body positions, activity, contact
 * reports and trace messages with expected values. The usual path is to build a World, add bodies,
 * advance it with Steps, then read its recording listener and filters; some tests put their own
 * ContactListener or JobSystem in place. A TraceCapture has to exist before the calls whose
 * messages a test reads. The expected distances rest on a step of 1/60 s, so 60 steps make one
 * second. An ID stops reaching its body once that body is destroyed.
 */
#include "JoltTestWorld.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace JoltTest;
using Kind = ContactEvent::Kind;

// A contact needs at least one dynamic body in the pair, and making one of the bodies a sensor
// does not lift that rule.
TEST(PhysicsSystem, PairsWithoutADynamicBodyNeverMakeContacts)
{
    struct Case {
        EMotionType first, second;
        bool sensor;
        bool contact;
    };
    using M = EMotionType;
    const Case cases[] = {
        { M::Static, M::Static, false, false },
        { M::Kinematic, M::Static, false, false },
        { M::Kinematic, M::Kinematic, false, false },
        { M::Kinematic, M::Kinematic, true, false },
        { M::Kinematic, M::Static, true, false },
        { M::Dynamic, M::Static, false, true },
        { M::Dynamic, M::Kinematic, false, true },
        { M::Dynamic, M::Dynamic, false, true },
        { M::Dynamic, M::Static, true, true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << int(test.first) << " vs " << int(test.second) << " sensor " << test.sensor);
        World world;
        world.system.SetGravity(Vec3(0, 0, 0));
        BodyCreationSettings first = Settings(new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f)), Vec3(0, 0, 0), test.first);
        first.mIsSensor = test.sensor;
        world.Add(first);
        // The half extents add up to 1 on each axis, so centres 0.6 apart in X and 0.1 in Y
        // overlap by 0.4 and 0.9 from the start. With gravity off as well, a missing contact can
        // come only from the motion types, not from boxes that never met.
        world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0.6f, 0.1f, 0), test.second);
        world.Steps(3);
        EXPECT_EQ(world.listener.Count(Kind::Added) > 0, test.contact);
    }
}

TEST(PhysicsSystem, TheLayerFiltersDecideEachPairFromTheMovingBodysSide)
{
    World world;
    world.system.SetGravity(Vec3(0, 0, 0));
    world.AddGround();
    // Each box reaches 0.05 below the ground's top at 0, and centres 0.9 apart make the two boxes
    // overlap by 0.1. That gives the three contacts expected below: two with the ground and one
    // between the boxes.
    world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0, 0.45f, 0));
    world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0.9f, 0.45f, 0));
    world.Steps(1);
    EXPECT_EQ(world.listener.Count(Kind::Added), 3);
    // The moving body asks about the other one's layer, a static body never asks.
    using Asked = std::set<std::pair<int, int>>;
    // The filters record their questions in sets, so this compares which pairs were asked about
    // and not how often.
    EXPECT_EQ(world.broadPhaseFilter.asked, (Asked { { Layers::MOVING, 0 }, { Layers::MOVING, 1 } }));
    EXPECT_EQ(
        world.pairFilter.asked, (Asked { { Layers::MOVING, Layers::NON_MOVING }, { Layers::MOVING, Layers::MOVING } }));

    // A pair filter that refuses moving pairs lets two dynamic boxes pass through each other.
    World refusing;
    refusing.pairFilter.rejectMovingPairs = true;
    refusing.system.SetGravity(Vec3(0, 0, 0));
    refusing.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0, 0, 0));
    BodyCreationSettings moving = Settings(new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f)), Vec3(-3, 0, 0));
    // At 6 m/s for one second the box goes from X = -3 to X = 3, straight through the box at the
    // origin. A push from that box would leave it short of 3 or off its speed.
    moving.mLinearVelocity = Vec3(6, 0, 0);
    Body& through = refusing.Add(moving);
    refusing.Steps(60);
    EXPECT_EQ(refusing.listener.events.size(), 0u);
    EXPECT_NEAR(through.GetPosition().GetX(), 3, 1e-3f);
    // The filter must have been asked about the pair; otherwise the free passage would say nothing
    // about the refusal.
    EXPECT_EQ(refusing.pairFilter.asked, (Asked { { Layers::MOVING, Layers::MOVING } }));
}

TEST(PhysicsSystem, InitLimitsTheNumberOfBodies)
{
    TraceCapture trace;
    // The argument is the most bodies the system may hold, and the loop below uses up all four
    // slots.
    World world(4);
    std::vector<BodyID> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(float(3 * i), 0, 0)).GetID());
    BodyInterface& bodies = world.system.GetBodyInterface();
    // One Ref keeps the shape settings alive for two creations. The first of them fails, and
    // without a lasting reference the settings could be freed before the second.
    Ref<ShapeSettings> box = new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(bodies.CreateBody(Settings(box, Vec3(0, 5, 0))), nullptr);
    ASSERT_EQ(trace.Lines().size(), 1u);
    EXPECT_EQ(trace.Lines()[0], "Jolt: CreateBody: the system already holds its maximum of 4 bodies");
    EXPECT_EQ(world.system.GetNumBodies(), 4u);

    // A freed slot is used again under a new ID; the old ID no longer reaches anything.
    bodies.RemoveBody(ids[1]);
    bodies.DestroyBody(ids[1]);
    Body* again = bodies.CreateBody(Settings(box, Vec3(0, 5, 0)));
    ASSERT_NE(again, nullptr);
    // The index names the slot and is reused, while the whole ID also carries a sequence number.
    // This is how an old ID is told apart from the body now in its slot.
    EXPECT_EQ(again->GetID().GetIndex(), ids[1].GetIndex());
    EXPECT_NE(again->GetID(), ids[1]);
    again->SetUserData(77);
    EXPECT_EQ(bodies.GetUserData(again->GetID()), 77u);
    // Reading through the old ID gives 0 and not the 77 of the slot's new owner.
    EXPECT_EQ(bodies.GetUserData(ids[1]), 0u);
    // CreateBody only makes the body; it enters the simulation with a separate AddBody call.
    EXPECT_FALSE(bodies.IsAdded(again->GetID()));
}

TEST(PhysicsSystem, BadShapesAndMisuseAreTracedNotCrashes)
{
    struct Case {
        const char* name;
        Ref<ShapeSettings> shape;
        const char* trace;
    };
    // The raw pointers made here are taken over by the Ref in each table row, which frees them
    // when the table goes out of scope.
    auto* nested = new StaticCompoundShapeSettings;
    nested->AddShape(Vec3(0, 0, 0), Quat::sIdentity(), new StaticCompoundShapeSettings);
    auto* dense = new SphereShapeSettings(1);
    dense->SetDensity(0);
    // Each row breaks one rule. The flat box has a half extent of 0 in Y and a convex radius of 0,
    // so only the extent is at fault; the round box has a radius of 0.2, more than its half extent
    // of 0.1.
    const Case cases[] = {
        { "no shape", nullptr, "Jolt: CreateBody: missing shape" },
        { "empty compound", new StaticCompoundShapeSettings, "Jolt: CreateBody: compound shape without children" },
        { "nested compound", nested, "Jolt: CreateBody: nested compound shapes are not supported" },
        { "flat box", new BoxShapeSettings(Vec3(1, 0, 1), 0), "Jolt: CreateBody: invalid half extent" },
        { "round box", new BoxShapeSettings(Vec3(1, 0.1f, 1), 0.2f), "Jolt: CreateBody: invalid convex radius" },
        { "no radius", new SphereShapeSettings(0), "Jolt: CreateBody: invalid radius" },
        { "negative capsule", new CapsuleShapeSettings(-1, 1), "Jolt: CreateBody: invalid height" },
        { "no density", dense, "Jolt: CreateBody: invalid density" },
    };
    World world;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh capture for each row keeps the count at one line, whatever the rows before it
        // have traced.
        TraceCapture trace;
        EXPECT_EQ(world.system.GetBodyInterface().CreateBody(Settings(test.shape, Vec3(0, 0, 0))), nullptr);
        ASSERT_EQ(trace.Lines().size(), 1u);
        EXPECT_EQ(trace.Lines()[0], test.trace);
    }
    // One capture covers all the calls from here on, and their messages are compared as a single
    // list at the end. A call added, dropped or moved below needs the same change in that list.
    TraceCapture trace;
    BodyCreationSettings lost = Settings(new SphereShapeSettings(1), Vec3(NAN, 0, 0));
    EXPECT_EQ(world.system.GetBodyInterface().CreateBody(lost), nullptr);
    // Zero collision steps are refused with a message, and the null allocator and job system do no
    // harm on that path.
    world.system.Update(cStep, 0, nullptr, nullptr);
    // The failed creations above took no slot, so this body gets index 0, the number named in the
    // messages about it.
    BodyID id = world.AddBox(Vec3(1, 1, 1), Vec3(0, 0, 0)).GetID();
    // AddBox has already added the body, so a second AddBody is only traced.
    world.system.GetBodyInterface().AddBody(id, EActivation::Activate);
    // The body is still added: the call traces that, removes the body and then destroys it as
    // asked.
    world.system.GetBodyInterface().DestroyBody(id);
    // A destroyed body's ID reaches nothing.
    world.system.GetBodyInterface().SetPosition(id, Vec3(1, 1, 1), EActivation::Activate);
    world.system.GetBodyInterface().DestroyBody(id);
    // After the destruction this is the only body left, which the count at the end confirms.
    Body& other = world.AddBox(Vec3(1, 1, 1), Vec3(0, 0, 0));
    world.system.GetBodyInterface().SetPosition(other.GetID(), Vec3(0, NAN, 0), EActivation::Activate);
    // A quaternion of length zero describes no rotation and is turned down with the same message
    // as one that is not a number.
    world.system.GetBodyInterface().SetRotation(other.GetID(), Quat(0, 0, 0, 0), EActivation::Activate);
    EXPECT_EQ(other.GetPosition(), Vec3(0, 0, 0));
    other.SetLinearVelocity(Vec3(NAN, 0, 0));
    other.SetAngularVelocity(Vec3(0, 0, NAN));
    // The velocity for a kinematic move is a distance divided by the time, so a time of 0 has no
    // answer and is refused.
    other.MoveKinematic(Vec3(1, 1, 1), Quat::sIdentity(), 0);
    world.system.SetGravity(Vec3(NAN, 0, 0));
    other.SetFriction(NAN);
    BodyCreationSettings sticky = Settings(new SphereShapeSettings(1), Vec3(0, 0, 0));
    sticky.mGravityFactor = NAN;
    EXPECT_EQ(world.system.GetBodyInterface().CreateBody(sticky), nullptr);
    // The gravity factor is made valid again so that the second refusal can come only from the
    // inertia multiplier. Both faults share one message, which is why it stands twice in the list.
    sticky.mGravityFactor = 1;
    sticky.mInertiaMultiplier = 0;
    EXPECT_EQ(world.system.GetBodyInterface().CreateBody(sticky), nullptr);
    // A step would spread a stored NaN into the position, so this shows that the refused values
    // never reached the body or the gravity.
    world.Steps(1);
    EXPECT_FALSE(other.GetPosition().IsNaN());
    EXPECT_EQ(world.system.GetGravity(), Vec3(0, -9.81f, 0));
    const std::vector<std::string> expected = {
        "Jolt: CreateBody: position, rotation or velocity is not a number",
        "Jolt: Update needs at least one collision step, got 0",
        "Jolt: AddBody: body 0 is already added",
        "Jolt: DestroyBody: body 0 is still added; removing it first",
        "Jolt: SetPosition: the position or rotation is not a number",
        "Jolt: SetRotation: the position or rotation is not a number",
        "Jolt: SetLinearVelocity: the value is not a number",
        "Jolt: SetAngularVelocity: the value is not a number",
        "Jolt: MoveKinematic needs a positive time, got 0",
        "Jolt: SetGravity: the value is not a number",
        "Jolt: SetFriction: the value is not a number",
        "Jolt: CreateBody: a material or motion setting is not a number, or the inertia multiplier not positive",
        "Jolt: CreateBody: a material or motion setting is not a number, or the inertia multiplier not positive",
    };
    EXPECT_EQ(trace.Lines(), expected);
    EXPECT_EQ(world.system.GetNumBodies(), 1u);
}

// Asks the system for changes from inside the update, which it refuses.
class MeddlingListener final : public ContactListener {
public:
    explicit MeddlingListener(PhysicsSystem& system)
        : m_System(system)
    {
    }
    // Runs during Update, while the system is still working through its bodies, so DestroyBody has
    // to refuse instead of freeing a body in use.
    void OnContactAdded(const Body& body1, const Body&, const ContactManifold&, ContactSettings&) override
    {
        m_System.GetBodyInterface().DestroyBody(body1.GetID());
    }

private:
    PhysicsSystem& m_System;
};

TEST(PhysicsSystem, BodiesCannotBeDestroyedFromInsideTheUpdate)
{
    World world;
    MeddlingListener meddler(world.system);
    world.system.SetContactListener(&meddler);
    world.AddGround();
    Body& box = world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0, 0.5f, 0));
    TraceCapture trace;
    world.Steps(2);
    // There is one line for two steps: the contact is added in the first and merely persists in
    // the second, so the listener is called once.
    EXPECT_EQ(trace.Lines(), std::vector<std::string> { "Jolt: DestroyBody is not allowed inside an update" });
    EXPECT_EQ(world.system.GetBodyInterface().GetUserData(box.GetID()), 0u);
    EXPECT_TRUE(world.system.GetBodyInterface().IsAdded(box.GetID()));
}

TEST(PhysicsSystem, SensorsReportContactsAndPushNothing)
{
    World world;
    Body& ground = world.AddGround();
    // The sensor starts 0.5 above the ground. Free fall covers about 4.9 m in one second, which
    // takes it from 1 to about -3.9, well under the limit of -2.
    BodyCreationSettings settings = Settings(new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f)), Vec3(0, 1, 0));
    settings.mIsSensor = true;
    Body& sensor = world.Add(settings);
    // A solid box falls through a static sensor the same way.
    BodyCreationSettings zone = Settings(new BoxShapeSettings(Vec3(1, 0.2f, 1)), Vec3(30, 0, 0), EMotionType::Static);
    zone.mIsSensor = true;
    world.Add(zone);
    Body& box = world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(30, 1, 0));
    world.Steps(60);
    EXPECT_LT(sensor.GetPosition().GetY(), -2.0f);
    EXPECT_LT(box.GetPosition().GetY(), -2.0f);
    // Two pairs meet, the sensor with the ground and the box with the zone. Each is entered once
    // and left once within the second.
    EXPECT_EQ(world.listener.Count(Kind::Added), 2);
    EXPECT_EQ(world.listener.Count(Kind::Removed), 2);
    // The pair must be reported with the falling sensor as the first body and the static ground as
    // the second.
    auto sensorOnGround = [&](const ContactEvent& event) {
        return event.kind == Kind::Added && event.body1 == sensor.GetID() && event.body2 == ground.GetID();
    };
    EXPECT_EQ(std::count_if(world.listener.events.begin(), world.listener.events.end(), sensorOnGround), 1);

    // Turning the sensor off makes the next box land.
    world.system.GetBodyInterface().SetPosition(box.GetID(), Vec3(0, 1, 0), EActivation::Activate);
    // The box has fallen for a second by now, and moving it does not stop it. Without this it
    // would hit the ground at nearly 10 m/s.
    box.SetLinearVelocity(Vec3::sZero());
    EXPECT_TRUE(sensor.IsSensor());
    // The ground is turned into a sensor and back with no step in between, so it has to be solid
    // again when the box arrives. The box then comes to rest with its centre at its half height of
    // 0.5.
    ground.SetIsSensor(true);
    ground.SetIsSensor(false);
    world.Steps(60);
    EXPECT_TRUE(RestsAt(box.GetPosition().GetY(), 0.5f));
}

TEST(PhysicsSystem, ALinearCastSphereStopsOnAThinBoxThatADiscreteOnePasses)
{
    for (EMotionQuality quality : { EMotionQuality::LinearCast, EMotionQuality::Discrete }) {
        SCOPED_TRACE(int(quality));
        World world;
        world.system.SetGravity(Vec3(0, 0, 0));
        world.AddBox(Vec3(5, 0.05f, 5), Vec3(0, 0, 0), EMotionType::Static);
        BodyCreationSettings settings = Settings(new SphereShapeSettings(0.1f), Vec3(0, 3, 0));
        settings.mMotionQuality = quality;
        // At 300 m/s the sphere moves 5 m a step, from Y = 3 to Y = -2, so no step ends inside the
        // plate, which is only 0.1 thick.
        settings.mLinearVelocity = Vec3(0, -300, 0);
        Body& sphere = world.Add(settings);
        world.Steps(10);
        if (quality == EMotionQuality::LinearCast) {
            // Touching the plate puts the centre at 0.05 + 0.1 = 0.15. The range leaves room for a
            // small gap or rebound but not for a passage.
            EXPECT_GT(sphere.GetPosition().GetY(), 0.1f);
            EXPECT_LT(sphere.GetPosition().GetY(), 0.3f);
            EXPECT_EQ(world.listener.Count(Kind::Added), 1);
        } else {
            // Unhindered, ten steps of 5 m would take it to about -47.
            EXPECT_LT(sphere.GetPosition().GetY(), -10.0f);
        }
    }
}

TEST(PhysicsSystem, ABodyThatMayNotSleepStaysActive)
{
    for (bool allowSleeping : { true, false }) {
        SCOPED_TRACE(allowSleeping);
        World world;
        world.AddGround();
        BodyCreationSettings settings = Settings(new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f)), Vec3(0, 0.5f, 0));
        settings.mAllowSleeping = allowSleeping;
        Body& box = world.Add(settings);
        // Five seconds is ten times the half second of rest that puts a body to sleep, so a box
        // still active here is awake because of its setting.
        world.Steps(300);
        EXPECT_EQ(box.IsActive(), !allowSleeping);
        EXPECT_EQ(box.GetAllowSleeping(), allowSleeping);
        // Waking a body that may sleep starts its timer again.
        world.system.GetBodyInterface().ActivateBody(box.GetID());
        EXPECT_TRUE(box.IsActive());
    }
}

TEST(PhysicsSystem, KinematicBodiesStayAwakeAndCarryDynamicOnes)
{
    World world;
    world.system.SetGravity(Vec3(0, -9.81f, 0));
    BodyCreationSettings platform
        = Settings(new BoxShapeSettings(Vec3(2, 0.25f, 2)), Vec3(0, 0, 0), EMotionType::Kinematic);
    // 0.5 m/s for 600 steps, or ten seconds, lifts the platform by 5 m. Gravity does not act on a
    // kinematic body, so it lands on that figure closely.
    platform.mLinearVelocity = Vec3(0, 0.5f, 0);
    Body& lift = world.Add(platform);
    // The box starts on the platform, 0.25 + 0.5 = 0.75 above its centre, and should keep that
    // height: 5.75 at the end. Its tolerance is wider since contacts carry it.
    Body& box = world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0, 0.75f, 0));
    world.Steps(600);
    EXPECT_TRUE(lift.IsActive());
    EXPECT_NEAR(lift.GetPosition().GetY(), 5.0f, 1e-3f);
    EXPECT_NEAR(box.GetPosition().GetY(), 5.75f, 0.05f);
}

TEST(PhysicsSystem, GravityDefaultsToEarthsAndCanChange)
{
    // A system of its own, without a World around it, shows the default before anything has set
    // gravity.
    PhysicsSystem system;
    EXPECT_EQ(system.GetGravity(), Vec3(0, -9.81f, 0));
    system.SetGravity(Vec3(1, 2, 3));
    EXPECT_EQ(system.GetGravity(), Vec3(1, 2, 3));
    // Both getters return the same object, so the choice between them changes nothing about
    // locking.
    EXPECT_EQ(&system.GetBodyInterface(), &system.GetBodyInterfaceNoLock());
}

// Forwards to a pool of workers and counts what the update hands it.
class CountingJobs final : public JobSystem {
public:
    int GetMaxConcurrency() const override { return pool.GetMaxConcurrency(); }
    // The counters are plain integers, raised here before the pool takes over and not inside the
    // job. RunJobs must therefore not be called from several threads at once.
    void RunJobs(uint count, const JobFunction& job) override
    {
        ++calls;
        jobs += count;
        pool.RunJobs(count, job);
    }
    JobSystemThreadPool pool { 2048, 8, 3 };
    int calls = 0;
    uint jobs = 0;
};

TEST(PhysicsSystem, TheUpdateSharesItsPerBodyPassesWithTheJobSystem)
{
    // The same boxes fall in two worlds, one stepped with workers and one without.
    World shared(4096), alone(4096);
    std::vector<Body*> sharedBoxes, aloneBoxes;
    // Both worlds are filled by the same code in the same order, so equal indices in the two lists
    // mean matching boxes.
    for (auto [world, boxes] : { std::pair(&shared, &sharedBoxes), std::pair(&alone, &aloneBoxes) }) {
        world->AddGround();
        // The boxes stand in a grid of 50 by 5 by 10. For i = 1234, X is 34 - 25 = 9, Y is 0.5 + 4
        // * 0.5 = 2.5 and Z is 4. Boxes 0.4 high at 0.5 spacing leave gaps of 0.1, so they fall
        // onto each other and the comparison covers contacts too.
        for (int i = 0; i < 2500; ++i)
            boxes->push_back(&world->AddBox(
                Vec3(0.2f, 0.2f, 0.2f), Vec3(float(i % 50) - 25, 0.5f + float(i / 50 % 5) * 0.5f, float(i / 250))));
    }
    CountingJobs jobs;
    for (int step = 0; step < 20; ++step) {
        shared.system.Update(cStep, 1, &shared.tempAllocator, &jobs);
        alone.system.Update(cStep, 1, &alone.tempAllocator, nullptr);
    }
    // Two passes a step, before and after Bullet's, of one job for each 1024 bodies.
    EXPECT_EQ(jobs.calls, 2 * 20);
    // With the ground there are 2501 bodies, which take three jobs a pass: 1024, 1024 and 453.
    // Over 40 passes that makes 120.
    EXPECT_EQ(jobs.jobs, 2u * 20 * 3);
    // Each body's work is its own: the workers change nothing of the outcome.
    for (size_t i = 0; i < sharedBoxes.size(); ++i) {
        // The comparison is exact on purpose; a tolerance would hide results that depend on how
        // the work was shared out.
        ASSERT_EQ(sharedBoxes[i]->GetPosition(), aloneBoxes[i]->GetPosition()) << i;
        ASSERT_EQ(sharedBoxes[i]->GetRotation(), aloneBoxes[i]->GetRotation()) << i;
        ASSERT_EQ(sharedBoxes[i]->IsActive(), aloneBoxes[i]->IsActive()) << i;
    }
}

TEST(PhysicsSystem, SetUpKeepsWhatItIsGiven)
{
    TraceCapture trace;
    // The global factory is put back further down, because the one used here is a local object and
    // the pointer would outlive it.
    Factory* previous = Factory::sInstance;
    Factory::sInstance = nullptr;
    RegisterTypes();
    EXPECT_EQ(trace.Lines(), std::vector<std::string> { "Jolt: RegisterTypes needs Factory::sInstance" });
    Factory factory;
    Factory::sInstance = &factory;
    RegisterTypes();
    EXPECT_TRUE(AreTypesRegistered());
    Factory::sInstance = previous;

    RegisterDefaultAllocator();
    for (size_t alignment : { 8, 16, 64, 256 }) {
        void* block = AlignedAllocate(100, alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
        AlignedFree(block);
    }
    // 24 is not a power of two, so the request is refused with null.
    EXPECT_EQ(AlignedAllocate(64, 24), nullptr);
    Free(Allocate(10));

    EXPECT_EQ(TempAllocatorImpl(26214400).GetSize(), 26214400u);
}

// Checks that every removal ends a contact that was added, and that no contact is added twice.
class ContactBook final : public ContactListener {
public:
    using Key = std::tuple<uint32, uint32, uint32, uint32>;
    // Gives a pair one key whichever body is named first, with each sub shape staying beside its
    // own body. Bodies 7 and 3 with sub shapes 1 and 0 become (3, 0, 7, 1), and so do 3 and 7 with
    // 0 and 1.
    static Key Canonical(BodyID body1, uint32 sub1, BodyID body2, uint32 sub2)
    {
        if (body2 < body1)
            return { body2.GetIndexAndSequenceNumber(), sub2, body1.GetIndexAndSequenceNumber(), sub1 };
        return { body1.GetIndexAndSequenceNumber(), sub1, body2.GetIndexAndSequenceNumber(), sub2 };
    }
    void OnContactAdded(
        const Body& body1, const Body& body2, const ContactManifold& manifold, ContactSettings&) override
    {
        Key key = Canonical(
            body1.GetID(), manifold.mSubShapeID1.GetValue(), body2.GetID(), manifold.mSubShapeID2.GetValue());
        // The insertion fails if the key is still open, which means a second add with no removal
        // between.
        EXPECT_TRUE(open.insert(key).second) << "added twice";
        ++added;
    }
    // Only IDs arrive here, not bodies, so the key has to be built from the pair alone.
    void OnContactRemoved(const SubShapeIDPair& pair) override
    {
        Key key = Canonical(
            pair.GetBody1ID(), pair.GetSubShapeID1().GetValue(), pair.GetBody2ID(), pair.GetSubShapeID2().GetValue());
        EXPECT_EQ(open.erase(key), 1u) << "removed without being added";
        ++removed;
    }
    // A destroyed body's contacts end silently.
    void Forget(BodyID body)
    {
        uint32 id = body.GetIndexAndSequenceNumber();
        // The body IDs sit at places 0 and 2 of the key, and both are checked because the body may
        // be on either side.
        std::erase_if(open, [id](const Key& key) { return std::get<0>(key) == id || std::get<2>(key) == id; });
    }

    std::set<Key> open;
    int added = 0, removed = 0;
};

TEST(PhysicsSystem, RandomChangesBetweenStepsKeepTheContactReportConsistent)
{
    World world(64);
    // The book does the real checking: its expectations run inside the callbacks while the world
    // steps.
    ContactBook book;
    world.system.SetContactListener(&book);
    world.AddGround();
    // The fixed seed makes the generator give the same sequence in each run.
    std::mt19937 random(7);
    auto uniform
        = [&random](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    BodyInterface& bodies = world.system.GetBodyInterface();
    std::vector<BodyID> ids;
    for (int round = 0; round < 400; ++round) {
        int action = int(random() % 8);
        // Three of the eight actions create a body, and so does any action while there is none to
        // change.
        if (action <= 2 || ids.empty()) {
            auto* compound = new StaticCompoundShapeSettings;
            for (int child = 0, count = 1 + int(random() % 3); child < count; ++child)
                compound->AddShape(Vec3(uniform(-1, 1), uniform(-1, 1), 0), Quat::sIdentity(),
                    child % 2 ? static_cast<ShapeSettings*>(new SphereShapeSettings(uniform(0.2f, 0.6f)))
                              : new BoxShapeSettings(Vec3(0.4f, 0.3f, 0.5f), 0.05f));
            BodyCreationSettings settings
                = Settings(compound, Vec3(uniform(-3, 3), uniform(0.5f, 4), uniform(-1, 1)), EMotionType(random() % 3));
            settings.mIsSensor = random() % 5 == 0;
            // Creation returns null once the world's 64 bodies are used up; the round then changes
            // nothing and only steps.
            if (Body* body = bodies.CreateBody(settings)) {
                bodies.AddBody(body->GetID(), EActivation::Activate);
                ids.push_back(body->GetID());
            }
        } else {
            size_t which = random() % ids.size();
            BodyID id = ids[which];
            switch (action) {
            case 3:
                // The ID stays in the list, so later rounds also move, change or destroy bodies
                // that are not in the world.
                bodies.RemoveBody(id);
                break;
            case 4:
                bodies.DestroyBody(id);
                // The destroyed body's contacts get no removal report, so without this their keys
                // would stay open for good.
                book.Forget(id);
                ids.erase(ids.begin() + long(which));
                break;
            case 5:
                // A change of type can take the last dynamic body out of a touching pair, or bring
                // one in, without anything moving.
                bodies.SetMotionType(id, EMotionType(random() % 3), EActivation::Activate);
                break;
            case 6:
                bodies.SetPosition(id, Vec3(uniform(-3, 3), uniform(0, 3), 0), EActivation::Activate);
                break;
            default:
                bodies.SetObjectLayer(id, ObjectLayer(random() % 3));
                break;
            }
        }
        world.Steps(1 + int(random() % 3));
    }
    // Lower limits guard against a run in which hardly anything touched and the book had nothing
    // to check.
    EXPECT_GT(book.added, 50);
    EXPECT_GT(book.removed, 20);
}

} // namespace

namespace {

// A box that would sink 40 mm into what lies 10 mm below it in one step is stopped where it touches, by the contact
// made within the contact distance before they meet: on a floor, and on a box that moves too.
TEST(PhysicsSystem, ABoxApproachingWithinTheContactDistanceIsStoppedWhereItTouches)
{
    for (EMotionType below : { EMotionType::Static, EMotionType::Dynamic }) {
        SCOPED_TRACE(int(below));
        World world;
        world.system.SetGravity(Vec3::sZero());
        BodyCreationSettings base = Settings(new BoxShapeSettings(Vec3(2, 0.5f, 2)), Vec3(0, -0.5f, 0), below);
        Body& floor = world.Add(base);
        BodyCreationSettings falling = Settings(new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f)), Vec3(0, 0.51f, 0));
        // 3 m/s is 50 mm a step, and the box starts 10 mm above the base.
        falling.mLinearVelocity = Vec3(0, -3, 0);
        Body& box = world.Add(falling);
        world.Steps(1);
        // The distance from the base's top to the box's bottom is measured between the two bodies,
        // as a dynamic base may itself have been pushed down.
        const float gap = (box.GetPosition().GetY() - 0.5f) - (floor.GetPosition().GetY() + 0.5f);
        EXPECT_TRUE(RestsAt(gap, 0)) << gap;
    }
}

// A sleeping box is woken by what touches it, not by a body that merely passes within its bounds: a box turned a
// quarter turn about the vertical glides past its corner 0.2 m away, well inside its bounding box.
TEST(PhysicsSystem, ABodyPassingNearASleepingOneWithoutTouchingLeavesItAsleep)
{
    // On the diagonal the sleeper's corner is 0.707 from its centre. The passing box's near face
    // is at 1.414 - 0.5 = 0.914 for lane 1, a gap of 0.2, and at 1.018 - 0.5 = 0.518 for lane
    // 0.72, an overlap.
    for (float lane : { 1.0f, 0.72f }) {
        SCOPED_TRACE(lane);
        World world;
        world.AddGround();
        Body& sleeper = world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0, 0.5f, 0));
        world.Steps(120);
        // If the box were still awake here, the check at the end would prove nothing.
        ASSERT_FALSE(sleeper.IsActive());
        BodyCreationSettings passing = Settings(new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f)), Vec3(lane, 0.6f, lane));
        passing.mRotation = Quat::sRotation(Vec3::sAxisY(), 0.25f * 3.14159265f);
        passing.mGravityFactor = 0;
        // The motion runs along the face turned towards the sleeper, so the gap stays the same.
        // One second moves the box 0.28 m, not enough for the face, 0.5 to either side, to slide
        // past the corner.
        passing.mLinearVelocity = Vec3(0.2f, 0, -0.2f);
        passing.mAllowSleeping = false;
        world.Add(passing);
        world.Steps(60);
        // At 0.72 the passing box's edge cuts the sleeper's corner.
        EXPECT_EQ(sleeper.IsActive(), lane < 1);
    }
}

} // namespace
