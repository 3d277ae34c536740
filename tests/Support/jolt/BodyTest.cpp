#include "JoltTestWorld.h"

#include <cmath>
#include <numbers>

namespace {

using namespace JoltTest;

constexpr float cPi = std::numbers::pi_v<float>;

void ExpectNear(Vec3Arg actual, Vec3Arg expected, float tolerance)
{
    EXPECT_NEAR(actual.GetX(), expected.GetX(), tolerance);
    EXPECT_NEAR(actual.GetY(), expected.GetY(), tolerance);
    EXPECT_NEAR(actual.GetZ(), expected.GetZ(), tolerance);
}

void ExpectSameRotation(QuatArg actual, QuatArg expected, float tolerance)
{
    // q and -q are the same rotation.
    Quat a = actual.EnsureWPositive(), e = expected.EnsureWPositive();
    EXPECT_NEAR(a.GetX(), e.GetX(), tolerance);
    EXPECT_NEAR(a.GetY(), e.GetY(), tolerance);
    EXPECT_NEAR(a.GetZ(), e.GetZ(), tolerance);
    EXPECT_NEAR(a.GetW(), e.GetW(), tolerance);
}

TEST(Body, FallsAsSemiImplicitEulerWithItsGravityFactor)
{
    // v_k = k f g dt, so after n steps x = x0 + f g dt^2 n (n + 1) / 2.
    for (float factor : { 1.0f, 0.0f, 2.0f }) {
        SCOPED_TRACE(factor);
        World world;
        BodyCreationSettings settings = Settings(new SphereShapeSettings(0.5f), Vec3(1, 100, 2));
        settings.mGravityFactor = factor;
        Body& body = world.Add(settings);
        const double g = -9.81, dt = cStep;
        for (int n = 1; n <= 90; ++n) {
            world.Steps(1);
            if (n % 30 != 0)
                continue;
            double expected = 100 + factor * g * dt * dt * n * (n + 1) / 2;
            ExpectNear(body.GetPosition(), Vec3(1, float(expected), 2), 2e-3f);
            ExpectNear(body.GetLinearVelocity(), Vec3(0, float(factor * g * dt * n), 0), 1e-3f);
        }
    }
}

TEST(Body, CollisionStepsSplitTheUpdateIntoEqualBulletSteps)
{
    World once, split;
    Body& a = once.Add(Settings(new SphereShapeSettings(0.5f), Vec3(0, 10, 0)));
    Body& b = split.Add(Settings(new SphereShapeSettings(0.5f), Vec3(0, 10, 0)));
    once.Steps(4);
    for (int i = 0; i < 2; ++i)
        split.system.Update(2 * cStep, 2, &split.tempAllocator, &split.jobSystem);
    ExpectNear(b.GetPosition(), a.GetPosition(), 1e-5f);
}

TEST(Body, DampsAfterGravityAsOneMinusCTimesDt)
{
    struct Case {
        float damping;
        Vec3 start;
    };
    const Case cases[] = { { 0.5f, Vec3(2, 5, 0) }, { 3.0f, Vec3(-4, 0, 1) }, { 90.0f, Vec3(1, 1, 1) } };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.damping);
        World world;
        BodyCreationSettings settings = Settings(new SphereShapeSettings(0.5f), Vec3(0, 100, 0));
        settings.mLinearDamping = test.damping;
        settings.mLinearVelocity = test.start;
        Body& body = world.Add(settings);
        // v(n+1) = (v(n) + g dt) * max(0, 1 - c dt), which reaches 0 at once when c dt >= 1.
        double keep = std::max(0.0, 1.0 - double(test.damping) * cStep);
        double vx = test.start.GetX(), vy = test.start.GetY(), vz = test.start.GetZ();
        for (int n = 0; n < 20; ++n) {
            world.Steps(1);
            vx *= keep;
            vy = (vy - 9.81 * cStep) * keep;
            vz *= keep;
            ExpectNear(body.GetLinearVelocity(), Vec3(float(vx), float(vy), float(vz)), 1e-4f);
        }
    }
}

