// Benchmark, not a test: falling cubes through the Jolt-shaped layer against the same cubes in a bare Bullet world.
#include "Support/jolt/Jolt.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Support::Jolt;

// Processor time of this single-threaded process, which other work on the machine disturbs less than wall time.
double Milliseconds()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

constexpr int cSteps = 300;
constexpr float cStep = 1.0f / 60.0f;

// Cube centres on a seeded, slightly jittered grid above the ground; the same for both worlds.
std::vector<Vec3> Grid(int count)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
    int side = int(std::ceil(std::sqrt(count / 10.0)));
    std::vector<Vec3> positions;
    for (int i = 0; i < count; ++i) {
        int x = i % side, z = (i / side) % side, y = i / (side * side);
        positions.emplace_back((x - side / 2) * 1.5f + jitter(random), 1 + y * 1.5f + jitter(random),
            (z - side / 2) * 1.5f + jitter(random));
    }
    return positions;
}

class Layers final : public BroadPhaseLayerInterface,
                     public ObjectVsBroadPhaseLayerFilter,
                     public ObjectLayerPairFilter {
public:
    uint GetNumBroadPhaseLayers() const override { return 2; }
    BroadPhaseLayer GetBroadPhaseLayer(ObjectLayer layer) const override { return BroadPhaseLayer(uint8(layer)); }
    bool ShouldCollide(ObjectLayer layer1, BroadPhaseLayer layer2) const override
    {
        return layer1 == 1 || layer2.GetValue() == 1;
    }
    bool ShouldCollide(ObjectLayer layer1, ObjectLayer layer2) const override { return layer1 == 1 || layer2 == 1; }
};

double RunLayer(const std::vector<Vec3>& positions)
{
    Layers layers;
    PhysicsSystem system;
    system.Init(65536, 0, 65536, 10240, layers, layers, layers);
    ContactListener listener;
    system.SetContactListener(&listener);
    BodyInterface& bodies = system.GetBodyInterface();
    BodyCreationSettings ground(
        new BoxShapeSettings(Vec3(100, 1, 100)), Vec3(0, -1, 0), Quat::sIdentity(), EMotionType::Static, 0);
    bodies.AddBody(bodies.CreateBody(ground)->GetID(), EActivation::DontActivate);
    Ref<ShapeSettings> cube = new BoxShapeSettings(Vec3(0.5f, 0.5f, 0.5f));
    for (const Vec3& position : positions) {
        // The game module wraps every shape in a compound; one child becomes the plain box again.
        auto* compound = new StaticCompoundShapeSettings;
        compound->AddShape(Vec3::sZero(), Quat::sIdentity(), cube);
        BodyCreationSettings settings(compound, position, Quat::sIdentity(), EMotionType::Dynamic, 1);
        // Undamped like the bare bodies, so both worlds simulate the same motion and only the layer's cost differs.
        settings.mLinearDamping = 0;
        settings.mAngularDamping = 0;
        bodies.AddBody(bodies.CreateBody(settings)->GetID(), EActivation::Activate);
    }
    TempAllocatorImpl temp(26214400);
    JobSystemThreadPool jobs(2048, 8);
    double start = Milliseconds();
    for (int i = 0; i < cSteps; ++i)
        system.Update(cStep, 1, &temp, &jobs);
    return (Milliseconds() - start) / cSteps;
}

double RunBare(const std::vector<Vec3>& positions)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    btBoxShape groundShape(btVector3(100, 1, 100));
    btBoxShape cube(btVector3(0.5f, 0.5f, 0.5f));
    cube.setMargin(0.05f);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, &groundShape);
    groundInfo.m_startWorldTransform.setOrigin(btVector3(0, -1, 0));
    bodies.push_back(std::make_unique<btRigidBody>(groundInfo));
    btVector3 inertia;
    cube.calculateLocalInertia(1000, inertia);
    for (const Vec3& position : positions) {
        btRigidBody::btRigidBodyConstructionInfo info(1000, nullptr, &cube, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(position.GetX(), position.GetY(), position.GetZ()));
        info.m_friction = 0.2f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
    }
    for (auto& body : bodies)
        world.addRigidBody(body.get());
    double start = Milliseconds();
    for (int i = 0; i < cSteps; ++i)
        world.stepSimulation(cStep, 0, cStep);
    double perStep = (Milliseconds() - start) / cSteps;
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
    return perStep;
}

} // namespace

int main(int argumentCount, char** arguments)
{
    std::vector<int> counts = { 500, 2000 };
    if (argumentCount > 1)
        counts = { std::atoi(arguments[1]) };
    // A system installs the layer's friction and restitution combination for every Bullet world of the
    // process, so both runs combine materials alike.
    PhysicsSystem installsCombination;
    std::printf("%8s %14s %14s %8s\n", "cubes", "bare ms/step", "layer ms/step", "ratio");
    for (int count : counts) {
        std::vector<Vec3> positions = Grid(count);
        // Best of three alternating runs, against other work on the machine.
        double bare = 1e30, layer = 1e30;
        for (int run = 0; run < 3; ++run) {
            bare = std::min(bare, RunBare(positions));
            layer = std::min(layer, RunLayer(positions));
        }
        std::printf("%8d %14.3f %14.3f %8.2f\n", count, bare, layer, layer / bare);
    }
    return 0;
}
