// PhysicsJolt::CollisionListener: turns the library's sub-shape contacts into one start and one end per touching
// body pair and hands them to the world's CollisionEvent.
#pragma once

#include "Base/Ptr.h"
#include "Support/jolt/ContactListener.h"

namespace PhysicsJolt {

class Physics;

class CollisionListener final : public Support::Jolt::ContactListener {
public:
    explicit CollisionListener(const QEN::WeakPtr<Physics>& world)
        : m_World(world)
    {
    }

    // May run on the library's worker threads: they read user data and queue under the scene's lock only.
    void OnContactAdded(const Support::Jolt::Body& body1, const Support::Jolt::Body& body2,
        const Support::Jolt::ContactManifold& manifold, Support::Jolt::ContactSettings& settings) override;
    void OnContactRemoved(const Support::Jolt::SubShapeIDPair& subShapePair) override;

private:
    QEN::WeakPtr<Physics> m_World;
};

} // namespace PhysicsJolt
