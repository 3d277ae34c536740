// The per-object operations of the 2-D world: transform and velocity of a body, its type and properties. While Box2D
// steps, the changes that touch the body are left to the object's tick through its queued flags.
#include "API/Game/objects/Object.h"
#include "API/Game/objects/SameBytes.h"
#include "API/PhysicsBox2D/Physics.h"
#include "API/PhysicsBox2D/PhysicsInternal.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Root/RootEnums.gen.h"

#include <cmath>

namespace PhysicsBox2D {

using namespace detail;

namespace {

// The body's world is locked: the object's tick repeats the request.
bool DeferWhileLocked(b2Body* body, Game::Object& object, Game::Enum_PhysicsQueued flag)
{
    if (!body->GetWorld()->IsLocked())
        return false;
    object.PhysicsQueued = Game::Enum_PhysicsQueued(uint32_t(object.PhysicsQueued) | uint32_t(flag));
    return true;
}

Root::Matrix4x4 ParentMatrix(const Game::Object& object)
{
    return QEN::CheckPointer(object.Parent)->Get_MatrixNest();
}

// The inverse of the matrix a read of a position last took, kept while the next read's matrix is the same bit for bit:
// the bodies of a world mostly sit under one parent, the scene, whose matrix rarely changes, and an inverse costs a
// few hundred instructions on every read of a moving object. An inverse depends on the matrix's bits alone. Per
// thread, as reads of bodies may run side by side.
struct KeptInverse {
    bool known = false;
    Root::Matrix4x4 of;
    Root::Matrix4x4 inverse;
};
thread_local KeptInverse t_keptInverse;

const Root::Matrix4x4& InverseOf(const Root::Matrix4x4& matrix)
{
    KeptInverse& kept = t_keptInverse;
    if (!kept.known || !Game::SameBytes<sizeof(Root::Matrix4x4)>(&matrix, &kept.of)) {
        kept.inverse = matrix.Inverted();
        kept.of = matrix;
        kept.known = true;
    }
    return kept.inverse;
}

// The identity bit for bit, when its inverse is too: then it moves a finite position onto itself, a zero as +0.
bool IsIdentity(const Root::Matrix4x4& matrix)
{
    static const Root::Matrix4x4 identity;
    static const bool invertsToItself = Game::SameBytes<sizeof(Root::Matrix4x4)>(&identity, &InverseOf(identity));
    return invertsToItself && Game::SameBytes<sizeof(Root::Matrix4x4)>(&matrix, &identity);
}

bool AllFinite(const Root::Vector3& v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// The orientation a parent passes on to its children. A parent of no parent of its own (a scene) passes on its own when
// it propagates it and none otherwise, as the walk up the tree finds: read so without the walk, which lists the chain
// of parents in an array of its own on every read of every body under the scene.
Root::Vector4 OrientationNest(Game::Object& parent)
{
    if (!parent.Parent.PtrIfAlive())
        return parent.PropagateOrientation ? parent.Orientation : Root::Vector4();
    return parent.Get_RawOrientationNest();
}

// The orientation a read last gave, with what it was made of: its nest, the object's own orientation, the body's angle
// and the plane. A crowd of bodies mostly reads one and the same (unturned, under the scene), and the answer is a
// function of those bits alone: the next read that brings the same takes it without the quaternions' sums.
struct KeptOrientation {
    bool known = false;
    bool xz = false;
    float angle = 0.0f;
    Root::Vector4 nest;
    Root::Vector4 orientation;
    Root::Vector4 result;
};
thread_local KeptOrientation t_keptOrientation;

Root::Vector4 BodyOrientation(const Root::Vector4& nest, const Root::Vector4& orientation, float angle, bool xz)
{
    KeptOrientation& kept = t_keptOrientation;
    if (kept.known && kept.xz == xz && Game::SameBytes<sizeof(float)>(&kept.angle, &angle)
        && Game::SameBytes<sizeof(Root::Vector4)>(&kept.nest, &nest)
        && Game::SameBytes<sizeof(Root::Vector4)>(&kept.orientation, &orientation))
        return kept.result;
    const Root::Vector4 world = Root::Vector4::MultiplyQuaternion(nest, orientation);
    Root::Vector3 angles = world.AnglesXYZ();
    if (xz)
        angles.Y = -angle;
    else
        angles.Z = angle;
    kept.result = Root::Vector4::MultiplyQuaternion(nest.Inverted(), Root::Vector4::CreateAnglesXYZ(angles));
    kept.nest = nest;
    kept.orientation = orientation;
    kept.angle = angle;
    kept.xz = xz;
    kept.known = true;
    return kept.result;
}

} // namespace

void Physics::Func_SetPosition(ObjectHandle handle, const Root::Vector3& position)
{
    Game::Object& object = *QEN::CheckPointer(handle);
    b2Body* body = BodyOf(object);
    if (!body || DeferWhileLocked(body, object, Game::Enum_PhysicsQueued::E_Position))
        return;
    const Root::Vector3 world = ParentMatrix(object).TransformPosition(position);
    body->SetTransform(ToBox2D(Axis, world), body->GetAngle());
}

Root::Vector3 Physics::Func_GetPosition(ObjectHandle handle)
{
    return ReadPosition(*QEN::CheckPointer(handle));
}

Root::Vector3 Physics::ReadPosition(Game::Object& object)
{
    return PositionOf(BodyOf(object), object);
}

Root::Vector3 Physics::PositionOf(b2Body* body, Game::Object& object)
{
    if (!body)
        return object.Get_RawPosition();
    // Under a prepared identity nest, as a scene's bodies are, and with finite values, both products below move each
    // value onto itself with a zero as +0: the same bits come without them. The culling and the tick read every body
    // of a crowd on every frame.
    if (const Game::Object* up = object.Parent.PtrIfAlive()) {
        if (const Root::Matrix4x4* nest = up->PreparedNest(); nest && IsIdentity(*nest)) {
            const Root::Vector3& raw = object.Get_RawPosition();
            const Root::Vector3 world
                = FromBox2D(Axis, body->GetPosition(), Root::Vector3(raw.X + 0.0f, raw.Y + 0.0f, raw.Z + 0.0f));
            if (AllFinite(raw) && AllFinite(world))
                return Root::Vector3(world.X + 0.0f, world.Y + 0.0f, world.Z + 0.0f);
        }
    }
    const Root::Matrix4x4 parent = ParentMatrix(object);
    Root::Vector3 world = parent.TransformPosition(object.Get_RawPosition());
    world = FromBox2D(Axis, body->GetPosition(), world);
    return InverseOf(parent).TransformPosition(world);
}

void Physics::Func_SetScale(ObjectHandle handle, const Root::Vector3&)
{
    Game::Object& object = *QEN::CheckPointer(handle);
    b2Body* body = BodyOf(object);
    if (!body || DeferWhileLocked(body, object, Game::Enum_PhysicsQueued::E_Scale))
        return;
    Func_RegisterObject(handle);
}

Root::Vector3 Physics::Func_GetScale(ObjectHandle handle)
{
    return QEN::CheckPointer(handle)->Get_Scale();
}

void Physics::Func_SetOrientation(ObjectHandle handle, const Root::Vector4& orientation)
{
    Game::Object& object = *QEN::CheckPointer(handle);
    b2Body* body = BodyOf(object);
    if (!body || DeferWhileLocked(body, object, Game::Enum_PhysicsQueued::E_Orientation))
        return;
    const Root::Vector4 world = ParentMatrix(object).TransformQuaternion(orientation);
    body->SetTransform(body->GetPosition(), PlanarAngle(Axis, world));
}

Root::Vector4 Physics::Func_GetOrientation(ObjectHandle handle)
{
    return ReadOrientation(*QEN::CheckPointer(handle));
}

Root::Vector4 Physics::ReadOrientation(Game::Object& object)
{
    return OrientationOf(BodyOf(object), object);
}

Root::Vector4 Physics::OrientationOf(b2Body* body, Game::Object& object)
{
    if (!body)
        return object.Get_RawOrientation();
    // A read runs nothing: a live parent needs no reference for it, and the tick and the culling read every body of a
    // crowd on every frame. A gone one is reported as before.
    Game::Object* up = object.Parent.PtrIfAlive();
    const Root::Vector4 nest = OrientationNest(up ? *up : *QEN::CheckPointer(object.Parent));
    return BodyOrientation(nest, object.Get_RawOrientation(), body->GetAngle(), IsXZ(Axis));
}

void Physics::ReadPlace(Game::Object& object, Root::Vector3& position, Root::Vector4& orientation)
{
    // A read moves nothing in the world: the body found for the place is the one for the turn.
    b2Body* body = BodyOf(object);
    position = PositionOf(body, object);
    orientation = OrientationOf(body, object);
}

void Physics::Func_SetVelocity(ObjectHandle handle, const Root::Vector3& velocity)
{
    Game::Object& object = *QEN::CheckPointer(handle);
    // Box2D takes a velocity also while it steps.
    if (b2Body* body = BodyOf(object))
        body->SetLinearVelocity(ToBox2D(Axis, velocity));
}

Root::Vector3 Physics::Func_GetVelocity(ObjectHandle handle)
{
    Game::Object& object = *QEN::CheckPointer(handle);
    b2Body* body = BodyOf(object);
    if (!body)
        return object.Get_RawVelocity();
    return FromBox2D(Axis, body->GetLinearVelocity(), object.Get_RawVelocity());
}

void Physics::Func_SetAngularVelocity(ObjectHandle handle, const Root::Vector3& velocity)
{
    Game::Object& object = *QEN::CheckPointer(handle);
    b2Body* body = BodyOf(object);
    if (!body || DeferWhileLocked(body, object, Game::Enum_PhysicsQueued::E_AngularVelocity))
        return;
    body->SetAngularVelocity(Finite(IsXZ(Axis) ? velocity.Y : velocity.Z));
}

Root::Vector3 Physics::Func_GetAngularVelocity(ObjectHandle handle)
{
    Game::Object& object = *QEN::CheckPointer(handle);
    b2Body* body = BodyOf(object);
    Root::Vector3 velocity = object.Get_RawAngularVelocity();
    if (!body)
        return velocity;
    if (IsXZ(Axis))
        velocity.Y = body->GetAngularVelocity();
    else
        velocity.Z = body->GetAngularVelocity();
    return velocity;
}

void Physics::Func_SetPhysicsType(ObjectHandle handle, Game::Enum_PhysicsType type)
{
    Game::Object& object = *QEN::CheckPointer(handle);
    b2Body* body = BodyOf(object);
    if (!body) {
        Func_RegisterObject(handle);
        return;
    }
    if (DeferWhileLocked(body, object, Game::Enum_PhysicsQueued::E_PhysicsType))
        return;
    if (type == Game::Enum_PhysicsType::E_Disabled) {
        body->SetEnabled(false);
        return;
    }
    body->SetType(BodyTypeOf(type));
    body->SetEnabled(true);
    GiveUnitMass(body);
}

void Physics::Func_SetPhysicsProperty(Game::Enum_PhysicsQueued property, ObjectHandle handle)
{
    Game::Object& object = *QEN::CheckPointer(handle);
    b2Body* body = BodyOf(object);
    if (!body || DeferWhileLocked(body, object, property))
        return;
    using Queued = Game::Enum_PhysicsQueued;
    auto eachFixture = [body](auto&& change) {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            change(*fixture);
    };
    switch (property) {
    case Queued::E_PhysicsDensity:
        eachFixture([&](b2Fixture& fixture) { fixture.SetDensity(NonNegative(object.PhysicsDensity)); });
        break;
    case Queued::E_PhysicsFriction:
        eachFixture([&](b2Fixture& fixture) { fixture.SetFriction(NonNegative(object.PhysicsFriction)); });
        break;
    case Queued::E_PhysicsRestitution:
        eachFixture([&](b2Fixture& fixture) { fixture.SetRestitution(NonNegative(object.PhysicsRestitution)); });
        break;
    case Queued::E_PhysicsVelocityDamping:
        body->SetLinearDamping(NonNegative(object.PhysicsVelocityDamping));
        break;
    case Queued::E_PhysicsRotationDamping:
        body->SetAngularDamping(NonNegative(object.PhysicsRotationDamping));
        break;
    case Queued::E_PhysicsSolid:
        eachFixture([&](b2Fixture& fixture) { fixture.SetSensor(!object.PhysicsSolid); });
        break;
    case Queued::E_PhysicsRotate:
        body->SetFixedRotation(FixedRotation(Axis, object.PhysicsRotate));
        break;
    case Queued::E_PhysicsSweep:
        body->SetBullet(object.PhysicsSweep);
        break;
    case Queued::E_PhysicsSleep:
        body->SetSleepingAllowed(object.PhysicsSleep);
        break;
    case Queued::E_PhysicsGravityFactor:
        body->SetGravityScale(Finite(object.PhysicsGravityFactor));
        break;
    case Queued::E_PhysicsInertiaMultiplier:
    case Queued::E_PhysicsTranslate:
    case Queued::E_PhysicsMaximumVelocity:
    case Queued::E_PhysicsMaximumRotation:
        break;
    default:
        Func_RegisterObject(handle);
        break;
    }
}

void Physics::Func_Move(ObjectHandle, const Root::Vector3&, const Root::Vector4&, float)
{
    QEN::LogWarning("Box2D does not have Move implemented yet!");
}

} // namespace PhysicsBox2D
