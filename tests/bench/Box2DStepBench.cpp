// Not a test: the mean cost of one world step for N dynamic 1 m boxes stacked in columns over a static ground, 300
// frames of exactly 1/60 s, beside a bare Box2D world stepping the same bodies at the same iterations; then the scene
// of the box2d row of scripts/bench (0.2 m boxes in 50 columns), the world's step beside bare Box2D at 8/8 and at
// LOVE's 8/3 iterations. Run by hand from the release build through box2d_bench.py, which also times LOVE's
// world:update.
#include "API/PhysicsBox2D/Box2DFixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

using Box2DTest::Box2DFixture;

constexpr int kFrames = 300;

struct Placement {
    float x;
    float y;
};

// Columns of boxes at a 1.2 m pitch with +-0.1 m of seeded jitter, the lowest row 2 m above the ground's top.
std::vector<Placement> Layout(int count)
{
    const int columns = int(std::lround(std::sqrt(1.25 * count)));
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
    std::vector<Placement> boxes;
    for (int i = 0; i < count; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        boxes.push_back({ (float(column) - float(columns - 1) * 0.5f) * 1.2f + jitter(random),
            0.5f + 2.0f + 0.5f + float(row) * 1.2f + jitter(random) });
    }
    return boxes;
}

// The box2d row's scene, in engine units: 20-unit boxes at a 24-unit pitch in columns of 50, the lowest 100 units
// above a 2000 x 100 static ground, density and friction 1, gravity -980.
constexpr int kRowColumns = 50;
constexpr int kRowSteps = 120;
constexpr int kRowRounds = 3;

Placement RowPlace(int i)
{
    return { float((i % kRowColumns) * 24 - 600), float(100 + (i / kRowColumns) * 24) };
}

