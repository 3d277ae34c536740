// Bodies of the 2-D world: made or rebuilt from an object's transform, physics properties and collision shapes, and
// destroyed again.
#include "API/Game/objects/Object.h"
#include "API/Game/physics/PhysicsShape.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/scene/Scene.h"
#include "API/PhysicsBox2D/Physics.h"
#include "API/PhysicsBox2D/PhysicsInternal.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Box.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Root/RootEnums.gen.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace PhysicsBox2D {

using namespace detail;

namespace {

// The type is looked up by name in the API tree on each call. With no tree, or a name the tree
// does not find, the answer is false, so a misspelt name reads as "not of that type" and not as an
// error.
bool IsA(const Game::Object& object, const char* typeName)
{
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(object.GetType());
    QEN::StrongPtr<Root::APINode> other = QEN::gAPI ? QEN::gAPI->Find(typeName) : nullptr;
    return type && other && type->Func_IsA(other);
}

// Six decimals, for log text. The largest float needs 39 digits, a point, six decimals and a sign,
// which fits the buffer; snprintf cuts off longer doubles.
String Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}

// Silent unless verbose physics logging is on. Callers work in metres and multiply by
// kUnitsPerMetre first, so the log shows world units.
void LogTooSmall(const char* what, float units)
{
    if (Root::gSystemLogOptions.LogPhysicsVerbose)
        QEN::LogWarning(what + Number(units));
}

const char* BodyTypeName(b2BodyType type)
{
    switch (type) {
    case b2_staticBody:
        return "STATIC";
    case b2_kinematicBody:
        return "KINEMATIC";
    default:
        return "DYNAMIC";
    }
}

