// Script values that Box2D's own assertions would stop the process on: the world makes them valid or leaves the
// shape out, in a child process that must end normally.
#include "Box2DFixture.h"

#include "Base/LogCapture.h"

#include <cstdlib>
#include <limits>

using Box2DTest::Box2DFixture;
using Box2DTest::kCube;
using PhysicsBox2D::Enum_Axis;

namespace {

// NaN compares false with every number, so a check such as value < 0 lets it through. Infinity
// passes that check too, and becomes NaN once multiplied by 0 or subtracted from itself.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

} // namespace

TEST_F(Box2DFixture, BadValuesNeverReachBox2D)
{
    // Everything in here runs in the child, so the parent's fixture never sees this scene, and the
    // exit code is the only result that gets back.
    auto run = [this] {
        // On the XY plane the NaN lies in the plane while the infinity lies off it, so both ways
        // gravity is applied get a bad value.
        QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { kNaN, -980, kInfinity });
        AddBox(scene, "Ground", { 0, -100, 0 }, Root::Box(-500, -50, -50, 1000, 100, 100),
            Game::Enum_PhysicsType::E_Static);
        QEN::StrongPtr<Game::Object> lost = AddBox(scene, "NaN position", { kNaN, kInfinity, 0 }, kCube);
        QEN::StrongPtr<Game::Object> turned = Game::Object::Func__New();
        // Set before the object joins the scene, because joining creates the body from these
        // values.
        turned->Orientation = { kNaN, 0, kNaN, 1 };
        turned->BoundingBox = kCube;
        turned->Velocity = { kNaN, kNaN, 0 };
        scene->Func__Add_Children(turned);
        QEN::StrongPtr<Game::Object> damped = Game::Object::Func__New();
        damped->PhysicsVelocityDamping = -1;
        damped->PhysicsRotationDamping = kNaN;
        damped->PhysicsDensity = -3;
        damped->PhysicsFriction = -1;
        damped->PhysicsRestitution = kNaN;
        damped->PhysicsGravityFactor = kNaN;
        damped->BoundingBox = kCube;
        scene->Func__Add_Children(damped);
        // A box of zero height and one of NaN size, and a ball of radius 0.
        QEN::StrongPtr<Game::Object> flat = AddBox(scene, "Flat", { 300, 0, 0 }, Root::Box(0, 0, 0, 40, 0.00001f, 8));
        // Registered with a valid shape first, so the zero height arrives through the rebuild of
        // an existing body's fixtures.
        QEN::StrongPtr<Game::Object> squashed = AddBox(scene, "Squashed", { 400, 0, 0 }, kCube);
        squashed->Scale = { 1, 0, 1 };
        m_world->Func_SetScale(squashed, squashed->Scale);
        AddBox(scene, "Unknown", { 500, 0, 0 }, Root::Box(0, 0, 0, kNaN, kNaN, 8));
        QEN::StrongPtr<Game::Object> point = Game::Object::Func__New();
        point->Scale = { 0, 0, 0 };
        scene->Func__Add_Children(point);
        // Operations with the same kind of values.
        m_world->Func_SetPosition(damped, { kNaN, 0, 0 });
        m_world->Func_SetOrientation(damped, { kNaN, kNaN, kNaN, kNaN });
        m_world->Func_SetVelocity(damped, { kInfinity, kNaN, 0 });
        m_world->Func_SetAngularVelocity(damped, { 0, 0, kNaN });
        m_world->Func_SetGravity({ kNaN, kNaN, 0 });
        // The body already exists, so this value takes the property path; the NaN and the -3 set
        // earlier are sent again the same way.
        damped->PhysicsVelocityDamping = -5;
        m_world->Func_SetPhysicsProperty(Game::Enum_PhysicsQueued::E_PhysicsVelocityDamping, damped);
        m_world->Func_SetPhysicsProperty(Game::Enum_PhysicsQueued::E_PhysicsRotationDamping, damped);
        m_world->Func_SetPhysicsProperty(Game::Enum_PhysicsQueued::E_PhysicsDensity, damped);
        for (int i = 0; i < 60; ++i)
            StepOnce();
        // Code 3 tells a missing body from a crash. Leaving out a shape must not cost the object
        // its body.
        std::exit(BodyOf(flat) && BodyOf(lost) && BodyOf(damped) ? 0 : 3);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Box2DFixture, ShapesTooSmallAreLeftOutWithAWarning)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, {});
    // The option is global and the warnings depend on it, so it has to be on before the objects
    // join the scene.
    Root::gSystemLogOptions.LogPhysicsVerbose = true;
    QEN::LogCapture log;
    QEN::StrongPtr<Game::Object> squashed = Game::Object::Func__New();
    squashed->Scale = { 1, 0, 1 };
    squashed->BoundingBox = kCube;
    scene->Func__Add_Children(squashed);
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Warning, "Box size is too small: 0.000000")) << log.Text();
    QEN::StrongPtr<Game::Object> point = Game::Object::Func__New();
    // The Z scale of 1 does not rescue the ball: on XY its radius is still expected to be 0.
    point->Scale = { 0, 0, 1 };
    scene->Func__Add_Children(point);
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Warning, "Sphere radius is too small: 0.000000")) << log.Text();
    // The bodies exist, without fixtures.
    ASSERT_TRUE(BodyOf(squashed));
    EXPECT_FALSE(BodyOf(squashed)->GetFixtureList());
    // With no fixture there is no density times area to sum, so this mass of 1 does not come from
    // a shape.
    EXPECT_FLOAT_EQ(BodyOf(squashed)->GetMass(), 1.0f);
    // Without the verbose option nothing is said.
    Root::gSystemLogOptions.LogPhysicsVerbose = false;
    // Drops the two warnings from above, which the count of 0 would otherwise include.
    log.Clear();
    m_world->Func_RegisterObject(point);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}
