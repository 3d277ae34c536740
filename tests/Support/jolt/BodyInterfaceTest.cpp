#include "JoltTestWorld.h"

namespace {

using namespace JoltTest;

TEST(BodyInterface, SetMotionTypeChangesHowTheSameBodyMoves)
{
    World world;
    world.system.SetGravity(Vec3(0, -10, 0));
    Body& body = world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0, 10, 0), EMotionType::Static);
    BodyInterface& bodies = world.system.GetBodyInterface();
    BodyID id = body.GetID();
    world.Steps(10);
    EXPECT_EQ(body.GetPosition().GetY(), 10.0f);
    EXPECT_FALSE(body.IsActive());

    // Made dynamic, it falls; made kinematic, it keeps the velocity it had; made static, it stops.
    bodies.SetMotionType(id, EMotionType::Dynamic, EActivation::Activate);
    world.Steps(30);
    EXPECT_TRUE(body.IsDynamic());
    EXPECT_TRUE(body.IsActive());
    EXPECT_NEAR(body.GetLinearVelocity().GetY(), -10 * 30 * cStep, 1e-3f);
    bodies.SetMotionType(id, EMotionType::Kinematic, EActivation::Activate);
    Vec3 velocity = body.GetLinearVelocity();
    float y = body.GetPosition().GetY();
    world.Steps(30);
    EXPECT_EQ(body.GetLinearVelocity(), velocity);
    EXPECT_NEAR(body.GetPosition().GetY(), y + velocity.GetY() * 30 * cStep, 1e-3f);
    bodies.SetMotionType(id, EMotionType::Static, EActivation::Activate);
    y = body.GetPosition().GetY();
    world.Steps(30);
    EXPECT_EQ(body.GetPosition().GetY(), y);
    EXPECT_EQ(body.GetLinearVelocity(), Vec3::sZero());
    EXPECT_EQ(body.GetID(), id);
}

TEST(BodyInterface, SetObjectLayerPutsTheBodyUnderItsNewLayersFilters)
{
    World world;
    world.AddGround();
    Body& box = world.AddBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0, 0.5f, 0));
    world.Steps(30);
    EXPECT_TRUE(RestsAt(box.GetPosition().GetY(), 0.5f));
    // The module's tables test a body of any other layer against nothing.
    world.system.GetBodyInterface().SetObjectLayer(box.GetID(), 7);
    EXPECT_EQ(box.GetObjectLayer(), 7);
    // Still for half a second, it has fallen asleep: woken, it falls.
    world.system.GetBodyInterface().ActivateBody(box.GetID());
    world.Steps(30);
    EXPECT_LT(box.GetPosition().GetY(), -0.5f);
    EXPECT_EQ(world.listener.Count(ContactEvent::Kind::Removed), 1);
}

TEST(BodyInterface, PlacesAndWakesBodies)
{
    World world;
    world.system.SetGravity(Vec3(0, 0, 0));
    BodyInterface& bodies = world.system.GetBodyInterface();
    BodyCreationSettings settings = Settings(new SphereShapeSettings(0.5f), Vec3(0, 0, 0));
    settings.mLinearVelocity = Vec3(1, 0, 0);
    settings.mUserData = 0x123456789abcdef0ull;
    Body& body = world.Add(settings, EActivation::DontActivate);
    EXPECT_FALSE(body.IsActive());
    EXPECT_EQ(bodies.GetUserData(body.GetID()), 0x123456789abcdef0ull);
    world.Steps(10);
    EXPECT_EQ(body.GetPosition(), Vec3(0, 0, 0));

    bodies.SetPosition(body.GetID(), Vec3(3, 4, 5), EActivation::DontActivate);
    Quat turn = Quat::sRotation(Vec3(0, 0, 1), 1);
    bodies.SetRotation(body.GetID(), turn, EActivation::DontActivate);
    EXPECT_EQ(body.GetPosition(), Vec3(3, 4, 5));
    EXPECT_TRUE(body.GetRotation().IsClose(turn, 1e-12f));
    EXPECT_FALSE(body.IsActive());
    bodies.ActivateBody(body.GetID());
    EXPECT_TRUE(body.IsActive());
    body.SetLinearVelocity(Vec3(1, 0, 0));
    world.Steps(60);
    EXPECT_NEAR(body.GetPosition().GetX(), 4, 1e-3f);
}

} // namespace
