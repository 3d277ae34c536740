/*
 * Builds the volumes of collision shapes and decides whether two of them overlap. The factory
 * functions fill a plain value, and Intersects picks the test from the two kinds. Two boxes go
 * through separating axes; a pair with a sphere or capsule becomes a distance from its segment,
 * compared with the radius or the sum of the radii. A sphere is a segment whose ends coincide, so
 * it needs no test of its own.
 */
#include "API/Game/physics/ShapeGeometry.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

using Root::Vector3;

Vector3 Sub(const Vector3& a, const Vector3& b)
{
    return Vector3(a.X - b.X, a.Y - b.Y, a.Z - b.Z);
}

Vector3 AddScaled(const Vector3& a, const Vector3& d, float t)
{
    return Vector3(a.X + d.X * t, a.Y + d.Y * t, a.Z + d.Z * t);
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

float Component(const Vector3& v, int i)
{
    return i == 0 ? v.X : (i == 1 ? v.Y : v.Z);
}

// Separating axes of two boxes: the three face axes of each and their nine cross products. A small epsilon keeps
// near-parallel edges from making a cross product axis of no length look separating.
bool BoxesIntersect(const ShapeGeometry& a, const ShapeGeometry& b)
{
    // The margin also widens the boxes slightly: two aligned boxes with half-extents of 1 count as
    // intersecting until their centres are about 1 + 1.001 + 0.001 + 0.001 = 2.003 apart along X.
    constexpr float kEpsilon = 0.001f;
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kEpsilon;
        }
    const Vector3 d = Sub(b.center, a.center);
    const float t[3] = { Dot(d, a.axes[0]), Dot(d, a.axes[1]), Dot(d, a.axes[2]) };
    const float ea[3] = { a.half.X, a.half.Y, a.half.Z };
    const float eb[3] = { b.half.X, b.half.Y, b.half.Z };
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2])
            return false;
    for (int j = 0; j < 3; ++j) {
        const float projected = std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]);
        if (projected > eb[j] + ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j])
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            // In a's frame the cross product of a's axis i and b's axis j has no component along
            // i, so two products remain. It is not normalised, as both sides of the comparison
            // scale alike.
            const float projected = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (projected > ra + rb)
                return false;
        }
    }
    return true;
}

// The distance from a point to the box.
float PointBoxDistance(const Vector3& point, const ShapeGeometry& box)
{
    const Vector3 d = Sub(point, box.center);
    float squared = 0;
    for (int i = 0; i < 3; ++i) {
        const float local = Dot(d, box.axes[i]);
        const float extent = Component(box.half, i);
        // Only the overshoot past a face counts, so a point inside gives 0. With half-extents of
        // 1, a point at (4, 5, 0) in the box's frame overshoots by 3 and 4 and lies 5 away.
        const float outside = std::fabs(local) - extent;
        if (outside > 0)
            squared += outside * outside;
    }
    return std::sqrt(squared);
}

} // namespace

ShapeGeometry ShapeGeometry::Box(const Vector3& center, const Vector3& size)
{
    ShapeGeometry geometry;
    geometry.kind = Kind::AABB;
    geometry.center = center;
    // A negative size gives the same box as its positive counterpart; the tests add half-extents
    // as lengths.
    geometry.half = Vector3(std::fabs(size.X) * 0.5f, std::fabs(size.Y) * 0.5f, std::fabs(size.Z) * 0.5f);
    return geometry;
}

ShapeGeometry ShapeGeometry::OrientedBox(const Vector3& center, const Vector3& size, const Root::Vector4& rotation)
{
    // The rotation is applied to the centre too, not just to the axes, while the size stays
    // measured along the box's own axes.
    ShapeGeometry geometry = Box(rotation.TransformPosition(center), size);
    geometry.kind = Kind::OBB;
    geometry.axes[0] = rotation.TransformPosition(Vector3(1, 0, 0)).Normalized();
    geometry.axes[1] = rotation.TransformPosition(Vector3(0, 1, 0)).Normalized();
    geometry.axes[2] = rotation.TransformPosition(Vector3(0, 0, 1)).Normalized();
    return geometry;
}

