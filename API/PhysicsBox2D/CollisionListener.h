// PhysicsBox2D::CollisionListener: reports the contacts of one world to its scene and keeps the off-plane limits of
// the bodies that touch in the plane.
#pragma once

#include <box2d/b2_world_callbacks.h>

namespace PhysicsBox2D {

class Physics;

class CollisionListener : public b2ContactListener {
public:
    // The world owns its listener, so the reference never outlives it.
    explicit CollisionListener(Physics& world)
        : m_World(world)
    {
    }

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override { }

private:
    Physics& m_World;
};

} // namespace PhysicsBox2D
