// Shape descriptions a body is built from: box, sphere, capsule and a static compound of them.
#pragma once

#include "Support/jolt/Quat.h"
#include "Support/jolt/Reference.h"

#include <vector>

namespace Support::Jolt {

// The convex radius a box gets when none is given.
constexpr float cDefaultConvexRadius = 0.05f;

class ShapeSettings : public RefTarget<ShapeSettings> {
public:
    virtual ~ShapeSettings() = default;
    uint64 mUserData = 0;
};

class ConvexShapeSettings : public ShapeSettings {
public:
    void SetDensity(float density) { mDensity = density; }
    float GetDensity() const { return mDensity; }
    // Mass per unit volume.
    float mDensity = 1000.0f;
};

// A box by its outer half extents; the convex radius rounds its edges and becomes Bullet's margin.
class BoxShapeSettings final : public ConvexShapeSettings {
public:
    BoxShapeSettings() = default;
    explicit BoxShapeSettings(Vec3Arg halfExtent, float convexRadius = cDefaultConvexRadius)
        : mHalfExtent(halfExtent)
        , mConvexRadius(convexRadius)
    {
    }
    Vec3 mHalfExtent = Vec3::sZero();
    float mConvexRadius = 0;
};

class SphereShapeSettings final : public ConvexShapeSettings {
public:
    SphereShapeSettings() = default;
    explicit SphereShapeSettings(float radius)
        : mRadius(radius)
    {
    }
    float mRadius = 0;
};

// A capsule along Y: a cylinder of twice the half height capped by two half spheres. A half height of 0
// makes a sphere.
class CapsuleShapeSettings final : public ConvexShapeSettings {
public:
    CapsuleShapeSettings() = default;
    CapsuleShapeSettings(float halfHeightOfCylinder, float radius)
        : mHalfHeightOfCylinder(halfHeightOfCylinder)
        , mRadius(radius)
    {
    }
    float mHalfHeightOfCylinder = 0;
    float mRadius = 0;
};

class CompoundShapeSettings : public ShapeSettings {
public:
    struct SubShapeSettings {
        RefConst<ShapeSettings> mShape;
        Vec3 mPosition;
        Quat mRotation;
        uint32 mUserData = 0;
    };

    // Adds a child placed relative to the compound's origin; the compound keeps a reference to it.
    void AddShape(Vec3Arg position, QuatArg rotation, const ShapeSettings* shape, uint32 userData = 0)
    {
        mSubShapes.push_back(SubShapeSettings { shape, position, rotation, userData });
    }

    std::vector<SubShapeSettings> mSubShapes;
};

// A compound whose children do not change after the body is made.
class StaticCompoundShapeSettings final : public CompoundShapeSettings { };

} // namespace Support::Jolt