ShapeGeometry ShapeGeometry::Sphere(const Vector3& center, float radius)
{
    ShapeGeometry geometry;
    geometry.kind = Kind::Sphere;
    geometry.pointA = geometry.pointB = center;
    geometry.radius = radius;
    return geometry;
}

ShapeGeometry ShapeGeometry::Capsule(const Vector3& a, const Vector3& b, float radius)
{
    ShapeGeometry geometry;
    geometry.kind = Kind::Capsule;
    geometry.pointA = a;
    geometry.pointB = b;
    geometry.radius = radius;
    return geometry;
}

bool ShapeGeometry::Intersects(const ShapeGeometry& other) const
{
    // Boxes leave pointA, pointB and radius at their defaults, so the cases are ordered to read
    // these only from a shape already known not to be a box.
    if (IsBox() && other.IsBox())
        return BoxesIntersect(*this, other);
    if (IsBox())
        return SegmentBoxDistance(other.pointA, other.pointB, *this) <= other.radius;
    if (other.IsBox())
        return SegmentBoxDistance(pointA, pointB, other) <= radius;
    return SegmentSegmentDistance(pointA, pointB, other.pointA, other.pointB) <= radius + other.radius;
}

// Closest points of two segments (each may be a single point).
float SegmentSegmentDistance(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2)
{
    const Vector3 d1 = Sub(q1, p1);
    const Vector3 d2 = Sub(q2, p2);
    const Vector3 r = Sub(p1, p2);
    const float a = Dot(d1, d1);
    const float e = Dot(d2, d2);
    const float f = Dot(d2, r);
    constexpr float kTiny = 1e-12f;
    float s = 0;
    float t = 0;
    if (a <= kTiny && e <= kTiny) {
        s = t = 0;
    } else if (a <= kTiny) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Dot(d1, r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Dot(d1, d2);
            const float denominator = a * e - b * b;
            // For parallel segments the denominator vanishes; s then starts at 0 and t is fitted
            // to it.
            s = denominator > kTiny ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            // When t leaves its range it is clamped, and s is solved again for that end. For
            // (0,0,0)-(10,0,0) and (13,4,0)-(13,8,0), s is clamped from 1.3 to 1, t falls from -1
            // to 0, s stays 1, and the gap (-3,-4,0) gives 5.
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vector3 c1 = AddScaled(p1, d1, s);
    const Vector3 c2 = AddScaled(p2, d2, t);
    const Vector3 gap = Sub(c1, c2);
    return std::sqrt(Dot(gap, gap));
}

// The distance from a point of the segment to the box is convex along the segment: a golden-section search finds
// its least value.
float SegmentBoxDistance(const Vector3& a, const Vector3& b, const ShapeGeometry& box)
{
    const Vector3 d = Sub(b, a);
    if (Dot(d, d) <= 1e-12f)
        return PointBoxDistance(a, box);
    constexpr double kRatio = 0.6180339887498949;
    double low = 0;
    double high = 1;
    // The ratio squared equals one minus the ratio, so each step reuses one inner point: from
    // 0.382 and 0.618, keeping the lower part moves 0.382 into x2 and measures only 0.236 anew.
    double x1 = high - kRatio * (high - low);
    double x2 = low + kRatio * (high - low);
    float f1 = PointBoxDistance(AddScaled(a, d, float(x1)), box);
    float f2 = PointBoxDistance(AddScaled(a, d, float(x2)), box);
    for (int step = 0; step < 60; ++step) {
        if (f1 <= f2) {
            high = x2;
            x2 = x1;
            f2 = f1;
            x1 = high - kRatio * (high - low);
            f1 = PointBoxDistance(AddScaled(a, d, float(x1)), box);
        } else {
            low = x1;
            x1 = x2;
            f1 = f2;
            x2 = low + kRatio * (high - low);
            f2 = PointBoxDistance(AddScaled(a, d, float(x2)), box);
        }
    }
    // The search only closes in on the ends, so both are measured themselves in case the nearest
    // point is one.
    return std::min({ f1, f2, PointBoxDistance(a, box), PointBoxDistance(b, box) });
}

} // namespace Game
