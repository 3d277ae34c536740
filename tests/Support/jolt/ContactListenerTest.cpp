#include "JoltTestWorld.h"

namespace {

using namespace JoltTest;
using Kind = ContactEvent::Kind;

// Two boxes of half size 0.5 side by side along X, at -offset and +offset; the second may be wider.
StaticCompoundShapeSettings* Pair(float offset, float secondHalfWidth = 0.5f, float secondOffset = 0)
{
    auto* compound = new StaticCompoundShapeSettings;
    compound->AddShape(Vec3(-offset, 0, 0), Quat::sIdentity(), new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f), 0.01f));
    compound->AddShape(Vec3(secondOffset != 0 ? secondOffset : offset, 0, 0), Quat::sIdentity(),
        new BoxShapeSettings(Vec3(secondHalfWidth, 0.5f, 0.5f), 0.01f));
    return compound;
}

TEST(ContactListener, ABoxSettlingOnTheGroundIsAddedOnceAndNeverRemoved)
{
    World world;
    Body& ground = world.AddGround();
    Body& box = world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0, 0.8f, 0));
    world.Steps(240);
    ASSERT_EQ(world.listener.events.size(), 1u);
    const ContactEvent& added = world.listener.events[0];
    EXPECT_EQ(added.kind, Kind::Added);
    EXPECT_FALSE(added.wereInContact);
    // The dynamic body comes first; single shapes have the empty sub-shape ID.
    EXPECT_EQ(added.body1, box.GetID());
    EXPECT_EQ(added.body2, ground.GetID());
    EXPECT_EQ(added.subShape1, SubShapeID::cEmpty);
    EXPECT_TRUE(world.system.WereBodiesInContact(ground.GetID(), box.GetID()));
    EXPECT_TRUE(RestsAt(box.GetPosition().GetY(), 0.5f));

    // The manifold's normal points from the box down into the ground, its points lie on the box's face.
    const ContactManifold& manifold = world.listener.manifolds[0];
    EXPECT_NEAR(manifold.mWorldSpaceNormal.GetY(), -1, 1e-3f);
    ASSERT_FALSE(manifold.mRelativeContactPointsOn1.empty());
    EXPECT_NEAR(manifold.GetWorldSpaceContactPointOn1(0).GetY(), box.GetPosition().GetY() - 0.5f, 0.05f);
}

TEST(ContactListener, TwoChildPairsMeetingInOneStepAreTwoAddedCallsBothSeeingNoEarlierContact)
{
    World world;
    world.system.SetGravity(Vec3(0, 0, 0));
    Body& base = world.Add(Settings(Pair(2), Vec3(0, 0, 0), EMotionType::Static));
    BodyCreationSettings falling = Settings(Pair(2), Vec3(0, 1.1f, 0));
    falling.mLinearVelocity = Vec3(0, -3, 0);
    Body& top = world.Add(falling);
    int steps = 0;
    while (world.listener.events.empty() && steps++ < 60)
        world.Steps(1);
    ASSERT_EQ(world.listener.events.size(), 2u);
    for (const ContactEvent& event : world.listener.events) {
        EXPECT_EQ(event.kind, Kind::Added);
        EXPECT_FALSE(event.wereInContact);
        EXPECT_EQ(event.body1, top.GetID());
        EXPECT_EQ(event.body2, base.GetID());
        // Child i of one compound meets child i of the other.
        EXPECT_EQ(event.subShape1, event.subShape2);
    }
    EXPECT_NE(world.listener.events[0].subShape1, world.listener.events[1].subShape1);
}

