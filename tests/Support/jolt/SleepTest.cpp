// When bodies sleep, and how far resting bodies sink into what they rest on: checked against the library's sleep test
// and the depths of the bodies' lowest corners, worked out here from the bodies' public state.
#include "JoltTestWorld.h"

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

using namespace JoltTest;

constexpr float kMaxMovement = 0.03f * 0.5f; // the threshold speed times the time before sleep, in m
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

// The library's sleep test, worked out from a box body's public state: its centre of mass and the centre moved by
// the half extent along each of the box's two longest axes (of equal ones Y counts as the shortest before X and Z, Z
// before X), each kept within a sphere that grows just enough to take in the point's path. A sphere past the
// threshold speed times the time before sleep starts the test again; the steps since it last started are counted.
struct SleepOracle {
    explicit SleepOracle(Vec3Arg halfExtent)
        : half(halfExtent)
    {
    }
    std::array<Vec3, 3> Points(const Body& body) const
    {
        const Vec3 centre = body.GetCenterOfMassPosition();
        const RMat44 turn = body.GetWorldTransform();
        const int shortest
            = half.GetX() < half.GetY() ? (half.GetZ() < half.GetX() ? 2 : 0) : (half.GetZ() < half.GetY() ? 2 : 1);
        const Vec3 axes[3]
            = { turn.GetAxisX() * half.GetX(), turn.GetAxisY() * half.GetY(), turn.GetAxisZ() * half.GetZ() };
        std::array<Vec3, 3> points { centre, centre, centre };
        int next = 1;
        for (int axis = 0; axis < 3; ++axis)
            if (axis != shortest)
                points[size_t(next++)] += axes[axis];
        return points;
    }
    void Start(const Body& body)
    {
        centres = Points(body);
        radii = { 0, 0, 0 };
        steps = 0;
    }
    // After a step: the steps for which the body has kept within its spheres.
    int Step(const Body& body)
    {
        const std::array<Vec3, 3> points = Points(body);
        for (size_t i = 0; i < 3; ++i) {
            const float distance = (points[i] - centres[i]).Length();
            if (distance <= radii[i])
                continue;
            const float radius = 0.5f * (radii[i] + distance);
            centres[i] += (points[i] - centres[i]) * ((radius - radii[i]) / distance);
            radii[i] = radius;
            if (radius > kMaxMovement) {
                Start(body);
                return steps;
            }
        }
        return ++steps;
    }

    Vec3 half;
    std::array<Vec3, 3> centres;
    std::array<float, 3> radii { 0, 0, 0 };
    int steps = 0;
};

Body& AddSharpBox(World& world, Vec3Arg halfExtent, Vec3Arg position, QuatArg rotation = Quat::sIdentity())
{
    BodyCreationSettings settings(
        new BoxShapeSettings(halfExtent, 0), position, rotation, EMotionType::Dynamic, Layers::MOVING);
    return world.Add(settings);
}

// Drifting and turning through empty space at constant speeds, a unit cube sleeps once its sleep test points have
// kept within spheres of 15 mm for half a second: a drift slower than 0.06 m/s keeps a point's path within one, a
// faster one does not; a turn moves the points half a metre from the axis, a drift and a turn add up.
TEST(Sleep, ABodySleepsHalfASecondAfterItsPointsHaveKeptWithinTheirSpheres)
{
    const struct {
        const char* what;
        Vec3 linear, angular;
        bool sleeps;
    } cases[] = {
        { "still", Vec3::sZero(), Vec3::sZero(), true },
        { "drifting slowly", Vec3(0.05f, 0, 0), Vec3::sZero(), true },
        { "drifting", Vec3(0.07f, 0, 0), Vec3::sZero(), false },
        { "turning slowly", Vec3::sZero(), Vec3(0, 0.1f, 0), true },
        { "turning", Vec3::sZero(), Vec3(0, 0.15f, 0), false },
        { "drifting and turning", Vec3(0.04f, 0, 0), Vec3(0, 0.06f, 0), false },
        { "drifting and turning slowly", Vec3(0.02f, 0, 0), Vec3(0, 0.04f, 0), true },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        World world;
        world.system.SetGravity(Vec3::sZero());
        BodyCreationSettings settings = Settings(new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f), 0), Vec3(0, 5, 0));
        settings.mLinearVelocity = entry.linear;
        settings.mAngularVelocity = entry.angular;
        Body& box = world.Add(settings);
        SleepOracle oracle(Vec3(0.5f, 0.5f, 0.5f));
        oracle.Start(box);
        // The spheres say when the test has run for half a second; Bullet's island sleeps at the step after.
        int steps = 0;
        int due = 0;
        for (int step = 1; step <= 150 && box.IsActive(); ++step) {
            world.Steps(1);
            if (!box.IsActive())
                break;
            steps = oracle.Step(box);
            if (steps == kStepsBeforeSleep && due == 0)
                due = step + 1;
        }
        if (!entry.sleeps) {
            EXPECT_TRUE(box.IsActive());
            EXPECT_EQ(due, 0);
            continue;
        }
        EXPECT_FALSE(box.IsActive());
        EXPECT_EQ(steps, kStepsBeforeSleep);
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

// Boxes of several sizes dropped apart, some turned, onto a floor: each sleeps in the step after its sleep test points
// have kept within their spheres for half a second, and rests on the floor no deeper than Bullet's resting depth.
TEST(Sleep, FallingBoxesSleepOnceStillAndRestAtTheRestingDepth)
{
    World world;
    world.AddGround();
    std::mt19937 random(2024);
    auto uniform
        = [&random](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    struct Dropped {
        Body* body;
        SleepOracle oracle;
        int steps = 0;
        int asleepAt = 0;
    };
    std::vector<Dropped> boxes;
    for (int i = 0; i < 25; ++i) {
        const Vec3 half(uniform(0.2f, 0.6f), uniform(0.2f, 0.6f), uniform(0.2f, 0.6f));
        const Quat turn = i % 3 == 0
            ? Quat::sIdentity()
            : Quat::sRotation(Vec3(uniform(-1, 1), 1, uniform(-1, 1)).Normalized(), uniform(0, 3.14159265f));
        Body& body = AddSharpBox(world, half, Vec3(float(i % 5) * 3 - 6, uniform(1, 3), float(i / 5) * 3 - 6), turn);
        boxes.push_back({ &body, SleepOracle(half) });
        boxes.back().oracle.Start(body);
    }
    for (int step = 1; step <= 600; ++step) {
        world.Steps(1);
        for (Dropped& box : boxes) {
            if (box.asleepAt != 0)
                continue;
            if (!box.body->IsActive()) {
                box.asleepAt = step;
                // Its test ran for half a second up to the step before this one, and not yet a step longer.
                EXPECT_EQ(box.steps, kStepsBeforeSleep) << "box " << (&box - boxes.data()) << " at " << step;
                continue;
            }
            box.steps = box.oracle.Step(*box.body);
        }
    }
    float deepest = 0;
    for (const Dropped& box : boxes) {
        SCOPED_TRACE(&box - boxes.data());
        EXPECT_NE(box.asleepAt, 0);
        float lowest = 1e9f;
        for (const Vec3& corner : Corners(*box.body, box.oracle.half))
            lowest = std::min(lowest, corner.GetY());
        // The floor's top is at 0.
        EXPECT_TRUE(RestsAt(lowest, 0));
        deepest = std::max(deepest, -lowest);
    }
    RecordProperty("DeepestSinkMicrometres", int(deepest * 1e6f));
}

} // namespace