TEST(Body, VelocitiesAreClampedToTheirMaximum)
{
    World world;
    BodyCreationSettings settings = Settings(new SphereShapeSettings(0.5f), Vec3(0, 100, 0));
    settings.mMaxLinearVelocity = 3;
    settings.mMaxAngularVelocity = 5;
    settings.mAngularVelocity = Vec3(0, 100, 0);
    Body& body = world.Add(settings);
    world.Steps(60);
    EXPECT_NEAR(body.GetLinearVelocity().Length(), 3.0f, 1e-4f);
    EXPECT_NEAR(body.GetLinearVelocity().GetY(), -3.0f, 1e-4f);
    EXPECT_NEAR(body.GetAngularVelocity().Length(), 5.0f, 1e-4f);
    // Bullet turns a body by at most a quarter turn per step; 5 rad/s stays well below that.
    EXPECT_NEAR(body.GetPosition().GetY(), 100 - 9.81f * cStep * cStep * 18 * 19 / 2 - 3 * cStep * 42, 0.02f);
}

TEST(Body, LockedTranslationAxesNeverMove)
{
    World world;
    world.system.SetGravity(Vec3(0, 0, 0));
    BodyCreationSettings locked = Settings(new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f)), Vec3(0, 0, 0));
    locked.mAllowedDOFs = EAllowedDOFs::TranslationY | EAllowedDOFs::TranslationZ | EAllowedDOFs::RotationX
        | EAllowedDOFs::RotationY | EAllowedDOFs::RotationZ;
    locked.mLinearVelocity = Vec3(7, 0.5f, 0);
    Body& target = world.Add(locked);
    // A body flying into it along X pushes it nowhere along X.
    BodyCreationSettings bullet = Settings(new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f)), Vec3(-3, 0, 0));
    bullet.mLinearVelocity = Vec3(6, 0, 0);
    Body& projectile = world.Add(bullet);
    for (int i = 0; i < 60; ++i) {
        world.Steps(1);
        ASSERT_EQ(target.GetPosition().GetX(), 0.0f) << "step " << i;
        ASSERT_EQ(target.GetLinearVelocity().GetX(), 0.0f);
    }
    // The projectile hit the target and lost most of its speed: the target took the impact as if of infinite mass
    // along X.
    EXPECT_LT(projectile.GetLinearVelocity().GetX(), 1.0f);
    EXPECT_EQ(world.listener.Count(ContactEvent::Kind::Added), 1);
}

TEST(Body, MoveKinematicReachesItsTargetAfterOneStep)
{
    struct Case {
        const char* name;
        Vec3 position;
        Quat rotation;
    };
    const Case cases[] = {
        { "translate", Vec3(1, 2, 3), Quat::sIdentity() },
        { "turn", Vec3(0, 0, 0), Quat::sRotation(Vec3(0, 1, 0), 0.7f) },
        { "both", Vec3(-2, 0.5f, 4), Quat::sRotation(Vec3(1, 2, 2).Normalized(), 2.5f) },
        { "stay", Vec3(0, 0, 0), Quat::sIdentity() },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        World world;
        // Off-centre children: the origin, not the centre of mass, must land on the target.
        auto* compound = new StaticCompoundShapeSettings;
        compound->AddShape(Vec3(1.5f, 0, 0), Quat::sIdentity(), new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f)));
        compound->AddShape(Vec3(0, 0, -1), Quat::sIdentity(), new SphereShapeSettings(0.25f));
        Body& body = world.Add(Settings(compound, Vec3(0, 0, 0), EMotionType::Kinematic));
        body.MoveKinematic(test.position, test.rotation, cStep);
        world.Steps(1);
        ExpectNear(body.GetPosition(), test.position, 1e-4f);
        ExpectSameRotation(body.GetRotation(), test.rotation, 1e-4f);
        // A kinematic body keeps its velocity: the next step goes on by the same amount.
        Vec3 before = body.GetCenterOfMassPosition();
        Vec3 velocity = body.GetLinearVelocity();
        world.Steps(1);
        ExpectNear(body.GetCenterOfMassPosition(), before + velocity * cStep, 1e-4f);
    }
}

