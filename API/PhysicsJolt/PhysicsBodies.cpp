// Body registration: an object's shapes become a static compound, its transform and physics properties the body's
// settings; unregistration removes and destroys the body with its link record.
#include "API/Game/objects/Object.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/scene/Scene.h"
#include "API/PhysicsJolt/BodyUserData.h"
#include "API/PhysicsJolt/Physics.h"
#include "API/PhysicsJolt/PhysicsInternal.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"

#include "Base/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace PhysicsJolt {

namespace {

// Smallest half extent, radius and density accepted here. It is also the margin that keeps a box's
// corner radius below its half extent.
constexpr float kSmallest = 1.0e-6f;

// Prints six decimals, so a rejected size of 0.0000004 shows up in the log as 0.000000.
String FormatFloat(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    return buffer;
}

// Missing type information counts as no match: while gAPI is null, or when the name is not found,
// the answer is false.
bool IsA(const QEN::Abstract& object, const char* uri)
{
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(object.GetType(false));
    QEN::StrongPtr<Root::APINode> base = QEN::gAPI ? QEN::gAPI->Find(uri) : nullptr;
    return type && base && type->Func_IsA(base);
}

// Bits 1, 2 and 4 stand for X, Y and Z in both masks: translate 3 with rotate 4 allows movement
// along X and Y and turning about Z. With none of these bits set the result is None, which
// Func_RegisterObject turns into a static body.
JPH::EAllowedDOFs AllowedDOFsOf(const Game::Object& object)
{
    JPH::EAllowedDOFs allowed = JPH::EAllowedDOFs::None;
    const int32_t translate = object.PhysicsTranslate;
    const int32_t rotate = object.PhysicsRotate;
    if (translate & 1)
        allowed |= JPH::EAllowedDOFs::TranslationX;
    if (translate & 2)
        allowed |= JPH::EAllowedDOFs::TranslationY;
    if (translate & 4)
        allowed |= JPH::EAllowedDOFs::TranslationZ;
    if (rotate & 1)
        allowed |= JPH::EAllowedDOFs::RotationX;
    if (rotate & 2)
        allowed |= JPH::EAllowedDOFs::RotationY;
    if (rotate & 4)
        allowed |= JPH::EAllowedDOFs::RotationZ;
    return allowed;
}

void AddBox(JPH::StaticCompoundShapeSettings& compound, const Game::PhysicsShape& entry, const Game::ShapeBox& box,
    const Root::Vector3& scale, float density, bool verbose)
{
    using V = Root::Vector3;
    // Offset and box centre are added and scaled first, then turned by the entry's orientation, so
    // the scale works along the axes from before that turn. Offset (1, 0, 0) at scale 2 becomes
    // (2, 0, 0) and is then turned.
    const V center = entry.Orientation.TransformPosition(V::Multiply(V::Add(entry.Offset, box.Get_Center()), scale));
    const V half = V::Multiply(V::Divide(box.Get_Size(), 2.0f), scale);
    const float smallest = std::fmin(half.X, std::fmin(half.Y, half.Z));
    // The negated comparison is also true for NaN, so a size that is not a number is dropped like
    // one that is too small.
    if (!(smallest > kSmallest)) {
        if (verbose)
            QEN::LogWarning("Box size is too small: " + FormatFloat(smallest));
        return;
    }
    float radius = std::isnan(box.CornerRadius) ? 0.0f : box.CornerRadius;
    // Jolt needs a convex radius no larger than the smallest half extent. The check above keeps
    // the upper bound positive, as std::clamp requires. With a smallest half extent of 0.5, a
    // corner radius of 2 becomes 0.499999.
    radius = std::clamp(radius, 0.0f, smallest - kSmallest);
    auto* settings = new JPH::BoxShapeSettings(ToJoltVec3(half), radius);
    settings->SetDensity(density);
    const Root::Vector4 rotation = Root::Vector4::MultiplyQuaternion(entry.Orientation, box.Get_AxisOrientation());
    // The settings are reference counted and the compound's entry takes the reference, so nothing
    // here deletes them.
    compound.AddShape(ToJoltVec3(center), ToJoltQuat(rotation), settings, 0);
}

void AddCapsule(JPH::StaticCompoundShapeSettings& compound, const Game::PhysicsShape& entry,
    const Game::ShapeCapsule& capsule, const Root::Vector3& scale, float density, bool verbose)
{
    using V = Root::Vector3;
    // A capsule's cross-section has to stay round, so the three scale factors are averaged: scale
    // (1, 2, 3) with diameter 1 gives a radius of 2 * 1 * 0.5 = 1.
    const float radius = (scale.X + scale.Y + scale.Z) / 3.0f * capsule.Get_Diameter() * 0.5f;
    if (!(radius > kSmallest)) {
        if (verbose)
            QEN::LogWarning("Sphere radius is too small: " + FormatFloat(radius));
        return;
    }
    const V& a = capsule.Get_PointA();
    const V& b = capsule.Get_PointB();
    const V middle = V::Divide(V::Add(a, b), 2.0f);
    const V center = entry.Orientation.TransformPosition(V::Multiply(V::Add(entry.Offset, middle), scale));
    const JPH::Vec3 axis = ToJoltVec3(V::Subtract(b, a));
    // Two equal points have no axis: such a capsule is the sphere at that point.
    if (capsule.Sphere || axis.LengthSq() == 0.0f) {
        // When the sphere flag is set and the points differ, the sphere sits midway between them.
        // It has no axis, so the entry's orientation is enough.
        auto* settings = new JPH::SphereShapeSettings(radius);
        settings->SetDensity(density);
        compound.AddShape(ToJoltVec3(center), ToJoltQuat(entry.Orientation), settings, 0);
        return;
    }
    auto* settings = new JPH::CapsuleShapeSettings(V::Distance(a, b) / 2.0f, radius);
    settings->SetDensity(density);
    // Jolt's capsules stand along Y, so this turn brings Y onto the line between the points before
    // the entry's orientation applies. Normalizing needs a nonzero length, which the branch above
    // has ensured.
    const JPH::Quat turn = JPH::Quat::sFromTo(JPH::Vec3::sAxisY(), axis.Normalized());
    compound.AddShape(ToJoltVec3(center), ToJoltQuat(entry.Orientation) * turn, settings, 0);
}

} // namespace

