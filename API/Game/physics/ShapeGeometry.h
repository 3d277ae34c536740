// The volumes of the collision shapes and their intersection tests: axis-aligned and oriented boxes (separating
// axes), spheres and capsules (closest points of segments, and of a segment and a box).
#pragma once

#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"

namespace Game {

struct ShapeGeometry {
    enum class Kind { AABB, OBB, Sphere, Capsule };

    Kind kind = Kind::AABB;
    // Boxes: centre, half-extents along the three axes, and the axes (unit X, Y, Z for an axis-aligned box).
    Root::Vector3 center;
    Root::Vector3 half;
    Root::Vector3 axes[3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    // Spheres and capsules: the segment (a single point for a sphere) and the radius.
    Root::Vector3 pointA;
    Root::Vector3 pointB;
    float radius = 0.0f;

    static ShapeGeometry Box(const Root::Vector3& center, const Root::Vector3& size);
    static ShapeGeometry OrientedBox(
        const Root::Vector3& center, const Root::Vector3& size, const Root::Vector4& rotation);
    static ShapeGeometry Sphere(const Root::Vector3& center, float radius);
    static ShapeGeometry Capsule(const Root::Vector3& a, const Root::Vector3& b, float radius);

    bool IsBox() const { return kind == Kind::AABB || kind == Kind::OBB; }
    // Touching counts as intersecting.
    bool Intersects(const ShapeGeometry& other) const;
};

// The distance between two segments, and between a segment and a box.
float SegmentSegmentDistance(
    const Root::Vector3& p1, const Root::Vector3& q1, const Root::Vector3& p2, const Root::Vector3& q2);
float SegmentBoxDistance(const Root::Vector3& a, const Root::Vector3& b, const ShapeGeometry& box);

} // namespace Game
