// Benchmark, not a test: falling cubes as Game objects with box shapes in a scene stepped by the PhysicsJolt world,
// against the same cubes in a bare Bullet world, in the same run.
#include "API/Game/objects/Object.h"
#include "API/Game/scene/Scene.h"
#include "API/PhysicsJolt/Physics.h"
#include "API/Root/system/SystemInfo.h"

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

// Processor time of this process, which other work on the machine disturbs less than wall time.
double Milliseconds()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

constexpr int kSteps = 300;
constexpr float kStep = 1.0f / 60.0f;

// Cube centres on a seeded, slightly jittered grid above the ground; the same for both worlds.
std::vector<Root::Vector3> Grid(int count)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
    const int side = int(std::ceil(std::sqrt(count / 10.0)));
    std::vector<Root::Vector3> positions;
    for (int i = 0; i < count; ++i) {
        const int x = i % side, z = (i / side) % side, y = i / (side * side);
        positions.emplace_back((x - side / 2) * 1.5f + jitter(random), 1 + y * 1.5f + jitter(random),
            (z - side / 2) * 1.5f + jitter(random));
    }
    return positions;
}

QEN::StrongPtr<Game::Object> Cube(
    const QEN::StrongPtr<Game::Object>& parent, const Root::Vector3& position, const Root::Vector3& size)
{
    QEN::StrongPtr<Game::Object> object = Game::Object::Func__New();
    object->Parent = parent;
    object->Position = position;
    object->BoundingBox = Root::Box(-size.X / 2, -size.Y / 2, -size.Z / 2, size.X, size.Y, size.Z);
    object->PhysicsFriction = 0.2f;
    object->PhysicsDensity = 1000;
    return object;
}

double RunWorld(const std::vector<Root::Vector3>& positions)
{
    QEN::StrongPtr<Game::Scene> scene = Game::Scene::Func__New();
    QEN::StrongPtr<PhysicsJolt::Physics> world = PhysicsJolt::Physics::Func__New();
    world->Scene = scene;
    scene->Physics = world;
    std::vector<QEN::StrongPtr<Game::Object>> objects;
    QEN::StrongPtr<Game::Object> ground = Cube(scene, Root::Vector3(0, -1, 0), Root::Vector3(200, 2, 200));
    ground->PhysicsType = Game::Enum_PhysicsType::E_Static;
    objects.push_back(ground);
    for (const Root::Vector3& position : positions)
        objects.push_back(Cube(scene, position, Root::Vector3(1, 1, 1)));
    for (const QEN::StrongPtr<Game::Object>& object : objects)
        world->Func_RegisterObject(object);
    Root::SystemInfo::TickInterval = kStep;
    const double start = Milliseconds();
    for (int i = 0; i < kSteps; ++i) {
        // Exactly one update a step, whatever the rounding of the accumulated time.
        world->Time = 0.0001f;
        world->Func_Step();
    }
    const double perStep = (Milliseconds() - start) / kSteps;
    scene->Physics = nullptr;
    return perStep;
}

double RunBare(const std::vector<Root::Vector3>& positions)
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
    for (const Root::Vector3& position : positions) {
        btRigidBody::btRigidBodyConstructionInfo info(1000, nullptr, &cube, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(position.X, position.Y, position.Z));
        info.m_friction = 0.2f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
    }
    for (auto& body : bodies)
        world.addRigidBody(body.get());
    const double start = Milliseconds();
    for (int i = 0; i < kSteps; ++i)
        world.stepSimulation(kStep, 0, kStep);
    const double perStep = (Milliseconds() - start) / kSteps;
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
    // The first world prepares the library, whose friction combination then holds for every Bullet world of the
    // process, so both runs combine materials alike.
    RunWorld(Grid(1));
    std::printf("%8s %14s %14s %8s\n", "cubes", "bare ms/step", "world ms/step", "ratio");
    for (int count : counts) {
        const std::vector<Root::Vector3> positions = Grid(count);
        // Best of three alternating runs, against other work on the machine.
        double bare = 1e30, world = 1e30;
        for (int run = 0; run < 3; ++run) {
            bare = std::min(bare, RunBare(positions));
            world = std::min(world, RunWorld(positions));
        }
        std::printf("%8d %14.3f %14.3f %8.2f\n", count, bare, world, world / bare);
    }
    return 0;
}