Root::Vector4 MaskOrientation(const Root::Vector4& orientation, int32_t axes)
{
    // Returning early spares the full set a trip through angles and back, which could alter the
    // quaternion by rounding.
    if (axes == 7)
        return orientation;
    // Angles outside the set are zeroed and the rest rebuilt: set 4 with angles (10, 20, 30)
    // leaves (0, 0, 30), and set 0 leaves no rotation.
    Root::Vector3 angles = orientation.AnglesXYZ();
    if (!(axes & 1))
        angles.X = 0;
    if (!(axes & 2))
        angles.Y = 0;
    if (!(axes & 4))
        angles.Z = 0;
    return Root::Vector4::CreateAnglesXYZ(angles);
}

JPH::Vec3 ClampVelocity(const JPH::Vec3& velocity, float maximum, bool atLimit)
{
    const float lengthSquared = velocity.LengthSq();
    const float limitSquared = maximum * maximum;
    const bool over = atLimit ? lengthSquared >= limitSquared : lengthSquared > limitSquared;
    // The zero test matters when the maximum is 0 and atLimit is true: a zero velocity then counts
    // as over, and the division below would be by zero.
    if (!over || lengthSquared == 0.0f)
        return velocity;
    // The factor just under one leaves room for rounding. Velocity (3, 4, 0) with maximum 2 has
    // length 5 and becomes about (1.2, 1.6, 0).
    return velocity / std::sqrt(lengthSquared) * (0.9999999f * maximum);
}

Root::Vector3 MatrixScale(const Root::Matrix4x4& m)
{
    // Square roots drop the sign, so a mirrored axis comes out with a positive scale.
    return Root::Vector3(std::sqrt(m.M11 * m.M11 + m.M12 * m.M12 + m.M13 * m.M13),
        std::sqrt(m.M21 * m.M21 + m.M22 * m.M22 + m.M23 * m.M23),
        std::sqrt(m.M31 * m.M31 + m.M32 * m.M32 + m.M33 * m.M33));
}

