// When bodies sleep, and how far resting bodies sink into what they rest on: checked against the speeds of the
// bodies' corners and the depths of their lowest corners, worked out here from the bodies' public state.
#include "JoltTestWorld.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace JoltTest;

constexpr float kSleepSpeed = 0.03f; // m/s
constexpr int kStepsBeforeSleep = 30; // 0.5 s

// The eight corners of a box body, in world space.
std::vector<Vec3> Corners(const Body& body, Vec3Arg halfExtent)
{
    const RMat44 transform = body.GetWorldTransform();
    std::vector<Vec3> corners;
    for (int corner = 0; corner < 8; ++corner)
        corners.push_back(transform
            * Vec3((corner & 1) ? halfExtent.GetX() : -halfExtent.GetX(),
                (corner & 2) ? halfExtent.GetY() : -halfExtent.GetY(),
                (corner & 4) ? halfExtent.GetZ() : -halfExtent.GetZ()));
    return corners;
}

// A box's fastest point is one of its corners.
float FastestCorner(const Body& body, Vec3Arg halfExtent)
{
    const Vec3 centre = body.GetCenterOfMassPosition();
    float fastest = 0;
    for (const Vec3& corner : Corners(body, halfExtent))
        fastest
            = std::max(fastest, (body.GetLinearVelocity() + body.GetAngularVelocity().Cross(corner - centre)).Length());
    return fastest;
}

Body& AddSharpBox(World& world, Vec3Arg halfExtent, Vec3Arg position, QuatArg rotation = Quat::sIdentity())
{
    BodyCreationSettings settings(
        new BoxShapeSettings(halfExtent, 0), position, rotation, EMotionType::Dynamic, Layers::MOVING);
    return world.Add(settings);
}

// Drifting through empty space at a constant speed, a unit cube sleeps exactly when each of its corners is slower
// than the threshold; its centre's speed alone does not decide.
TEST(Sleep, ABodySleepsHalfASecondAfterEveryPointOfItMovesSlowerThanTheThreshold)
{
    const struct {
        const char* what;
        Vec3 linear, angular;
        float fastestCorner;
        bool sleeps;
    } cases[] = {
        { "drifting slowly", Vec3(0.025f, 0, 0), Vec3::sZero(), 0.025f, true },
        { "drifting", Vec3(0.035f, 0, 0), Vec3::sZero(), 0.035f, false },
        // Corners 0.707 m from the axis.
        { "turning slowly", Vec3::sZero(), Vec3(0, 0.04f, 0), 0.0283f, true },
        { "turning in place", Vec3::sZero(), Vec3(0, 0.05f, 0), 0.0354f, false },
        // Corners at (0.5, *, 0.5) add the two speeds: 0.02 + 0.01 along X and 0.01 along Z.
        { "drifting and turning", Vec3(0.02f, 0, 0), Vec3(0, 0.02f, 0), 0.0316f, false },
        { "drifting and turning slowly", Vec3(0.015f, 0, 0), Vec3(0, 0.02f, 0), 0.0269f, true },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        World world;
        world.system.SetGravity(Vec3::sZero());
        BodyCreationSettings settings = Settings(new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f), 0), Vec3(0, 5, 0));
        settings.mLinearVelocity = entry.linear;
        settings.mAngularVelocity = entry.angular;
        Body& box = world.Add(settings);
        ASSERT_NEAR(FastestCorner(box, Vec3(0.5f, 0.5f, 0.5f)), entry.fastestCorner, 1e-4f);
        // Never sooner than half a second.
        for (int step = 1; step < kStepsBeforeSleep; ++step) {
            world.Steps(1);
            ASSERT_TRUE(box.IsActive()) << step;
        }
        world.Steps(2);
        if (!entry.sleeps) {
            world.Steps(120);
            EXPECT_TRUE(box.IsActive());
            continue;
        }
        // By then, at most a step after it; it rests where it fell asleep.
        EXPECT_FALSE(box.IsActive());
        EXPECT_EQ(box.GetLinearVelocity(), Vec3::sZero());
        EXPECT_EQ(box.GetAngularVelocity(), Vec3::sZero());
        // Woken, it takes another half second to fall asleep again.
        world.system.GetBodyInterface().ActivateBody(box.GetID());
        for (int step = 1; step < kStepsBeforeSleep; ++step) {
            world.Steps(1);
            ASSERT_TRUE(box.IsActive()) << step;
        }
        world.Steps(2);
        EXPECT_FALSE(box.IsActive());
    }
}

// Boxes of several sizes dropped apart, some turned, onto a floor: each sleeps in the step after its corners have
// all been slower than the threshold for half a second, and rests no deeper in the floor than the slop.
TEST(Sleep, FallingBoxesSleepOnceStillAndSinkNoDeeperThanTheSlop)
{
    World world;
    world.AddGround();
    std::mt19937 random(2024);
    auto uniform
        = [&random](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    struct Dropped {
        Body* body;
        Vec3 halfExtent;
        int slowSteps = 0;
        int asleepAt = 0;
    };
    std::vector<Dropped> boxes;
    for (int i = 0; i < 25; ++i) {
        const Vec3 half(uniform(0.2f, 0.6f), uniform(0.2f, 0.6f), uniform(0.2f, 0.6f));
        const Quat turn = i % 3 == 0
            ? Quat::sIdentity()
            : Quat::sRotation(Vec3(uniform(-1, 1), 1, uniform(-1, 1)).Normalized(), uniform(0, 3.14159265f));
        boxes.push_back(
            { &AddSharpBox(world, half, Vec3(float(i % 5) * 3 - 6, uniform(1, 3), float(i / 5) * 3 - 6), turn), half });
    }
    for (int step = 1; step <= 600; ++step) {
        world.Steps(1);
        for (Dropped& box : boxes) {
            if (box.asleepAt != 0)
                continue;
            if (!box.body->IsActive()) {
                box.asleepAt = step;
                // Its corners were all slow in the half second of steps before this one, and not yet a step longer.
                EXPECT_EQ(box.slowSteps, kStepsBeforeSleep) << "box " << (&box - boxes.data()) << " at " << step;
                continue;
            }
            box.slowSteps = FastestCorner(*box.body, box.halfExtent) < kSleepSpeed ? box.slowSteps + 1 : 0;
        }
    }
    float deepest = 0;
    for (const Dropped& box : boxes) {
        SCOPED_TRACE(&box - boxes.data());
        EXPECT_NE(box.asleepAt, 0);
        float lowest = 1e9f;
        for (const Vec3& corner : Corners(*box.body, box.halfExtent))
            lowest = std::min(lowest, corner.GetY());
        // The floor's top is at 0.
        EXPECT_TRUE(RestsAt(lowest, 0));
        deepest = std::max(deepest, -lowest);
    }
    RecordProperty("DeepestSinkMicrometres", int(deepest * 1e6f));
}

} // namespace
