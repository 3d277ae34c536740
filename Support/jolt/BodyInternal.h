// What a body keeps of Bullet, shared by the layer's own sources only.
#pragma once

#include "Support/jolt/Body.h"
#include "Support/jolt/ShapeSettings.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

namespace Support::Jolt::detail {

inline btVector3 ToBullet(Vec3Arg v)
{
    return btVector3(v.GetX(), v.GetY(), v.GetZ());
}

inline Vec3 FromBullet(const btVector3& v)
{
    return Vec3(v.x(), v.y(), v.z());
}

inline btQuaternion ToBullet(QuatArg q)
{
    return btQuaternion(q.GetX(), q.GetY(), q.GetZ(), q.GetW());
}

inline Quat FromBullet(const btQuaternion& q)
{
    return Quat(q.x(), q.y(), q.z(), q.w());
}

inline btTransform ToBullet(QuatArg rotation, Vec3Arg position)
{
    return btTransform(ToBullet(rotation), ToBullet(position));
}

// A leaf shape as the debug renderer draws it, placed relative to the body's origin.
struct DrawnShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 halfExtent = Vec3::sZero();
    float radius = 0;
    float halfHeight = 0;
    Vec3 position = Vec3::sZero();
    Quat rotation = Quat::sIdentity();
};

struct BodyBullet {
    // The leaf shapes, then the compound when there is one.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    btCollisionShape* root = nullptr;
    // A single child is used as the body's shape directly, but still reports child index 0.
    bool fromCompound = false;
    // Bullet's body frame is the principal frame at the centre of mass; this takes the origin's frame to it.
    btTransform principal = btTransform::getIdentity();
    float mass = 0;
    btVector3 inertia = btVector3(0, 0, 0);
    // Of the smallest leaf, for continuous collision.
    float smallestExtent = 0;
    std::vector<DrawnShape> drawn;
    // Besides the centre of mass, the points whose movement decides whether the body may sleep, in its
    // centre-of-mass frame: the centre moved by half the length of each of the two longest axes of the body's bounds
    // along that axis of the body, as Jolt's sleep test points are.
    btVector3 sleepOffsets[2] = { btVector3(0, 0, 0), btVector3(0, 0, 0) };
    std::unique_ptr<btRigidBody> rigidBody;
};

// Builds the Bullet shapes and the mass properties; false with a reason when the settings cannot be built.
bool BuildBodyShape(const ShapeSettings* settings, float inertiaMultiplier, BodyBullet& out, std::string& error);

// The body's three sleep test points in the world: its centre of mass and the two of sleepOffsets.
void SleepTestPoints(const btRigidBody& body, const BodyBullet& bullet, Vec3 (&points)[3]);

// Volume of a leaf shape as its mass is computed.
float ShapeVolume(const DrawnShape& shape);

} // namespace Support::Jolt::detail