JPH::Ref<JPH::StaticCompoundShapeSettings> BuildCompound(
    const QEN::Array<Game::PhysicsShape>& shapes, const Root::Vector3& scale, float density, bool verbose)
{
    JPH::Ref<JPH::StaticCompoundShapeSettings> compound = new JPH::StaticCompoundShapeSettings();
    for (const Game::PhysicsShape& entry : shapes) {
        Game::Shape* shape = QEN::CheckPointer(entry.Shape);
        // A shape that is neither a box nor a capsule adds nothing and is skipped without a
        // message.
        if (auto* box = dynamic_cast<const Game::ShapeBox*>(shape))
            AddBox(*compound, entry, *box, scale, density, verbose);
        else if (auto* capsule = dynamic_cast<const Game::ShapeCapsule*>(shape))
            AddCapsule(*compound, entry, *capsule, scale, density, verbose);
    }
    // Jolt cannot build a compound without sub-shapes, so null tells the caller to make no body.
    if (compound->mSubShapes.empty())
        return nullptr;
    return compound;
}

// Builds the body entirely from the object's current values, so the setters also call it to remake
// a body after a change that cannot be applied in place. Those values must be up to date before
// the call. The exits ahead of the destroy step leave an existing body as it is.
void Physics::Func_RegisterObject(ObjectHandle object)
{
    Game::Object* target = QEN::CheckPointer(object);
    if (IsA(*target, "Game.View"))
        return;
    if (IsA(*target, "Game.Scene")) {
        // A scene gets no body of its own; registering it sets the world's gravity.
        System().SetGravity(ToJoltVec3(static_cast<Game::Scene*>(target)->Get_RawGravity()));
        return;
    }
    // The strong pointer keeps the parent alive while its matrix is used by reference below.
    QEN::StrongPtr<Game::Object> parent = target->Parent.lock();
    if (!parent) {
        QEN::LogError("Cannot register actor that has no parent.");
        return;
    }
    if (target->PhysicsType == Game::Enum_PhysicsType::E_Disabled)
        return;
    // For these types the object's own scale does not size the shapes, but the parent's still
    // does.
    const bool unitScale = IsA(*target, "Game.Light") || IsA(*target, "Game.Label") || IsA(*target, "Game.Hologram");
    const Root::Matrix4x4& nest = parent->Get_MatrixNest();
    const Root::Vector3 worldPosition = nest.TransformPosition(target->Get_RawPosition());
    Root::Vector3 scale
        = Root::Vector3::Multiply(unitScale ? Root::Vector3(1, 1, 1) : target->Get_RawScale(), MatrixScale(nest));
    // Shape sizes must be positive, so mirroring is dropped: own scale (2, 1, -1) under a parent
    // scale of 3 gives (6, 3, 3).
    scale = Root::Vector3(std::fabs(scale.X), std::fabs(scale.Y), std::fabs(scale.Z));

    JPH::BodyCreationSettings settings;
    settings.mAllowedDOFs = AllowedDOFsOf(*target);
    const char* typeName = "DYNAMIC";
    // Jolt cannot simulate a moving body without a degree of freedom, so an empty set makes the
    // body static whatever its type. The layer must match the motion type, because the collision
    // filters look only at layers.
    if (settings.mAllowedDOFs == JPH::EAllowedDOFs::None || target->PhysicsType == Game::Enum_PhysicsType::E_Static) {
        settings.mMotionType = JPH::EMotionType::Static;
        settings.mObjectLayer = Layers::NON_MOVING;
        typeName = "STATIC";
    } else if (target->PhysicsType == Game::Enum_PhysicsType::E_Controlled) {
        settings.mMotionType = JPH::EMotionType::Kinematic;
        settings.mObjectLayer = Layers::MOVING;
        typeName = "KINEMATIC";
    } else {
        settings.mMotionType = JPH::EMotionType::Dynamic;
        settings.mObjectLayer = Layers::MOVING;
    }
    settings.mPosition = ToJoltVec3(worldPosition);
    settings.mRotation = ToJoltQuat(MaskOrientation(target->Get_RawOrientationWorld(), target->PhysicsOrientation));
    // A velocity exactly at the maximum is kept here, whereas Func_SetVelocity shortens it too.
    settings.mLinearVelocity
        = ClampVelocity(ToJoltVec3(target->Get_RawVelocity()), target->PhysicsMaximumVelocity, false);
    // A sensor reports contacts without pushing back.
    settings.mIsSensor = !target->PhysicsSolid;
    // LinearCast sweeps the body along its path, so a fast one does not pass through thin shapes
    // between two steps.
    settings.mMotionQuality = target->PhysicsSweep ? JPH::EMotionQuality::LinearCast : JPH::EMotionQuality::Discrete;
    settings.mAllowSleeping = target->PhysicsSleep;
    settings.mFriction = target->PhysicsFriction;
    settings.mRestitution = target->PhysicsRestitution;
    settings.mLinearDamping = target->PhysicsVelocityDamping;
    settings.mAngularDamping = target->PhysicsRotationDamping;
    settings.mMaxLinearVelocity = target->PhysicsMaximumVelocity;
    settings.mMaxAngularVelocity = target->PhysicsMaximumRotation;
    settings.mGravityFactor = target->PhysicsGravityFactor;
    settings.mInertiaMultiplier = target->PhysicsInertiaMultiplier;

    const bool verbose = Root::gSystemLogOptions.LogPhysicsVerbose;
    if (verbose) {
        QEN::LogDebug(String("Registering ") + typeName + " physics object: " + target->Name);
        QEN::LogDebug(" Physics Position: " + FormatFloat(settings.mPosition.GetX()) + ", "
            + FormatFloat(settings.mPosition.GetY()) + ", " + FormatFloat(settings.mPosition.GetZ()));
    }
    // The old body goes before the shapes are gathered, so a registration without shapes leaves none. A body of
    // another world goes from that world.
    if (BodyOf(*target)) {
        DestroyBody(target->PhysicsBody);
        target->PhysicsBody = 0;
    }
    TakeFromOtherWorld(object);
    // Mass comes from density times volume and must stay above zero. Zero, negative and NaN
    // densities all fail the comparison and become kSmallest.
    const float density = target->PhysicsDensity > kSmallest ? target->PhysicsDensity : kSmallest;
    JPH::Ref<JPH::StaticCompoundShapeSettings> compound
        = BuildCompound(Func_GetShapes(object), scale, density, verbose);
    if (!compound)
        return;
    settings.SetShapeSettings(compound);

    JPH::PhysicsSystem& system = System();
    JPH::BodyInterface& bodies = system.GetBodyInterface();
    auto* record = new BodyUserData();
    JPH::Body* body = bodies.CreateBody(settings);
    if (!body) {
        // No body took the record over, so it is released here.
        delete record;
        if (system.GetNumBodies() >= system.GetMaxBodies())
            QEN::LogError("Physics body limit reached: " + target->Name);
        else
            QEN::LogError("Physics body could not be made: " + target->Name);
        return;
    }
    // The library hands out only valid ids for a body it made.
    if (body->GetID().IsInvalid())
        QEN::FailAssertion("!body->GetID().IsInvalid()");
    // The body carries the record's address as an integer. Whoever reads it back must cast it to
    // BodyUserData, and the record must live as long as the body.
    body->SetUserData(reinterpret_cast<JPH::uint64>(record));
    // A created body takes no part in the simulation until it is added.
    bodies.AddBody(body->GetID(), JPH::EActivation::Activate);
    record->Object = object;
    // The object keeps a number instead of a pointer, with 0 for no body; m_Bodies leads from that
    // number to the body.
    const uint32_t handle = ClaimBodyHandle();
    m_Bodies[handle] = body;
    target->PhysicsBody = handle;
}

// Does not look at Updating itself. Func_SetPhysicsType does so before it calls this, since a body
// must not be removed in the middle of a step.
void Physics::Func_UnregisterObject(ObjectHandle object)
{
    Game::Object* target = QEN::CheckPointer(object);
    // A body of another world, or none, is not this world's to remove.
    if (!BodyOf(*target))
        return;
    DestroyBody(target->PhysicsBody);
    target->PhysicsBody = 0;
}

} // namespace PhysicsJolt