TEST(ContactListener, ChildPairsEndingReportWhetherTheBodiesStillTouch)
{
    World world;
    world.system.SetGravity(Vec3(0, 0, 0));
    // The base's second child is wide, so that the sensor's second child stays on it when the sensor slides.
    Body& base = world.Add(Settings(Pair(2, 1.75f, 2.25f), Vec3(0, 0, 0), EMotionType::Static));
    BodyCreationSettings settings = Settings(Pair(2), Vec3(0, 0.9f, 0));
    settings.mIsSensor = true;
    Body& sensor = world.Add(settings);
    BodyInterface& bodies = world.system.GetBodyInterface();
    world.Steps(1);
    ASSERT_EQ(world.listener.Count(Kind::Added), 2);
    world.listener.events.clear();

    bodies.SetPosition(sensor.GetID(), Vec3(1.5f, 0.9f, 0), EActivation::Activate);
    world.Steps(1);
    ASSERT_EQ(world.listener.events.size(), 1u);
    EXPECT_EQ(world.listener.events[0].kind, Kind::Removed);
    EXPECT_EQ(world.listener.events[0].subShape1, 0u);
    EXPECT_TRUE(world.listener.events[0].wereInContact);
    world.listener.events.clear();

    bodies.SetPosition(sensor.GetID(), Vec3(1.5f, 5, 0), EActivation::Activate);
    world.Steps(1);
    ASSERT_EQ(world.listener.events.size(), 1u);
    EXPECT_EQ(world.listener.events[0].kind, Kind::Removed);
    EXPECT_EQ(world.listener.events[0].body1, sensor.GetID());
    EXPECT_EQ(world.listener.events[0].body2, base.GetID());
    EXPECT_EQ(world.listener.events[0].subShape1, 1u);
    EXPECT_FALSE(world.listener.events[0].wereInContact);
}

TEST(ContactListener, WereBodiesInContactKnowsEveryTouchingPair)
{
    World world;
    // Boxes land alternately on the compound's second and first child.
    auto* slabs = new StaticCompoundShapeSettings;
    slabs->AddShape(Vec3(5, 0, 0), Quat::sIdentity(), new BoxShapeSettings(Vec3(2, 0.5f, 4)));
    slabs->AddShape(Vec3(-5, 0, 0), Quat::sIdentity(), new BoxShapeSettings(Vec3(2, 0.5f, 4)));
    Body& ground = world.Add(Settings(slabs, Vec3(0, -0.5f, 0), EMotionType::Static));
    std::vector<BodyID> boxes;
    for (int i = 0; i < 6; ++i)
        boxes.push_back(world
                            .AddBox(Vec3(0.25f, 0.25f, 0.25f), Vec3(i % 2 ? 5.0f : -5.0f, 0.25f, float(i - 3)),
                                EMotionType::Dynamic)
                            .GetID());
    world.Steps(10);
    EXPECT_EQ(world.listener.Count(Kind::Added), 6);
    for (const BodyID& box : boxes) {
        EXPECT_TRUE(world.system.WereBodiesInContact(ground.GetID(), box));
        EXPECT_TRUE(world.system.WereBodiesInContact(box, ground.GetID()));
    }
    EXPECT_FALSE(world.system.WereBodiesInContact(boxes[0], boxes[1]));
}

TEST(ContactListener, OnlyARemovedBodyStillGetsItsRemovalCall)
{
    struct Case {
        const char* name;
        bool destroy;
        int removals;
    };
    for (const Case& test : { Case { "removed", false, 1 }, Case { "destroyed", true, 0 } }) {
        SCOPED_TRACE(test.name);
        World world;
        world.AddGround();
        Body& box = world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0, 0.5f, 0));
        world.Steps(5);
        ASSERT_EQ(world.listener.Count(Kind::Added), 1);
        BodyID id = box.GetID();
        world.system.GetBodyInterface().RemoveBody(id);
        if (test.destroy)
            world.system.GetBodyInterface().DestroyBody(id);
        world.Steps(2);
        EXPECT_EQ(world.listener.Count(Kind::Removed), test.removals);
        // The body's ID is no longer touching anything once a step has passed.
        EXPECT_FALSE(world.system.WereBodiesInContact(id, BodyID(0)));
    }
}

TEST(ContactListener, ChangesMadeBetweenStepsDoNotBreakALastingContact)
{
    World world;
    Body& ground = world.AddGround();
    Body& box = world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0, 0.5f, 0));
    world.Steps(5);
    BodyInterface& bodies = world.system.GetBodyInterface();
    bodies.SetMotionType(box.GetID(), EMotionType::Kinematic, EActivation::Activate);
    bodies.SetMotionType(box.GetID(), EMotionType::Dynamic, EActivation::Activate);
    bodies.SetObjectLayer(ground.GetID(), Layers::MOVING);
    bodies.SetObjectLayer(ground.GetID(), Layers::NON_MOVING);
    world.Steps(5);
    EXPECT_EQ(world.listener.Count(Kind::Added), 1);
    EXPECT_EQ(world.listener.Count(Kind::Removed), 0);
}

} // namespace
