// Not a test: the mean cost of one world step for N dynamic 1 m boxes stacked in columns over a static ground, 300
// frames of exactly 1/60 s, beside a bare Box2D world stepping the same bodies at the same iterations. Run by hand from
// the release build through box2d_bench.py, which also times LOVE's world:update on the same scene.
#include "API/PhysicsBox2D/Box2DFixture.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

} // namespace