TEST(Body, ACompoundReportsItsOriginNotItsCentreOfMass)
{
    World world;
    world.system.SetGravity(Vec3(0, 0, 0));
    auto* compound = new StaticCompoundShapeSettings;
    auto* box = new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f));
    auto* sphere = new SphereShapeSettings(0.5f);
    sphere->SetDensity(3000);
    compound->AddShape(Vec3(2, 0, 0), Quat::sRotation(Vec3(0, 0, 1), 0.3f), box);
    compound->AddShape(Vec3(-1, 1, 0), Quat::sIdentity(), sphere);
    Quat rotation = Quat::sRotation(Vec3(0, 1, 0), 1.2f);
    BodyCreationSettings settings = Settings(compound, Vec3(5, 6, 7));
    settings.mRotation = rotation;
    settings.mAngularVelocity = Vec3(0, 0, 1);
    Body& body = world.Add(settings);

    ExpectNear(body.GetPosition(), Vec3(5, 6, 7), 1e-5f);
    ExpectSameRotation(body.GetRotation(), rotation, 1e-5f);
    float boxMass = 1000.0f, sphereMass = 3000.0f * 4.0f / 3.0f * cPi * 0.125f;
    Vec3 centre = (Vec3(2, 0, 0) * boxMass + Vec3(-1, 1, 0) * sphereMass) / (boxMass + sphereMass);
    ExpectNear(body.GetCenterOfMassPosition(), Vec3(5, 6, 7) + rotation * centre, 1e-4f);

    // Spinning about the centre of mass moves the origin around it.
    world.Steps(30);
    Quat turned = Quat::sRotation(Vec3(0, 0, 1), 0.5f) * rotation;
    ExpectNear(body.GetCenterOfMassPosition(), Vec3(5, 6, 7) + rotation * centre, 1e-3f);
    ExpectNear(body.GetPosition(), body.GetCenterOfMassPosition() - turned * centre, 1e-3f);

    world.system.GetBodyInterface().SetPosition(body.GetID(), Vec3(0, 1, 0), EActivation::Activate);
    ExpectNear(body.GetPosition(), Vec3(0, 1, 0), 1e-5f);
    world.system.GetBodyInterface().SetRotation(body.GetID(), Quat::sIdentity(), EActivation::Activate);
    ExpectNear(body.GetPosition(), Vec3(0, 1, 0), 1e-5f);
    ExpectNear(body.GetCenterOfMassPosition(), Vec3(0, 1, 0) + centre, 1e-4f);
}

TEST(Body, MassIsDensityTimesVolume)
{
    struct Case {
        const char* name;
        Ref<ShapeSettings> shape;
        float mass;
    };
    auto density = [](ConvexShapeSettings* shape, float value) {
        shape->SetDensity(value);
        return shape;
    };
    auto* compound = new StaticCompoundShapeSettings;
    compound->AddShape(Vec3(3, 0, 0), Quat::sIdentity(), density(new BoxShapeSettings(Vec3(1, 2, 3), 0.1f), 2));
    compound->AddShape(Vec3(0, 4, 0), Quat::sRotation(Vec3(1, 0, 0), 1), density(new SphereShapeSettings(0.5f), 3));
    compound->AddShape(Vec3(0, 0, 0), Quat::sIdentity(), density(new CapsuleShapeSettings(1, 0.5f), 1));
    float sphere = 4.0f / 3.0f * cPi * 0.125f, capsule = cPi * 0.25f * 2 + sphere;
    const Case cases[] = {
        { "box", density(new BoxShapeSettings(Vec3(1, 2, 3), 0.1f), 2), 8 * 6 * 2 },
        { "sphere", density(new SphereShapeSettings(0.5f), 3), 3 * sphere },
        { "capsule", density(new CapsuleShapeSettings(1, 0.5f), 1), capsule },
        { "flat capsule", density(new CapsuleShapeSettings(0, 0.5f), 1), sphere },
        { "compound", compound, 96 + 3 * sphere + capsule },
    };
    World world;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Body& body = world.Add(Settings(test.shape, Vec3(0, 0, 0)));
        EXPECT_NEAR(1.0f / body.GetMotionProperties()->GetInverseMass(), test.mass, test.mass * 1e-5f);
    }
}

