// The physics system: limits, filters, the stepped update and body look-up.
#include "Support/jolt/PhysicsSystem.h"

#include "Support/jolt/PhysicsSystemInternal.h"

#include <algorithm>
#include <cmath>

namespace Support::Jolt {

namespace {

// Bullet combines materials, and finds how near contacts are made, through process-wide settings; these are the
// combinations and the distance the layer promises.
btScalar CombineFriction(const btCollisionObject* body0, const btCollisionObject* body1)
{
    return std::sqrt(body0->getFriction() * body1->getFriction());
}

btScalar CombineRestitution(const btCollisionObject* body0, const btCollisionObject* body1)
{
    return std::max(body0->getRestitution(), body1->getRestitution());
}

} // namespace

PhysicsSystem::PhysicsSystem()
    : m_BodyInterface(*this)
    , m_World(std::make_unique<detail::World>(*this))
{
    gCalculateCombinedFrictionCallback = CombineFriction;
    gCalculateCombinedRestitutionCallback = CombineRestitution;
    gContactBreakingThreshold = detail::cSpeculativeContactDistance;
}

PhysicsSystem::~PhysicsSystem()
{
    for (Body* body : m_World->bodies) {
        if (body == nullptr)
            continue;
        if (body->m_InBroadPhase)
            m_World->world.removeRigidBody(body->m_Bullet->rigidBody.get());
        delete body;
    }
}

void PhysicsSystem::Init(uint maxBodies, uint numBodyMutexes, uint maxBodyPairs, uint maxContactConstraints,
    const BroadPhaseLayerInterface& broadPhaseLayerInterface,
    const ObjectVsBroadPhaseLayerFilter& objectVsBroadPhaseLayerFilter,
    const ObjectLayerPairFilter& objectLayerPairFilter)
{
    // Indices stay below the largest one, so that no ID can equal the invalid one.
    m_MaxBodies = std::min<uint>(maxBodies, BodyID::cMaxBodyIndex);
    m_MaxBodyPairs = maxBodyPairs;
    m_MaxContactConstraints = maxContactConstraints;
    m_BroadPhaseLayerInterface = &broadPhaseLayerInterface;
    m_ObjectVsBroadPhaseLayerFilter = &objectVsBroadPhaseLayerFilter;
    m_ObjectLayerPairFilter = &objectLayerPairFilter;
}

void PhysicsSystem::SetGravity(Vec3Arg gravity)
{
    if (gravity.IsNaN()) {
        Trace("Jolt: SetGravity: the value is not a number");
        return;
    }
    m_Gravity = gravity;
}

uint PhysicsSystem::GetNumBodies() const
{
    return m_World->bodyCount;
}

EPhysicsUpdateError PhysicsSystem::Update(float deltaTime, int collisionSteps, TempAllocator*, JobSystem* jobSystem)
{
    if (m_Updating) {
        Trace("Jolt: Update called from inside an update");
        return EPhysicsUpdateError::None;
    }
    if (!(deltaTime > 0))
        return EPhysicsUpdateError::None;
    if (collisionSteps < 1) {
        Trace("Jolt: Update needs at least one collision step, got %d", collisionSteps);
        collisionSteps = 1;
    }
    m_Updating = true;
    m_World->jobs = jobSystem;
    float step = deltaTime / float(collisionSteps);
    for (int i = 0; i < collisionSteps; ++i)
        m_World->Step(step);
    m_World->jobs = nullptr;
    m_Updating = false;
    return EPhysicsUpdateError::None;
}

bool PhysicsSystem::WereBodiesInContact(const BodyID& body1, const BodyID& body2) const
{
    uint32 a = body1.GetIndexAndSequenceNumber(), b = body2.GetIndexAndSequenceNumber();
    uint64 pair = a < b ? (uint64(a) << 32) | b : (uint64(b) << 32) | a;
    return std::binary_search(m_World->bodyPairs.begin(), m_World->bodyPairs.end(), pair);
}

Body* PhysicsSystem::FindBody(const BodyID& bodyID) const
{
    if (bodyID.IsInvalid() || bodyID.GetIndex() >= m_World->bodies.size())
        return nullptr;
    Body* body = m_World->bodies[bodyID.GetIndex()];
    return body != nullptr && body->GetID() == bodyID ? body : nullptr;
}

void PhysicsSystem::ReAddBody(Body& body)
{
    if (!body.m_InBroadPhase)
        return;
    btRigidBody* rigid = body.m_Bullet->rigidBody.get();
    m_World->world.removeRigidBody(rigid);
    m_World->world.addRigidBody(rigid);
}

bool PhysicsSystem::RefuseDuringUpdate(const char* operation) const
{
    if (m_Updating)
        Trace("Jolt: %s is not allowed inside an update", operation);
    return m_Updating;
}

} // namespace Support::Jolt
