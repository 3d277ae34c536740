// The physics world: bodies, gravity, the fixed-step update with its contact reports, and debug drawing.
#pragma once

#include "Support/jolt/BodyInterface.h"
#include "Support/jolt/BodyManager.h"
#include "Support/jolt/Layers.h"

#include <memory>

namespace Support::Jolt {

class Body;
class ContactListener;
class DebugRenderer;
class JobSystem;
class TempAllocator;

namespace detail {
class PairFilter;
struct World;
} // namespace detail

enum class EPhysicsUpdateError : uint32 {
    None = 0,
    ManifoldCacheFull = 1 << 0,
    BodyPairCacheFull = 1 << 1,
    ContactConstraintsFull = 1 << 2,
};

class PhysicsSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem();
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The system keeps the three filter objects, which must outlive it. The pair and constraint limits are
    // kept but not enforced: Bullet has none.
    void Init(uint maxBodies, uint numBodyMutexes, uint maxBodyPairs, uint maxContactConstraints,
        const BroadPhaseLayerInterface& broadPhaseLayerInterface,
        const ObjectVsBroadPhaseLayerFilter& objectVsBroadPhaseLayerFilter,
        const ObjectLayerPairFilter& objectLayerPairFilter);
    uint GetMaxBodies() const { return m_MaxBodies; }
    uint GetMaxBodyPairs() const { return m_MaxBodyPairs; }
    uint GetMaxContactConstraints() const { return m_MaxContactConstraints; }
    uint GetNumBodies() const;

    void SetBodyActivationListener(BodyActivationListener* listener) { m_ActivationListener = listener; }
    BodyActivationListener* GetBodyActivationListener() const { return m_ActivationListener; }
    void SetContactListener(ContactListener* listener) { m_ContactListener = listener; }
    ContactListener* GetContactListener() const { return m_ContactListener; }

    // A gravity that is not a number is refused.
    void SetGravity(Vec3Arg gravity);
    Vec3 GetGravity() const { return m_Gravity; }

    // Advances by deltaTime in collisionSteps equal Bullet steps, reporting contacts after each. The job system's
    // workers share the per-body passes of each step; every callback runs on the calling thread.
    EPhysicsUpdateError Update(float deltaTime, int collisionSteps, TempAllocator* tempAllocator, JobSystem* jobSystem);

    // One object here: there are no other threads to lock against.
    BodyInterface& GetBodyInterface() { return m_BodyInterface; }
    BodyInterface& GetBodyInterfaceNoLock() { return m_BodyInterface; }

    // Whether the two bodies touched in the last step (inside OnContactAdded: in the step before).
    bool WereBodiesInContact(const BodyID& body1, const BodyID& body2) const;

    void DrawBodies(
        const BodyManager::DrawSettings& settings, DebugRenderer* renderer, const BodyDrawFilter* bodyFilter = nullptr);

private:
    friend class BodyInterface;
    friend class detail::PairFilter;
    friend struct detail::World;

    Body* FindBody(const BodyID& bodyID) const;
    // Bullet keeps a body's filter group and pairs from when it was added: changes re-add it.
    void ReAddBody(Body& body);
    bool RefuseDuringUpdate(const char* operation) const;

    BodyInterface m_BodyInterface;
    std::unique_ptr<detail::World> m_World;
    uint m_MaxBodies = 0;
    uint m_MaxBodyPairs = 0;
    uint m_MaxContactConstraints = 0;
    const BroadPhaseLayerInterface* m_BroadPhaseLayerInterface = nullptr;
    const ObjectVsBroadPhaseLayerFilter* m_ObjectVsBroadPhaseLayerFilter = nullptr;
    const ObjectLayerPairFilter* m_ObjectLayerPairFilter = nullptr;
    BodyActivationListener* m_ActivationListener = nullptr;
    ContactListener* m_ContactListener = nullptr;
    Vec3 m_Gravity = Vec3(0, -9.81f, 0);
    bool m_Updating = false;
};

} // namespace Support::Jolt