// Processor milliseconds per step over the row's timed steps, as the row's os.clock measures them.
template <typename Step> double RowTime(Step step)
{
    step();
    const std::clock_t start = std::clock();
    for (int k = 0; k < kRowSteps; ++k)
        step();
    return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC / kRowSteps;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The sum of every body's place after the timed steps: equal sums say both sides simulated the same world.
double g_lastDigest = 0;

double Digest(const b2World& world)
{
    double sum = 0;
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        sum += double(body->GetPosition().x) * 3.0 + double(body->GetPosition().y) + double(body->GetAngle()) * 7.0;
    return sum;
}

class Box2DStepBench : public Box2DFixture {
protected:
    double OurStep(int count)
    {
        QEN::StrongPtr<Game::Scene> scene = MakeScene(PhysicsBox2D::Enum_Axis::E_XY, { 0, -981, 0 });
        AddBox(scene, "Ground", {}, Root::Box(-10000, -50, -50, 20000, 100, 100), Game::Enum_PhysicsType::E_Static);
        for (const Placement& place : Layout(count)) {
            QEN::StrongPtr<Game::Object> box = Game::Object::Func__New();
            box->Position = { place.x * 100.0f, place.y * 100.0f, 0 };
            box->BoundingBox = Box2DTest::kCube;
            box->PhysicsFriction = 0.2f;
            box->PhysicsDensity = 1.0f;
            scene->Func__Add_Children(box);
        }
        Root::SystemInfo::TickInterval = 1.0 / 60.0;
        double total = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            m_world->Time = 0.0f;
            const auto start = std::chrono::steady_clock::now();
            m_world->Func_Step();
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        return total / kFrames;
    }

    static double BareStep(int count)
    {
        b2World world(b2Vec2(0, -9.81f));
        b2BodyDef groundDefinition;
        b2Body* ground = world.CreateBody(&groundDefinition);
        b2PolygonShape groundBox;
        groundBox.SetAsBox(100.0f, 0.5f);
        ground->CreateFixture(&groundBox, 0.0f);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1.0f;
        fixture.friction = 0.2f;
        for (const Placement& place : Layout(count)) {
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position.Set(place.x, place.y);
            definition.fixedRotation = false;
            world.CreateBody(&definition)->CreateFixture(&fixture);
        }
        double total = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            world.Step(1.0f / 60.0f, 8, 8);
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        return total / kFrames;
    }

    double OurRowStep(int count)
    {
        QEN::StrongPtr<Game::Scene> scene = MakeScene(PhysicsBox2D::Enum_Axis::E_XY, { 0, -980, 0 });
        AddBox(scene, "Ground", {}, Root::Box(-1000, -50, -50, 2000, 100, 100), Game::Enum_PhysicsType::E_Static);
        for (int i = 0; i < count; ++i) {
            const Placement place = RowPlace(i);
            AddBox(scene, "Box", { place.x, place.y, 0 }, Root::Box(-10, -10, -10, 20, 20, 20));
        }
        const double time = RowTime([this] { StepOnce(); });
        g_lastDigest = Digest(*m_world->World());
        scene->Physics = nullptr;
        m_world = nullptr;
        return time;
    }

    static double BareRowStep(int count, int positionIterations)
    {
        b2World world(b2Vec2(0, -9.8f));
        b2BodyDef groundDefinition;
        b2PolygonShape groundBox;
        groundBox.SetAsBox(10.0f, 0.5f);
        b2FixtureDef groundFixture;
        groundFixture.shape = &groundBox;
        groundFixture.density = 1.0f;
        groundFixture.friction = 1.0f;
        world.CreateBody(&groundDefinition)->CreateFixture(&groundFixture);
        b2PolygonShape box;
        box.SetAsBox(0.1f, 0.1f);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1.0f;
        fixture.friction = 1.0f;
        for (int i = 0; i < count; ++i) {
            const Placement place = RowPlace(i);
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position.Set(place.x / 100.0f, place.y / 100.0f);
            world.CreateBody(&definition)->CreateFixture(&fixture);
        }
        const double time = RowTime([&] { world.Step(1.0f / 60.0f, 8, positionIterations); });
        g_lastDigest = Digest(world);
        return time;
    }
};

TEST_F(Box2DStepBench, MeanStep)
{
    const char* sizes = std::getenv("BOX2D_BENCH_SIZES");
    std::vector<int> counts = { 500, 2000 };
    if (sizes && *sizes)
        counts = { std::atoi(sizes) };
    for (int count : counts) {
        const double ours = OurStep(count);
        const double bare = BareStep(count);
        std::printf("boxes %d ours %.3f ms bare %.3f ms ratio %.2f\n", count, ours, bare, ours / bare);
    }
}

TEST_F(Box2DStepBench, RowScene)
{
    const char* sizes = std::getenv("BOX2D_BENCH_SIZES");
    std::vector<int> counts = { 500, 2000 };
    if (sizes && *sizes)
        counts = { std::atoi(sizes) };
    // BOX2D_BENCH_SIDE=ours or bare runs one round of that side alone, for a profiler.
    const char* side = std::getenv("BOX2D_BENCH_SIDE");
    const String only = side ? side : "";
    for (int count : counts) {
        if (only == "ours" || only == "bare") {
            const double time = only == "ours" ? OurRowStep(count) : BareRowStep(count, 8);
            std::printf("row boxes %d %s %.3f ms digest %.9g\n", count, only.c_str(), time, g_lastDigest);
            continue;
        }
        // Interleaved rounds, so that a change of the machine's load reaches all three alike.
        std::vector<double> ours, full, love;
        for (int round = 0; round < kRowRounds; ++round) {
            ours.push_back(OurRowStep(count));
            full.push_back(BareRowStep(count, 8));
            love.push_back(BareRowStep(count, 3));
        }
        std::printf("row boxes %d ours %.3f ms bare 8/8 %.3f ms bare 8/3 %.3f ms\n", count, Median(ours), Median(full),
            Median(love));
    }
}

} // namespace
