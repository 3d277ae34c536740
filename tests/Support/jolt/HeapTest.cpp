// A hundred boxes dropped in a heap onto a floor, with the library's default settings for bodies and the world: when
// the last of them falls asleep, and how deep the resting boxes sink into the floor and into each other. Depths are
// worked out here from the bodies' state and their shapes' convex radius. The simulation is deterministic: its
// figures are results, checked against ranges.
#include "JoltTestWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace JoltTest;

constexpr int kBoxes = 100;
constexpr float kHalf = 0.5f;
constexpr int kSteps = 60 * 10;

struct Oriented {
    Vec3 centre;
    std::array<Vec3, 3> axes;
    Vec3 half;
};

Oriented BoxOf(const Body& body, Vec3Arg half)
{
    const RMat44 transform = body.GetWorldTransform();
    return { transform.GetTranslation(), { transform.GetAxisX(), transform.GetAxisY(), transform.GetAxisZ() }, half };
}

// The point of the box nearest to a point.
Vec3 Nearest(const Oriented& box, Vec3Arg point)
{
    const Vec3 local = point - box.centre;
    Vec3 nearest = box.centre;
    const float half[3] = { box.half.GetX(), box.half.GetY(), box.half.GetZ() };
    for (int axis = 0; axis < 3; ++axis)
        nearest += box.axes[axis] * std::clamp(local.Dot(box.axes[axis]), -half[axis], half[axis]);
    return nearest;
}

// The distance between two boxes that do not overlap, by projecting a point onto each in turn: for two convex sets
// apart the pair of points settles on a nearest pair.
float Distance(const Oriented& a, const Oriented& b)
{
    Vec3 onA = Nearest(a, b.centre);
    Vec3 onB = Nearest(b, onA);
    for (int round = 0; round < 200; ++round) {
        const Vec3 nextA = Nearest(a, onB);
        const Vec3 nextB = Nearest(b, nextA);
        const bool settled = (nextA - onA).LengthSq() < 1e-14f && (nextB - onB).LengthSq() < 1e-14f;
        onA = nextA;
        onB = nextB;
        if (settled)
            break;
    }
    return (onB - onA).Length();
}

// A box of the library is its inner box rounded by the convex radius: two of them sink into each other by twice the
// radius less the distance of their inner boxes.
float Depth(const Oriented& a, const Oriented& b)
{
    const Vec3 radius = Vec3::sReplicate(cDefaultConvexRadius);
    const Oriented innerA { a.centre, a.axes, a.half - radius };
    const Oriented innerB { b.centre, b.axes, b.half - radius };
    return 2 * cDefaultConvexRadius - Distance(innerA, innerB);
}

struct Heap {
    float lastAsleep = 0; // seconds
    float meanDepth = 0, deepest = 0; // metres, over the resting contacts
    int contacts = 0;
    bool allAsleep = false;
};

Heap DropHeap()
{
    World world(256);
    const Body& floor = world.Add(BodyCreationSettings(new BoxShapeSettings(Vec3(20, 0.5f, 20)), Vec3(0, -0.5f, 0),
        Quat::sIdentity(), EMotionType::Static, Layers::NON_MOVING));
    std::mt19937 random(1);
    auto uniform
        = [&random](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    std::vector<const Body*> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        // A square of ten by ten places 1.8 m apart, so that no two boxes overlap however they are turned, each box
        // turned its own way and dropped from 1 to 4 m: they land on the floor and on each other's edges.
        const Quat turn = Quat::sRotation(
            Vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)).Normalized(), uniform(0, 3.14159265f));
        const Vec3 position(float(i % 10 - 4.5f) * 1.8f, uniform(1, 4), float(i / 10 - 4.5f) * 1.8f);
        boxes.push_back(&world.Add(BodyCreationSettings(
            new BoxShapeSettings(Vec3(kHalf, kHalf, kHalf)), position, turn, EMotionType::Dynamic, Layers::MOVING)));
    }
    Heap heap;
    for (int step = 1; step <= kSteps; ++step) {
        world.Steps(1);
        const bool asleep = std::none_of(boxes.begin(), boxes.end(), [](const Body* box) { return box->IsActive(); });
        if (asleep) {
            heap.lastAsleep = float(step) * cStep;
            heap.allAsleep = true;
            break;
        }
    }
    std::vector<Oriented> oriented;
    for (const Body* box : boxes)
        oriented.push_back(BoxOf(*box, Vec3(kHalf, kHalf, kHalf)));
    const Oriented ground = BoxOf(floor, Vec3(20, 0.5f, 20));
    double sum = 0;
    auto count = [&](float depth) {
        // Touching: within the distance at which contacts are made.
        if (depth < -0.02f)
            return;
        const float sunk = std::max(0.0f, depth);
        sum += sunk;
        heap.deepest = std::max(heap.deepest, sunk);
        ++heap.contacts;
    };
    for (size_t i = 0; i < oriented.size(); ++i) {
        count(Depth(oriented[i], ground));
        for (size_t j = i + 1; j < oriented.size(); ++j)
            count(Depth(oriented[i], oriented[j]));
    }
    heap.meanDepth = heap.contacts ? float(sum / heap.contacts) : 0.0f;
    return heap;
}

// The library's own figures for such a heap: the last box asleep at 3.4 s, resting contacts 5.2 mm deep on average
// and 20 mm at most. The layer's resting contacts keep within a factor of three of the mean and within the library's
// slop; its boxes come to rest sooner (about 2.3 s here: Bullet's contacts stop a tumbling box sooner), never later
// than 0.4 s past the library's figure.
TEST(Heap, AHundredDroppedBoxesSleepAndRestAsTheLibrarysOwnDo)
{
    const Heap heap = DropHeap();
    RecordProperty("LastAsleepMilliseconds", int(heap.lastAsleep * 1000));
    RecordProperty("MeanDepthMicrometres", int(heap.meanDepth * 1e6f));
    RecordProperty("DeepestMicrometres", int(heap.deepest * 1e6f));
    RecordProperty("Contacts", heap.contacts);
    ASSERT_TRUE(heap.allAsleep);
    EXPECT_GT(heap.lastAsleep, 1.5f);
    EXPECT_LE(heap.lastAsleep, 3.4f + 0.4f);
    EXPECT_GE(heap.contacts, kBoxes);
    EXPECT_GE(heap.meanDepth, 0.0052f / 3);
    EXPECT_LE(heap.meanDepth, 0.0052f * 3);
    EXPECT_LE(heap.deepest, 0.02f);
}

} // namespace