// Given one row of a transform, this is the scale along that axis: a rotation leaves the length of
// a row as it is.
float BasisLength(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

// Every value but static and controlled becomes dynamic, E_Disabled included, so
// Func_RegisterObject has to turn disabled objects away before it asks.
b2BodyType BodyTypeOf(Game::Enum_PhysicsType type)
{
    switch (type) {
    case Game::Enum_PhysicsType::E_Static:
        return b2_staticBody;
    case Game::Enum_PhysicsType::E_Controlled:
        return b2_kinematicBody;
    default:
        return b2_dynamicBody;
    }
}

// A dynamic body without mass has an inverse mass of zero in Box2D, and neither gravity nor forces
// would move it. It gets mass 1 around its own origin; the zero inertia keeps contacts from
// spinning it.
void Physics::GiveUnitMass(b2Body* body)
{
    if (body->GetType() != b2_dynamicBody || body->GetMass() > 0.0f)
        return;
    b2MassData mass;
    mass.mass = 1.0f;
    mass.center.SetZero();
    mass.I = 0.0f;
    body->SetMassData(&mass);
}

// Must run while Box2D is not stepping, because a locked world refuses new bodies and fixtures. A
// scene only hands over its gravity and needs no parent, hence its place before the parent check.
// An object that already has a body keeps it, with its handle, and has its fixtures rebuilt.
void Physics::Func_RegisterObject(ObjectHandle handle)
{
    Game::Object& object = *QEN::CheckPointer(handle);
    if (IsA(object, "Game.View"))
        return;
    if (auto* scene = dynamic_cast<Game::Scene*>(&object)) {
        m_World->SetGravity(ToBox2D(Axis, scene->Get_RawGravity()));
        return;
    }
    QEN::StrongPtr<Game::Object> parent = object.Parent.lock();
    if (!parent) {
        QEN::LogError("Cannot register actor that has no parent.");
        return;
    }
    if (object.PhysicsType == Game::Enum_PhysicsType::E_Disabled)
        return;
    TakeFromOtherWorld(handle);

    const Root::Matrix4x4& nest = parent->Get_MatrixNest();
    const Root::Vector3 worldPosition = nest.TransformPosition(object.Get_RawPosition());
    Root::Vector3 scale = object.Get_RawScale();
    // These types drop only their own scale; the parent's scale is still multiplied in below.
    if (IsA(object, "Game.Light") || IsA(object, "Game.Label") || IsA(object, "Game.Hologram"))
        scale = { 1.0f, 1.0f, 1.0f };
    // Own scale times parent scale, without sign, so a mirrored object gets the same size.
    // Example: scale -2 under the row (0, 3, 0) gives |-2 * 3| = 6.
    scale.X = std::fabs(scale.X * BasisLength(nest.M11, nest.M12, nest.M13));
    scale.Y = std::fabs(scale.Y * BasisLength(nest.M21, nest.M22, nest.M23));
    scale.Z = std::fabs(scale.Z * BasisLength(nest.M31, nest.M32, nest.M33));

    // Filled for both paths below: a new body takes all of it, a kept body only what the setters
    // copy.
    b2BodyDef definition;
    definition.type = BodyTypeOf(object.PhysicsType);
    definition.position = ToBox2D(Axis, worldPosition);
    definition.angle = PlanarAngle(Axis, MaskOrientation(object.Get_RawOrientationWorld(), object.PhysicsOrientation));
    definition.linearVelocity = ToBox2D(Axis, object.Get_RawVelocity());
    definition.angularVelocity = 0.0f;
    definition.linearDamping = NonNegative(object.PhysicsVelocityDamping);
    definition.angularDamping = NonNegative(object.PhysicsRotationDamping);
    definition.allowSleep = object.PhysicsSleep;
    definition.awake = true;
    definition.fixedRotation = FixedRotation(Axis, object.PhysicsRotate);
    definition.bullet = object.PhysicsSweep;
    definition.enabled = true;
    definition.gravityScale = Finite(object.PhysicsGravityFactor);

    if (Root::gSystemLogOptions.LogPhysicsVerbose)
        QEN::LogDebug(String("Registering ") + BodyTypeName(definition.type) + " physics object: " + object.Name
            + " Physics Position: " + Number(definition.position.x) + ", " + Number(definition.position.y) + ", "
            + Number(worldPosition.Z));

    QEN::Array<Game::PhysicsShape> shapes = Func_GetShapes(handle);
    b2Body* body = BodyOf(object);
    // An object without shapes holds no body, so one left from an earlier registration goes.
    if (shapes.empty()) {
        if (body)
            DestroyBody(object.PhysicsBody);
        return;
    }

    BodyUserData* record = nullptr;
    if (body) {
        // Destroying the head moves the next fixture to the front, so the loop ends when the list
        // is empty.
        while (b2Fixture* fixture = body->GetFixtureList())
            body->DestroyFixture(fixture);
        record = RecordOf(body);
        record->Shapes.clear();
        record->BoundingBox = Root::Box();
        body->SetTransform(definition.position, definition.angle);
        body->SetLinearVelocity(definition.linearVelocity);
        body->SetLinearDamping(definition.linearDamping);
        body->SetAngularDamping(definition.angularDamping);
        body->SetFixedRotation(definition.fixedRotation);
    } else {
        const uint32_t id = ClaimBodyHandle();
        BodyState& state = AddBody(id);
        state.record.Object = handle;
        record = &state.record;
        // The index is stored plus one, so slot 0 gives 1 and differs from Box2D's default user
        // data of 0.
        definition.userData.pointer = state.listed + 1;
        body = m_World->CreateBody(&definition);
        m_Slots[state.listed].body = body;
        object.PhysicsBody = id;
        object.PhysicsBodyPlace = PlaceHint(state.listed);
    }

    // One definition serves all shapes and only its shape pointer changes. CreateFixture clones
    // the shape, so the local polygon and circle may go out of scope afterwards.
    b2FixtureDef fixture;
    fixture.density = NonNegative(object.PhysicsDensity);
    fixture.friction = NonNegative(object.PhysicsFriction);
    fixture.restitution = NonNegative(object.PhysicsRestitution);
    fixture.isSensor = !object.PhysicsSolid;
    bool merged = false;
    // Takes the lower corner and the size, before the object's scale. It runs ahead of the size
    // checks, so a shape too small for a fixture still counts in the bounding box.
    auto merge = [&](const Root::Vector3& position, const Root::Vector3& size) {
        record->BoundingBox.ExpandBox(Root::Box::_New3(position, size), !merged);
        merged = true;
    };

    for (const Game::PhysicsShape& entry : shapes) {
        Game::Shape* shape = QEN::CheckPointer(entry.Shape);
        const Root::Vector4& rotation = entry.Orientation;
        if (auto* box = dynamic_cast<Game::ShapeBox*>(shape)) {
            const Root::Vector3& size = box->Get_Size();
            merge(Root::Vector3::Subtract(box->Get_Center(), Root::Vector3::Scale(size, 0.5f)), size);
            // Scaled first, rotated second. Offset (1, 0, 0), centre (1, 0, 0) and scale 2 give
            // (4, 0, 0), which the entry's orientation then turns about the body's origin.
            const Root::Vector3 centre = rotation.TransformPosition(
                Root::Vector3::Multiply(Root::Vector3::Add(entry.Offset, box->Get_Center()), scale));
            const Root::Vector3 half = Root::Vector3::Multiply(Root::Vector3::Scale(size, 0.5f), scale);
            const b2Vec2 extents = ToBox2D(Axis, half);
            const float halfWidth = std::fabs(extents.x);
            const float halfHeight = std::fabs(extents.y);
            const b2Vec2 middle = ToBox2D(Axis, centre);
            const float angle
                = PlanarAngle(Axis, Root::Vector4::MultiplyQuaternion(rotation, box->Get_AxisOrientation()));
            if (Root::gSystemLogOptions.LogPhysicsVerbose)
                QEN::LogDebug(" Physics Box: (" + Number(middle.x) + ", " + Number(middle.y) + ")-(" + Number(halfWidth)
                    + ", " + Number(halfHeight) + ")");
            // Box2D asserts on a polygon without area: such a box makes no fixture.
            if (!(4.0f * halfWidth * halfHeight > kMinimumBoxArea) || !std::isfinite(halfWidth * halfHeight)) {
                // Half sizes 0.5 and 0.25 make an area of 4 * 0.5 * 0.25 = 0.5. The negated
                // comparison also brings NaN here, and isfinite brings infinite sizes.
                LogTooSmall("Box size is too small: ", std::fmin(halfWidth, halfHeight) * kUnitsPerMetre);
                continue;
            }
            b2PolygonShape polygon;
            polygon.SetAsBox(halfWidth, halfHeight, middle, angle);
            fixture.shape = &polygon;
            body->CreateFixture(&fixture);
        } else if (auto* capsule = dynamic_cast<Game::ShapeCapsule*>(shape)) {
            const float radius = capsule->Get_Diameter() * 0.5f;
            const Root::Vector3 corner(radius, radius, radius);
            const Root::Vector3 extent(2.0f * radius, 2.0f * radius, 2.0f * radius);
            merge(Root::Vector3::Subtract(rotation.TransformPosition(capsule->Get_PointA()), corner), extent);
            merge(Root::Vector3::Subtract(rotation.TransformPosition(capsule->Get_PointB()), corner), extent);
            b2CircleShape circle;
            // A Box2D circle cannot become an ellipse, so X and Y scale are averaged: diameter 10
            // with scales 2 and 4 gives 3 * 5 = 15 units, then converted to metres.
            circle.m_radius = ((scale.X + scale.Y) * 0.5f * radius) / kUnitsPerMetre;
            circle.m_p = ToBox2D(
                Axis, Root::Vector3::Multiply(Root::Vector3::Add(entry.Offset, capsule->Get_PointA()), scale));
            if (Root::gSystemLogOptions.LogPhysicsVerbose)
                QEN::LogDebug(" Physics Circle: (" + Number(circle.m_p.x) + ", " + Number(circle.m_p.y) + ")-("
                    + Number(circle.m_radius) + ")");
            if (!(circle.m_radius > 0.0f) || !std::isfinite(circle.m_radius)) {
                LogTooSmall("Sphere radius is too small: ", circle.m_radius * kUnitsPerMetre);
                continue;
            }
            fixture.shape = &circle;
            // A capsule becomes two circles of equal radius, one at each end point; a sphere gets
            // just the one at point A. The same circle object can be moved and reused because the
            // first fixture holds its own clone.
            if (!capsule->Sphere) {
                body->CreateFixture(&fixture);
                circle.m_p = ToBox2D(
                    Axis, Root::Vector3::Multiply(Root::Vector3::Add(entry.Offset, capsule->Get_PointB()), scale));
            }
            body->CreateFixture(&fixture);
        }
        // Game defines no other shape class; anything else makes no fixture.
    }
    // Comes after the last fixture, since adding one with density makes Box2D recompute the mass.
    // Zero density, or no shape large enough, leaves mass 0 and takes effect here.
    GiveUnitMass(body);
    // A body registered inside the step, from the scene's queue, is in the coming Box2D step at once.
    TakeState(Axis, StateOf(body)->listed);
    m_SharedPlane = false;
    m_StatesMixed |= Axis != m_StatesAxis;
    // The body moves only within the plane, so a speed across it is noted in this flag. The flag
    // is only ever raised here, not cleared.
    m_OffPlaneSpeed |= OffPlane(Axis, std::as_const(object.Get_RawVelocity())) != 0.0f;
}

// An object without a body in this world is left as it is, so a repeated call after the body is
// gone does nothing.
void Physics::Func_UnregisterObject(ObjectHandle handle)
{
    Game::Object& object = *QEN::CheckPointer(handle);
    if (BodyOf(object))
        DestroyBody(object.PhysicsBody);
}

} // namespace PhysicsBox2D
