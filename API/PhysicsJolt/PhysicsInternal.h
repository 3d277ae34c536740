// Module-internal parts shared by the world's files: the two collision layers with their filters, the activation
// listener, and the conversions between engine and library values.
#pragma once

#include "API/Game/physics/PhysicsShape.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Support/jolt/Jolt.h"

namespace JPH = Support::Jolt;

namespace PhysicsJolt {

namespace Layers {
inline constexpr JPH::ObjectLayer NON_MOVING = 0;
inline constexpr JPH::ObjectLayer MOVING = 1;
inline constexpr JPH::uint NUM_LAYERS = 2;
} // namespace Layers

namespace BroadPhaseLayers {
inline constexpr JPH::BroadPhaseLayer NON_MOVING { 0 };
inline constexpr JPH::BroadPhaseLayer MOVING { 1 };
inline constexpr JPH::uint NUM_LAYERS = 2;
} // namespace BroadPhaseLayers

class BroadPhaseLayerMap final : public JPH::BroadPhaseLayerInterface {
public:
    JPH::uint GetNumBroadPhaseLayers() const override { return BroadPhaseLayers::NUM_LAYERS; }
    JPH::BroadPhaseLayer GetBroadPhaseLayer(JPH::ObjectLayer layer) const override;
    const char* GetBroadPhaseLayerName(JPH::BroadPhaseLayer layer) const override;
};

class ObjectToBroadPhaseFilter final : public JPH::ObjectVsBroadPhaseLayerFilter {
public:
    bool ShouldCollide(JPH::ObjectLayer layer1, JPH::BroadPhaseLayer layer2) const override;
};

class ObjectPairFilter final : public JPH::ObjectLayerPairFilter {
public:
    bool ShouldCollide(JPH::ObjectLayer layer1, JPH::ObjectLayer layer2) const override;
};

class ActivationListener final : public JPH::BodyActivationListener {
public:
    void OnBodyActivated(const JPH::BodyID&, JPH::uint64) override { }
    void OnBodyDeactivated(const JPH::BodyID&, JPH::uint64) override { }
};

// One of each for the whole module, shared by every world and never destroyed.
extern const BroadPhaseLayerMap gBroadPhaseLayerMap;
extern const ObjectToBroadPhaseFilter gObjectToBroadPhaseFilter;
extern const ObjectPairFilter gObjectPairFilter;
extern ActivationListener gActivationListener;

// A vector with a NaN component becomes the zero vector.
JPH::Vec3 ToJoltVec3(const Root::Vector3& value);
// Copied unchanged; a NaN component or a length off unit by more than 1e-5 (in the squared length) gives the
// identity.
JPH::Quat ToJoltQuat(const Root::Vector4& value);
Root::Vector3 FromJoltVec3(const JPH::Vec3& value);
Root::Vector4 FromJoltQuat(const JPH::Quat& value);

// The orientation with only the rotation angles of the axes in the set (X 1, Y 2, Z 4); the full set keeps it.
Root::Vector4 MaskOrientation(const Root::Vector4& orientation, int32_t axes);

// A velocity whose length reaches past the limit, shortened to just below it. Reaching means above when atLimit is
// false and at or above when it is true.
JPH::Vec3 ClampVelocity(const JPH::Vec3& velocity, float maximum, bool atLimit);

// The compound of an object's shapes at scale s, each of the density; null when no shape is large enough.
JPH::Ref<JPH::StaticCompoundShapeSettings> BuildCompound(
    const QEN::Array<Game::PhysicsShape>& shapes, const Root::Vector3& scale, float density, bool verbose);

// Scale of a placing matrix: the lengths of the rows that carry its axes.
Root::Vector3 MatrixScale(const Root::Matrix4x4& matrix);

} // namespace PhysicsJolt