TEST(Body, InertiaComesFromTheShapesTimesTheMultiplier)
{
    // A box of mass m has I = m/3 (hy² + hz², hx² + hz², hx² + hy²); a capsule's is its cylinder plus caps.
    struct Case {
        const char* name;
        Ref<ShapeSettings> shape;
        float multiplier;
        Vec3 inertia;
    };
    float boxMass = 8 * 1 * 2 * 3 * 1000.0f;
    float r = 0.5f, h = 1, height = 2 * h, cylinderMass = 1000 * cPi * r * r * height;
    float capMass = 1000 * 2.0f / 3.0f * cPi * r * r * r;
    float axial = cylinderMass * r * r / 2 + 2 * capMass * 2 * r * r / 5;
    float across = cylinderMass * (3 * r * r + height * height) / 12
        + 2 * (capMass * 2 * r * r / 5 + capMass * (h * h + 3 * h * r / 4));
    // Two unit cubes side by side along X act as one 2x1x1 box.
    auto* pair = new StaticCompoundShapeSettings;
    pair->AddShape(Vec3(-0.5f, 0, 0), Quat::sIdentity(), new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f)));
    pair->AddShape(Vec3(0.5f, 0, 0), Quat::sIdentity(), new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f)));
    const Case cases[] = {
        { "box", new BoxShapeSettings(Vec3(1, 2, 3)), 1, Vec3(4 + 9, 1 + 9, 1 + 4) * (boxMass / 3) },
        { "box times 2", new BoxShapeSettings(Vec3(1, 2, 3)), 2, Vec3(4 + 9, 1 + 9, 1 + 4) * (2 * boxMass / 3) },
        { "capsule", new CapsuleShapeSettings(h, r), 1, Vec3(across, axial, across) },
        { "pair of cubes", pair, 1, Vec3(0.25f + 0.25f, 1 + 0.25f, 1 + 0.25f) * (2000.0f / 3) },
    };
    World world;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        BodyCreationSettings settings = Settings(test.shape, Vec3(0, 0, 0));
        settings.mInertiaMultiplier = test.multiplier;
        Body& body = world.Add(settings);
        Vec3 inverse = body.GetMotionProperties()->GetInverseInertiaDiagonal();
        // The principal axes may come in any order.
        float got[] = { 1 / inverse.GetX(), 1 / inverse.GetY(), 1 / inverse.GetZ() };
        float want[] = { test.inertia.GetX(), test.inertia.GetY(), test.inertia.GetZ() };
        std::sort(std::begin(got), std::end(got));
        std::sort(std::begin(want), std::end(want));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], want[i] * 1e-4f);
    }
}

TEST(Body, StaticBodiesNeitherMoveNorTakeVelocity)
{
    World world;
    Body& ground = world.AddGround();
    ground.SetLinearVelocity(Vec3(1, 2, 3));
    ground.MoveKinematic(Vec3(4, 4, 4), Quat::sIdentity(), cStep);
    world.Steps(10);
    EXPECT_EQ(ground.GetLinearVelocity(), Vec3::sZero());
    EXPECT_EQ(ground.GetPosition(), Vec3(0, -0.5f, 0));
    EXPECT_FALSE(ground.IsActive());
}

} // namespace
