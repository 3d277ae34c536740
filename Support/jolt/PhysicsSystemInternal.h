// The Bullet world behind a physics system, its pair filter and the contact bookkeeping between steps.
#pragma once

#include "Support/jolt/BodyInternal.h"
#include "Support/jolt/ContactListener.h"
#include "Support/jolt/JobSystem.h"
#include "Support/jolt/PhysicsSystem.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <functional>
#include <vector>

namespace Support::Jolt::detail {

// Jolt's documented defaults: contacts are pushed apart by this fraction of their depth a step, and are made this far
// before bodies touch.
constexpr float cBaumgarte = 0.2f;
// Position steps an update takes after its velocity steps.
constexpr int cPositionSteps = 2;
constexpr float cSpeculativeContactDistance = 0.02f;
// Bullet's solver pushes every resting contact out to its slop, where Jolt's bodies stop where they touch and settle
// anywhere from there to Jolt's penetration slop (0.02 m): Bullet's slop is set where Jolt's resting contacts lie on
// average.
constexpr float cRestingDepth = 0.005f;
// A body may sleep once its points have kept within a sphere of this speed, in m/s, times this time, in s, for that
// time (done by hand: Bullet tests the speeds of the centre of mass only).
constexpr float cPointVelocitySleepThreshold = 0.03f;
constexpr float cTimeBeforeSleep = 0.5f;
// Bodies that one job of a per-body pass takes: a body's part of a pass is a few hundred operations, and handing a
// job to a worker costs about as much as a thousand bodies' parts.
constexpr uint cBodiesPerJob = 1024;

inline Body* BodyOf(const btCollisionObject* object)
{
    return static_cast<Body*>(object->getUserPointer());
}

// The order in which the listener sees a pair: larger motion type first, then lower ID.
inline bool ComesFirst(const Body& a, const Body& b)
{
    if (a.GetMotionType() != b.GetMotionType())
        return a.GetMotionType() > b.GetMotionType();
    return a.GetID() < b.GetID();
}

// What the contact report needs of a body, kept in Bullet's own object: reading it there touches no other memory.
struct BodyTag {
    uint32 id = 0;
    EMotionType motionType = EMotionType::Static;
    bool fromCompound = false;

    static BodyTag Of(const btCollisionObject* object)
    {
        int flags = object->getUserIndex2();
        return { uint32(object->getUserIndex()), EMotionType(flags & 0xff), (flags & 0x100) != 0 };
    }
    // The same order as ComesFirst.
    bool ComesBefore(const BodyTag& other) const
    {
        return motionType != other.motionType ? motionType > other.motionType : id < other.id;
    }
};

// Two boxes meet through Bullet's box test, which finds their whole manifold once they touch; apart, they meet as
// Jolt's boxes, rounded by their convex radius, at their nearest points within the distance at which contacts are
// made, so that a box is slowed before it strikes another.
class SpeculativeBoxPair final : public btActivatingCollisionAlgorithm {
public:
    SpeculativeBoxPair(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* box0,
        const btCollisionObjectWrapper* box1);
    ~SpeculativeBoxPair() override;
    void processCollision(const btCollisionObjectWrapper* box0, const btCollisionObjectWrapper* box1,
        const btDispatcherInfo& dispatchInfo, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(
        btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override
    {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (m_Manifold != nullptr)
            manifolds.push_back(m_Manifold);
    }

    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
            const btCollisionObjectWrapper* box0, const btCollisionObjectWrapper* box1) override;
    };

private:
    btPersistentManifold* m_Manifold = nullptr;
};

// Jolt's islands: bodies join one through the contacts between them, not through overlapping bounds.
class ContactIslands final : public btSimulationIslandManager {
public:
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
};

// Bullet's world with the islands above.
class IslandWorld final : public btDiscreteDynamicsWorld {
public:
    IslandWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
        btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration)
    {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
        m_islandManager = new (btAlignedAlloc(sizeof(ContactIslands), 16)) ContactIslands;
    }
};

// Asks the program's filters about each new broad-phase pair, from the side of the moving body.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsSystem& system)
        : m_System(system)
    {
    }
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    const PhysicsSystem& m_System;
};

// A sub-shape contact. The first four fields identify it, lower body ID first, ordered by body pair so that
// the touching pairs come out sorted; the rest says where it was seen and in which order the listener gets the
// bodies.
struct ContactKey {
    uint32 lowBody = 0;
    uint32 lowSubShape = 0;
    uint32 highBody = 0;
    uint32 highSubShape = 0;
    bool highFirst = false;
    int manifold = -1;

    uint64 BodyPair() const { return (uint64(lowBody) << 32) | highBody; }
    uint64 SubShapes() const { return (uint64(lowSubShape) << 32) | highSubShape; }
    bool operator<(const ContactKey& other) const
    {
        return BodyPair() < other.BodyPair() || (BodyPair() == other.BodyPair() && SubShapes() < other.SubShapes());
    }
    bool SameAs(const ContactKey& other) const
    {
        return BodyPair() == other.BodyPair() && SubShapes() == other.SubShapes();
    }
};

struct World {
    explicit World(PhysicsSystem& system);
    ~World();

    // One Bullet step of deltaTime followed by the contact report.
    void Step(float deltaTime);
    // Runs pass(rigid body, body) for every body that is not static, split into jobs for the job system.
    void EachMovingBody(const std::function<void(btRigidBody&, Body&)>& pass);
    void ReportContacts();
    void MakeManifold(const ContactKey& key, const Body& body1, ContactManifold& out) const;
    // Bullet gives the child index of a compound leaf, -1 for a body that is a single shape.
    static SubShapeID SubShapeOf(const BodyTag& body, int index);
    // Writes the body's tag into its Bullet object; again whenever its motion type changes.
    static void StoreTag(Body& body);
    static void PreTick(btDynamicsWorld* world, btScalar deltaTime);
    static void PostTick(btDynamicsWorld* world, btScalar deltaTime);
    // Gravity, then damping as v * max(0, 1 - c dt), then the speed limits and the locked axes.
    static void StepVelocities(btRigidBody& rigid, const Body& body, Vec3Arg gravity, float deltaTime);
    // Bullet does not move kinematic bodies itself: they advance by their velocities after the step.
    static void AdvanceKinematic(btRigidBody& rigid, const Body& body, float deltaTime);
    // Jolt's sleep test of a dynamic body: it may sleep once each of its three sleep test points has stayed within a
    // sphere of the threshold speed times the time before sleep, for that time; Bullet is told when it may.
    static void TestSleep(btRigidBody& rigid, Body& body, float deltaTime);
    static void RestartSleepTest(Body& body, const Vec3 (&points)[3]);

    PhysicsSystem& system;
    // The update's job system; null outside an update, or when it was given none.
    JobSystem* jobs = nullptr;
    btDefaultCollisionConfiguration configuration;
    // Before the dispatcher, which keeps a pointer to it.
    SpeculativeBoxPair::CreateFunc boxPairs;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Before the world, so that it outlives the world's pair cache that points at it.
    PairFilter filter;
    IslandWorld world;

    // Body table: a slot per index, with the sequence number its next body gets.
    std::vector<Body*> bodies;
    std::vector<uint8> sequences;
    std::vector<uint32> freeIndices;
    uint bodyCount = 0;

    // Sorted contacts and touching body pairs of the last step, and scratch for the step being reported.
    std::vector<ContactKey> keys;
    std::vector<ContactKey> currentKeys;
    std::vector<uint64> bodyPairs;
    std::vector<uint64> currentBodyPairs;
};

} // namespace Support::Jolt::detail
