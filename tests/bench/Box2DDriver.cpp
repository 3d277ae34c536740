// Not a test: the anchor of the box2d row of scripts/bench. A bare Box2D world holding the row's scene (games.py, in
// metres: 0.2 m boxes at a 0.24 m pitch in columns of 50 over a static 20 x 1 m ground, density and friction 1,
// gravity 9.8 m/s^2), stepped as the player steps its worlds (1/60 s, 8 velocity and 8 position iterations): as the
// row's script does, a fresh world per repeat, one step that follows the bodies' creation, then 120 steps each timed
// in processor time; prints "Box2D <count> <ms> ms" for each count, the sum of each step's fastest time among the
// repeats, per step, then "Box2D <count> steps" with each step's fastest time in milliseconds.
// Usage: qen_bench_box2d_driver [position iterations] [repeats]   (default 8 and 1; 3 iterations are LOVE's)
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int kCounts[] = { 500, 2000 };
constexpr int kColumns = 50;
constexpr int kSteps = 120;

// Times each step after the first into fastest, keeping the smaller of its figure and the time taken here.
void TimeSteps(int count, int positionIterations, std::vector<double>& fastest)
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
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position.Set(float((i % kColumns) * 24 - 600) / 100.0f, float(100 + (i / kColumns) * 24) / 100.0f);
        world.CreateBody(&definition)->CreateFixture(&fixture);
    }
    world.Step(1.0f / 60.0f, 8, positionIterations);
    for (int k = 0; k < kSteps; ++k) {
        const std::clock_t start = std::clock();
        world.Step(1.0f / 60.0f, 8, positionIterations);
        const double milliseconds = double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
        fastest[size_t(k)] = std::min(fastest[size_t(k)], milliseconds);
    }
}

void PrintSteps(int count, int positionIterations, int repeats)
{
    std::vector<double> fastest(kSteps, 1e300);
    for (int r = 0; r < repeats; ++r)
        TimeSteps(count, positionIterations, fastest);
    double sum = 0;
    for (double milliseconds : fastest)
        sum += milliseconds;
    std::printf("Box2D %d %.4f ms\n", count, sum / kSteps);
    std::printf("Box2D %d steps", count);
    for (double milliseconds : fastest)
        std::printf(" %.4f", milliseconds);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int positionIterations = argc > 1 ? std::atoi(argv[1]) : 8;
    const int repeats = std::max(argc > 2 ? std::atoi(argv[2]) : 1, 1);
    for (int count : kCounts)
        PrintSteps(count, positionIterations, repeats);
    return 0;
}
