// The axis mapping and unit scale every part of the 2-D world shares, and the checks that keep script values from
// reaching Box2D in a form its assertions reject.
#pragma once

#include "API/Root/values/Box.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Game/GameEnums.gen.h"
#include "PhysicsBox2D/PhysicsBox2DEnums.gen.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>

namespace PhysicsBox2D::detail {

constexpr float kUnitsPerMetre = 100.0f;
constexpr float kTimeStep = 1.0f / 60.0f;
constexpr int32_t kMaximumSteps = 30;
// Box2D asserts on a polygon whose area is at most its epsilon.
constexpr float kMinimumBoxArea = 1.2e-7f;

// Values outside the enum are taken as XY.
inline bool IsXZ(Enum_Axis axis)
{
    return axis == Enum_Axis::E_XZ;
}

inline float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

inline float NonNegative(float value)
{
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

inline b2Vec2 ToBox2D(Enum_Axis axis, const Root::Vector3& v)
{
    const float second = IsXZ(axis) ? v.Z : v.Y;
    return { Finite(v.X / kUnitsPerMetre), Finite(second / kUnitsPerMetre) };
}

inline Root::Vector3 FromBox2D(Enum_Axis axis, const b2Vec2& v, const Root::Vector3& base)
{
    if (IsXZ(axis))
        return { v.x * kUnitsPerMetre, base.Y, v.y * kUnitsPerMetre };
    return { v.x * kUnitsPerMetre, v.y * kUnitsPerMetre, base.Z };
}

inline float PlanarAngle(Enum_Axis axis, const Root::Vector4& orientation)
{
    const Root::Vector3 angles = orientation.AnglesXYZ();
    return Finite(IsXZ(axis) ? -angles.Y : angles.Z);
}

inline float& OffPlane(Enum_Axis axis, Root::Vector3& v)
{
    return IsXZ(axis) ? v.Y : v.Z;
}

inline float OffPlane(Enum_Axis axis, const Root::Vector3& v)
{
    return IsXZ(axis) ? v.Y : v.Z;
}

// One box along the off-plane axis: the coordinate of its object's position, the box's faces relative to that position,
// and the coordinate of the box's centre.
struct Span {
    float position = 0.0f;
    float lower = 0.0f;
    float upper = 0.0f;
    float centre = 0.0f;
};

// The box's centre along the off-plane axis relative to its object's coordinate.
inline float CentreOffset(Enum_Axis axis, const Root::Box& box)
{
    return IsXZ(axis) ? box.Height * 0.5f + box.Y : box.Depth * 0.5f + box.Z;
}

inline Span SpanOf(Enum_Axis axis, const Root::Box& box, float position)
{
    Span span;
    span.position = position;
    if (IsXZ(axis)) {
        span.lower = box.Get_Top();
        span.upper = box.Get_Bottom();
    } else {
        span.lower = box.Get_Front();
        span.upper = box.Get_Back();
    }
    span.centre = span.position + CentreOffset(axis, box);
    return span;
}

// Fixed rotation unless the object may turn about the off-plane axis.
inline bool FixedRotation(Enum_Axis axis, int32_t rotate)
{
    return (rotate & (IsXZ(axis) ? 2 : 4)) == 0;
}

// The orientation with the Euler angles of the axes outside the set (X 1, Y 2, Z 4) made 0.
Root::Vector4 MaskOrientation(const Root::Vector4& orientation, int32_t axes);

} // namespace PhysicsBox2D::detail

namespace PhysicsBox2D {

// Disabled has no body type: it is an inactive body of its former type.
b2BodyType BodyTypeOf(Game::Enum_PhysicsType type);

} // namespace PhysicsBox2D
